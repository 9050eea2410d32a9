// The animal screens of the home scene with a real animal manager over a cache folder: the
// picker's grid and its download bars, the pet-download popup, and the unlock scene. The
// manager's requests go to a client nobody polls, so a download ends only when a test says so.
#include <filesystem>
#include <fstream>
#include <string>

#include "animal/AnimalManager.h"
#include "data/Animals.h"
#include "animal/ui/AnimalFigure.h"
#include "animal/ui/DownloadingPet.h"
#include "animal/ui/NewPetAnimation.h"
#include "animal/ui/NewPetDownloading.h"
#include "engine/core/Time.h"
#include "engine/io/Http.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "home/HomeEconomy.h"
#include "menu/AnimalPicker.h"
#include "menu/HomeFixture.h"
#include "menu/NavigationBar.h"
#include "services/TempDir.h"

namespace pellix::testing_menu {
namespace {

using animal::AnimalManager;
using animal::NewPetAnimation;
using animal::NewPetDownloading;
constexpr int32_t kTiger = 1, kCrocodile = 2, kGiraffe = 3;

// A puppet with the states and flags the screens drive (one invisible part).
engine::anim::PuppetModelPtr Model(const std::string& name) {
    const std::string json = R"({"format": 1, "animal": ")" + name + R"(", "origin": [200, 370],
        "parts": [{"name": "body", "pivot": [200, 260], "image": "body", "rect": [150, 200, 100, 100]}],
        "clips": [
          {"name": ")" + name +
                             R"( Idle", "length": 1, "loop": true, "tracks": []},
          {"name": ")" + name +
                             R"( Fall", "length": 1, "loop": true, "tracks": []},
          {"name": ")" + name +
                             R"( Land", "length": 0.2, "loop": false, "tracks": []},
          {"name": ")" + name +
                             R"( Success", "length": 1, "loop": true, "tracks": []}],
        "transitions": [
          {"from": ")" + name +
                             R"( Fall", "to": ")" + name +
                             R"( Land", "flag": "Land", "value": true, "blend": 0.05},
          {"from": ")" + name +
                             R"( Land", "to": ")" + name +
                             R"( Success", "atEnd": true, "blend": 0.05},
          {"from": "*", "to": ")" +
                             name + R"( Idle", "flag": "Idle", "value": true, "blend": 0.1}],
        "entry": ")" + name + R"( Idle"})";
    std::string why;
    auto rig = engine::anim::Rig::Parse(json, &why);
    EXPECT_TRUE(rig) << why;
    auto model = std::make_shared<engine::anim::PuppetModel>();
    model->rig = std::move(*rig);
    model->textures.resize(model->rig.parts.size());
    return model;
}

class HomeAnimalsTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        NewPetAnimation::Register();
        InstallHomeEconomy({}, {});
    }
    void TearDown() override {
        AnimalManager::DestroyInstance();
        HomeTest::TearDown();
    }

    // The manager over the cache folder, with the bundles of `cached` already in it.
    AnimalManager& Manager(std::initializer_list<int32_t> cached) {
        for (int32_t id : cached)
            std::ofstream(std::filesystem::path(dir.path) / animal::AnimalFileName(id)) << "bundle";
        AnimalManager::Deps deps;
        deps.cacheFolder = dir.path;
        deps.assetBaseUrl = "http://127.0.0.1:9/";
        deps.levelsToUnlockNewAnimal = settings.levelsToUnlockNewAnimal;
        deps.loadDefault = [] { return Model("Elephant"); };
        deps.loadBundle = [this](int32_t id, const std::string&) {
            return id == unloadable ? nullptr : Model(std::string(animal::AnimalName(id)));
        };
        deps.verifyBundle = [](int32_t, const std::string&, std::string*) { return true; };
        deps.level = [] { return SaveManager::playerData->level; };
        deps.setChosenAnimal = [](int32_t id) { SaveManager::playerData->chosenAnimal = id; };
        deps.http = &http;
        return *AnimalManager::Create(std::move(deps));
    }

    // A download ending the way the manager ends one: the bundle written, the id available.
    static void Downloaded(AnimalManager& m, int32_t id) {
        std::ofstream(m.CachePath(id)) << "bundle";
        m.Queue.erase(id);
        m.Available.push_back(id);
    }

    // The player record as stored.
    PlayerData Stored() {
        SaveManager::ResetForTests();
        SaveManager::LoadPlayerData();
        return *SaveManager::playerData;
    }

    PlayerData& Player(int32_t level, int32_t currentAnimal, int32_t chosenAnimal) {
        PlayerData& p = HomeTest::Player(level);
        p.currentAnimal = currentAnimal;
        p.chosenAnimal = chosenAnimal;
        SaveManager::SavePlayerData();
        return p;
    }

    services_test::TempDir dir;
    engine::Http http;        // never polled
    int32_t unloadable = -1;  // a cached bundle that verifies but holds no usable puppet
};

TEST_F(HomeAnimalsTest, ThePickerShowsCachedAnimalsAsButtonsAndTurnsADownloadBarIntoOne) {
    Player(25, kCrocodile, 0);
    AnimalManager& am = Manager({kTiger});
    MenuManager& m = Home();
    Step();
    ASSERT_TRUE(am.IsQueued(kCrocodile));
    m.navigationBar->ClickOnBtn(2);
    Step(kSecond);
    AnimalPicker& picker = *m.animalPicker;
    ASSERT_TRUE(picker.initialized);
    EXPECT_FALSE(picker.comingSoon->gameObject()->activeSelf());
    EXPECT_NE(picker.buttons[0], nullptr);
    EXPECT_NE(picker.buttons[kTiger], nullptr);
    EXPECT_EQ(picker.buttons[kCrocodile], nullptr);
    ASSERT_EQ(picker.downloaders.size(), 1u);
    EXPECT_EQ(picker.downloaders[0]->animalId, kCrocodile);
    EXPECT_EQ(picker.check->parent(), picker.cells[0]);  // the Elephant is the chosen one
    // A locked animal names the level that unlocks it.
    engine::ShadowText* label = picker.cells[kGiraffe]
                                    ->Find("Level/Text")
                                    ->gameObject()
                                    ->GetComponent<engine::ShadowText>();
    EXPECT_EQ(label->main->text, "Level 30");

    am.Queue[kCrocodile].progress = 0.4f;
    Step();
    EXPECT_FLOAT_EQ(picker.downloaders[0]->progress(), 0.4f);
    Downloaded(am, kCrocodile);
    Step();
    EXPECT_TRUE(picker.downloaders.empty());
    ASSERT_NE(picker.buttons[kCrocodile], nullptr);

    // Picking it: saved, checked and shown on the home screen.
    picker.buttons[kCrocodile]->onClick();
    EXPECT_EQ(picker.check->parent(), picker.cells[kCrocodile]);
    EXPECT_EQ(m.animalFigure->id(), kCrocodile);
    EXPECT_EQ(Stored().chosenAnimal, kCrocodile);
}

TEST_F(HomeAnimalsTest, ADragAcrossTheAnimalTurnsItAndLettingGoTurnsItBack) {
    Player(25, kCrocodile, kTiger);
    Manager({kTiger});
    MenuManager& m = Home();
    Step();
    ASSERT_EQ(m.animalFigure->id(), kTiger);
    const engine::Vector2 from = PixelOf(m.animalDrag);
    const uint64_t start = engine::Time::frameCount() + 1;
    input.Drag(start, from, from + engine::Vector2(-150, 0), 10);
    Step(8);
    // Dragged left: the animal turns past its front (an angle above 180).
    EXPECT_GT(m.animalFigure->yAngle, animal::AnimalFigure::kFront + 10);
    Step(kSecond);
    EXPECT_FLOAT_EQ(m.animalFigure->yAngle, animal::AnimalFigure::kFront);
}

TEST_F(HomeAnimalsTest, ThePetDownloadPopupFillsAndEntersTheUnlockSceneWhenTheDownloadEnds) {
    Player(20, kTiger, kTiger);
    AnimalManager& am = Manager({kTiger});
    MenuManager& m = Home();
    Step();
    ASSERT_TRUE(am.IsQueued(kCrocodile));
    ASSERT_TRUE(m.unlockPetChest.get() != nullptr);  // the Crocodile's chest waits

    // Closing it (the back key, as its close button) leaves the download running and the player
    // at home.
    m.OpenChest(false);
    ASSERT_NE(NewPetDownloading::instance, nullptr);
    m.BackKey();
    Step(kSecond);
    EXPECT_EQ(NewPetDownloading::instance, nullptr);
    EXPECT_TRUE(am.IsQueued(kCrocodile));
    EXPECT_EQ(MenuManager::instance, &m);

    m.OpenChest(false);
    NewPetDownloading* popup = NewPetDownloading::instance;
    ASSERT_NE(popup, nullptr);
    const float full = popup->parentBar->sizeDelta.x - NewPetDownloading::kFillInset;
    am.Queue[kCrocodile].progress = 0.5f;
    Step(kSecond);
    EXPECT_FALSE(popup->isShowing);
    EXPECT_FLOAT_EQ(popup->Fill(), full * 0.5f);
    EXPECT_EQ(MenuManager::instance, &m);
    Downloaded(am, kCrocodile);
    Step(3);
    EXPECT_EQ(MenuManager::instance, nullptr);
    ASSERT_NE(NewPetAnimation::instance, nullptr);
    EXPECT_EQ(NewPetAnimation::instance->animalId, kCrocodile);
}

TEST_F(HomeAnimalsTest, TheUnlockSceneSavesTheAnimalLandsOnATapAndLeadsBackHome) {
    Player(20, kTiger, 0);
    Manager({kTiger, kCrocodile});
    MenuManager& m = Home();
    Step();
    m.OpenChest(false);  // cached: straight to the scene
    Step();
    NewPetAnimation* a = NewPetAnimation::instance;
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->claimed);
    const PlayerData saved = Stored();
    EXPECT_EQ(saved.currentAnimal, kCrocodile);
    EXPECT_EQ(saved.chosenAnimal, kCrocodile);
    EXPECT_EQ(a->model->CurrentState(), "Crocodile Fall");

    // A tap while it still falls does not land it; the prompt waits after the fall.
    const engine::Vector2 centre(270, 585);
    input.Tap(engine::Time::frameCount() + 2, centre);
    Step(kSecond * 3);
    EXPECT_TRUE(a->promptShown);
    EXPECT_FALSE(a->landed);
    EXPECT_TRUE(a->tapTxt->gameObject()->activeSelf());
    EXPECT_FALSE(a->continueBtn->gameObject()->activeSelf());

    input.Tap(engine::Time::frameCount() + 1, centre);
    Step(kSecond);
    EXPECT_TRUE(a->landed);
    EXPECT_FLOAT_EQ(a->height, 0);
    EXPECT_TRUE(a->shadow->gameObject()->activeSelf());
    EXPECT_FALSE(a->tapTxt->gameObject()->activeSelf());
    EXPECT_TRUE(a->continueBtn->gameObject()->activeSelf());
    EXPECT_TRUE(a->speedLines.empty());
    EXPECT_EQ(a->model->CurrentState(), "Crocodile Success");

    Step(kSecond * 7);
    EXPECT_TRUE(a->cheersDone);
    EXPECT_EQ(a->model->CurrentState(), "Crocodile Idle");
    a->continueBtn->onClick();
    Step(2);
    ASSERT_NE(MenuManager::instance, nullptr);
    EXPECT_EQ(MenuManager::instance->animalFigure->id(), kCrocodile);
    EXPECT_EQ(MenuManager::instance->unlockPetChest.get(), nullptr);  // claimed: no chest
}

// A damaged or edited player record never shows an animal the level has not unlocked, and the
// picker's check mark sits on the animal that stands on the home screen.
TEST_F(HomeAnimalsTest, ABadRecordShowsOnlyUnlockedAnimals) {
    struct Case {
        const char* what;
        int32_t level, currentAnimal, chosenAnimal;
        int32_t shown;     // the animal on the home screen and under the check mark
        int32_t unlocked;  // the picker's last unlocked cell
    };
    const Case cases[] = {
        {"a chosen animal past the last one", 25, kCrocodile, 99, 0, kCrocodile},
        {"negative ids", 25, -1, -1, 0, 0},
        {"more animals than the level unlocks", 5, 17, 17, 0, 0},
        {"a chosen animal not unlocked yet", 25, kTiger, kCrocodile, 0, kTiger},
        {"a sound record", 25, kCrocodile, kTiger, kTiger, kCrocodile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player(c.level, c.currentAnimal, c.chosenAnimal);
        Manager({kTiger, kCrocodile});
        MenuManager& m = Home();
        Step();
        EXPECT_EQ(m.animalFigure->id(), c.shown);
        m.navigationBar->ClickOnBtn(2);
        Step(kSecond);
        AnimalPicker& picker = *m.animalPicker;
        ASSERT_TRUE(picker.initialized);
        EXPECT_EQ(picker.check->parent(), picker.cells[size_t(c.shown)]);
        for (int32_t id = 0; id < animal::kAnimalCount; ++id)
            EXPECT_EQ(picker.buttons[size_t(id)] != nullptr, id <= c.unlocked) << id;
        AnimalManager::DestroyInstance();
        engine::SceneManager::LoadScene("Board");
        Step();
    }
}

// A cached bundle that verifies but cannot be loaded (its rig or pictures are bad): picking it
// shows the Elephant, and the check mark and the saved choice say so too.
TEST_F(HomeAnimalsTest, PickingAnAnimalThatCannotBeLoadedKeepsTheElephant) {
    Player(25, kCrocodile, 0);
    AnimalManager& am = Manager({kTiger, kCrocodile});
    unloadable = kTiger;
    MenuManager& m = Home();
    Step();
    m.navigationBar->ClickOnBtn(2);
    Step(kSecond);
    AnimalPicker& picker = *m.animalPicker;
    ASSERT_NE(picker.buttons[kTiger], nullptr);
    picker.buttons[kTiger]->onClick();
    EXPECT_EQ(m.animalFigure->id(), 0);
    EXPECT_EQ(picker.check->parent(), picker.cells[0]);
    EXPECT_EQ(SaveManager::playerData->chosenAnimal, 0);
    EXPECT_EQ(Stored().chosenAnimal, 0);
    EXPECT_TRUE(am.IsQueued(kTiger));  // fetched again
}

}  // namespace
}  // namespace pellix::testing_menu
