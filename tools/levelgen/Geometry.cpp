/*
 * Builds the control polygons that tracks are drawn from, either step by step from a position and
 * heading or by sampling a curve. Each segment adds three points and shares its start with the
 * previous end, which keeps the 3k + 1 layout. Reversing and mirroring work on finished polygons.
 */
#include "levelgen/Geometry.h"

#include <algorithm>
#include <numbers>

namespace pellix::levelgen {

// Leaves pos alone; the caller moves it after the call, since the controls are computed from the
// old one.
void Turtle::Segment(P2 c1, P2 c2, P2 end) {
    points.push_back(c1);
    points.push_back(c2);
    points.push_back(end);
}

void Turtle::Line(double length) {
    if (length < 1e-3) return;
    const P2 dir = P2::FromAngle(heading);
    const P2 end = pos + dir * length;
    Segment(pos + dir * (length / 3.0), pos + dir * (2.0 * length / 3.0), end);
    pos = end;
}

void Turtle::Arc(double radius, double angle) {
    if (std::fabs(angle) < 1e-6 || radius < 1e-6) return;
    // The small slack stops rounding from turning an exact half turn into three pieces instead of
    // two.
    const int pieces = std::max(
        1, static_cast<int>(std::ceil(std::fabs(angle) / (std::numbers::pi / 2.0) - 1e-9)));
    const double step = angle / pieces;
    const double side = angle > 0 ? 1.0 : -1.0;
    // Handle length that puts a cubic's midpoint on the circle.
    const double k = 4.0 / 3.0 * std::tan(std::fabs(step) / 4.0) * radius;
    for (int i = 0; i < pieces; ++i) {
        const P2 dir = P2::FromAngle(heading);
        const P2 left{-dir.y, dir.x};
        // The centre lies to the left for a left turn and to the right for a right turn.
        const P2 centre = pos + left * (side * radius);
        const P2 rel = pos - centre;
        const double c = std::cos(step), s = std::sin(step);
        const P2 end = centre + P2{rel.x * c - rel.y * s, rel.x * s + rel.y * c};
        const double endHeading = heading + step;
        const P2 endDir = P2::FromAngle(endHeading);
        Segment(pos + dir * k, end - endDir * k, end);
        pos = end;
        heading = endHeading;
    }
}

Polygon SampleCurve(const std::function<P2(double)>& f, double t0, double t1, int segments) {
    Polygon out;
    const double dt = (t1 - t0) / segments;
    // The difference reaches h past both ends, so f must also be defined just outside [t0, t1].
    const double h = dt * 1e-3;
    auto tangent = [&](double t) { return (f(t + h) - f(t - h)) * (1.0 / (2.0 * h)); };
    for (int i = 0; i <= segments; ++i) {
        const double t = t0 + dt * i;
        const P2 p = f(t);
        const P2 v = tangent(t) * (dt / 3.0);
        // The first point has no incoming control and the last no outgoing one: two segments give
        // 7 points.
        if (i > 0) out.push_back(p - v);
        out.push_back(p);
        if (i < segments) out.push_back(p + v);
    }
    return out;
}

Polygon Reversed(const Polygon& p) {
    return Polygon(p.rbegin(), p.rend());
}

P2 Transformed(P2 p, bool mirrorX, bool mirrorY, P2 offset) {
    // The offset is added after the mirroring, so it is never mirrored itself.
    return P2{mirrorX ? -p.x : p.x, mirrorY ? -p.y : p.y} + offset;
}

Polygon Transformed(const Polygon& p, bool mirrorX, bool mirrorY, P2 offset) {
    Polygon out;
    out.reserve(p.size());
    for (P2 q : p)
        out.push_back(Transformed(q, mirrorX, mirrorY, offset));
    return out;
}

}  // namespace pellix::levelgen
