/*
 * Lets the player choose an animal on a menu screen that has two faces: a "coming soon" card, or a
 * scrolling list with the unlocked animals above the locked ones. Build creates both faces and
 * starts with the card; the list is filled once, on the first Show in the list variant with player
 * data loaded. Cells and buttons are indexed by animal id, so a cell can be found again when its
 * download ends or the check mark moves. An animal whose bundle isn't cached gets a progress bar
 * in place of a button, and Update turns it into a choice once the bundle is there. SetAnimal
 * applies a tap and saves the animal that really came up.
 */
#include "menu/AnimalPicker.h"

#include <algorithm>
#include <string>

#include "animal/AnimalManager.h"
#include "data/Animals.h"
#include "animal/ui/AnimalFigure.h"
#include "animal/ui/DownloadingPet.h"
#include "data/SaveManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "menu/MenuManager.h"
#include "settings/AudioManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using animal::AnimalManager;
using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::Vector2;

namespace {
// Canvas units of the home scene's 1400-unit-high canvas.
constexpr float kTitleY = 440, kTitleSize = 90;
// Gives a list 890 units high, centred at -75.
constexpr float kListTop = 370, kListBottom = -520;  // above the navigation bar
constexpr float kMaxListW = 700, kSideMargin = 24;
// The distance between the centres of neighbouring cells, not a margin: Initialize takes a third
// of the list's width, up to this limit.
constexpr float kMaxPadding = 250;
constexpr float kHeadingH = 90, kHeadingSize = 48;
constexpr float kLockedStep = 1.3f;  // a locked row is taller: the level label under the picture
constexpr float kLabelSize = 30;
const Color kLockedTint(0.35f, 0.33f, 0.42f, 0.85f);

// At least 1, so a setting of 0 can't put every locked animal at level 0; 10 serves when no
// settings are loaded.
int32_t PerAnimal() {
    return StaticData::gameSettings != nullptr
               ? std::max(1, StaticData::gameSettings->levelsToUnlockNewAnimal)
               : 10;
}

bool Cached(int32_t id) {
    if (id == 0) return true;  // the Elephant ships with the game
    // Without a manager an animal other than 0 counts as not cached, so it gets a bar and can't be
    // chosen.
    return AnimalManager::instance != nullptr && AnimalManager::instance->IsAvailable(id);
}

}  // namespace

AnimalPicker* AnimalPicker::Build(MenuManager* menu, RectTransform* screen) {
    auto* p = screen->gameObject()->AddComponent<AnimalPicker>();
    instance = p;
    p->menuManager = menu;
    p->screen = screen;
    engine::ShadowText* title =
        ui::MakeLabel("Title", screen, kTitleSize, {0, kTitleY}, {600, kTitleSize * 1.4f});
    title->shadow->color = Color(0.3f, 0.1f, 0.4f, 0.6f);
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    menu->BindLoc(title, [] { return ui::Loc("animals"); });

    // The simple variant's face.
    Image* card = ui::MakeCard("ComingSoonCard", screen, {0, 40}, {540, 520});
    card->raycastTarget = false;
    ui::MakeIcon("Paw", card->transform(), "Nav/Paw", {0, 90}, {180, 180})->raycastTarget = false;
    engine::ShadowText* soon =
        ui::MakeLabel("ComingSoon", card->transform(), 64, {0, -90}, {600, 90});
    soon->shadow->color = Color(0.3f, 0.1f, 0.4f, 0.6f);
    soon->SetGradient(ui::TitleTop(), ui::TitleBottom());
    menu->BindLoc(soon, [] { return ui::Loc("comingSoon"); });
    p->comingSoon = card->rectTransform();

    // The animal variant's face: filled on the first showing.
    p->list = ui::MakeScrollList("AnimalList", screen, {0, (kListTop + kListBottom) / 2},
                                 {kMaxListW, kListTop - kListBottom}, 0);
    p->list.viewport->anchorMin = {0, 0.5f};
    p->list.viewport->anchorMax = {1, 0.5f};
    // With the anchors at both sides the width is relative to the parent: a screen 700 wide gives
    // 700 - 48 = 652. This replaces the fixed width given at creation.
    p->list.viewport->sizeDelta = {-2 * kSideMargin, kListTop - kListBottom};
    // Comes last because it switches both faces and needs them built.
    p->SetSimpleVariant(true);
    return p;
}

void AnimalPicker::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Switches the faces but fills nothing: the list gets its cells in Show, so a change to the list
// variant needs a Show after it.
void AnimalPicker::SetSimpleVariant(bool simple) {
    simple_ = simple;
    comingSoon->gameObject()->SetActive(simple);
    list.viewport->gameObject()->SetActive(!simple);
}

void AnimalPicker::Show() {
    visible = true;
    screen->gameObject()->SetActive(true);
    if (!simple_) Initialize();
}

// Stops the polling in Update; the screen object itself is not switched off here.
void AnimalPicker::Hide() {
    visible = false;
}

// Finds the picture by its child name and creates it when missing, so it can be called again on
// the same cell. The image is returned for the caller to tint, as the tint is not reset here.
Image* AnimalPicker::SetAnimalSprite(int32_t id, RectTransform* rect) {
    Image* img = rect->Find("Picture") != nullptr
                     ? rect->Find("Picture")->gameObject()->GetComponent<Image>()
                     : nullptr;
    if (img == nullptr) {
        const float s = rect->sizeDelta.x * 0.82f;
        img = engine::CreateImage("Picture", rect, animal::AnimalPortrait(id), {0, 0}, {s, s});
        img->preserveAspect = true;
        img->raycastTarget = false;
    }
    img->sprite = animal::AnimalPortrait(id);
    return img;
}

void AnimalPicker::AddAnimalBtn(int32_t id, RectTransform* rect) {
    SetAnimalSprite(id, rect);
    // One button per animal: a second call refreshes the picture and must not add another
    // component. The id is used as an index, so it has to lie between 0 and kAnimals - 1.
    if (buttons[static_cast<size_t>(id)] != nullptr) return;
    auto* b = rect->gameObject()->AddComponent<engine::Button>();
    b->onClick = [this, id, rect] { SetAnimal(id, rect); };
    buttons[static_cast<size_t>(id)] = b;
}

// One check mark wanders between the cells. As last sibling it is drawn over the picture, and
// checkPos must have been set by Initialize.
void AnimalPicker::PlaceCheck(RectTransform* rect) {
    check->SetParent(rect, false);
    check->anchoredPosition = checkPos;
    check->SetAsLastSibling();
    check->gameObject()->SetActive(true);
}

void AnimalPicker::SetAnimal(int32_t id, RectTransform* rect) {
    if (!SaveManager::playerData) return;
    if (AudioManager::instance != nullptr)
        AudioManager::instance->PlaySound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    PlayerData& pd = *SaveManager::playerData;
    const int32_t before = pd.chosenAnimal;
    pd.chosenAnimal = id;
    // Shown first, kept after: a cached bundle that cannot be loaded puts the Elephant up and
    // resets the choice, and then the check mark and the saved record follow the Elephant.
    if (menuManager != nullptr) menuManager->LoadAnimal();
    // Read back from the player data, since LoadAnimal may have changed it. If 2 was chosen and 4
    // fails to load, this is 0 and not 4.
    const int32_t shown = pd.chosenAnimal;
    RectTransform* cell =
        shown >= 0 && shown < kAnimals ? cells[static_cast<size_t>(shown)] : nullptr;
    // The tapped cell is right when its animal came up; otherwise the mark goes to the cell of the
    // one shown, or stays with the tapped cell if that has none.
    PlaceCheck(shown == id || cell == nullptr ? rect : cell);
    // Compared with the choice before the tap: tapping the current animal writes nothing, and
    // neither does a failed load that ends on the Elephant when it was chosen already.
    if (shown != before) SaveManager::SavePlayerData();
    if (AnimalManager::instance != nullptr) AnimalManager::instance->SetAmbientLight();
}

void AnimalPicker::Initialize() {
    // Without player data the flag stays false and the next Show tries again. Once filled, the
    // list is not rebuilt, so it reflects currentAnimal as it was at that moment.
    if (initialized || !SaveManager::playerData) return;
    initialized = true;
    const PlayerData& pd = *SaveManager::playerData;
    // Clamped because it bounds the ids used as indexes into cells, whatever the save holds.
    const int32_t current = std::clamp(pd.currentAnimal, 0, kAnimals - 1);
    RectTransform* content = list.content;
    // The width can still be 0 before a layout has run; 600 then gives a spacing of 200.
    const float width = list.viewport->rect().width > 0 ? list.viewport->rect().width : 600;
    padding = std::min(kMaxPadding, width / 3);
    // Leaves 18 units between cells. At the full spacing of 250 a cell is 232 wide and the check
    // mark sits at 94, 94, near its upper right corner.
    const float cell = padding - 18;
    checkPos = {cell / 2 - 22, cell / 2 - 22};
    // Gives -1, 0 or 1 times the spacing: animal 4 lands in the middle column of the second row.
    auto column = [this](int32_t i) { return padding * static_cast<float>(i % 3 - 1); };
    auto row = [](int32_t i) { return static_cast<float>(i / 3); };

    selectContainer = engine::CreateRect("SelectContainer", content, {0.5f, 1}, {0.5f, 1}, {0, 0},
                                         {3 * padding, 0}, {0.5f, 1});
    for (int32_t id = 0; id <= current; ++id) {
        RectTransform* r = ui::MakeCard("Animal", selectContainer,
                                        {column(id), -padding * (0.5f + row(id))}, {cell, cell})
                               ->rectTransform();
        // Positions count from the top centre of the container, whose own height is 0; that is why
        // the y values are negative and grow downwards.
        r->anchorMin = r->anchorMax = {0.5f, 1};
        cells[static_cast<size_t>(id)] = r;
        if (Cached(id)) {
            AddAnimalBtn(id, r);
        } else {
            // Faded and without a button, so it can't be chosen until Update finds its bundle
            // cached.
            SetAnimalSprite(id, r)->color = Color(1, 1, 1, 0.6f);
            auto* bar =
                animal::DownloadingPet::Create(r, id, {0, -cell * 0.36f}, {cell * 0.8f, 28});
            downloaders.push_back(bar);
        }
    }
    // Whole rows count: with animal 4 as the last unlocked and a spacing of 250 this is 2 * 250 =
    // 500, and the heading begins there.
    const float unlockedH = padding * (row(current) + 1);
    unlockTitleBlock = engine::CreateRect("UnlockTitleBlock", content, {0.5f, 1}, {0.5f, 1},
                                          {0, -unlockedH}, {3 * padding, kHeadingH}, {0.5f, 1});
    engine::ShadowText* heading =
        ui::MakeLabel("Heading", unlockTitleBlock, kHeadingSize, {0, 0}, {3 * padding, kHeadingH});
    heading->shadow->color = Color(0.3f, 0.1f, 0.4f, 0.6f);
    menuManager->BindLoc(heading, [] { return ui::Loc("lockedAnimals"); });
    unlockContainer = engine::CreateRect("UnlockContainer", content, {0.5f, 1}, {0.5f, 1},
                                         {0, -unlockedH - kHeadingH}, {3 * padding, 0}, {0.5f, 1});
    const float step = kLockedStep * padding;
    int32_t lockedRows = 0;
    for (int32_t id = current + 1; id < kAnimals; ++id) {
        // Numbering starts again at 0, so the locked cells fill their own grid from the left and
        // don't continue a half-filled row above.
        const int32_t i = id - current - 1;
        lockedRows = i / 3 + 1;
        RectTransform* r =
            ui::MakeCard("Locked", unlockContainer, {column(i), -step * row(i) - cell / 2 - 10},
                         {cell, cell}, kLockedTint)
                ->rectTransform();
        r->anchorMin = r->anchorMax = {0.5f, 1};
        cells[static_cast<size_t>(id)] = r;
        SetAnimalSprite(id, r)->color = Color(0.2f, 0.2f, 0.28f, 0.75f);
        engine::ShadowText* label = ui::MakeLabel("Level", r, kLabelSize, {0, -cell / 2 - 26},
                                                  {padding, kLabelSize * 1.4f});
        // With 10 levels per animal, animal 5 shows level 50. The text is copied into the lambda,
        // which outlives this loop.
        const std::string at = std::to_string(id * PerAnimal());
        menuManager->BindLoc(label, [this, at] {
            return ui::LocWith(menuManager->levelLoc, "{CURRENT LEVEL}", at);
        });
    }
    unlockTitleBlock->gameObject()->SetActive(lockedRows > 0);
    // The list scrolls over this height: 500 of unlocked rows, 90 for the heading, two locked rows
    // of 325 and a margin of 30 make 1270. Without locked rows the heading's height drops out too.
    content->sizeDelta = {content->sizeDelta.x,
                          unlockedH + (lockedRows > 0 ? kHeadingH + step * lockedRows : 0) + 30};

    check = ui::MakeIcon("Check", content, "Icons/Check", {0, 0}, {64, 64})->rectTransform();
    check->GetComponent<Image>()->raycastTarget = false;
    // Limited to the unlocked animals, so the mark can't land on a locked cell; the saved choice
    // is left as it is.
    const int32_t chosen = std::clamp(pd.chosenAnimal, 0, current);
    PlaceCheck(cells[static_cast<size_t>(chosen)]);
}

void AnimalPicker::Update() {
    if (!visible || downloaders.empty()) return;
    const AnimalManager* m = AnimalManager::instance;
    // Runs backwards because finished bars are erased on the way; going forwards, an erase would
    // skip the next entry.
    for (size_t i = downloaders.size(); i-- > 0;) {
        animal::DownloadingPet* bar = downloaders[i];
        const int32_t id = bar->animalId;
        if (Cached(id)) {
            RectTransform* r = cells[static_cast<size_t>(id)];
            // Fetches the portrait again and takes away the fading that marked the download.
            SetAnimalSprite(id, r)->color = Color(1, 1, 1, 1);
            AddAnimalBtn(id, r);
            engine::Destroy(bar->gameObject());
            // Removed from the list along with its object, or the next pass would read a destroyed
            // bar.
            downloaders.erase(downloaders.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (m != nullptr && m->IsQueued(id)) {
            // A bar whose animal isn't in the queue keeps its last progress and is asked about
            // again in the next frame.
            bar->SetProgress(m->Progress(id));
        }
    }
}

}  // namespace pellix
