#pragma once
// The animals screen of the home scene (the navigation bar's third tab): the unlocked animals as
// buttons in a three-column grid, the Elephant first, with a download bar on those whose bundle
// is not cached yet (it turns into a button when the download ends while the picker is shown),
// then the locked ones greyed with the level that unlocks each. The check mark sits on the
// player's animal; tapping another makes it the player's and the home screen shows it. In the
// simple variant the screen only says "Coming soon!".
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "ui/ScrollList.h"

namespace pellix::engine {
class Button;
class Image;
class RectTransform;
}  // namespace pellix::engine

namespace pellix::animal {
class DownloadingPet;
}

namespace pellix {

class MenuManager;

class AnimalPicker : public engine::Behaviour {
public:
    static constexpr int32_t kAnimals = 18;
    static inline AnimalPicker* instance = nullptr;

    // Builds the screen's two faces under `screen` (the picker and the "Coming soon!" card).
    static AnimalPicker* Build(MenuManager* menu, engine::RectTransform* screen);

    bool initialized = false;
    bool visible = false;
    float padding = 200;               // the grid's step, canvas units (fitted to the width)
    engine::Vector2 checkPos{62, 62};  // the check mark on a cell, from its centre
    std::vector<animal::DownloadingPet*> downloaders;

    MenuManager* menuManager = nullptr;
    engine::RectTransform* screen = nullptr;
    engine::RectTransform* comingSoon = nullptr;  // the simple variant's card
    ui::ScrollList list;                          // the animal variant's scroll area
    engine::RectTransform* selectContainer = nullptr;
    engine::RectTransform* unlockTitleBlock = nullptr;
    engine::RectTransform* unlockContainer = nullptr;
    engine::RectTransform* check = nullptr;
    std::array<engine::RectTransform*, kAnimals> cells{};
    std::array<engine::Button*, kAnimals> buttons{};

    // Which face shows: "Coming soon!" without animals, the picker with them.
    void SetSimpleVariant(bool simple);
    void Show();
    void Hide();
    // Builds the grid from the player's record (once per home scene).
    void Initialize();
    // The player picked `id`: the check moves to `rect`, the choice is saved and shown.
    void SetAnimal(int32_t id, engine::RectTransform* rect);
    void AddAnimalBtn(int32_t id, engine::RectTransform* rect);
    engine::Image* SetAnimalSprite(int32_t id, engine::RectTransform* rect);

    void Update() override;
    void OnDestroy() override;

private:
    void PlaceCheck(engine::RectTransform* rect);
    bool simple_ = true;
};

}  // namespace pellix
