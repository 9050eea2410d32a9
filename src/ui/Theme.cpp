/*
 * Gives the screens their pictures, localised texts and fixed colours, so that the engine's
 * resource and localisation lookups are reached through short wrappers.
 */
#include "ui/Theme.h"

#include "engine/loc/Localization.h"
#include "engine/render/Resources.h"

namespace pellix::ui {

engine::SpritePtr Sprite(std::string_view name) {
    return engine::Resources::LoadSprite(name);
}

std::string Loc(std::string_view term) {
    engine::Localization& loc = engine::Localization::Get();
    return loc.HasTerm(term) ? loc.Text(term) : std::string(term);
}

std::string LocWith(std::string_view term, std::string_view key, const std::string& value) {
    // The replacement runs on Loc's result, so a term lacking from the table still gets `key`
    // replaced inside the term's own text.
    return engine::ReplaceAll(Loc(term), key, value);
}

engine::Color Shade(float alpha) {
    return engine::Color(0.06f, 0.04f, 0.16f, alpha);
}

engine::Color TitleTop() {
    return engine::Color::FromBytes(0xff, 0xd5, 0x3d);
}

engine::Color TitleBottom() {
    return engine::Color::FromBytes(0xff, 0x8f, 0x2b);
}

engine::Color Ink() {
    return engine::Color(0.42f, 0.22f, 0.12f);
}

}  // namespace pellix::ui
