#pragma once
// A picture of a level as the phone frames it, for designers reviewing the generated table: the
// screen, the two UI bars, the tracks (entrance green, exit red), bridges and the shooter.
#include <string>

#include "data/LevelData.h"
#include "levelgen/Checks.h"

namespace pellix::levelgen {

std::string PreviewSvg(const LevelData& level, const std::string& title,
                       const ScreenSetup& screen = {});

}  // namespace pellix::levelgen
