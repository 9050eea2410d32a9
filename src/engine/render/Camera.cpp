/*
 * Cameras enter a shared list on construction and leave it on destruction, and main() returns the
 * first usable one in order of construction. The screen conversions only scale pixels and leave
 * the projection to the viewport conversions, so the two viewport formulas must stay exact
 * inverses.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix::engine {

namespace {
std::vector<Camera*>& Cameras() {
    // Built on first use, so a camera constructed during static initialisation still finds the
    // list ready.
    static std::vector<Camera*> all;
    return all;
}
}  // namespace

Camera::Camera() {
    Cameras().push_back(this);
}

Camera::~Camera() {
    auto& all = Cameras();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Camera* Camera::main() {
    for (Camera* c : Cameras()) {
        if (!c->enabled()) continue;
        // A camera without a GameObject passes both object checks, so a stand-alone one can be
        // main too.
        if (c->gameObject() && !c->gameObject()->activeInHierarchy()) continue;
        if (c->gameObject() && c->gameObject()->isDestroyed()) continue;
        return c;
    }
    return nullptr;
}

void Camera::SetPixelSize(int width, int height) {
    // At least 1, because ScreenToWorldPoint divides by both sizes.
    pixelWidth_ = std::max(width, 1);
    pixelHeight_ = std::max(height, 1);
}

Vector3 Camera::position() const {
    if (gameObject()) return transform()->position();
    return standalonePosition_;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 c = position();
    const float h = orthographicSize;
    const float w = orthographicSize * aspect();
    if (h <= 0 || w <= 0) return {0.5f, 0.5f, c.y - world.y};
    // With orthographicSize 5, a point 5 units further along z gives 0.5 + 5 / 10 = 1, the top
    // edge.
    return {0.5f + (world.x - c.x) / (2 * w), 0.5f + (world.z - c.z) / (2 * h), c.y - world.y};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    const Vector3 c = position();
    const float h = orthographicSize;
    const float w = orthographicSize * aspect();
    return {c.x + (vp.x - 0.5f) * 2 * w, c.y - vp.z, c.z + (vp.y - 0.5f) * 2 * h};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 vp = WorldToViewportPoint(world);
    return {vp.x * float(pixelWidth_), vp.y * float(pixelHeight_), vp.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(
        {screen.x / float(pixelWidth_), screen.y / float(pixelHeight_), screen.z});
}

}  // namespace pellix::engine
