/*
 * Shows the level being edited as a scene of road meshes, lines and handle sprites, seen through a
 * camera placed so that the level's framing lands inside a phone rectangle in the window. Loading
 * the registered scene creates the fixed objects; after that Sync drives everything, refreshing
 * the framing when the editor's settled version changes and the track and handle objects when its
 * version changes. Sync also stores the window size, scale and camera position that the coordinate
 * conversions and the overlay read, so it has to run before them, and the scene has to be built
 * before Sync rebuilds anything.
 */
#include "editor/core/EditorCanvas.h"

#include <algorithm>
#include <cmath>

#include "board/Background.h"
#include "board/BoardServices.h"
#include "boardview/BoardArt.h"
#include "editor/TrackPath.h"
#include "editor/core/EditorWarnings.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace PellixEditor {

using pellix::engine::Color;
using pellix::engine::GameObject;
using pellix::engine::Vector2;

namespace {

// Track colours of the handles and centre lines: track 1 warm, track 2 cool.
const Color kTrackColor[2] = {Color(1.0f, 0.62f, 0.18f), Color(0.25f, 0.8f, 1.0f)};
constexpr float kBackgroundDepth = -10.0f;

}  // namespace

// The callback keeps a raw this, so the canvas must outlive every load of the scene.
void EditorCanvas::RegisterScene() {
    pellix::engine::SceneManager::RegisterScene(kSceneName,
                                                [this](pellix::engine::Scene&) { Build(); });
}

void EditorCanvas::Build() {
    pellix::boardview::BoardArt::Get().Load();
    GameObject* cam = GameObject::Create("EditorCamera");
    camera_ = cam->AddComponent<pellix::engine::Camera>();
    cam->transform()->SetPosition(Vector3(0, 10, 0));
    GameObject* bg = GameObject::Create("Background");
    background_ = bg->AddComponent<pellix::engine::SpriteRenderer>();
    background_->sortingOrder = -100;
    bg->transform()->SetPosition(Vector3(0, kBackgroundDepth, 0));
    meshes_ = GameObject::Create("PathMeshes")->transform();
    handles_ = GameObject::Create("Handles")->transform();
    mesh_[0] = MeshCreator{};
    mesh_[1] = MeshCreator{};
    // Loading the scene again makes new objects, so both versions go back to 0 to make the next
    // Sync see a difference from the editor's counters, and the sprite pointers from the earlier
    // scene are dropped below.
    builtVersion_ = framedVersion_ = 0;
    handleSprites_.clear();
    handlePixels_.clear();
}

// Framing, warnings and theme follow settledVersion, so they hold still while only version moves
// on; the meshes and handles do not wait for it.
void EditorCanvas::Reframe() {
    const LevelData record = editor_.GeometryRecord();
    std::vector<pellix::engine::VertexPath> paths;
    paths.push_back(TrackVertexPath(record.path1));
    if (record.pathCount == 2) paths.push_back(TrackVertexPath(record.path2));
    framing_ = pellix::levelgen::FrameLevel(record, paths, BoardScreen());
    warnings_ = RuleWarnings(record);
    theme_ = editor_.PlayRecord().bacgrkoundId;
    framedVersion_ = editor_.settledVersion();
}

// The order matters: framing_ must be current before the scale is taken from it, and Rebuild must
// run before the last loop, which gives new sprites their size.
void EditorCanvas::Sync(int windowWidth, int windowHeight, PhoneRect phone) {
    windowW_ = std::max(windowWidth, 1);
    windowH_ = std::max(windowHeight, 1);
    phone_ = phone;
    if (framedVersion_ != editor_.settledVersion()) Reframe();

    // The phone shows 2 x halfHeight of the world over its height in pixels.
    worldPerPixel_ = 2.0f * framing_.halfHeight / std::max(phone.h, 1.0f);
    const float pcx = phone.x + phone.w * 0.5f;
    const float pcy = float(windowH_) - (phone.y + phone.h * 0.5f);  // from the bottom
    // The camera looks at the window's centre, but the framing's centre must appear at the
    // phone's, so the camera shifts the opposite way. With the phone's centre 200 pixels right of
    // the window's and 0.01 units per pixel, the camera stands 2 units left of framing_.cameraX.
    cameraPos_ = Vector3(framing_.cameraX - (pcx - float(windowW_) * 0.5f) * worldPerPixel_, 10.0f,
                         framing_.cameraZ - (pcy - float(windowH_) * 0.5f) * worldPerPixel_);
    if (camera_ != nullptr) {
        // Half the window's height in world units, not the phone's: a halfHeight of 8 on an
        // 800-pixel phone is 0.02 per pixel, so a 1000-pixel window needs 10.
        camera_->orthographicSize = worldPerPixel_ * float(windowH_) * 0.5f;
        camera_->SetPixelSize(windowW_, windowH_);
        camera_->transform()->SetPosition(cameraPos_);
        auto& art = pellix::boardview::BoardArt::Get();
        camera_->backgroundColor =
            art.loaded ? art.themeClear[std::clamp(theme_, 0, 3)] : Color(0.1f, 0.12f, 0.16f);
    }
    if (background_ != nullptr) {
        int theme = theme_;
        background_->sprite =
            pellix::Background::GetBackground(theme, pellix::BoardPresenter::Default());
        if (background_->sprite) {
            const Vector2 size = background_->sprite->size();
            // The board's cover: 1.3 times the phone's visible height, centred on its view.
            const float k = 2.0f * framing_.halfHeight * 1.3f / std::max(size.y, 1e-3f);
            // One factor for both axes keeps the picture's proportions. With halfHeight 8 the
            // target height is 20.8, so a sprite 10.4 units high gets k = 2.
            background_->transform()->SetLocalScale(Vector3(k, 1.0f, k));
            background_->transform()->SetPosition(
                Vector3(framing_.cameraX, kBackgroundDepth, framing_.cameraZ));
        }
    }
    if (builtVersion_ != editor_.version()) Rebuild();
    // Handles keep their size on screen whatever the zoom.
    for (size_t i = 0; i < handleSprites_.size(); ++i) {
        // This runs on every Sync, as the scale can change without a Rebuild. Sprites with no
        // picture have no height to scale from and are skipped.
        auto* sr = handleSprites_[i];
        if (!sr->sprite) continue;
        // A negative size is in world units (platforms, bridges keep their size on the board).
        const float world =
            handlePixels_[i] < 0.0f ? -handlePixels_[i] : handlePixels_[i] * worldPerPixel_;
        // A 30-pixel handle at 0.02 units per pixel should be 0.6 units high, so a sprite 0.3
        // units high is scaled by 2.
        const float k = world / std::max(sr->sprite->size().y, 1e-4f);
        sr->transform()->SetLocalScale(Vector3(k, 1.0f, k));
    }
}

// Adds one entry to handleSprites_ and one to handlePixels_, which Sync reads by the same index,
// so neither may grow alone. With an empty picture name the caller sets the sprite itself. The
// pointer returned does not own the sprite, which goes with the next Rebuild.
pellix::engine::SpriteRenderer* EditorCanvas::MakeSprite(const char* name, const char* picture,
                                                         Vector3 at, float pixels, Color tint,
                                                         int order) {
    GameObject* g = GameObject::Create(name, handles_);
    g->transform()->SetPosition(at + Vector3(0, 0.5f, 0));
    auto* sr = g->AddComponent<pellix::engine::SpriteRenderer>();
    if (picture[0] != '\0') sr->sprite = pellix::engine::Resources::LoadSprite(picture);
    sr->color = tint;
    sr->sortingOrder = order;
    handleSprites_.push_back(sr);
    handlePixels_.push_back(pixels);
    return sr;
}

// Takes the points by value because it flattens them to one height, just under the 0.5 by which
// MakeSprite lifts its sprites. Sync does not resize lines, so their width is fixed here.
void EditorCanvas::MakeLine(std::vector<Vector3> points, float width, Color color, int order) {
    GameObject* g = GameObject::Create("Line", handles_);
    auto* line = g->AddComponent<pellix::engine::LineRenderer>();
    for (auto& p : points)
        p.y = 0.3f;
    line->SetPositions(std::move(points));
    line->startWidth = line->endWidth = width;
    line->startColor = line->endColor = color;
    line->sortingOrder = order;
}

void EditorCanvas::Rebuild() {
    builtVersion_ = editor_.version();
    // Iterates over a copy of the child list, since destroying children may change the list
    // itself.
    for (auto* child : std::vector<pellix::engine::Transform*>(handles_->children().begin(),
                                                               handles_->children().end()))
        pellix::engine::Destroy(child->gameObject());
    handleSprites_.clear();
    handlePixels_.clear();

    auto& art = pellix::boardview::BoardArt::Get();
    const int theme = std::clamp(theme_, 0, 3);
    for (int p = 0; p < 2; ++p) {
        const Path& path = editor_._Paths()[static_cast<size_t>(p)];
        MeshCreator& mc = mesh_[p];
        // Clearing the mesh here takes a removed track's road off the board; the meshes hang under
        // meshes_, so destroying the children of handles_ does not touch them.
        if (!path.present()) {
            mc.ClearMesh();
            continue;
        }
        const auto sampled = path.Sampled();
        pellix::engine::MaterialPtr top, side;
        if (art.loaded) {
            // Copies the theme's material because the texture scale depends on this track's
            // length, and changing the shared one would affect the other track too. One tile
            // covers 0.3 * 2.2 * 2 = 1.32 units, so a track 66 units long repeats it 50 times.
            top = std::make_shared<pellix::engine::Material>(*art.roadMaterials[theme]);
            // The strip's v runs 0 to 1 along the track: repeat the road's tile along it.
            top->textureScale = Vector2(1.0f, sampled.Length() / (0.3f * 2.2f * 2.0f));
            side = art.roadSideMaterials[theme];
        } else {
            top = side = std::make_shared<pellix::engine::Material>();
        }
        mc.ClearMesh();
        mc.BuildPath(sampled, meshes_, top, side);
        const bool selected = editor_.selectedPath() == p;
        std::vector<Vector3> centre(sampled.Points().begin(), sampled.Points().end());
        Color c = kTrackColor[p];
        c.a = selected ? 0.95f : 0.55f;
        MakeLine(std::move(centre), selected ? 0.06f : 0.04f, c, 5);
        // Where the search puts the crossings: a bridge over the later pass, as on the board.
        for (const CrossPoint& x : CheckCrossedPoints(sampled, p)) {
            // The picture name is empty because the sprite comes from the theme's art on the next
            // line; -0.75 makes the bridge 0.75 world units high at any zoom.
            auto* bridge = MakeSprite("Bridge", "", sampled.GetPointAtDistance(x.second_point_d),
                                      -0.75f, Color(1, 1, 1, 0.9f), 7);
            bridge->sprite = theme == 2 ? art.snowBridge : art.rockBridge;
            // Aims at the track 0.55 units further on, to turn the bridge along the road. The
            // target is raised by the same 0.5 as the sprite, which keeps the bridge from tilting
            // towards the ground.
            bridge->transform()->LookAt(sampled.GetPointAtDistance(x.second_point_d + 0.55f) +
                                        Vector3(0, 0.5f, 0));
        }
    }

    for (const Handle& h : editor_.Handles()) {
        const Color tint = h.path_id == 1 ? kTrackColor[1] : kTrackColor[0];
        switch (h.kind) {
            case HandleKind::Anchor: {
                const auto& bz = editor_._Paths()[static_cast<size_t>(h.path_id)].pathCreator;
                // On a path with a single point both are true, and the start picture wins.
                const bool start = h.i == 0, end = h.i + 1 == bz.NumPoints();
                MakeSprite("AnchorPoint",
                           start ? "Editor/AnchorStart"
                           : end ? "Editor/AnchorEnd"
                                 : "Editor/Anchor",
                           h.worldPoint, start || end ? 30.0f : 24.0f,
                           start || end ? Color::white() : tint, 30);
                break;
            }
            case HandleKind::Control: {
                const auto& bz = editor_._Paths()[static_cast<size_t>(h.path_id)].pathCreator;
                // Anchors sit at multiples of 3 with two control points between them, and each
                // control belongs to the nearer anchor: 4 goes with 3, and 5 with 6.
                const int anchor = h.i % 3 == 1 ? h.i - 1 : h.i + 1;
                MakeLine({bz.GetPoint(anchor), h.worldPoint}, 0.05f, Color(1, 1, 1, 0.85f), 10);
                MakeSprite("ControllerPoint", "Editor/Control", h.worldPoint, 18.0f, tint, 20);
                break;
            }
            case HandleKind::ShooterDot:
                if (art.platformPad) {
                    // The size of 0 is only passed to fill the slot. It is replaced through back()
                    // below, which must happen before the next MakeSprite adds another entry.
                    auto* pad = MakeSprite("Platform", "", h.worldPoint, 0.0f, Color::white(), 1);
                    pad->sprite = art.platformPad;
                    // The platform's real size: a square of side 1 on the board.
                    handlePixels_.back() = -1.0f;
                }
                MakeSprite("ControllerShooter", "Editor/ShooterDot", h.worldPoint, 30.0f,
                           Color::white(), 40);
                break;
            case HandleKind::ShooterLine: {
                const Shooter& s = editor_.shooter();
                const float half = s.lineScaleX * 0.02f * 0.5f;
                const float r = s.lineRotation * 3.14159265f / 180.0f;
                // A positive angle turns from +x towards -z: 90 degrees gives (0, 0, -1).
                const Vector3 dir(std::cos(r), 0.0f, -std::sin(r));
                // The wide brown line has the lower sorting order, so the thin bright one drawn
                // next lies on top of it.
                MakeLine({s.linePosition - dir * half, s.linePosition + dir * half}, 0.5f,
                         Color(0.55f, 0.38f, 0.22f, 0.95f), 8);
                MakeLine({s.linePosition - dir * half, s.linePosition + dir * half}, 0.12f,
                         Color(1.0f, 0.85f, 0.5f, 0.9f), 9);
                MakeSprite("ControllerShooter", "Editor/ShooterDot", h.worldPoint, 30.0f,
                           Color::white(), 40);
                break;
            }
            case HandleKind::RotationGrip:
                MakeSprite("RotationControlerLineShooter", "Editor/RotateGrip", h.worldPoint, 26.0f,
                           Color::white(), 40);
                break;
            case HandleKind::WidthGrip:
                MakeSprite("WidthControlerLineShooter", "Editor/WidthGrip", h.worldPoint, 26.0f,
                           Color::white(), 40);
                break;
            case HandleKind::None:
                break;
        }
    }
}

// Expects y counted from the bottom of the window, whereas WorldToWindow returns it from the top,
// so a round trip needs a flip. In a window 1000 high with the camera at z = 5 and 0.01 units per
// pixel, y = 700 gives z = 7, which WorldToWindow maps to 300.
Vector3 EditorCanvas::ScreenToWorld(Vector2 screen) const {
    return Vector3(cameraPos_.x + (screen.x - float(windowW_) * 0.5f) * worldPerPixel_, 0.0f,
                   cameraPos_.z + (screen.y - float(windowH_) * 0.5f) * worldPerPixel_);
}

Vector2 EditorCanvas::WorldToWindow(Vector3 world) const {
    return Vector2(float(windowW_) * 0.5f + (world.x - cameraPos_.x) / worldPerPixel_,
                   float(windowH_) * 0.5f - (world.z - cameraPos_.z) / worldPerPixel_);
}

void EditorCanvas::DrawOverlay(pellix::engine::Renderer& r) const {
    const PhoneRect& p = phone_;
    const float W = float(windowW_), H = float(windowH_);
    // Skips empty and negative sizes, which the strips below get when the phone touches or passes
    // the window's edge.
    auto quad = [&r](float x, float y, float w, float h, Color c) {
        if (w > 0 && h > 0) r.DrawQuad(nullptr, 0, 0, 0, 0, x, y, w, h, c.r, c.g, c.b, c.a);
    };
    // Outside the phone: what no player sees.
    const Color dim(0.05f, 0.06f, 0.09f, 0.62f);
    // The top and bottom strips span the window and the side strips only the phone's height, so
    // the translucent colour is not laid twice in the corners.
    quad(0, 0, W, p.y, dim);
    quad(0, p.y + p.h, W, H - p.y - p.h, dim);
    quad(0, p.y, p.x, p.h, dim);
    quad(p.x + p.w, p.y, W - p.x - p.w, p.h, dim);
    // The board's bars, and its buttons over the board.
    const auto screen = BoardScreen();
    const float unit = p.h / screen.R;  // pixels per canvas unit
    const Color bar(0.08f, 0.1f, 0.22f, 0.55f);
    quad(p.x, p.y, p.w, screen.T * unit, bar);
    quad(p.x, p.y + p.h - screen.B * unit, p.w, screen.B * unit, bar);
    const Color edge(1.0f, 1.0f, 1.0f, 0.5f);
    // Starting one pixel early centres the two-pixel line on the bar's edge.
    quad(p.x, p.y + screen.T * unit - 1, p.w, 2, edge);
    quad(p.x, p.y + p.h - screen.B * unit - 1, p.w, 2, edge);
    for (const CanvasRect& b : BoardButtons(screen)) {
        const float x0 = p.x + b.x0 * unit, x1 = p.x + b.x1 * unit;
        // Canvas heights are measured up from the phone's bottom and quads down from the window's
        // top, so the button's upper canvas edge becomes the smaller y.
        const float y0 = p.y + p.h - b.y1 * unit, y1 = p.y + p.h - b.y0 * unit;
        quad(x0, y0, x1 - x0, y1 - y0, Color(1.0f, 0.9f, 0.4f, 0.18f));
        quad(x0, y0, x1 - x0, 2, Color(1.0f, 0.9f, 0.4f, 0.8f));
        quad(x0, y1 - 2, x1 - x0, 2, Color(1.0f, 0.9f, 0.4f, 0.8f));
        quad(x0, y0, 2, y1 - y0, Color(1.0f, 0.9f, 0.4f, 0.8f));
        quad(x1 - 2, y0, 2, y1 - y0, Color(1.0f, 0.9f, 0.4f, 0.8f));
    }
    // The phone's frame.
    const Color frame(0.85f, 0.88f, 0.95f, 0.9f);
    // The frame lies wholly outside the phone; the top and bottom bars are 6 pixels wider so that
    // they fill the corners.
    quad(p.x - 3, p.y - 3, p.w + 6, 3, frame);
    quad(p.x - 3, p.y + p.h, p.w + 6, 3, frame);
    quad(p.x - 3, p.y, 3, p.h, frame);
    quad(p.x + p.w, p.y, 3, p.h, frame);
}

}  // namespace PellixEditor
