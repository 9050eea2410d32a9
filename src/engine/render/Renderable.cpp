/*
 * Keeps the list of live renderables and supplies the lighting defaults plus the visibility, depth
 * and pixel answers that drawing needs. Constructors append to one shared list and take the next
 * number, and destructors remove their entry, so list order matches sequence order. Creating or
 * destroying a renderable while walking All() invalidates that walk.
 */
#include "engine/render/Renderable.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

namespace pellix::engine {

Color RenderSettings::ambientLight = Color::white();
Vector3 RenderSettings::lightDirection = Vector3(0.35f, -1.0f, -0.45f).normalized();
Color RenderSettings::lightColor = Color::white();
float RenderSettings::shadowFloor = 0.45f;
float RenderSettings::specular = 0.35f;

namespace {
std::vector<Renderable*>& Registry() {
    static std::vector<Renderable*> all;
    return all;
}
uint64_t& NextSequence() {
    static uint64_t n = 0;
    return n;
}
}  // namespace

Renderable::Renderable() : sequence_(++NextSequence()) {
    Registry().push_back(this);
}

Renderable::~Renderable() {
    auto& all = Registry();
    // Usually the newest ones go first (pools, popups): search from the back.
    for (size_t i = all.size(); i-- > 0;) {
        if (all[i] == this) {
            all.erase(all.begin() + long(i));
            break;
        }
    }
}

const std::vector<Renderable*>& Renderable::All() {
    return Registry();
}

bool Renderable::IsVisible() const {
    const Component* c = RenderComponent();
    if (!c || !c->enabled()) return false;
    const GameObject* go = c->gameObject();
    return go && go->activeInHierarchy() && !go->isDestroyed() && !c->isDestroyed();
}

float Renderable::SortDepth() const {
    const Component* c = RenderComponent();
    return c && c->gameObject() ? c->transform()->position().y : 0.0f;
}

Vector2 RenderContext::ToPixel(const Vector3& world) const {
    // Without a camera one world unit is one pixel and z points up the screen: with screenHeight
    // 600, z 100 lands at pixel y 500.
    if (!camera) return {world.x, screenHeight - world.z};
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, screenHeight - s.y};
}

}  // namespace pellix::engine
