#include "app/StartupPictures.h"

#include "data/SaveManager.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"

namespace pellix::app {

namespace {

// Listed biggest first, so the long decodes start first.
// clang-format off
const char* const kHomeSprites[] = {
    "Backgrounds/0", "Panels/Popup", "Panels/BottomBar", "Panels/TopBar", "Animals/Elephant",
    "Buttons/Blue", "Buttons/Green", "Menu/Offline", "Menu/Glow", "Balls/Shadow", "Balls/RedBase",
    "Balls/InnerShadow", "Balls/Shine", "Icons/StarEmpty", "Icons/Star", "Panels/Counter",
    "Nav/Paw", "Icons/Heart", "Icons/Coin", "Menu/Gear", "Nav/Tab", "Nav/Shop", "Nav/Home",
    "Nav/Badge",
};

const char* const kBoardSprites[] = {
    "Panels/Popup", "Panels/BottomBar", "Panels/TopBar", "Tracks/0", "Tracks/1", "Tracks/2",
    "Tracks/3", "Board/RockEntrance", "Board/RockExit", "Board/RockBridge", "Board/SnowEntrance",
    "Board/SnowExit", "Board/SnowBridge", "Balls/ButterflyBase", "Buttons/Blue", "Flow/Pause",
    "Boosters/Tnt", "Boosters/Paint", "Boosters/Bomb", "Buttons/Green", "Balls/Shadow",
    "Balls/InnerShadow", "Balls/Shine", "Balls/RedBase", "Balls/BlueBase", "Balls/GreenBase",
    "Balls/YellowBase", "Balls/PurpleBase", "Balls/OrangeBase", "Board/ExitMarker",
    "Board/AimMarker", "Board/AimArrow", "Board/Butterfly", "Icons/Star", "Icons/StarEmpty",
    "Items/Bonus1", "Items/Bonus2", "Items/Bonus3", "Marks/Fireball", "Marks/Arrow", "Marks/Bomb",
    "Marks/Rainbow", "Marks/Reverse", "Marks/Freeze", "Marks/Slow", "Marks/Chain",
    "Marks/Question",
};
// clang-format on

// The background the board of `level` shows: its record's, read alone (the whole table is
// read by the game meanwhile); 0 when the record cannot be read, as the board falls back.
int BackgroundOf(int level) {
    GameSettings partial;
    if (!DesignerData::LoadGameSettingsWithoutLevels(partial).ok) return 0;
    const int32_t record =
        SaveManager::RecordNumberFor(level, static_cast<int32_t>(partial.levels.size()));
    if (record < 1 || !DesignerData::ReadLevelRecord(record, partial).ok) return 0;
    const int id = partial.levels[static_cast<size_t>(record - 1)].bacgrkoundId;
    return id >= 0 ? id : 0;
}

}  // namespace

engine::Resources::PrefetchList FirstScenePictures(const std::string& scene, int level) {
    engine::Resources::PrefetchList list;
    if (scene == "Menu") {
        list.sprites.assign(std::begin(kHomeSprites), std::end(kHomeSprites));
    } else if (scene == "Board") {
        list.textures.push_back("Backgrounds/" + std::to_string(BackgroundOf(level)));
        list.sprites.assign(std::begin(kBoardSprites), std::end(kBoardSprites));
    }
    return list;
}

void PrefetchFirstScene(const std::string& scene, int level, int height) {
    if (scene != "Menu" && scene != "Board") return;
    // The screen's own rule: tall screens get the 2x pictures.
    engine::Resources::Prefetch([scene, level] { return FirstScenePictures(scene, level); },
                                engine::Resources::DensityFor(height));
}

}  // namespace pellix::app
