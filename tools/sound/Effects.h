#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Synth.h"

namespace pellix::sound {

struct NamedClip {
    std::string name;  // sound resource name: the file is <out>/<name>.wav
    Buffer samples;
};

// Every effect the game plays, plus the butterfly-ball roll.
std::vector<NamedClip> MakeEffects();

// One music loop from its recipe (assets/sound/*.json). False with a reason for a bad recipe.
bool MakeMusic(const nlohmann::json& recipe, NamedClip& out, std::string* error);

}  // namespace pellix::sound
