#pragma once
// The popup over the home screen while the animal the pet chest holds is still downloading: its
// portrait and the download's progress. When the download ends the bar fills and the unlock
// scene ("NewAnimal") opens by itself; closing the popup leaves the download running.
//
//   NewPetDownloading* p = NewPetDownloading::Initialize(AnimalManager::GetActualCurrenAnimal());
#include <cstdint>
#include <functional>

#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class CanvasGroup;
class Image;
class PopupAnimator;
class RectTransform;
}  // namespace pellix::engine

namespace pellix::animal {

class NewPetDownloading : public engine::Behaviour {
public:
    static constexpr const char* kNewAnimalScene = "NewAnimal";
    static constexpr float kFillInset = 24;  // the groove's edge, both sides together
    static inline NewPetDownloading* instance = nullptr;

    // Opens the popup for animal `id` (a second call replaces the open one).
    static NewPetDownloading* Initialize(int32_t id, std::function<void()> onClosed = {});
    // The close button: the popup goes, the download goes on.
    void Cancel();

    int32_t id = 0;
    bool isShowing = true;  // fading in; cleared one frame after it is opaque
    bool enteringScene = false;
    engine::CanvasGroup* cg = nullptr;
    engine::Image* petImg = nullptr;
    engine::RectTransform* parentBar = nullptr;
    engine::RectTransform* progressBar = nullptr;  // the fill
    engine::PopupAnimator* animator = nullptr;

    float Fill() const;  // the fill's width
    void Update() override;
    ~NewPetDownloading() override;

private:
    float fade_ = 0;
    bool opaqueSeen_ = false;
    bool closing_ = false;
    std::function<void()> onClosed_;
};

}  // namespace pellix::animal
