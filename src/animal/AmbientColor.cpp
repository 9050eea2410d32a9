#include "animal/AmbientColor.h"

#include <array>

#include "data/Animals.h"

namespace pellix::animal {

namespace {
// Indexed by Animals value.
constexpr std::array<float, kAnimalCount> kLevels = {
    1.6f,    // Elephant
    1.6f,    // Tiger
    1.32f,   // Crocodile
    1.28f,   // Giraffe
    1.364f,  // Hippo
    1.47f,   // Lion
    2.0f,    // Bear
    2.6f,    // Coyote
    2.2f,    // Deer
    1.8f,    // Fox
    1.8f,    // Moose
    1.6f,    // Rabbit
    1.4f,    // Bull
    1.2f,    // Cow
    1.3f,    // Horse
    1.4f,    // Pig
    1.2f,    // Sheep
    1.1f,    // Chicken
};
}  // namespace

float AmbientColor::Level(int32_t animal) {
    return kLevels[size_t(IsAnimal(animal) ? animal : int32_t(Animals::Elephant))];
}

engine::Color AmbientColor::GetColor(int32_t animal) {
    const float v = Level(animal);
    return {v, v, v, 1};
}

}  // namespace pellix::animal
