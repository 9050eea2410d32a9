#pragma once
// Level files as the designers keep them: one member per line, so a diff shows which rule or
// which track of a level changed.
#include <string>

#include "data/LevelData.h"

namespace pellix::levelgen {

std::string LevelFileText(const LevelData& level);

}  // namespace pellix::levelgen
