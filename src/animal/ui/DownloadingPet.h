#pragma once
// The small download bar over an animal's picture (the picker's cells of animals not yet
// cached): a full-width groove and the fill growing from its left.
//
//   DownloadingPet* bar = DownloadingPet::Create(cell, animalId, {0, -70}, {150, 26});
//   each frame: bar->SetProgress(AnimalManager::instance->Progress(animalId));
#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Image;
class RectTransform;
class Transform;
}  // namespace pellix::engine

namespace pellix::animal {

class DownloadingPet : public engine::Behaviour {
public:
    static DownloadingPet* Create(engine::Transform* parent, int32_t animalId,
                                  engine::Vector2 position, engine::Vector2 size);

    // Fill width = the groove's width × p (p clamped to 0..1).
    void SetProgress(float p);
    float progress() const { return progress_; }

    engine::RectTransform* rect = nullptr;
    engine::RectTransform* parentBar = nullptr;
    engine::RectTransform* innerBar = nullptr;
    int32_t animalId = 0;

private:
    float progress_ = 0;
};

}  // namespace pellix::animal
