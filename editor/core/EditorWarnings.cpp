#include "editor/core/EditorWarnings.h"

#include <algorithm>
#include <cmath>

#include "editor/TrackPath.h"

namespace PellixEditor {

namespace {

// The board's own layout numbers (pause button under the top bar's left end, the bonus buttons
// in the bottom bar), in canvas units.
constexpr float kPauseMargin = 12.0f;
constexpr float kPauseSize = 76.0f;
constexpr float kBonusSize = 104.0f;
constexpr float kBonusGap = 36.0f;
constexpr float kBonusLift = 6.0f;

bool CircleTouchesRect(float cx, float cy, float r, const CanvasRect& rc) {
    const float nx = std::clamp(cx, rc.x0, rc.x1);
    const float ny = std::clamp(cy, rc.y0, rc.y1);
    return (cx - nx) * (cx - nx) + (cy - ny) * (cy - ny) <= r * r;
}

}  // namespace

pellix::levelgen::ScreenSetup BoardScreen() {
    pellix::levelgen::ScreenSetup s;
    s.B = 150.0f;
    return s;
}

std::vector<CanvasRect> BoardButtons(const pellix::levelgen::ScreenSetup& s) {
    const float C = s.R / s.Hs * s.Ws;
    std::vector<CanvasRect> out;
    const float top = s.R - s.T - kPauseMargin;
    out.push_back({kPauseMargin, top - kPauseSize, kPauseMargin + kPauseSize, top});
    const float cy = s.B * 0.5f + kBonusLift;
    for (int i = 0; i < 3; ++i) {
        const float cx = C * 0.5f + (static_cast<float>(i) - 1.0f) * (kBonusSize + kBonusGap);
        out.push_back({cx - kBonusSize * 0.5f, cy - kBonusSize * 0.5f, cx + kBonusSize * 0.5f,
                       cy + kBonusSize * 0.5f});
    }
    return out;
}

std::vector<std::string> RuleWarnings(const pellix::LevelData& record) {
    std::vector<std::string> out = record.BuildProblems(false);
    if (!out.empty()) return out;  // the geometry checks need a buildable record
    const auto report = pellix::levelgen::CheckGeometry(record);
    out = report.problems;

    // On the board's own bars too, and clear of its buttons.
    const auto screen = BoardScreen();
    std::vector<pellix::engine::VertexPath> paths;
    paths.push_back(TrackVertexPath(record.path1));
    if (record.pathCount == 2) paths.push_back(TrackVertexPath(record.path2));
    const auto f = pellix::levelgen::FrameLevel(record, paths, screen);
    if (!pellix::levelgen::TracksInsideBand(f) &&
        std::find(out.begin(), out.end(), "track runs under a UI bar") == out.end())
        out.push_back("track runs under a UI bar");
    const float halfWidth = f.halfHeight * screen.Ws / screen.Hs;
    const float C = screen.R / screen.Hs * screen.Ws;
    const float toCanvas = screen.R / (2.0f * f.halfHeight);
    const float radius = pellix::levelgen::kBallDiameter * 0.5f * toCanvas;
    const auto buttons = BoardButtons(screen);
    const char* names[4] = {"the pause button", "the fireball button", "the colour button",
                            "the bomb button"};
    // The level table's check names one problem once per pair it finds; a warning list says each
    // once.
    std::vector<std::string> unique;
    for (auto& w : out)
        if (std::find(unique.begin(), unique.end(), w) == unique.end()) unique.push_back(w);
    out = std::move(unique);
    for (size_t t = 0; t < paths.size(); ++t) {
        bool hit[4] = {};
        for (float d = 0.0f; d <= paths[t].Length(); d += 0.1f) {
            const auto p = paths[t].GetPointAtDistance(d);
            const float cx = (p.x - (f.cameraX - halfWidth)) * toCanvas;
            const float cy = (p.z - (f.cameraZ - f.halfHeight)) * toCanvas;
            if (cx < -radius || cx > C + radius) continue;
            for (size_t b = 0; b < buttons.size(); ++b)
                hit[b] = hit[b] || CircleTouchesRect(cx, cy, radius, buttons[b]);
        }
        for (size_t b = 0; b < buttons.size(); ++b)
            if (hit[b]) out.push_back("track " + std::to_string(t + 1) + " runs under " + names[b]);
    }
    return out;
}

}  // namespace PellixEditor
