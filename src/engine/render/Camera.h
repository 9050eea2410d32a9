#pragma once
// The board camera: orthographic, looking straight down the -y axis onto the x-z plane, with +x
// to the right of the screen and +z up the screen. Its position comes from its Transform (the
// board puts it at height 10 over the board's centre); the rotation is fixed by that convention.
//
// Screen points are in pixels with (0, 0) at the bottom-left corner and y up, the same frame the
// input system reports touches in; z of a screen point is the distance in front of the camera
// (camera height minus world y).
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace pellix::engine {

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    // Half the visible height in world units.
    float orthographicSize = 5;
    // Clear colour behind everything.
    Color backgroundColor = Color(0.16f, 0.2f, 0.28f, 1);

    // Size of the picture the camera renders, in pixels. The renderer sets it every frame from
    // its output; tests and the headless game set it (or leave the Screen size).
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    void SetPixelSize(int width, int height);
    // Width / height of the picture.
    float aspect() const {
        return pixelHeight_ > 0 ? float(pixelWidth_) / float(pixelHeight_) : 1.0f;
    }

    // The camera's world position (its Transform's, or the stand-alone position below when the
    // camera is not attached to an object).
    Vector3 position() const;
    // For cameras made without a GameObject (tests, tools).
    void SetStandalonePosition(Vector3 p) { standalonePosition_ = p; }

    // World -> screen: (pixel x, pixel y, depth in front of the camera).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // Screen -> world: the point at depth `screen.z` in front of the camera (world y =
    // camera y - z). A z of 0 gives a point at the camera's height.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Viewport points: (0, 0) bottom-left, (1, 1) top-right.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // World units per screen pixel.
    float WorldUnitsPerPixel() const {
        return pixelHeight_ > 0 ? 2 * orthographicSize / float(pixelHeight_) : 0;
    }

    // The first enabled camera of the loaded scenes (the one the renderer draws with).
    static Camera* main();

private:
    int pixelWidth_ = 540;
    int pixelHeight_ = 1170;
    Vector3 standalonePosition_{0, 10, 0};
};

}  // namespace pellix::engine
