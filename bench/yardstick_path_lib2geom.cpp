// The path library beside lib2geom on the same 30-segment winding track (the one bench_path
// uses): a point at a distance along the track, and the distance along the track of the nearest
// point to a point beside it. lib2geom answers from its arc-length parametrisation of the curve
// (a piecewise s-power basis, built once with its default order and tolerance); ours from the
// sampled polyline. Each benchmark also reports how far its answers are from the exact curve
// (max_err, mean_err in world units), so speed is never bought with accuracy unnoticed.
// `make bench` prints ours as a fraction of lib2geom's time.
#include <benchmark/benchmark.h>

#include <2geom/bezier-curve.h>
#include <2geom/nearest-time.h>
#include <2geom/path.h>
#include <2geom/piecewise.h>
#include <2geom/sbasis-geometric.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/path/VertexPath.h"
#include "engine/path/WindingTrack.h"

namespace {

using pellix::engine::BezierPath;
using pellix::engine::EndOfPathInstruction;
using pellix::engine::Vector3;
using pellix::engine::VertexPath;

struct P2 {
    double x, y;
};

// The track itself, in double precision, with its arc length integrated far more finely than
// either library: the reference every error is measured against.
class ExactCurve {
public:
    explicit ExactCurve(const BezierPath& bezier) {
        for (int s = 0; s < bezier.NumSegments(); ++s) {
            const auto pts = bezier.GetPointsInSegment(s);
            std::array<P2, 4> seg;
            for (int k = 0; k < 4; ++k)
                seg[static_cast<size_t>(k)] = {pts[static_cast<size_t>(k)].x,
                                               pts[static_cast<size_t>(k)].z};
            segments.push_back(seg);
        }
        cum.push_back(0.0);
        for (size_t s = 0; s < segments.size(); ++s) {
            for (int k = 0; k < kSteps; ++k) {
                const double a = static_cast<double>(k) / kSteps;
                cum.push_back(cum.back() + Integrate(s, a, a + 1.0 / kSteps));
            }
        }
    }

    double Length() const { return cum.back(); }

    // The point at arc length d (clamped to the curve).
    P2 PointAt(double d) const {
        d = std::clamp(d, 0.0, Length());
        const size_t i = std::min<size_t>(
            static_cast<size_t>(std::upper_bound(cum.begin(), cum.end(), d) - cum.begin()) - 1,
            cum.size() - 2);
        const size_t s = i / kSteps;
        const double t0 = static_cast<double>(i % kSteps) / kSteps;
        double t = t0 + (d - cum[i]) / (cum[i + 1] - cum[i]) / kSteps;
        for (int it = 0; it < 8; ++it) {  // Newton on the arc length from the step's start
            const double speed = Speed(s, t);
            if (speed <= 0.0) break;
            t -= (Integrate(s, t0, t) - (d - cum[i])) / speed;
        }
        return Evaluate(s, t);
    }

    // Arc length of the point of the curve nearest to p.
    double ClosestArcLength(P2 p) const {
        double best = INFINITY, bestT = 0.0;
        size_t bestS = 0;
        for (size_t s = 0; s < segments.size(); ++s) {
            for (int k = 0; k <= 512; ++k) {
                const double t = k / 512.0;
                const double d = Dist2(Evaluate(s, t), p);
                if (d < best) best = d, bestT = t, bestS = s;
            }
        }
        double lo = std::max(0.0, bestT - 1.0 / 512), hi = std::min(1.0, bestT + 1.0 / 512);
        for (int it = 0; it < 100; ++it) {  // golden-section search around the best sample
            const double m1 = lo + (hi - lo) * 0.381966, m2 = hi - (hi - lo) * 0.381966;
            if (Dist2(Evaluate(bestS, m1), p) < Dist2(Evaluate(bestS, m2), p)) {
                hi = m2;
            } else {
                lo = m1;
            }
        }
        const double t = 0.5 * (lo + hi);
        const size_t i =
            bestS * kSteps + std::min<size_t>(static_cast<size_t>(t * kSteps), kSteps - 1);
        const double t0 = static_cast<double>(i % kSteps) / kSteps;
        return cum[i] + Integrate(bestS, t0, t);
    }

    const std::vector<std::array<P2, 4>>& Segments() const { return segments; }

private:
    static constexpr int kSteps = 256;

    P2 Evaluate(size_t s, double t) const {
        const auto& p = segments[s];
        const double u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
        return {a * p[0].x + b * p[1].x + c * p[2].x + e * p[3].x,
                a * p[0].y + b * p[1].y + c * p[2].y + e * p[3].y};
    }
    double Speed(size_t s, double t) const {
        const auto& p = segments[s];
        const double u = 1.0 - t;
        const double dx = 3 * u * u * (p[1].x - p[0].x) + 6 * u * t * (p[2].x - p[1].x) +
                          3 * t * t * (p[3].x - p[2].x);
        const double dy = 3 * u * u * (p[1].y - p[0].y) + 6 * u * t * (p[2].y - p[1].y) +
                          3 * t * t * (p[3].y - p[2].y);
        return std::sqrt(dx * dx + dy * dy);
    }
    // Eight-point Gauss-Legendre over [a, b].
    double Integrate(size_t s, double a, double b) const {
        static constexpr double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                        0.9602898564975363};
        static constexpr double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                        0.1012285362903763};
        const double m = 0.5 * (a + b), h = 0.5 * (b - a);
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            sum += w[k] * (Speed(s, m - h * x[k]) + Speed(s, m + h * x[k]));
        return sum * h;
    }
    static double Dist2(P2 a, P2 b) {
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    }

    std::vector<std::array<P2, 4>> segments;
    std::vector<double> cum;  // arc length at each step of each segment
};

struct Fixture {
    BezierPath bezier = pellix::engine::testing::MakeWindingTrack(30);
    VertexPath ours{bezier};
    ExactCurve exact{bezier};
    Geom::Piecewise<Geom::D2<Geom::SBasis>> arc;
    double arcLength = 0.0;

    Fixture() {
        const auto& segs = exact.Segments();
        Geom::Path path(Geom::Point(segs[0][0].x, segs[0][0].y));
        for (const auto& s : segs) {
            path.appendNew<Geom::CubicBezier>(Geom::Point(s[1].x, s[1].y),
                                              Geom::Point(s[2].x, s[2].y),
                                              Geom::Point(s[3].x, s[3].y));
        }
        arc = Geom::arc_length_parametrization(path.toPwSb());
        arcLength = arc.cuts.back();
    }

    // lib2geom has no end rules, so its caller wraps the distance as ours does internally.
    Geom::Point Theirs(double d) const {
        if (d < 0.0 || d > arcLength) {
            d = std::fmod(d, arcLength);
            if (d < 0.0) d += arcLength;
        }
        return arc.valueAt(d);
    }
};

const Fixture& F() {
    static const Fixture f;
    return f;
}

// Distances spread over the track and a little beyond both ends (as bench_path asks).
std::vector<float> ScatteredDistances(float length) {
    std::vector<float> d(1024);
    for (size_t i = 0; i < d.size(); ++i) {
        d[i] = -2.0f + (length + 4.0f) * static_cast<float>((i * 397) % d.size()) /
                           static_cast<float>(d.size());
    }
    return d;
}

// Distances as one ball asks for them: a small step each frame, all along the track.
std::vector<float> BallSteps(float length) {
    std::vector<float> d(4096);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = length * static_cast<float>(i) / static_cast<float>(d.size());
    return d;
}

// Points near the track, where shots are.
std::vector<Vector3> NearbyPoints() {
    const VertexPath& path = F().ours;
    std::vector<Vector3> points(256);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3 on = path.GetPointAtDistance(path.Length() * static_cast<float>(i) / 256);
        points[i] = on + Vector3{0.4f * static_cast<float>(i % 5) - 0.8f, 0.0f,
                                 0.3f * static_cast<float>(i % 7) - 0.9f};
    }
    return points;
}

struct Errors {
    double max = 0.0, sum = 0.0;
    int count = 0;
    void Add(double e) {
        max = std::max(max, e);
        sum += e;
        ++count;
    }
    void Report(benchmark::State& state) const {
        state.counters["max_err"] = max;
        state.counters["mean_err"] = count ? sum / count : 0.0;
    }
};

// Error of a point-at-distance answer at every 1/4096 of the exact length (ends clamped).
template <typename At>
Errors PointErrors(At at) {
    Errors e;
    const double length = F().exact.Length();
    for (int i = 0; i <= 4096; ++i) {
        const double d = length * i / 4096.0;
        const P2 want = F().exact.PointAt(d);
        const P2 got = at(d);
        e.Add(std::hypot(got.x - want.x, got.y - want.y));
    }
    return e;
}

template <typename Closest>
Errors ClosestErrors(Closest closest) {
    Errors e;
    for (const Vector3& p : NearbyPoints())
        e.Add(std::fabs(closest(p) - F().exact.ClosestArcLength({p.x, p.z})));
    return e;
}

Errors OursPointErrors() {
    return PointErrors([](double d) {
        const Vector3 v =
            F().ours.GetPointAtDistance(static_cast<float>(d), EndOfPathInstruction::Stop);
        return P2{v.x, v.z};
    });
}

Errors TheirPointErrors() {
    return PointErrors([](double d) {
        const Geom::Point v = F().arc.valueAt(std::min(d, F().arcLength));
        return P2{v[Geom::X], v[Geom::Y]};
    });
}

void BM_PathPointAtDistance_Ours(benchmark::State& state) {
    const VertexPath& path = F().ours;
    const auto d = ScatteredDistances(path.Length());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetPointAtDistance(d[i]));
        i = (i + 1) & (d.size() - 1);
    }
    OursPointErrors().Report(state);
}
BENCHMARK(BM_PathPointAtDistance_Ours);

void BM_PathPointAtDistance_Lib2geom(benchmark::State& state) {
    const Fixture& f = F();
    const auto d = ScatteredDistances(static_cast<float>(f.arcLength));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.Theirs(d[i]));
        i = (i + 1) & (d.size() - 1);
    }
    TheirPointErrors().Report(state);
}
BENCHMARK(BM_PathPointAtDistance_Lib2geom);

void BM_PathPointAtDistanceBallSteps_Ours(benchmark::State& state) {
    const VertexPath& path = F().ours;
    const auto d = BallSteps(path.Length());
    size_t i = 0;
    int hint = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetPointAtDistance(d[i], hint));
        i = (i + 1) & (d.size() - 1);
    }
    OursPointErrors().Report(state);
}
BENCHMARK(BM_PathPointAtDistanceBallSteps_Ours);

void BM_PathPointAtDistanceBallSteps_Lib2geom(benchmark::State& state) {
    const Fixture& f = F();
    const auto d = BallSteps(static_cast<float>(f.arcLength));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.Theirs(d[i]));
        i = (i + 1) & (d.size() - 1);
    }
    TheirPointErrors().Report(state);
}
BENCHMARK(BM_PathPointAtDistanceBallSteps_Lib2geom);

void BM_PathClosestDistance_Ours(benchmark::State& state) {
    const VertexPath& path = F().ours;
    const auto points = NearbyPoints();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetClosestDistanceAlongPath(points[i]));
        i = (i + 1) & (points.size() - 1);
    }
    ClosestErrors([&](Vector3 p) {
        return static_cast<double>(path.GetClosestDistanceAlongPath(p));
    }).Report(state);
}
BENCHMARK(BM_PathClosestDistance_Ours);

void BM_PathClosestDistance_Lib2geom(benchmark::State& state) {
    const auto& arc = F().arc;
    std::vector<Geom::Point> points;
    for (const Vector3& p : NearbyPoints())
        points.emplace_back(p.x, p.z);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Geom::nearest_time(points[i], arc));
        i = (i + 1) & (points.size() - 1);
    }
    ClosestErrors([&](Vector3 p) {
        return Geom::nearest_time(Geom::Point(p.x, p.z), arc);
    }).Report(state);
}
BENCHMARK(BM_PathClosestDistance_Lib2geom)->Unit(benchmark::kMicrosecond);

}  // namespace
