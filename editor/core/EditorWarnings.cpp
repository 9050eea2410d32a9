#include "editor/core/EditorWarnings.h"

#include <algorithm>
#include <cmath>

#include "editor/TrackPath.h"

namespace PellixEditor {

pellix::levelgen::ScreenSetup BoardScreen() {
    pellix::levelgen::ScreenSetup s;
    s.B = 150.0f;
    return s;
}

std::vector<CanvasRect> BoardButtons(const pellix::levelgen::ScreenSetup& s) {
    std::vector<CanvasRect> out;
    for (const auto& z : pellix::levelgen::ButtonZones(s))
        out.push_back({z.x0, z.y0, z.x1, z.y1});
    return out;
}

std::vector<std::string> RuleWarnings(const pellix::LevelData& record) {
    std::vector<std::string> out = record.BuildProblems(false);
    if (!out.empty()) return out;  // the geometry checks need a buildable record
    const auto report = pellix::levelgen::CheckGeometry(record);
    out = report.problems;

    // The level table's check (bars and buttons at every supported screen) names one problem
    // once per pair it finds; a warning list says each once.
    std::vector<std::string> unique;
    for (auto& w : out)
        if (std::find(unique.begin(), unique.end(), w) == unique.end()) unique.push_back(w);
    out = std::move(unique);
    return out;
}

}  // namespace PellixEditor
