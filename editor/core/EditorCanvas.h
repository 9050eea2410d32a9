#pragma once
// The editing canvas: the engine scene the editor draws into — the level's background, the
// preview strips of the tracks, their handles and control lines, the shooter dots or the slider
// bar with its grips — seen through a camera framed the way the board frames the level, with the
// phone's screen marked out and its top and bottom bars shaded.
#include <string>
#include <vector>

#include "editor/core/LevelEditor.h"
#include "editor/core/MeshCreator.h"
#include "engine/core/Vector2.h"
#include "levelgen/Checks.h"

namespace pellix::engine {
class Camera;
class GameObject;
class LineRenderer;
class Renderer;
class SpriteRenderer;
class Transform;
}  // namespace pellix::engine

namespace PellixEditor {

// Where the phone's screen sits in the window, in pixels from the top-left corner.
struct PhoneRect {
    float x = 0, y = 0, w = 0, h = 0;
};

class EditorCanvas {
public:
    static constexpr const char* kSceneName = "Editor";

    explicit EditorCanvas(LevelEditor& editor) : editor_(editor) {}

    // Registers the "Editor" scene, whose builder makes this canvas's objects.
    void RegisterScene();
    // Makes the camera, background and containers in the loaded scene.
    void Build();
    // Every frame: re-frames after a finished edit, rebuilds the objects after a change, and
    // keeps handles a fixed number of pixels wide. `window` in pixels.
    void Sync(int windowWidth, int windowHeight, PhoneRect phone);

    // A pointer position in the engine's screen pixels (origin bottom-left) as a board point.
    Vector3 ScreenToWorld(pellix::engine::Vector2 screen) const;
    pellix::engine::Vector2 WorldToWindow(Vector3 world) const;  // pixels from the top-left
    float WorldPerPixel() const { return worldPerPixel_; }

    // Drawn after the scene: the world outside the phone dimmed, the bars shaded, the board's
    // buttons outlined, the phone's frame.
    void DrawOverlay(pellix::engine::Renderer& renderer) const;

    const std::vector<std::string>& warnings() const { return warnings_; }
    const pellix::levelgen::Framing& framing() const { return framing_; }
    int theme() const { return theme_; }

private:
    void Reframe();
    void Rebuild();
    pellix::engine::SpriteRenderer* MakeSprite(const char* name, const char* picture, Vector3 at,
                                               float pixels, pellix::engine::Color tint, int order);
    void MakeLine(std::vector<Vector3> points, float width, pellix::engine::Color color, int order);

    LevelEditor& editor_;
    pellix::engine::Camera* camera_ = nullptr;
    pellix::engine::SpriteRenderer* background_ = nullptr;
    pellix::engine::Transform* meshes_ = nullptr;
    pellix::engine::Transform* handles_ = nullptr;
    MeshCreator mesh_[2];
    std::vector<pellix::engine::SpriteRenderer*> handleSprites_;
    std::vector<float> handlePixels_;
    uint64_t builtVersion_ = 0;
    uint64_t framedVersion_ = 0;
    pellix::levelgen::Framing framing_;
    std::vector<std::string> warnings_;
    int theme_ = 0;
    int windowW_ = 1, windowH_ = 1;
    PhoneRect phone_;
    float worldPerPixel_ = 0.01f;
    Vector3 cameraPos_;
};

}  // namespace PellixEditor
