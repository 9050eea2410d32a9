#pragma once
// The track shapes the generator draws, each with the shooter placement that suits it.
#include <vector>

#include "data/LevelData.h"
#include "levelgen/Geometry.h"
#include "levelgen/Rng.h"

namespace pellix::levelgen {

enum class Family {
    SpiralIn,        // rounded-rectangle spiral to the middle, shooter in the middle
    SpiralOut,       // the same run outwards: balls start next to the shooter
    SpiralEscape,    // spiral in, then straight out under the outer laps
    SpiralEntry,     // straight in under the laps, then spiral out
    Serpentine,      // rows back and forth down the board, slider or platform below
    CurlSerpentine,  // rows with a loop in each, the loop crossing its own row
    FigureEight,     // an upright eight crossing in the middle, a platform in each lobe
    TwinSerpentine,  // two tracks: rows from the top and from the bottom, slider between
    TwinHooks,       // two tracks: a U down each side, platforms in the middle
    TwinSpirals,     // two tracks: a small spiral above and below, a platform in each
    Count
};

enum class ShooterKind { Centre, TwoPlatforms, Slider };
enum class TrackSize { Short, Medium, Long };

const char* FamilyName(Family f);
bool IsTwoTrack(Family f);
bool HasCrossings(Family f);

struct Layout {
    Family family = Family::SpiralIn;
    std::vector<Polygon> tracks;  // one or two control polygons
    ShooterKind shooter = ShooterKind::Centre;
    P2 shooter1, shooter2;
    double sliderLength = 0.0;  // world units
    double sliderRot = 0.0;     // degrees; 0 lies along x
};

// One random shape of the family. The result is not checked yet: callers run the level checks
// and draw again when it fails them.
Layout MakeLayout(Family family, TrackSize size, Rng& rng);

// The geometry fields of a record: the layout moved so its box is centred on the origin,
// coordinates rounded to 0.001, and the crossings found by the crossing search on the rounded
// track (the board's own samples).
LevelData ToLevelGeometry(const Layout& layout);

}  // namespace pellix::levelgen
