#pragma once
// A Bezier path sampled into a polyline. Every distance query works on the polyline: lengths,
// points and closest points are those of the vertices and the straight edges between them.
// Queries never allocate; only building does.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/path/BezierPath.h"

namespace pellix::engine {

// What a query outside [0, length] (or a time outside [0, 1]) does. Loop wraps it around modulo
// the length, negative values included, so a chain can be drawn before its entrance or after its
// exit; the ends themselves are not wrapped (the length gives the exit point). Stop clamps to the
// nearest end. Not-a-number counts as the start.
enum class EndOfPathInstruction { Loop = 0, Stop = 2 };

// Axis-aligned box around the vertices.
struct PathBounds {
    Vector3 min;
    Vector3 max;
    Vector3 center;
    Vector3 size;
};

// Sampling parameters. The defaults are the board's: a vertex wherever the curve bends at all,
// no minimum spacing, ten samples per unit of estimated segment length.
//
// Each segment is sampled at ceil(accuracy * estimated length) equal steps of its parameter
// (estimated length = chord + half the control net). A sample becomes a vertex when the path
// bends there, or since the last vertex, by more than maxAngleError degrees and at least
// minVertexDst has been walked since the last vertex; the final point always is one. Bends under
// a thousandth of a degree count as straight, so controls placed on a line give a straight
// stretch of two vertices despite rounding.
struct VertexPathSettings {
    float maxAngleError = 0.0f;  // degrees of bend tolerated before a sample becomes a vertex
    float minVertexDst = 0.0f;   // world units walked since the last vertex before another one
    float accuracy = 10.0f;      // samples per unit of estimated segment length
};

class VertexPath {
public:
    // An empty path: no vertices, every query answers the origin / zero.
    VertexPath() = default;
    explicit VertexPath(const BezierPath& path, VertexPathSettings settings = {});
    VertexPath(const BezierPath& path, float maxAngleError, float minVertexDst, float accuracy);

    int NumPoints() const { return static_cast<int>(localPoints.size()); }
    // Vertex i (index clamped to the path).
    Vector3 GetPoint(int i) const;
    // Unit direction of travel at vertex i.
    Vector3 GetTangent(int i) const;
    // Unit up of the path's frame at vertex i, perpendicular to the tangent (+y on flat paths).
    Vector3 GetNormal(int i) const;

    float Length() const { return length; }
    // Length of the polyline from the start to each vertex (0 at vertex 0, Length() at the last).
    std::span<const float> CumulativeLengthAtEachVertex() const { return cumulativeLengths; }
    // Fraction of the length travelled at each vertex: 0 at the start, 1 at the end.
    std::span<const float> Times() const { return times; }
    std::span<const Vector3> Points() const { return localPoints; }
    std::span<const Vector3> Tangents() const { return localTangents; }
    std::span<const Vector3> Normals() const { return localNormals; }
    const PathBounds& Bounds() const { return bounds; }
    // The path's up direction: +y for XZ paths (and for XYZ paths, whose frames start from it).
    Vector3 Up() const { return up; }
    PathSpace Space() const { return space; }
    // Version of the Bezier path this was built from (see BezierPath::Version).
    uint64_t SourceVersion() const { return sourceVersion; }
    bool IsBuiltFrom(const BezierPath& path) const { return sourceVersion == path.Version(); }

    // Distance queries, O(1) on tracks whose edges are of similar lengths (a table over the
    // length points each stretch of it at its first edge), never worse than O(log V).
    Vector3 GetPointAtDistance(float d,
                               EndOfPathInstruction end = EndOfPathInstruction::Loop) const {
        int edge;
        if (QuickEdge(d, edge)) return PointOnEdge(edge, d);
        return PointAtDistanceAnyCase(d, end);
    }
    // The same point, found by walking from the edge of an earlier query (`edgeHint`, updated)
    // where the table has no quick answer. Any hint works; a far or stale one falls back to the
    // table.
    Vector3 GetPointAtDistance(float d, int& edgeHint,
                               EndOfPathInstruction end = EndOfPathInstruction::Loop) const {
        if (QuickEdge(d, edgeHint)) return PointOnEdge(edgeHint, d);
        return PointAtDistanceAnyCase(d, edgeHint, end);
    }
    Vector3 GetDirectionAtDistance(float d,
                                   EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Vector3 GetNormalAtDistance(float d,
                                EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // Faces along the direction with the path's up as up.
    Quaternion GetRotationAtDistance(float d,
                                     EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

    // The same at a normalised time t (0 start, 1 end, a fraction of the length).
    Vector3 GetPointAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Vector3 GetDirectionAtTime(float t,
                               EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Quaternion GetRotationAtTime(float t,
                                 EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

    // Nearest point of the polyline to p (every edge considered), O(V). On a tie the edge
    // nearest the start wins.
    Vector3 GetClosestPointOnPath(Vector3 p) const;
    float GetClosestDistanceAlongPath(Vector3 p) const;
    float GetClosestTimeOnPath(Vector3 p) const;

private:
    struct EdgeHit {
        int edge;
        float t;
    };
    // Maps a query distance into [0, length] by the end rule.
    float ResolveDistance(float d, EndOfPathInstruction end) const;
    // Edge index a (vertices a, a + 1) and the fraction along it for a distance in [0, length].
    EdgeHit EdgeAtDistance(float d) const;
    EdgeHit EdgeAtDistance(float d, int& edgeHint) const;
    EdgeHit OnEdge(int edge, float d) const;  // where d falls along that edge
    EdgeHit ClosestEdge(Vector3 p) const;

    // Arc-length index: the length is cut into equal buckets, and bucketEdges[b] is the last edge
    // that starts in an earlier bucket (0 for the first), so the edge of any distance in bucket b
    // lies between bucketEdges[b] and bucketEdges[b + 1]. Both the table and the look-up put a
    // distance into its bucket by the same rounding, which keeps every answer that of a binary
    // search over the cumulative lengths, to the bit.
    // The table starts at kMinBucketsPerEdge buckets per edge and doubles (up to
    // kMaxBucketsPerEdge, kMaxBuckets in all) while more than one bucket in kCrowdedShare holds
    // more than one vertex.
    static constexpr int kMinBucketsPerEdge = 2;
    static constexpr int kMaxBucketsPerEdge = 16;
    static constexpr int kMaxBuckets = 1 << 20;
    static constexpr int kCrowdedShare = 64;
    // Between a bucket's bounds this many edges or fewer are walked, more are bisected.
    static constexpr int kMaxBucketWalk = 8;
    void BuildBucketTable();
    int BucketOf(float d) const {
        // Multiplying by a positive number, clamping and truncating never reorder two distances,
        // so a larger distance never lands in an earlier bucket. Not-a-number (from a corrupt
        // path) goes to the last bucket.
        return static_cast<int>(std::max(0.0f, std::min(lastBucket, d * bucketScale)));
    }
    // The edge of a distance on the track (0 to the length, which needs no end rule) whose
    // bucket holds at most one vertex, found without a branch: the case of nearly every query,
    // kept inline. False for anything else, which the out-of-line look-ups handle.
    bool QuickEdge(float d, int& edge) const {
        // One unsigned comparison lets through exactly the distances from +0 to the length:
        // negative ones (-0 included) and not-a-number have larger bit patterns.
        if (std::bit_cast<uint32_t>(d) >= quickLimitBits) return false;
        // BucketOf without its clamps: these distances never need the lower one, and the table
        // repeats its last bucket for the few that reach past it.
        const QuickBucket& k =
            quickBuckets[static_cast<size_t>(static_cast<int64_t>(d * bucketScale))];
        if (k.edge < 0) return false;
        // Whether d is past the bucket's vertex, nothing can predict: add it, do not branch.
        int past = static_cast<int>(k.split <= d);
#if defined(__GNUC__)
        __asm__("" : "+r"(past));  // keeps the compiler from turning the sum back into a branch
#endif
        edge = k.edge + past;
        return true;
    }
    // The point at d on a quick edge, to the bit what OnEdge and the lerp between the edge's
    // vertices give. OnEdge's guard and clamp change nothing here: the edge has a length
    // (buckets touching a zero-length edge are not quick), and d lies between its ends, which
    // rounding respects, so the fraction is already between 0 and 1.
    Vector3 PointOnEdge(int a, float d) const {
        const QuickEdgeRecord& e = quickEdges[static_cast<size_t>(a)];
        const float t = (d - e.from[3]) / e.along[3];
#if defined(__GNUC__)
        // all three coordinates in one multiply and one add (the same operations lane by lane)
        typedef float F4 __attribute__((vector_size(16)));
        F4 from, along;
        std::memcpy(&from, e.from, sizeof from);
        std::memcpy(&along, e.along, sizeof along);
        const F4 p = from + along * t;
        return {p[0], p[1], p[2]};
#else
        return {e.from[0] + e.along[0] * t, e.from[1] + e.along[1] * t, e.from[2] + e.along[2] * t};
#endif
    }
    Vector3 PointAtDistanceAnyCase(float d, EndOfPathInstruction end) const;
    Vector3 PointAtDistanceAnyCase(float d, int& edgeHint, EndOfPathInstruction end) const;

    // The closest-point scan looks at runs of kBlockEdges edges at a time and skips a run whose
    // box around its vertices is farther away than the best edge found so far.
    static constexpr size_t kBlockEdges = 64;
    // Block boxes in groups of four: minimum x, y, z then maximum x, y, z of four blocks each.
    // Boxes past the last block are empty (at infinity).
    static constexpr size_t kBoxFields = 6;
    float BoxDistanceSq(size_t block, Vector3 p) const;
    // Per block, kBlockEdges values each of: edge start x, y, z, edge vector x, y, z, and the
    // reciprocal of the edge's squared length (0 for a zero-length edge). A short last block is
    // padded with copies of the final edge, which never win a tie against it.
    static constexpr size_t kEdgeFields = 7;
    // Scans block b, updating best (squared distance) and hit.
    void ScanBlock(size_t b, Vector3 p, float& best, EdgeHit& hit) const;

    std::vector<Vector3> localPoints;
    std::vector<Vector3> localTangents;
    std::vector<Vector3> localNormals;
    std::vector<float> cumulativeLengths;
    std::vector<float> times;
    std::vector<float> edgeBlocks;
    std::vector<float> blockBoxes;
    std::vector<int32_t> bucketEdges;  // one per bucket, plus the last edge at the end
    // The quick look-up's copy of the same, one load per step: per bucket, its first edge and
    // the start of the one vertex inside it (infinity without one); a bucket holding more
    // vertices, or touching an edge of zero length, has edge -1 and goes the long way. Per edge,
    // its start, its length, its first vertex and the vector to the next, exactly as OnEdge and the
    // lerp compute them.
    struct QuickBucket {
        int32_t edge;
        float split;
    };
    struct alignas(32) QuickEdgeRecord {
        float from[4];   // first vertex x, y, z, and the edge's start along the track
        float along[4];  // the vector to the next vertex, and the edge's length
    };
    std::vector<QuickBucket> quickBuckets;
    std::vector<QuickEdgeRecord> quickEdges;
    float bucketScale = 0.0f;     // buckets per unit of length
    float lastBucket = 0.0f;      // index of the last bucket
    uint32_t quickLimitBits = 0;  // one past the bits of the length once the table is built
    size_t numBlocks = 0;
    float length = 0.0f;
    PathBounds bounds;
    Vector3 up{0.0f, 1.0f, 0.0f};
    PathSpace space = PathSpace::XZ;
    uint64_t sourceVersion = 0;
};

}  // namespace pellix::engine
