#pragma once
// What the board asks of the game around it, handed in when the board scene is made (the app's
// composition root, the board window, a test). Every answer has a harmless default, so a board
// built by a test or the headless player needs neither object; nothing here is a global hook.
#include <optional>
#include <string>
#include <string_view>

#include "engine/anim/Puppet.h"
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Sprite.h"

namespace pellix {

class LevelBuilder;
struct GameData;

// The rest of the game: the save's life rule, the services facade, and the meta-game screens the
// board's popups lead to. The last four are where the shop and the local events plug in; until
// they exist the board asks and nothing opens.
class BoardServices {
public:
    virtual ~BoardServices() = default;

    // Leaving the app mid-level costs the life at the next launch (the save's rule).
    virtual void LosePotentialLife();
    // Remote configuration value of `key`; empty text when absent (the services facade).
    virtual std::string RemoteConfig(const std::string& key);
    // The board's analytics design events (the services facade).
    virtual void DesignEvent(const std::string& name, float value);
    // An in-level bonus bought from stock was spent (currency, amount, item type, item id).
    virtual void CurrencyEvent(const char* /*currency*/, int /*amount*/, const char* /*itemType*/,
                               const char* /*itemId*/) {}

    // The continue offer found too few coins.
    virtual void OpenCoinShop() {}
    // The lose popup's booster `booster` (1 or 2) has none left to arm. The default opens the
    // board's purchase popup.
    virtual void OpenBoosterPurchase(int booster);
    // A level was lost: the local events count it.
    virtual void UpdateEventsLose() {}
    // Whether the local event of this type runs (its rows are shown on the lose popups).
    virtual bool IsEventRunning(std::string_view /*eventType*/) { return false; }
    // The picture of the running local event of this type, for those rows; empty: none.
    virtual std::string EventIcon(std::string_view /*eventType*/) { return std::string(); }
    // A level was won, before the player record's level moves on: the local events count the
    // level's statistics (`firstTry`: won on the first attempt).
    virtual void UpdateEventsWin(const GameData& /*gameData*/, int /*stars*/, bool /*firstTry*/) {}
    // A won level's stars go to the tournament (starting one when none runs).
    virtual void SendTournamentStars(int /*stars*/) {}

    // The animal riding the shooter: the loaded model (null: no animal, the bow stands in) and
    // which animal it is (0..17, it names the clips the board plays). The model is shared with
    // its owner and never changed by the board, so leaving the board needs no hand-back.
    virtual engine::anim::PuppetModelPtr RiderModel() { return nullptr; }
    virtual int RiderAnimal() { return 0; }
    // The scene's ambient light for the riding animal, applied when the board starts; empty:
    // the light stays as it is.
    virtual std::optional<engine::Color> AmbientLight() { return std::nullopt; }

    // The defaults above, for boards made without services.
    static BoardServices& Default();
};

// What the board's presentation adds to the board scene. The default draws nothing of its own
// and keeps the board's plain behaviour (headless runs, tests).
class BoardPresenter {
public:
    virtual ~BoardPresenter() = default;

    // Called with the wired builder just before it builds the board: the windowed game gives the
    // scene its pictures and materials here.
    virtual void BeforeBuild(LevelBuilder& /*builder*/) {}
    // A popup the board must wait for is on screen (the consent popup holds the intro back).
    virtual bool ConsentShowing() { return false; }
    // The background picture of theme `id`; empty when there is none ("Backgrounds/<id>").
    virtual engine::SpritePtr LoadBackground(int id);
    // Draws one final-point label at a board point; false: the board draws its own.
    virtual bool ShowFinalPoint(engine::Vector3 /*world*/, int /*points*/, float /*fontSize*/,
                                engine::Color /*top*/, engine::Color /*bottom*/) {
        return false;
    }

    static BoardPresenter& Default();
};

// What a board scene is made with; either may be left empty for the defaults.
struct BoardSetup {
    BoardServices* services = nullptr;
    BoardPresenter* presenter = nullptr;
};

}  // namespace pellix
