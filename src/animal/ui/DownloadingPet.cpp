/*
 * Builds a progress bar from two nested images, a groove and a fill, and shows progress by
 * resizing the fill against the groove's width.
 */
#include "animal/ui/DownloadingPet.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "ui/Theme.h"

namespace pellix::animal {

using engine::Color;
using engine::Image;

DownloadingPet* DownloadingPet::Create(engine::Transform* parent, int32_t animalId,
                                       engine::Vector2 position, engine::Vector2 size) {
    engine::RectTransform* r =
        engine::CreateRect("DownloadingPet", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* d = r->gameObject()->AddComponent<DownloadingPet>();
    d->rect = r;
    d->animalId = animalId;
    Image* groove = engine::CreateImage("ParentBar", r, ui::Sprite("Events/ProgressFrame"), {0, 0},
                                        size, Color(1, 1, 1, 1));
    // Slicing needs a sprite with a border; without one the image keeps its default type.
    if (groove->sprite && groove->sprite->border.any()) groove->type = Image::Type::Sliced;
    groove->raycastTarget = false;
    d->parentBar = groove->rectTransform();
    Image* fill = engine::CreateImage("InnerBar", d->parentBar, ui::Sprite("Events/ProgressFill"),
                                      {0, 0}, {0, size.y});
    engine::RectTransform* fr = fill->rectTransform();
    // Both anchors sit on one point at the groove's left edge, so sizeDelta.x is the fill's real
    // width and the pivot makes it grow rightwards.
    fr->anchorMin = fr->anchorMax = {0, 0.5f};
    fr->pivot = {0, 0.5f};
    if (fill->sprite && fill->sprite->border.any()) fill->type = Image::Type::Sliced;
    fill->raycastTarget = false;
    d->innerBar = fr;
    d->SetProgress(0);
    return d;
}

void DownloadingPet::SetProgress(float p) {
    progress_ = std::clamp(p, 0.0f, 1.0f);
    // In a groove 150 wide, 0.4 gives a fill of 60. The height stays as it was.
    innerBar->sizeDelta = {parentBar->sizeDelta.x * progress_, innerBar->sizeDelta.y};
}

}  // namespace pellix::animal
