/*
 * Looks up an animal's name by id and lowercases it for file names; an id outside the table gives
 * an empty string for both.
 */
#include "data/Animals.h"

#include <array>

namespace pellix::animal {

namespace {
// Indexed by id, so the order must match the Animals enum.
constexpr std::array<std::string_view, kAnimalCount> kNames = {
    "Elephant", "Tiger", "Crocodile", "Giraffe", "Hippo", "Lion",  "Bear", "Coyote", "Deer",
    "Fox",      "Moose", "Rabbit",    "Bull",    "Cow",   "Horse", "Pig",  "Sheep",  "Chicken",
};
}  // namespace

std::string_view AnimalName(int32_t id) {
    return IsAnimal(id) ? kNames[size_t(id)] : "";
}

std::string AnimalFileName(int32_t id) {
    std::string name(AnimalName(id));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return name;
}

}  // namespace pellix::animal
