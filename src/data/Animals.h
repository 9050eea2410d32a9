#pragma once
// The animals, in unlock order: animal k is unlocked at level k x levelsToUnlockNewAnimal. Values
// are stored in the player record (currentAnimal, chosenAnimal): never renumber.
#include <cstdint>
#include <string>
#include <string_view>

namespace pellix::animal {

enum class Animals : int32_t {
    Elephant = 0,
    Tiger,
    Crocodile,
    Giraffe,
    Hippo,
    Lion,
    Bear,
    Coyote,
    Deer,
    Fox,
    Moose,
    Rabbit,
    Bull,
    Cow,
    Horse,
    Pig,
    Sheep,
    Chicken,
};
inline constexpr int32_t kAnimalCount = 18;
inline constexpr int32_t kLastAnimal = kAnimalCount - 1;

inline bool IsAnimal(int32_t id) {
    return id >= 0 && id < kAnimalCount;
}
// "Tiger"; "" for an id that is not an animal.
std::string_view AnimalName(int32_t id);
// "tiger": names the bundle, its cache file and its folder.
std::string AnimalFileName(int32_t id);

}  // namespace pellix::animal
