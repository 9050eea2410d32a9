/*
 * Builds the level table one number at a time: plan the level, draw shapes until one passes the
 * geometry checks, then fill in its rules. One random stream per level feeds all three steps in
 * that order, so the count of rejected shapes also shifts the later rule draws. The family that
 * was accepted is carried into the next level's plan.
 */
#include "levelgen/Generator.h"

#include <algorithm>

#include "levelgen/Checks.h"

namespace pellix::levelgen {

namespace {
constexpr int kAttemptsPerFamily = 400;

// The same shape turned over left to right and/or top to bottom: the pause button sits in the
// top-left corner only, so a shape that crowds that corner often fits once turned.
Layout Flipped(Layout layout, bool leftRight, bool topBottom) {
    const double sx = leftRight ? -1.0 : 1.0, sy = topBottom ? -1.0 : 1.0;
    auto flip = [&](P2& p) { p.x *= sx, p.y *= sy; };
    for (auto& t : layout.tracks)
        for (P2& p : t)
            flip(p);
    flip(layout.shooter1);
    flip(layout.shooter2);
    // A single mirror reverses the sense of rotation, so 30 becomes -30; both mirrors together
    // make a half turn, which leaves the bar's line as it was.
    if (leftRight != topBottom) layout.sliderRot = -layout.sliderRot;
    return layout;
}
}  // namespace

std::vector<GeneratedLevel> GenerateLevels(int count, uint64_t seed, int tutorial,
                                           std::ostream* log, const Tuning* tuning) {
    std::vector<GeneratedLevel> out;
    Family previous = Family::Count;
    for (int n = 1; n <= count; ++n) {
        // Seeding from the level number keeps a level's draws independent of how many its
        // neighbours used.
        Rng rng(Rng::Mix(seed, static_cast<uint64_t>(n)));
        GeneratedLevel g;
        g.plan = PlanLevel(n, tutorial, previous, rng);
        if (tuning != nullptr) {
            auto it = tuning->find(n);
            if (it != tuning->end()) {
                g.plan.tuning = it->second.rules;
                // Size 1 corrected by 2 gives 3 and is held at 2, so the cast stays in range.
                const int size = std::clamp(static_cast<int>(g.plan.size) + it->second.size, 0, 2);
                g.plan.size = static_cast<TrackSize>(size);
            }
        }
        bool found = false;
        // A family that keeps failing (it should not) gives way to the plain spiral.
        for (Family family : {g.plan.family, Family::SpiralIn}) {
            for (int attempt = 0; attempt < kAttemptsPerFamily && !found; ++attempt) {
                ++g.attempts;
                const Layout layout = MakeLayout(family, g.plan.size, rng);
                LevelData level;
                GeometryReport rep;
                for (int turn = 0; turn < 4; ++turn) {
                    // Bit 0 mirrors left to right and bit 1 top to bottom: turn 3 does both.
                    level = ToLevelGeometry(Flipped(layout, (turn & 1) != 0, (turn & 2) != 0));
                    rep = CheckGeometry(level);
                    if (HasCrossings(family) && rep.crossings == 0)
                        rep.problems.push_back("no crossing");
                    if (rep.problems.empty()) break;
                }
                if (!rep.problems.empty()) {
                    if (log != nullptr)
                        *log << "level " << n << " " << FamilyName(family) << ": "
                             << rep.problems.front() << '\n';
                    continue;
                }
                g.plan.family = family;
                g.data = std::move(level);
                found = true;
            }
            if (found) break;
        }
        ApplyRules(g.plan, g.data, rng);
        // Taken after the search, so a fallback spiral counts as the neighbour's shape.
        previous = g.plan.family;
        out.push_back(std::move(g));
    }
    return out;
}

}  // namespace pellix::levelgen
