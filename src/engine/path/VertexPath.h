#pragma once
// A Bezier path sampled into a polyline. Every distance query works on the polyline: lengths,
// points and closest points are those of the vertices and the straight edges between them.
// Queries never allocate; only building does.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/path/BezierPath.h"

namespace pellix::engine {

// What a query past either end of the path does. Loop wraps the distance (or time) around the
// length, so a chain can be drawn before its entrance or after its exit; Stop clamps it to the
// nearest end.
enum class EndOfPathInstruction { Loop = 0, Stop = 2 };

// Axis-aligned box around the vertices.
struct PathBounds {
    PathVector3 min;
    PathVector3 max;
    PathVector3 center;
    PathVector3 size;
};

// Sampling parameters. The defaults are the board's: a vertex wherever the curve bends at all,
// no minimum spacing, ten samples per unit of estimated segment length.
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
    PathVector3 GetPoint(int i) const;
    // Unit direction of travel at vertex i.
    PathVector3 GetTangent(int i) const;
    // Unit up of the path's frame at vertex i, perpendicular to the tangent (+y on flat paths).
    PathVector3 GetNormal(int i) const;

    float Length() const { return length; }
    // Length of the polyline from the start to each vertex (0 at vertex 0, Length() at the last).
    std::span<const float> CumulativeLengthAtEachVertex() const { return cumulativeLengths; }
    // Fraction of the length travelled at each vertex: 0 at the start, 1 at the end.
    std::span<const float> Times() const { return times; }
    std::span<const PathVector3> Points() const { return localPoints; }
    std::span<const PathVector3> Tangents() const { return localTangents; }
    std::span<const PathVector3> Normals() const { return localNormals; }
    const PathBounds& Bounds() const { return bounds; }
    // The path's up direction: +y for XZ paths (and for XYZ paths, whose frames start from it).
    PathVector3 Up() const { return up; }
    PathSpace Space() const { return space; }
    // Version of the Bezier path this was built from (see BezierPath::Version).
    uint64_t SourceVersion() const { return sourceVersion; }
    bool IsBuiltFrom(const BezierPath& path) const { return sourceVersion == path.Version(); }

    // Distance queries, O(log V).
    PathVector3 GetPointAtDistance(float d,
                                   EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    PathVector3 GetDirectionAtDistance(float d,
                                       EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    PathVector3 GetNormalAtDistance(float d,
                                    EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // Faces along the direction with the path's up as up.
    PathQuaternion GetRotationAtDistance(
        float d, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

    // The same at a normalised time t (0 start, 1 end, a fraction of the length).
    PathVector3 GetPointAtTime(float t,
                               EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    PathVector3 GetDirectionAtTime(float t,
                                   EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    PathQuaternion GetRotationAtTime(float t,
                                     EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

    // Nearest point of the polyline to p (every edge considered), O(V). On a tie the edge
    // nearest the start wins.
    PathVector3 GetClosestPointOnPath(PathVector3 p) const;
    float GetClosestDistanceAlongPath(PathVector3 p) const;
    float GetClosestTimeOnPath(PathVector3 p) const;

private:
    struct EdgeHit {
        int edge;
        float t;
    };
    // Maps a query distance into [0, length] by the end rule.
    float ResolveDistance(float d, EndOfPathInstruction end) const;
    // Edge index a (vertices a, a + 1) and the fraction along it for a distance in [0, length].
    EdgeHit EdgeAtDistance(float d) const;
    EdgeHit ClosestEdge(PathVector3 p) const;

    std::vector<PathVector3> localPoints;
    std::vector<PathVector3> localTangents;
    std::vector<PathVector3> localNormals;
    std::vector<float> cumulativeLengths;
    std::vector<float> times;
    // Per edge a: vertex a + 1 minus vertex a, and the reciprocal of its squared length (0 for a
    // zero-length edge), so the closest-point scan does no division.
    std::vector<PathVector3> edgeVectors;
    std::vector<float> edgeInvSqrLengths;
    float length = 0.0f;
    PathBounds bounds;
    PathVector3 up{0.0f, 1.0f, 0.0f};
    PathSpace space = PathSpace::XZ;
    uint64_t sourceVersion = 0;
};

}  // namespace pellix::engine
