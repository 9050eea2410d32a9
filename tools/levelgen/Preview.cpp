/*
 * Draws a level as an SVG picture of the phone screen, using the same framing as the geometry
 * checks. World positions go through X and Y, which centre the camera and scale by ppu. Later
 * shapes cover earlier ones, so the order is tracks, crossing marks, shooters, then the bars and
 * title.
 */
#include "levelgen/Preview.h"

#include <cstdio>

#include "editor/TrackPath.h"

namespace pellix::levelgen {

std::string PreviewSvg(const LevelData& level, const std::string& title, const ScreenSetup& s) {
    std::vector<engine::VertexPath> paths;
    paths.push_back(PellixEditor::TrackVertexPath(level.path1));
    if (level.pathCount == 2) paths.push_back(PellixEditor::TrackVertexPath(level.path2));
    const Framing f = FrameLevel(level, paths, s);
    // The picture is 360 wide: a 1080 by 2340 screen gives a scale of 1/3 and a height of 780.
    const double scale = 360.0 / s.Ws;  // picture pixels per screen pixel
    const double W = s.Ws * scale, H = s.Hs * scale;
    // The screen's height shows 2 * halfHeight world units; with a half-height of 10, that default
    // screen gives 39 picture pixels per unit.
    const double ppu = s.Hs / (2.0 * f.halfHeight) * scale;  // picture pixels per world unit
    auto X = [&](double x) { return W / 2 + (x - f.cameraX) * ppu; };
    // SVG's y grows downwards while the board's z grows upwards, hence the minus.
    auto Y = [&](double z) { return H / 2 - (z - f.cameraZ) * ppu; };
    std::string out;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns='http://www.w3.org/2000/svg' width='%.0f' height='%.0f'>\n"
                  "<rect width='100%%' height='100%%' fill='#3d5a40'/>\n",
                  W, H);
    out += buf;
    for (const auto& p : paths) {
        out += "<polyline fill='none' stroke='#d9c7a0' stroke-width='" + std::to_string(0.5 * ppu) +
               "' stroke-linejoin='round' points='";
        // Steps of 0.1 stop short of the exact end; the exit circle below covers the gap.
        for (float d = 0; d < p.Length(); d += 0.1f) {
            const auto q = p.GetPointAtDistance(d);
            std::snprintf(buf, sizeof buf, "%.1f,%.1f ", X(q.x), Y(q.z));
            out += buf;
        }
        out += "'/>\n";
        // Green marks the track's first vertex, red its last.
        const auto a = p.GetPoint(0), b = p.GetPoint(p.NumPoints() - 1);
        std::snprintf(buf, sizeof buf,
                      "<circle cx='%.1f' cy='%.1f' r='%.1f' fill='#3c3'/>"
                      "<circle cx='%.1f' cy='%.1f' r='%.1f' fill='#c33'/>\n",
                      X(a.x), Y(a.z), 0.4 * ppu, X(b.x), Y(b.z), 0.4 * ppu);
        out += buf;
    }
    for (int t = 0; t < level.pathCount && t < 2; ++t) {
        const auto& list = t == 0 ? level.crosses1 : level.crosses2;
        // Only the odd entries (1, 3, 5 and so on) are marked, each read as a distance along its
        // own track.
        for (size_t i = 1; i < list.size(); i += 2) {
            const auto q = paths[static_cast<size_t>(t)].GetPointAtDistance(list[i]);
            std::snprintf(buf, sizeof buf,
                          "<rect x='%.1f' y='%.1f' width='%.1f' height='%.1f' fill='#777'/>\n",
                          X(q.x) - 0.35 * ppu, Y(q.z) - 0.35 * ppu, 0.7 * ppu, 0.7 * ppu);
            out += buf;
        }
    }
    const auto shooters = ShooterPoints(level);
    for (const auto& q : shooters) {
        std::snprintf(buf, sizeof buf, "<circle cx='%.1f' cy='%.1f' r='%.1f' fill='#48c'/>\n",
                      X(q.x), Y(q.z), (level.shooterIsSlider ? 0.25 : 0.5) * ppu);
        out += buf;
    }
    // Bar heights are in canvas units, so they scale by H / R: at H = 780 the top bar of 150
    // becomes 117. The bars are slightly transparent, leaving anything beneath them visible.
    std::snprintf(buf, sizeof buf,
                  "<rect width='%.0f' height='%.1f' fill='#222' opacity='0.8'/>"
                  "<rect y='%.1f' width='%.0f' height='%.1f' fill='#222' opacity='0.8'/>\n"
                  "<text x='10' y='30' fill='white' font-size='20' font-family='sans-serif'>",
                  W, H * s.T / s.R, H - H * s.B / s.R, W, H * s.B / s.R);
    out += buf;
    out += title + "</text>\n</svg>\n";
    return out;
}

}  // namespace pellix::levelgen
