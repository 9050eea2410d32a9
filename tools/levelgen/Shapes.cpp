#include "levelgen/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/CrossingSearch.h"

namespace pellix::levelgen {

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<P2> DenseSamples(const Polygon& p) {
    std::vector<P2> out;
    for (size_t s = 0; s + 3 < p.size(); s += 3) {
        for (int k = 0; k < 24; ++k) {
            const double t = k / 24.0, u = 1.0 - t;
            out.push_back(p[s] * (u * u * u) + p[s + 1] * (3 * u * u * t) +
                          p[s + 2] * (3 * u * t * t) + p[s + 3] * (t * t * t));
        }
    }
    if (!p.empty()) out.push_back(p.back());
    return out;
}

double Clearance(P2 q, const std::vector<std::vector<P2>>& tracks) {
    double best = 1e9;
    for (const auto& t : tracks)
        for (P2 p : t)
            best = std::min(best, (p - q).Length());
    return best;
}

// The point of the region farthest from every track, nudged towards `prefer` when several are
// about as good: where a platform stands with the most room around it.
P2 BestSpot(const std::vector<Polygon>& polys, double x0, double x1, double z0, double z1,
            P2 prefer) {
    std::vector<std::vector<P2>> tracks;
    for (const auto& p : polys)
        tracks.push_back(DenseSamples(p));
    P2 best = prefer;
    double bestScore = -1e9;
    for (double x = x0; x <= x1 + 1e-9; x += 0.1)
        for (double z = z0; z <= z1 + 1e-9; z += 0.1) {
            const P2 q{x, z};
            const double score = std::min(Clearance(q, tracks), 2.6) - 0.05 * (q - prefer).Length();
            if (score > bestScore) bestScore = score, best = q;
        }
    return best;
}

struct Spiral {
    double a, b;  // half width and half height of the outer lap
    double d;     // distance between laps
    double lead;  // extra length of the first side
    // Corner radius of the outer lap at each corner (after a top, left, bottom, right side), and
    // how much of a lap's spacing each inner lap takes off it: 1 keeps corners concentric, 0
    // keeps one radius on every lap.
    double r[4];
    double shrink;
    int sides;
    double lastFrac;
    double Radius(int k) const { return std::max(0.7, r[k % 4] - shrink * d * (k / 4)); }
    // Where side k runs: the z of a top or bottom side, the x of a left or right side.
    double Ring(int k) const {
        const double j = k / 4;
        switch (k % 4) {
            case 0:
                return b - j * d;
            case 1:
                return -a + j * d;
            case 2:
                return -b + j * d;
            default:
                return a - j * d;
        }
    }
    P2 Start() const { return P2{a - r[3] + lead, b}; }
};

// A rounded-rectangle spiral running counter-clockwise inwards from the top right, laps `d`
// apart. Returns the number of sides drawn (fewer when the laps run out of room).
int DrawSpiral(Turtle& t, const Spiral& s) {
    int drawn = 0;
    for (int k = 0; k < s.sides; ++k) {
        const double before = k == 0 ? 0.0 : s.Radius(k - 1);
        const double after = s.Radius(k);
        double from = 0, to = 0;
        switch (k % 4) {
            case 0:  // west along a top side
                from = k == 0 ? s.Start().x : s.Ring(k - 1) - before;
                to = s.Ring(k + 1) + after;
                break;
            case 1:  // south along a left side
                from = s.Ring(k - 1) - before;
                to = s.Ring(k + 1) + after;
                break;
            case 2:  // east along a bottom side
                from = -(s.Ring(k - 1) + before);
                to = -(s.Ring(k + 1) - after);
                break;
            default:  // north along a right side
                from = -(s.Ring(k - 1) + before);
                to = -(s.Ring(k + 1) - after);
                break;
        }
        double len = from - to;
        if (len < 0.0 || (k > 0 && len < 0.3 && k == s.sides - 1)) break;
        if (k == s.sides - 1) len *= s.lastFrac;
        if (k > 0) t.Arc(before, kPi / 2);
        t.Line(len);
        ++drawn;
    }
    return drawn;
}

Spiral RandomSpiral(Rng& rng, int sides) {
    Spiral s;
    s.a = rng.Uniform(3.6, 4.1);
    s.b = rng.Uniform(5.7, 6.5);
    s.d = rng.Uniform(1.05, 1.25);
    // Tight corners, round ovals, or a mix with one sweeping corner.
    const int style = rng.Int(0, 2);
    for (double& r : s.r)
        r = style == 0   ? rng.Uniform(0.9, 1.4)
            : style == 1 ? rng.Uniform(2.0, 2.8)
                         : rng.Uniform(0.9, 2.4);
    s.shrink = style == 1 ? rng.Uniform(0.7, 1.0) : rng.Uniform(0.0, 1.0);
    s.lead = rng.Uniform(0.0, std::min(1.2, s.r[3]));
    s.sides = sides;
    s.lastFrac = rng.Uniform(0.55, 1.0);
    return s;
}

Layout SpiralLayout(Family family, TrackSize size, Rng& rng) {
    Layout l;
    l.family = family;
    const bool escape = family == Family::SpiralEscape || family == Family::SpiralEntry;
    int sides = size == TrackSize::Short    ? rng.Int(3, 4)
                : size == TrackSize::Medium ? rng.Int(5, 7)
                                            : rng.Int(8, 10);
    if (escape) sides = std::max(sides, 5);
    Spiral s = RandomSpiral(rng, sides);
    if (escape) s.lastFrac = rng.Uniform(0.42, 0.58);
    Turtle t(s.Start(), kPi);
    const int drawn = DrawSpiral(t, s);
    if (escape) {
        // Out through the laps at right angles: each outer pass on this side is crossed once.
        const int outer = (drawn - 1) / 4;
        const double rf = rng.Uniform(0.6, std::min(0.8, s.d - 0.35));
        t.Arc(rf, -kPi / 2);
        t.Line(outer * s.d - rf + rng.Uniform(1.7, 2.0));
    }
    Polygon track = t.Points();
    if (family == Family::SpiralOut || family == Family::SpiralEntry) track = Reversed(track);
    const bool mx = rng.Chance(0.5), my = rng.Chance(0.5);
    track = Transformed(track, mx, my, P2{});
    l.tracks.push_back(track);
    l.shooter = ShooterKind::Centre;
    l.shooter1 = BestSpot(l.tracks, -1.5, 1.5, -2.0, 2.0, P2{0, 0});
    return l;
}

// Rows from the top left, each `2r` below the last; rows after the first may be shorter
// (`jitter` of the width at most), which staggers the turns. Returns the turtle after the last
// row.
Turtle DrawRows(int rows, double w, double r, double lead, double lastFrac, Rng* jitter = nullptr,
                double amount = 0.0) {
    Turtle t(P2{-w / 2 - lead, 0.0}, 0.0);
    t.Line(w + lead);
    for (int i = 1; i < rows; ++i) {
        t.Arc(r, i % 2 == 1 ? -kPi : kPi);
        const double wi = jitter != nullptr ? w * (1.0 - jitter->Uniform(0.0, amount)) : w;
        t.Line(i == rows - 1 ? wi * lastFrac : wi);
    }
    return t;
}

// Rotates a quarter turn counter-clockwise about the origin: rows become columns.
Polygon Columns(const Polygon& p) {
    Polygon out;
    for (P2 q : p)
        out.push_back(P2{-q.y, q.x});
    return out;
}

void PlaceBelow(Layout& l, Rng& rng, double z, double halfRoom) {
    if (rng.Chance(0.65)) {
        l.shooter = ShooterKind::Slider;
        l.shooter1 = P2{0.0, z};
        l.sliderLength = std::min(rng.Uniform(3.0, 4.6), 2 * halfRoom);
        l.sliderRot = 0.0;
    } else {
        l.shooter = ShooterKind::Centre;
        l.shooter1 = P2{rng.Uniform(-0.6, 0.6), z};
    }
}

Layout SerpentineLayout(TrackSize size, Rng& rng) {
    Layout l;
    l.family = Family::Serpentine;
    if (size != TrackSize::Short && rng.Chance(0.3)) {
        // Columns down one side of the board, the shooter on a bar along the other side.
        const int cols = size == TrackSize::Medium ? 4 : 5;
        const double r = rng.Uniform(0.8, 0.9);
        const double h = rng.Uniform(10.5, 12.0);
        Turtle t = DrawRows(cols, h, r, 0.0, rng.Uniform(0.75, 1.0), &rng, 0.12);
        // Rows run from x = -h/2 rightwards and downwards; as columns they run upwards from
        // y = -h/2 and leftwards from x = 0.
        Polygon p = Columns(t.Points());
        if (rng.Chance(0.5)) p = Reversed(p);
        const bool mirror = rng.Chance(0.5);
        p = Transformed(p, mirror, rng.Chance(0.5), P2{});
        l.tracks.push_back(p);
        // The columns lie at x >= 0 (x <= 0 mirrored); the bar stands off the first one.
        const double barX = (mirror ? 1.0 : -1.0) * rng.Uniform(1.9, 2.2);
        if (rng.Chance(0.6)) {
            l.shooter = ShooterKind::Slider;
            l.shooter1 = P2{barX, 0.0};
            l.sliderLength = rng.Uniform(4.5, 7.0);
            l.sliderRot = 90.0;
        } else {
            l.shooter = ShooterKind::Centre;
            l.shooter1 = P2{barX, rng.Uniform(-1.5, 1.5)};
        }
        return l;
    }
    const int rows = size == TrackSize::Short ? 3 : size == TrackSize::Medium ? 4 : rng.Int(5, 6);
    const double r = rows >= 6 ? rng.Uniform(0.75, 0.85) : rng.Uniform(0.8, 1.0);
    const double w = rng.Uniform(5.0, 6.2);
    Turtle t = DrawRows(rows, w, r, rng.Uniform(0.0, 0.5), rng.Uniform(0.7, 1.0), &rng,
                        rng.Chance(0.5) ? 0.25 : 0.0);
    const double zLast = t.Position().y;
    const bool tail = size == TrackSize::Long || rng.Chance(0.4);
    if (tail) {
        // Down the side and back under the rows: the shooter stands between.
        const bool east = std::cos(t.Heading()) > 0;
        const double turn = east ? -kPi / 2 : kPi / 2;
        const double r2 = rng.Uniform(0.8, 1.0), drop = rng.Uniform(2.6, 3.2);
        if (east)
            t.Line(std::max(0.0, w / 2 - t.Position().x));
        else
            t.Line(std::max(0.0, t.Position().x + w / 2));
        t.Arc(r2, turn);
        t.Line(drop);
        t.Arc(r2, turn);
        t.Line(w * rng.Uniform(0.45, 0.6));
        l.tracks.push_back(t.Points());
        PlaceBelow(l, rng, zLast - r2 - drop / 2, w / 2 + r2 - 1.4);
    } else {
        l.tracks.push_back(t.Points());
        PlaceBelow(l, rng, zLast - rng.Uniform(2.4, 2.9), w / 2 + 1.0);
    }
    l.tracks[0] = Transformed(l.tracks[0], rng.Chance(0.5), false, P2{});
    if (l.shooter == ShooterKind::Centre) l.shooter1.x = -l.shooter1.x;
    return l;
}

Layout CurlSerpentineLayout(TrackSize size, Rng& rng) {
    Layout l;
    l.family = Family::CurlSerpentine;
    // Four rows of loops would make the board too deep for a phone; long tracks get wider rows.
    const int rows = size == TrackSize::Short ? 2 : 3;
    const double R1 = rng.Uniform(0.8, 0.95), R2 = rng.Uniform(0.7, 0.85);
    const double h = rng.Uniform(1.0, 1.2);
    const double ls = h + R1 - R2;
    const double r = rng.Uniform(1.35, 1.55);
    const double w = size == TrackSize::Long ? rng.Uniform(6.6, 7.2) : rng.Uniform(5.8, 6.6);
    Turtle t(P2{-w / 2, 0.0}, 0.0);
    for (int i = 0; i < rows; ++i) {
        const bool east = i % 2 == 0;
        const double side = east ? 1.0 : -1.0;
        if (i > 0) t.Arc(r, east ? kPi : -kPi);
        // The first loop stands well clear of the entrance gate.
        const double a1 = w * (i == 0 ? rng.Uniform(0.55, 0.62) : rng.Uniform(0.42, 0.58));
        t.Line(a1);
        // The loop: three quarters round above the row, down across it, and on along the row
        // a little lower.
        t.Arc(R1, side * 1.5 * kPi);
        t.Line(ls);
        t.Arc(R2, side * 0.5 * kPi);
        t.Line(w - a1 - (R2 - R1));
    }
    const double zLast = t.Position().y;
    l.tracks.push_back(Transformed(t.Points(), rng.Chance(0.5), false, P2{}));
    PlaceBelow(l, rng, zLast - rng.Uniform(2.4, 2.9), w / 2 + 1.0);
    return l;
}

Layout FigureEightLayout(TrackSize size, Rng& rng) {
    Layout l;
    l.family = Family::FigureEight;
    const double A = size == TrackSize::Short ? rng.Uniform(3.0, 3.3) : rng.Uniform(3.4, 3.9);
    const double B = std::min(2 * A * rng.Uniform(0.92, 1.06), 7.0);
    const double g = rng.Uniform(0.3, 0.45);
    // Uneven lobes: one wider (fw) and one taller (e) than the other. Both terms vanish at the
    // crossing and leave its tangents as they were, so it stays square.
    const double e = rng.Uniform(-1.0, 1.0), fw = rng.Uniform(-0.2, 0.2);
    auto f = [A, B, e, fw](double t) {
        const double s = std::sin(t);
        return P2{A * std::sin(2 * t) * (1.0 + fw * s), B * s + e * s * s};
    };
    l.tracks.push_back(SampleCurve(f, kPi / 2 + g, 2.5 * kPi - g, 28));
    l.shooter = ShooterKind::TwoPlatforms;
    const double top = B + e, bottom = -B + e;
    l.shooter1 = BestSpot(l.tracks, -1.0, 1.0, 1.5, top - 1.5, P2{0, top * 0.55});
    l.shooter2 = BestSpot(l.tracks, -1.0, 1.0, bottom + 1.5, -1.5, P2{0, bottom * 0.55});
    const bool mx = rng.Chance(0.5), my = rng.Chance(0.5);
    l.tracks[0] = Transformed(l.tracks[0], mx, my, P2{});
    l.shooter1 = Transformed(l.shooter1, mx, my, P2{});
    l.shooter2 = Transformed(l.shooter2, mx, my, P2{});
    return l;
}

Layout TwinSerpentineLayout(TrackSize size, Rng& rng) {
    Layout l;
    l.family = Family::TwinSerpentine;
    const int rows = size == TrackSize::Short ? 2 : 3;
    const double r = rng.Uniform(0.85, 1.0);
    const double w = rng.Uniform(5.0, 6.0);
    Turtle t = DrawRows(rows, w, r, rng.Uniform(0.0, 0.4), rng.Uniform(0.55, 0.85));
    const double gap = rng.Uniform(2.2, 2.7);
    Polygon top = Transformed(t.Points(), rng.Chance(0.5), false, P2{});
    top = Transformed(top, false, false, P2{0.0, gap - t.Position().y});
    l.tracks.push_back(top);
    l.tracks.push_back(Transformed(top, true, true, P2{}));
    if (rng.Chance(0.7)) {
        l.shooter = ShooterKind::Slider;
        l.shooter1 = P2{0.0, 0.0};
        l.sliderLength = rng.Uniform(3.0, 4.4);
    } else {
        l.shooter = ShooterKind::Centre;
    }
    return l;
}

Layout TwinHooksLayout(TrackSize size, Rng& rng) {
    Layout l;
    l.family = Family::TwinHooks;
    const double a = rng.Uniform(3.7, 4.1), r = rng.Uniform(0.9, 1.05);
    const double top = rng.Uniform(5.8, 6.5);
    const double down = size == TrackSize::Short ? rng.Uniform(8.0, 9.5) : rng.Uniform(10.0, 12.0);
    Turtle t(P2{-a, top}, -kPi / 2);
    if (rng.Chance(0.6)) {
        // The outer leg snakes gently down the side: arcs turning one way then the other, each
        // wave 2R sin(theta) long.
        const int middle = rng.Int(2, 4);
        const double theta = rng.Uniform(0.35, 0.5);
        const double R = down / (2.0 * std::sin(theta) * (middle + 1));
        double turn = theta;
        t.Arc(R, turn);
        for (int i = 0; i < middle; ++i) {
            turn = (i % 2 == 0 ? -2.0 : 2.0) * theta;
            t.Arc(R, turn);
        }
        t.Arc(R, turn > 0 ? -theta : theta);
    } else {
        t.Line(down);
    }
    t.Arc(r, kPi);
    t.Line(down * rng.Uniform(0.45, 0.7));
    Polygon left = Transformed(t.Points(), false, false, P2{0.0, 0.0});
    const bool flip = rng.Chance(0.4);
    left = Transformed(left, false, flip, P2{});
    l.tracks.push_back(left);
    l.tracks.push_back(Transformed(left, true, false, P2{}));
    const double mid = flip ? -(top - down / 2) : top - down / 2;
    const int kind = rng.Int(0, 2);
    if (kind == 0) {
        l.shooter = ShooterKind::TwoPlatforms;
        const double spread = rng.Uniform(2.0, 2.8);
        l.shooter1 = P2{0.0, mid + spread};
        l.shooter2 = P2{0.0, mid - spread};
    } else if (kind == 1) {
        l.shooter = ShooterKind::Slider;
        l.shooter1 = P2{0.0, mid};
        l.sliderLength = rng.Uniform(4.0, 6.0);
        l.sliderRot = 90.0;
    } else {
        l.shooter = ShooterKind::Centre;
        l.shooter1 = P2{0.0, mid};
    }
    return l;
}

Layout TwinSpiralsLayout(TrackSize size, Rng& rng) {
    Layout l;
    l.family = Family::TwinSpirals;
    Spiral s;
    s.a = rng.Uniform(3.5, 3.9);
    s.b = rng.Uniform(2.8, 3.2);
    s.d = rng.Uniform(1.0, 1.1);
    for (double& r : s.r)
        r = rng.Uniform(0.85, 1.6);
    s.shrink = rng.Uniform(0.5, 1.0);
    s.lead = rng.Uniform(0.0, s.r[3]);
    s.sides = size == TrackSize::Short ? 4 : size == TrackSize::Medium ? 5 : 6;
    s.lastFrac = rng.Uniform(0.6, 1.0);
    const double cz = s.b + 0.6;
    Turtle t(s.Start(), kPi);
    DrawSpiral(t, s);
    Polygon upper = Transformed(t.Points(), rng.Chance(0.5), false, P2{0.0, cz});
    l.tracks.push_back(upper);
    l.tracks.push_back(Transformed(upper, true, true, P2{}));
    l.shooter = ShooterKind::TwoPlatforms;
    l.shooter1 = BestSpot(l.tracks, -1.2, 1.2, cz - 1.0, cz + 1.0, P2{0, cz});
    l.shooter2 = P2{-l.shooter1.x, -l.shooter1.y};
    return l;
}

float Round3(double v) {
    return static_cast<float>(std::round(v * 1000.0) / 1000.0);
}

}  // namespace

const char* FamilyName(Family f) {
    switch (f) {
        case Family::SpiralIn:
            return "spiral-in";
        case Family::SpiralOut:
            return "spiral-out";
        case Family::SpiralEscape:
            return "spiral-escape";
        case Family::SpiralEntry:
            return "spiral-entry";
        case Family::Serpentine:
            return "serpentine";
        case Family::CurlSerpentine:
            return "curl-serpentine";
        case Family::FigureEight:
            return "figure-eight";
        case Family::TwinSerpentine:
            return "twin-serpentine";
        case Family::TwinHooks:
            return "twin-hooks";
        case Family::TwinSpirals:
            return "twin-spirals";
        case Family::Count:
            break;
    }
    return "?";
}

bool IsTwoTrack(Family f) {
    return f == Family::TwinSerpentine || f == Family::TwinHooks || f == Family::TwinSpirals;
}

bool HasCrossings(Family f) {
    return f == Family::SpiralEscape || f == Family::SpiralEntry || f == Family::CurlSerpentine ||
           f == Family::FigureEight;
}

Layout MakeLayout(Family family, TrackSize size, Rng& rng) {
    switch (family) {
        case Family::SpiralIn:
        case Family::SpiralOut:
        case Family::SpiralEscape:
        case Family::SpiralEntry:
            return SpiralLayout(family, size, rng);
        case Family::Serpentine:
            return SerpentineLayout(size, rng);
        case Family::CurlSerpentine:
            return CurlSerpentineLayout(size, rng);
        case Family::FigureEight:
            return FigureEightLayout(size, rng);
        case Family::TwinSerpentine:
            return TwinSerpentineLayout(size, rng);
        case Family::TwinHooks:
            return TwinHooksLayout(size, rng);
        case Family::TwinSpirals:
            return TwinSpiralsLayout(size, rng);
        case Family::Count:
            break;
    }
    return SpiralLayout(Family::SpiralIn, size, rng);
}

LevelData ToLevelGeometry(const Layout& layout) {
    // Centre the board's box (tracks and shooter) on the origin.
    double x0 = 1e9, x1 = -1e9, z0 = 1e9, z1 = -1e9;
    auto include = [&](P2 p, double ex, double ez) {
        x0 = std::min(x0, p.x - ex), x1 = std::max(x1, p.x + ex);
        z0 = std::min(z0, p.y - ez), z1 = std::max(z1, p.y + ez);
    };
    for (const auto& t : layout.tracks)
        for (P2 p : DenseSamples(t))
            include(p, 0, 0);
    if (layout.shooter == ShooterKind::Slider) {
        const double rad = layout.sliderRot * kPi / 180.0;
        const double half = layout.sliderLength / 2;
        include(layout.shooter1, std::fabs(std::cos(rad)) * half + 0.45,
                std::fabs(std::sin(rad)) * half + 0.45);
    } else {
        include(layout.shooter1, 0.5, 0.5);
        if (layout.shooter == ShooterKind::TwoPlatforms) include(layout.shooter2, 0.5, 0.5);
    }
    const P2 shift{-(x0 + x1) / 2, -(z0 + z1) / 2};
    auto point = [&](P2 p) { return LevelPoint(Round3(p.x + shift.x), Round3(p.y + shift.y)); };

    LevelData level;
    level.pathCount = static_cast<int32_t>(layout.tracks.size());
    for (P2 p : layout.tracks[0])
        level.path1.push_back(point(p));
    if (layout.tracks.size() > 1)
        for (P2 p : layout.tracks[1])
            level.path2.push_back(point(p));
    level.shooter1 = point(layout.shooter1);
    level.shooterIsSlider = layout.shooter == ShooterKind::Slider;
    level.shooterCount = layout.shooter == ShooterKind::TwoPlatforms ? 2 : 1;
    if (layout.shooter == ShooterKind::TwoPlatforms) level.shooter2 = point(layout.shooter2);
    if (level.shooterIsSlider) {
        level.sliderShooterLength = static_cast<float>(std::round(layout.sliderLength / 0.02));
        level.sliderShooterRot = static_cast<float>(layout.sliderRot);
    }
    PellixEditor::StoreCrossings(PellixEditor::CheckCrossedPoints(level), level);
    return level;
}

}  // namespace pellix::levelgen
