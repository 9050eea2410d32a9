#pragma once
// What makes a generated level fit to ship: the board's camera frames it on a phone without a
// ball under the top or bottom bar, passes of a track stay apart except where they cross, the
// crossings are close to square, and the shooter stands clear of every track.
#include <string>
#include <vector>

#include "data/LevelData.h"
#include "engine/path/VertexPath.h"

namespace pellix::levelgen {

// The screen the levels are framed for: a 9:19.5 portrait phone and the board's UI bars, in canvas
// units of the reference height.
struct ScreenSetup {
    float R = 1000.0f;  // canvas reference height
    float T = 150.0f;   // top bar
    float B = 130.0f;   // bottom bar
    float Ws = 1080.0f;
    float Hs = 2340.0f;
};

// The portrait phones the game supports, 9:16 to 9:20.5, each with the bottom bar at both of
// its heights (130 on the first levels' short bar, 150 with the bonus buttons).
std::vector<ScreenSetup> SupportedScreens();

// A rectangle of the board's canvas that no ball, gate or shooter may lie under (canvas units,
// origin bottom-left, R high and R * Ws / Hs wide).
struct ScreenZone {
    float x0, y0, x1, y1;
    const char* name;
};
// The pause button under the top bar's left end and the three bonus buttons in the bottom bar.
std::vector<ScreenZone> ButtonZones(const ScreenSetup& screen);

// The board's camera framing of one level.
struct Framing {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;  // box of tracks and shooters
    float halfHeight = 0;                          // orthographic half-height
    float cameraX = 0, cameraZ = 0;
    // The part of the world seen between the bars.
    float bandLeft = 0, bandRight = 0, bandBottom = 0, bandTop = 0;
    // Box of the track vertices alone.
    float trackMinX = 0, trackMaxX = 0, trackMinZ = 0, trackMaxZ = 0;
    float ballPixels = 0;  // a ball's diameter on screen
};

inline constexpr float kBallDiameter = 0.5f;
inline constexpr float kSliderUnits = 0.02f;  // world length of one editor unit of slider bar

Framing FrameLevel(const LevelData& level, const std::vector<engine::VertexPath>& paths,
                   const ScreenSetup& screen = {});
// The whole track box, grown by a ball's radius, lies inside the band between the bars.
bool TracksInsideBand(const Framing& f);

struct GeometryLimits {
    float minPassGap = 0.7f;   // between two passes of one track, away from crossings
    float minTrackGap = 0.9f;  // between the two tracks of a level
    float minShooterClearance = 1.2f;
    float minCrossAngleDeg = 60.0f;
    float minTurnChord = 0.85f;  // chord over 1 unit of track: keeps curves wider than ~0.6
    float maxC1Error = 0.01f;    // sine of the kink angle at an anchor
    float minBallPixels = 40.0f;
};

struct GeometryReport {
    std::vector<std::string> problems;  // empty when the level is fit to ship
    std::vector<float> lengths;         // per track
    float minPassGap = 1e9f;
    float minTrackGap = 1e9f;
    float minShooterClearance = 1e9f;
    float minCrossAngleDeg = 90.0f;
    float maxC1Error = 0.0f;
    int crossings = 0;          // as the crossing search finds them
    int polylineCrossings = 0;  // edges of a track's sampled line that cut each other
    Framing framing;
};

// What lies under a bar or a button on any supported screen: every track (a ball's radius
// wide), its entrance and exit gates, and every shooter position. One line per screen and thing.
std::vector<std::string> ScreenZoneProblems(const LevelData& level,
                                            const std::vector<engine::VertexPath>& paths);

GeometryReport CheckGeometry(const LevelData& level, const GeometryLimits& limits = {},
                             const ScreenSetup& screen = {});

// Shooter positions the player can stand on: platform centres, or points every 0.1 along the
// slider bar.
std::vector<engine::Vector3> ShooterPoints(const LevelData& level);

}  // namespace pellix::levelgen
