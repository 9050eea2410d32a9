#pragma once
// Track drawing for the level generator: a turtle that lays straights and circular arcs as cubic
// Bezier segments, and a sampler that turns any smooth parametric curve into segments. Both give
// anchors whose two controls are collinear with them, so tracks have no kinks even though the
// level format would allow free controls.
#include <cmath>
#include <functional>
#include <vector>

namespace pellix::levelgen {

struct P2 {
    double x = 0.0;
    double y = 0.0;  // the board's z
    P2 operator+(P2 o) const { return {x + o.x, y + o.y}; }
    P2 operator-(P2 o) const { return {x - o.x, y - o.y}; }
    P2 operator*(double s) const { return {x * s, y * s}; }
    double Length() const { return std::hypot(x, y); }
    static P2 FromAngle(double a) { return {std::cos(a), std::sin(a)}; }
};

inline double Dot(P2 a, P2 b) {
    return a.x * b.x + a.y * b.y;
}
inline double Cross(P2 a, P2 b) {
    return a.x * b.y - a.y * b.x;
}

// A control polygon: anchor, out, in, anchor, ... (3k + 1 points).
using Polygon = std::vector<P2>;

class Turtle {
public:
    Turtle(P2 start, double headingRadians) : pos(start), heading(headingRadians) {
        points.push_back(start);
    }
    // Straight ahead; lengths below a millimetre are skipped.
    void Line(double length);
    // Circular arc of the given radius; angle > 0 turns left (counter-clockwise), < 0 right.
    // Split into pieces of at most a quarter turn so each cubic stays close to the circle.
    void Arc(double radius, double angleRadians);
    P2 Position() const { return pos; }
    double Heading() const { return heading; }
    const Polygon& Points() const { return points; }

private:
    void Segment(P2 c1, P2 c2, P2 end);
    P2 pos;
    double heading;
    Polygon points;
};

// Hermite sampling of a smooth curve f on [t0, t1] with `segments` cubic segments; the tangent
// comes from a central difference, so f must be smooth on the whole range.
Polygon SampleCurve(const std::function<P2(double)>& f, double t0, double t1, int segments);

// The control polygon run backwards: the exit becomes the entrance.
Polygon Reversed(const Polygon& p);
// Mirrors (x -> -x and/or y -> -y) and then moves by `offset`.
Polygon Transformed(const Polygon& p, bool mirrorX, bool mirrorY, P2 offset);
P2 Transformed(P2 p, bool mirrorX, bool mirrorY, P2 offset);

}  // namespace pellix::levelgen
