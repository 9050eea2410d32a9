#include "engine/path/VertexPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/path/PathMath.h"

namespace pellix::engine {

namespace {

// Sampling runs in double precision: samples of a segment whose controls lie on a line then stay
// on it closely enough for the bend test below to see a straight stretch.
struct D3 {
    double x, y, z;
    D3 operator+(D3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(D3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
};

double Dot(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(D3 a, D3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Len(D3 a) {
    return std::sqrt(Dot(a, a));
}
D3 ToD3(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 ToF(D3 v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

using Segment = std::array<D3, 4>;

D3 Evaluate(const Segment& p, double t) {
    const double u = 1.0 - t;
    return p[0] * (u * u * u) + p[1] * (3.0 * u * u * t) + p[2] * (3.0 * u * t * t) +
           p[3] * (t * t * t);
}

D3 Derivative(const Segment& p, double t) {
    const double u = 1.0 - t;
    return (p[1] - p[0]) * (3.0 * u * u) + (p[2] - p[1]) * (6.0 * u * t) +
           (p[3] - p[2]) * (3.0 * t * t);
}

// How far the path turns between the directions -a and b, in degrees: 0 when a and b point
// opposite ways (going straight on), 180 when the path doubles back. A zero vector tells nothing
// and counts as straight.
double Bend(D3 a, D3 b) {
    const double cross = Len(Cross(a, b));
    const double dot = Dot(a, b);
    if (cross == 0.0 && dot == 0.0) return 0.0;
    const double angle = std::atan2(cross, dot) * (180.0 / 3.14159265358979323846);
    return 180.0 - angle;
}

// Bends smaller than this are rounding noise of controls placed on a line, not curvature: the
// sharpest real bend between samples of a board track is several orders of magnitude larger.
constexpr double kStraightBendDegrees = 1e-3;

// Guards against data that would make a segment take an absurd number of samples.
constexpr double kMaxDivisions = 10000.0;

int Divisions(const Segment& p, float accuracy) {
    const double chord = Len(p[3] - p[0]);
    const double net = Len(p[1] - p[0]) + Len(p[2] - p[1]) + Len(p[3] - p[2]);
    const double estimated = chord + net / 2.0;
    const double d = std::ceil(estimated * static_cast<double>(accuracy));
    if (!(d >= 1.0)) return 1;  // also catches NaN
    return static_cast<int>(std::min(d, kMaxDivisions));
}

D3 TangentAt(const Segment& p, double t) {
    D3 d = Derivative(p, t);
    double len = Len(d);
    if (len < 1e-12) {
        // A control sitting on its anchor stops the parameter's motion there; the direction the
        // curve leaves in is that of a nearby chord.
        const double h = 1e-3;
        d = Evaluate(p, std::min(1.0, t + h)) - Evaluate(p, std::max(0.0, t - h));
        len = Len(d);
    }
    return len < 1e-12 ? D3{0, 0, 0} : d * (1.0 / len);
}

struct Pick {
    int segment;
    double t;
};

}  // namespace

VertexPath::VertexPath(const BezierPath& path, float maxAngleError, float minVertexDst,
                       float accuracy)
    : VertexPath(path, VertexPathSettings{maxAngleError, minVertexDst, accuracy}) {}

VertexPath::VertexPath(const BezierPath& path, VertexPathSettings settings)
    : space(path.Space()), sourceVersion(path.Version()) {
    const int numSegments = path.NumSegments();
    std::vector<Segment> segments(static_cast<size_t>(numSegments));
    std::vector<int> divisions(static_cast<size_t>(numSegments));
    size_t totalSamples = 1;
    for (int s = 0; s < numSegments; ++s) {
        const auto pts = path.GetPointsInSegment(s);
        for (int k = 0; k < 4; ++k)
            segments[s][k] = ToD3(pts[k]);
        divisions[s] = Divisions(segments[s], settings.accuracy);
        totalSamples += static_cast<size_t>(divisions[s]);
    }

    // Pass 1: choose the samples that become vertices.
    const double maxError =
        std::max(static_cast<double>(settings.maxAngleError), kStraightBendDegrees);
    const double minDst = settings.minVertexDst;
    std::vector<Pick> picks;
    picks.reserve(totalSamples);
    picks.push_back({0, 0.0});
    D3 previous = Evaluate(segments[0], 0.0);
    D3 lastAdded = previous;
    D3 current = Evaluate(segments[0], 1.0 / divisions[0]);
    double walkedSinceVertex = 0.0;
    for (int s = 0; s < numSegments; ++s) {
        const int n = divisions[s];
        for (int k = 1; k <= n; ++k) {
            const double t = k == n ? 1.0 : static_cast<double>(k) / n;
            const bool isLast = s == numSegments - 1 && k == n;
            D3 next = current;
            if (k < n) {
                next = Evaluate(segments[s], static_cast<double>(k + 1) / n);
            } else if (s + 1 < numSegments) {
                next = Evaluate(segments[s + 1], 1.0 / divisions[s + 1]);
            }
            walkedSinceVertex += Len(current - previous);
            const double bend = std::max(Bend(previous - current, next - current),
                                         Bend(lastAdded - previous, current - previous));
            if (isLast || (bend > maxError && walkedSinceVertex >= minDst)) {
                picks.push_back({s, t});
                lastAdded = current;
                walkedSinceVertex = 0.0;
            }
            previous = current;
            current = next;
        }
    }

    // Pass 2: fill the vertex data, sized exactly.
    const size_t count = picks.size();
    localPoints.resize(count);
    localTangents.resize(count);
    localNormals.resize(count);
    cumulativeLengths.resize(count);
    times.resize(count);

    double walked = 0.0;
    D3 lastPoint{};
    D3 lastTangent{0, 0, 1};
    for (size_t i = 0; i < count; ++i) {
        const Segment& seg = segments[static_cast<size_t>(picks[i].segment)];
        const D3 p = Evaluate(seg, picks[i].t);
        D3 tangent = TangentAt(seg, picks[i].t);
        if (Dot(tangent, tangent) == 0.0) tangent = lastTangent;
        if (i > 0) walked += Len(p - lastPoint);
        localPoints[i] = ToF(p);
        localTangents[i] = ToF(tangent);
        cumulativeLengths[i] = static_cast<float>(walked);
        lastPoint = p;
        lastTangent = tangent;
    }
    length = static_cast<float>(walked);
    for (size_t i = 0; i < count; ++i) {
        times[i] = length > 0.0f ? cumulativeLengths[i] / length : 0.0f;
    }
    times[count - 1] = 1.0f;

    numBlocks = (count - 1 + kBlockEdges - 1) / kBlockEdges;
    edgeBlocks.resize(numBlocks * kBlockEdges * kEdgeFields);
    for (size_t slot = 0; slot < numBlocks * kBlockEdges; ++slot) {
        const size_t i = std::min(slot, count - 2);
        const Vector3 s = localPoints[i];
        const Vector3 e = localPoints[i + 1] - s;
        const float sq = e.sqrMagnitude();
        float* f =
            edgeBlocks.data() + slot / kBlockEdges * kBlockEdges * kEdgeFields + slot % kBlockEdges;
        const float fields[kEdgeFields] = {
            s.x, s.y, s.z, e.x, e.y, e.z, sq > 0.0f ? 1.0f / sq : 0.0f};
        for (size_t k = 0; k < kEdgeFields; ++k)
            f[k * kBlockEdges] = fields[k];
    }

    const size_t groups = (numBlocks + 3) / 4;
    blockBoxes.assign(groups * 4 * kBoxFields, std::numeric_limits<float>::infinity());
    for (size_t b = 0; b < numBlocks; ++b) {
        Vector3 lo = localPoints[b * kBlockEdges], hi = lo;
        const size_t last = std::min(count - 1, (b + 1) * kBlockEdges);
        for (size_t i = b * kBlockEdges; i <= last; ++i) {
            const Vector3& p = localPoints[i];
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        float* g = blockBoxes.data() + b / 4 * 4 * kBoxFields + b % 4;
        const float fields[kBoxFields] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
        for (size_t k = 0; k < kBoxFields; ++k)
            g[k * 4] = fields[k];
    }

    // Frames: flat paths keep +y; 3-D paths carry +y along with rotation-minimising frames
    // (double reflection), so a corkscrew gains no spurious twist.
    if (space == PathSpace::XZ) {
        std::fill(localNormals.begin(), localNormals.end(), up);
    } else {
        D3 t0 = ToD3(localTangents[0]);
        D3 r = D3{0, 1, 0} - t0 * Dot(D3{0, 1, 0}, t0);
        if (Len(r) < 1e-6) r = D3{0, 0, 1} - t0 * Dot(D3{0, 0, 1}, t0);
        r = r * (1.0 / Len(r));
        localNormals[0] = ToF(r);
        for (size_t i = 0; i + 1 < count; ++i) {
            const D3 ti = ToD3(localTangents[i]);
            const D3 tn = ToD3(localTangents[i + 1]);
            const D3 v1 = ToD3(localPoints[i + 1]) - ToD3(localPoints[i]);
            const double c1 = Dot(v1, v1);
            D3 rL = r, tL = ti;
            if (c1 > 0.0) {
                rL = r - v1 * (2.0 / c1 * Dot(v1, r));
                tL = ti - v1 * (2.0 / c1 * Dot(v1, ti));
            }
            const D3 v2 = tn - tL;
            const double c2 = Dot(v2, v2);
            r = c2 > 0.0 ? rL - v2 * (2.0 / c2 * Dot(v2, rL)) : rL;
            r = r - tn * Dot(r, tn);  // keep it exactly perpendicular despite rounding
            const double len = Len(r);
            r = len > 1e-9 ? r * (1.0 / len) : ToD3(localNormals[i]);
            localNormals[i + 1] = ToF(r);
        }
    }

    Vector3 lo = localPoints[0], hi = localPoints[0];
    for (const auto& p : localPoints) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    bounds = {lo, hi, (lo + hi) * 0.5f, hi - lo};
    BuildBucketTable();
}

void VertexPath::BuildBucketTable() {
    const int n = NumPoints();
    if (n < 2) return;
    const int edges = n - 1;
    // Finer buckets until hardly any holds more than one vertex (so that a look-up is one
    // comparison), within a bound on the table's size.
    for (int perEdge = kMinBucketsPerEdge;; perEdge *= 2) {
        int buckets = static_cast<int>(std::min<int64_t>(int64_t{edges} * perEdge, kMaxBuckets));
        bucketScale = static_cast<float>(buckets) / length;
        if (!(length > 0.0f) || !std::isfinite(bucketScale)) {
            // Nothing to spread out (a zero, vanishing or broken length): one bucket over every
            // edge, which is the plain binary search.
            buckets = 1;
            bucketScale = 0.0f;
        }
        lastBucket = static_cast<float>(buckets - 1);
        bucketEdges.resize(static_cast<size_t>(buckets) + 1);
        int a = 0;
        int crowded = 0;
        for (int b = 0; b <= buckets; ++b) {
            while (a + 1 < n && BucketOf(cumulativeLengths[static_cast<size_t>(a) + 1]) < b)
                ++a;
            bucketEdges[static_cast<size_t>(b)] = std::min(a, n - 2);
            if (b > 0 && bucketEdges[b] - bucketEdges[b - 1] > 1) ++crowded;
        }
        if (buckets == 1 || buckets == kMaxBuckets || perEdge >= kMaxBucketsPerEdge ||
            int64_t{crowded} * kCrowdedShare <= buckets) {
            break;
        }
    }
    bucketEdges.shrink_to_fit();
    if (!(bucketScale > 0.0f)) return;

    // The quick look-up does not clamp the bucket index; rounding can take the length itself
    // (and at most a float or two below it) one past the last bucket.
    const size_t buckets = bucketEdges.size() - 1;
    const auto top = static_cast<size_t>(static_cast<int>(length * bucketScale));
    quickBuckets.resize(std::max(buckets, top + 1));
    for (size_t b = 0; b < quickBuckets.size(); ++b) {
        const int first = bucketEdges[std::min(b, buckets - 1)];
        const int last = bucketEdges[std::min(b, buckets - 1) + 1];
        const auto edgeLength = [&](int e) {
            return cumulativeLengths[static_cast<size_t>(e) + 1] -
                   cumulativeLengths[static_cast<size_t>(e)];
        };
        const bool quick = last - first <= 1 && edgeLength(first) > 0.0f && edgeLength(last) > 0.0f;
        quickBuckets[b] = {quick ? first : -1, last > first
                                                   ? cumulativeLengths[static_cast<size_t>(last)]
                                                   : std::numeric_limits<float>::infinity()};
    }
    quickEdges.resize(static_cast<size_t>(edges));
    for (size_t a = 0; a < quickEdges.size(); ++a) {
        const Vector3 p = localPoints[a];
        const Vector3 q = localPoints[a + 1];
        const float start = cumulativeLengths[a];
        quickEdges[a] = {{p.x, p.y, p.z, start},
                         {q.x - p.x, q.y - p.y, q.z - p.z, cumulativeLengths[a + 1] - start}};
    }
    quickLimitBits = std::bit_cast<uint32_t>(length) + 1;
}

Vector3 VertexPath::GetPoint(int i) const {
    if (localPoints.empty()) return {};
    return localPoints[static_cast<size_t>(std::clamp(i, 0, NumPoints() - 1))];
}

Vector3 VertexPath::GetTangent(int i) const {
    if (localTangents.empty()) return {};
    return localTangents[static_cast<size_t>(std::clamp(i, 0, NumPoints() - 1))];
}

Vector3 VertexPath::GetNormal(int i) const {
    if (localNormals.empty()) return {};
    return localNormals[static_cast<size_t>(std::clamp(i, 0, NumPoints() - 1))];
}

float VertexPath::ResolveDistance(float d, EndOfPathInstruction end) const {
    if (std::isnan(d) || !(length > 0.0f)) return 0.0f;
    if (end == EndOfPathInstruction::Stop || std::isinf(d)) {
        if (end != EndOfPathInstruction::Stop) return 0.0f;
        return std::clamp(d, 0.0f, length);
    }
    if (d < 0.0f || d > length) {
        // Within a length of either end the remainder is exact without fmod (it is d itself
        // below the start, and d - length past the end, which no rounding touches), so these
        // common cases skip the library call and still give its result to the bit.
        if (d > -length && d < 0.0f) {
            d += length;
        } else if (d > length && d < 2.0f * length) {
            d -= length;
        } else {
            d = std::fmod(d, length);
            if (d < 0.0f) d += length;
        }
    }
    return std::clamp(d, 0.0f, length);
}

VertexPath::EdgeHit VertexPath::EdgeAtDistance(float d) const {
    if (NumPoints() < 2) return {0, 0.0f};
    int quick;
    if (QuickEdge(d, quick)) return OnEdge(quick, d);
    // The edge wanted is the last one whose start is not past d; it lies between the bounds of
    // d's bucket.
    const auto b = static_cast<size_t>(BucketOf(d));
    int a = bucketEdges[b];
    const int last = bucketEdges[b + 1];
    const float* cum = cumulativeLengths.data();
    if (last - a <= 1) {
        // without a branch: the edge is either bound, and which one nothing can predict
        a += (last - a) & -static_cast<int>(cum[last] <= d);
    } else if (last - a <= kMaxBucketWalk) {
        while (a < last && cum[a + 1] <= d)
            ++a;
    } else {
        a = static_cast<int>(std::upper_bound(cum + a + 1, cum + last + 1, d) - cum) - 1;
    }
    return OnEdge(a, d);
}

VertexPath::EdgeHit VertexPath::OnEdge(int a, float d) const {
    const float start = cumulativeLengths[static_cast<size_t>(a)];
    const float edge = cumulativeLengths[static_cast<size_t>(a) + 1] - start;
    const float t = edge > 0.0f ? std::clamp((d - start) / edge, 0.0f, 1.0f) : 0.0f;
    return {a, t};
}

VertexPath::EdgeHit VertexPath::EdgeAtDistance(float d, int& edgeHint) const {
    const int n = NumPoints();
    if (n < 2) return {0, 0.0f};
    // The edge the table look-up picks: the last one whose start is not past d (clamped).
    constexpr int kMaxWalk = 8;
    int a = edgeHint;
    int steps = a < 0 || a > n - 2 ? kMaxWalk : 0;
    while (a < n - 2 && cumulativeLengths[static_cast<size_t>(a) + 1] <= d && steps < kMaxWalk) {
        ++a;
        ++steps;
    }
    while (a > 0 && cumulativeLengths[static_cast<size_t>(a)] > d && steps < kMaxWalk) {
        --a;
        ++steps;
    }
    if (steps == kMaxWalk) {
        const EdgeHit far = EdgeAtDistance(d);
        edgeHint = far.edge;
        return far;
    }
    edgeHint = a;
    return OnEdge(a, d);
}

Vector3 VertexPath::PointAtDistanceAnyCase(float d, int& edgeHint, EndOfPathInstruction end) const {
    if (localPoints.empty()) return {};
    d = ResolveDistance(d, end);
    if (QuickEdge(d, edgeHint)) return PointOnEdge(edgeHint, d);
    const EdgeHit h = EdgeAtDistance(d, edgeHint);
    if (NumPoints() < 2) return localPoints[0];
    const auto a = static_cast<size_t>(h.edge);
    return Vector3::LerpUnclamped(localPoints[a], localPoints[a + 1], h.t);
}

Vector3 VertexPath::PointAtDistanceAnyCase(float d, EndOfPathInstruction end) const {
    if (localPoints.empty()) return {};
    d = ResolveDistance(d, end);
    int edge;
    if (QuickEdge(d, edge)) return PointOnEdge(edge, d);
    const EdgeHit h = EdgeAtDistance(d);
    if (NumPoints() < 2) return localPoints[0];
    const auto a = static_cast<size_t>(h.edge);
    return Vector3::LerpUnclamped(localPoints[a], localPoints[a + 1], h.t);
}

Vector3 VertexPath::GetDirectionAtDistance(float d, EndOfPathInstruction end) const {
    if (localTangents.empty()) return {};
    const EdgeHit h = EdgeAtDistance(ResolveDistance(d, end));
    if (NumPoints() < 2) return localTangents[0];
    const auto a = static_cast<size_t>(h.edge);
    const Vector3 dir = path_detail::Normalized(
        Vector3::LerpUnclamped(localTangents[a], localTangents[a + 1], h.t));
    return dir.sqrMagnitude() > 0.0f ? dir : localTangents[a];
}

Vector3 VertexPath::GetNormalAtDistance(float d, EndOfPathInstruction end) const {
    if (localNormals.empty()) return {};
    if (space == PathSpace::XZ) return up;
    const EdgeHit h = EdgeAtDistance(ResolveDistance(d, end));
    if (NumPoints() < 2) return localNormals[0];
    const auto a = static_cast<size_t>(h.edge);
    const Vector3 n =
        path_detail::Normalized(Vector3::LerpUnclamped(localNormals[a], localNormals[a + 1], h.t));
    return n.sqrMagnitude() > 0.0f ? n : localNormals[a];
}

Quaternion VertexPath::GetRotationAtDistance(float d, EndOfPathInstruction end) const {
    if (localPoints.empty()) return {};
    const Vector3 dir = GetDirectionAtDistance(d, end);
    if (space == PathSpace::XZ && dir.y == 0.0f) {
        // A heading in the ground plane with +y up is a pure turn about y: the shortest arc from
        // +z, which needs one square root instead of a full look-rotation.
        const float w = 1.0f + dir.z;
        const float m = std::sqrt(dir.x * dir.x + w * w);
        if (m > 1e-6f) return {0.0f, dir.x / m, 0.0f, w / m};
        return {0.0f, 1.0f, 0.0f, 0.0f};  // facing -z
    }
    return Quaternion::LookRotation(dir, GetNormalAtDistance(d, end));
}

namespace {

float ResolveTime(float t, EndOfPathInstruction end) {
    if (std::isnan(t)) return 0.0f;
    if (end == EndOfPathInstruction::Stop) return std::clamp(t, 0.0f, 1.0f);
    if (std::isinf(t)) return 0.0f;
    if (t < 0.0f || t > 1.0f) {
        t = std::fmod(t, 1.0f);
        if (t < 0.0f) t += 1.0f;
    }
    return std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

Vector3 VertexPath::GetPointAtTime(float t, EndOfPathInstruction end) const {
    return GetPointAtDistance(ResolveTime(t, end) * length, EndOfPathInstruction::Stop);
}

Vector3 VertexPath::GetDirectionAtTime(float t, EndOfPathInstruction end) const {
    return GetDirectionAtDistance(ResolveTime(t, end) * length, EndOfPathInstruction::Stop);
}

Quaternion VertexPath::GetRotationAtTime(float t, EndOfPathInstruction end) const {
    return GetRotationAtDistance(ResolveTime(t, end) * length, EndOfPathInstruction::Stop);
}

float VertexPath::BoxDistanceSq(size_t block, Vector3 p) const {
    const float* g = blockBoxes.data() + block / 4 * 4 * kBoxFields + block % 4;
    const float dx = std::max(std::max(g[0] - p.x, p.x - g[12]), 0.0f);
    const float dy = std::max(std::max(g[4] - p.y, p.y - g[16]), 0.0f);
    const float dz = std::max(std::max(g[8] - p.z, p.z - g[20]), 0.0f);
    return dx * dx + dy * dy + dz * dz;
}

#if defined(__GNUC__)

// Four edges at a time in the compiler's portable vector types (SSE on desktop, NEON on phones).
namespace {
typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));
F4 Load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
F4 Splat(float x) {
    return F4{x, x, x, x};
}
}  // namespace

void VertexPath::ScanBlock(size_t b, Vector3 p, float& best, EdgeHit& hit) const {
    constexpr size_t n = kBlockEdges;
    static_assert(n % 4 == 0);
    const float* f = edgeBlocks.data() + b * n * kEdgeFields;
    const F4 px = Splat(p.x), py = Splat(p.y), pz = Splat(p.z);
    const F4 zero = Splat(0.0f), one = Splat(1.0f);
    F4 bestD = Splat(std::numeric_limits<float>::infinity());
    F4 bestU = zero;
    const int base = static_cast<int>(b * n);
    I4 index = I4{base, base + 1, base + 2, base + 3};
    I4 bestI = index;
    for (size_t k = 0; k < n; k += 4) {
        const F4 wx = px - Load4(f + k), wy = py - Load4(f + n + k), wz = pz - Load4(f + 2 * n + k);
        const F4 ex = Load4(f + 3 * n + k), ey = Load4(f + 4 * n + k), ez = Load4(f + 5 * n + k);
        F4 u = (wx * ex + wy * ey + wz * ez) * Load4(f + 6 * n + k);
        u = u < zero ? zero : u;
        u = u > one ? one : u;
        const F4 dx = wx - ex * u, dy = wy - ey * u, dz = wz - ez * u;
        const F4 d = dx * dx + dy * dy + dz * dz;
        // strictly nearer only, so each lane keeps its earliest edge among equals
        const I4 nearer = d < bestD;
        bestD = nearer ? d : bestD;
        bestU = nearer ? u : bestU;
        bestI = nearer ? index : bestI;
        index += 4;
    }
    for (int lane = 0; lane < 4; ++lane) {
        // ties go to the edge nearer the start, whatever order the blocks are scanned in
        if (bestD[lane] < best || (bestD[lane] == best && bestI[lane] < hit.edge)) {
            best = bestD[lane];
            hit = {bestI[lane], bestU[lane]};
        }
    }
}

#else

void VertexPath::ScanBlock(size_t b, Vector3 p, float& best, EdgeHit& hit) const {
    constexpr size_t n = kBlockEdges;
    const float* f = edgeBlocks.data() + b * n * kEdgeFields;
    for (size_t k = 0; k < n; ++k) {
        const float wx = p.x - f[k], wy = p.y - f[n + k], wz = p.z - f[2 * n + k];
        const float ex = f[3 * n + k], ey = f[4 * n + k], ez = f[5 * n + k];
        const float u = std::clamp((wx * ex + wy * ey + wz * ez) * f[6 * n + k], 0.0f, 1.0f);
        const float dx = wx - ex * u, dy = wy - ey * u, dz = wz - ez * u;
        const float d = dx * dx + dy * dy + dz * dz;
        const int edge = static_cast<int>(b * n + k);
        if (d < best || (d == best && edge < hit.edge)) {
            best = d;
            hit = {edge, u};
        }
    }
}

#endif

#if defined(__GNUC__)

namespace {
// Squared distances from p to the four boxes of a group.
F4 BoxDistances4(const float* g, F4 px, F4 py, F4 pz) {
    const F4 zero = Splat(0.0f);
    F4 dx = Load4(g) - px, dy = Load4(g + 4) - py, dz = Load4(g + 8) - pz;
    const F4 ox = px - Load4(g + 12), oy = py - Load4(g + 16), oz = pz - Load4(g + 20);
    dx = dx > ox ? dx : ox;
    dy = dy > oy ? dy : oy;
    dz = dz > oz ? dz : oz;
    dx = dx > zero ? dx : zero;
    dy = dy > zero ? dy : zero;
    dz = dz > zero ? dz : zero;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

VertexPath::EdgeHit VertexPath::ClosestEdge(Vector3 p) const {
    const size_t groups = blockBoxes.size() / (4 * kBoxFields);
    const F4 px = Splat(p.x), py = Splat(p.y), pz = Splat(p.z);
    // Start from the block whose box is nearest, so that most others can be skipped at once.
    F4 nearestD = Splat(std::numeric_limits<float>::infinity());
    I4 nearestB = I4{0, 1, 2, 3};
    I4 blockIndex = nearestB;
    for (size_t g = 0; g < groups; ++g) {
        const F4 d = BoxDistances4(blockBoxes.data() + g * 4 * kBoxFields, px, py, pz);
        const I4 nearer = d < nearestD;
        nearestD = nearer ? d : nearestD;
        nearestB = nearer ? blockIndex : nearestB;
        blockIndex += 4;
    }
    size_t first = 0;
    float firstD = std::numeric_limits<float>::infinity();
    for (int lane = 0; lane < 4; ++lane) {
        if (nearestD[lane] < firstD) {
            firstD = nearestD[lane];
            first = static_cast<size_t>(nearestB[lane]);
        }
    }
    float best = std::numeric_limits<float>::infinity();
    EdgeHit hit{0, 0.0f};
    if (numBlocks == 0) return hit;
    ScanBlock(first, p, best, hit);
    for (size_t g = 0; g < groups; ++g) {
        const F4 d = BoxDistances4(blockBoxes.data() + g * 4 * kBoxFields, px, py, pz);
        for (int lane = 0; lane < 4; ++lane) {
            const size_t b = g * 4 + static_cast<size_t>(lane);
            // a box is a lower bound of its edges' distances; the margin covers float rounding
            if (b >= numBlocks || b == first || d[lane] > best * 1.0001f + 1e-12f) continue;
            ScanBlock(b, p, best, hit);
        }
    }
    return hit;
}

#else

VertexPath::EdgeHit VertexPath::ClosestEdge(Vector3 p) const {
    size_t first = 0;
    float firstD = std::numeric_limits<float>::infinity();
    for (size_t b = 0; b < numBlocks; ++b) {
        const float d = BoxDistanceSq(b, p);
        if (d < firstD) {
            firstD = d;
            first = b;
        }
    }
    float best = std::numeric_limits<float>::infinity();
    EdgeHit hit{0, 0.0f};
    if (numBlocks == 0) return hit;
    ScanBlock(first, p, best, hit);
    for (size_t b = 0; b < numBlocks; ++b) {
        if (b == first || BoxDistanceSq(b, p) > best * 1.0001f + 1e-12f) continue;
        ScanBlock(b, p, best, hit);
    }
    return hit;
}

#endif

Vector3 VertexPath::GetClosestPointOnPath(Vector3 p) const {
    if (localPoints.empty()) return {};
    if (NumPoints() < 2) return localPoints[0];
    const EdgeHit h = ClosestEdge(p);
    const auto a = static_cast<size_t>(h.edge);
    return Vector3::LerpUnclamped(localPoints[a], localPoints[a + 1], h.t);
}

float VertexPath::GetClosestDistanceAlongPath(Vector3 p) const {
    if (NumPoints() < 2) return 0.0f;
    const EdgeHit h = ClosestEdge(p);
    const auto a = static_cast<size_t>(h.edge);
    const float start = cumulativeLengths[a];
    return start + (cumulativeLengths[a + 1] - start) * h.t;
}

float VertexPath::GetClosestTimeOnPath(Vector3 p) const {
    if (!(length > 0.0f)) return 0.0f;
    return GetClosestDistanceAlongPath(p) / length;
}

}  // namespace pellix::engine
