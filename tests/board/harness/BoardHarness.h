#pragma once
// Builds a board from a LevelData fixture without a window, steps frames with a fixed frame
// time and seed, scripts touches, and checks the board's invariants after every frame.
#include <cstdint>
#include <string>
#include <vector>

#include "balls/Ball.h"
#include "board/GameManager.h"
#include "data/LevelData.h"
#include "engine/input/ScriptedInputBackend.h"
#include "settings/GameSettings.h"

namespace pellix {

class BallPool;
class LevelBuilder;
class Shooter;

namespace testing_board {

// A straight track along +x at z = 5, from x = 0 to x = length: a ball's distance is its x.
LevelData StraightLevel(float length = 20.0f, int balls = 30);
// Two winding tracks with one crossing each and two shooter platforms.
LevelData TwoTrackLevel(int balls = 60);

struct HarnessOptions {
    int playerLevel = 5;  // 1 and 2 run tutorials; 5 plays plainly
    int difficulty = 0;
    uint64_t seed = 1;
    float dt = 1.0f / 60.0f;
    int screenWidth = 1080;
    int screenHeight = 2340;
    bool skipIntro = true;  // step until the intro has ended
    // Remote configuration answers ("speed_normal" -> "0.9"); absent keys answer "".
    std::vector<std::pair<std::string, std::string>> remote;
    // Extra levels placed before the fixture (the fixture is played at playerLevel).
    bool usingBooster1 = false;
    bool usingBooster2 = false;
    int levelOfTutorialButterly = 6;
    // The test's own answers for what the board asks of the game (design events, the life rule,
    // the shop...); remote configuration still comes from `remote`. Empty: the defaults.
    BoardServices* services = nullptr;
    // The test's own presentation side (background pictures, ...); empty: the default.
    BoardPresenter* presenter = nullptr;
};

// The harness's services: remote configuration from the options, the rest from the test's own
// services or the defaults.
class HarnessServices final : public BoardServices {
public:
    std::vector<std::pair<std::string, std::string>> remote;
    BoardServices* rest = nullptr;

    std::string RemoteConfig(const std::string& key) override {
        for (const auto& [k, v] : remote)
            if (k == key) return v;
        return std::string();
    }
    void LosePotentialLife() override { Rest().LosePotentialLife(); }
    void DesignEvent(const std::string& name, float value) override {
        Rest().DesignEvent(name, value);
    }
    void CurrencyEvent(const char* c, int n, const char* type, const char* id) override {
        Rest().CurrencyEvent(c, n, type, id);
    }
    void OpenCoinShop() override { Rest().OpenCoinShop(); }
    void OpenBoosterPurchase(int booster) override { Rest().OpenBoosterPurchase(booster); }
    void UpdateEventsLose() override { Rest().UpdateEventsLose(); }
    bool IsEventRunning(std::string_view type) override { return Rest().IsEventRunning(type); }
    std::string EventIcon(std::string_view type) override { return Rest().EventIcon(type); }
    void UpdateEventsWin(const GameData& data, int stars, bool firstTry) override {
        Rest().UpdateEventsWin(data, stars, firstTry);
    }
    void SendTournamentStars(int stars) override { Rest().SendTournamentStars(stars); }
    engine::anim::PuppetModelPtr RiderModel() override { return Rest().RiderModel(); }
    int RiderAnimal() override { return Rest().RiderAnimal(); }
    std::optional<engine::Color> AmbientLight() override { return Rest().AmbientLight(); }

private:
    BoardServices& Rest() { return rest != nullptr ? *rest : BoardServices::Default(); }
};

class BoardHarness {
public:
    explicit BoardHarness(LevelData level, HarnessOptions options = {});
    ~BoardHarness();
    BoardHarness(const BoardHarness&) = delete;
    BoardHarness& operator=(const BoardHarness&) = delete;

    // Runs frames; the invariants are checked after each one (see failures()).
    void Step(int frames = 1);
    // Steps until `done()` or `limit` frames; returns whether it became true.
    template <class F>
    bool StepUntil(F done, int limit = 10000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    GameManager& gm() const { return *GameManager::instance; }
    BallPool& pool() const;
    Shooter& shooter() const;
    LevelBuilder& builder() const;
    engine::ScriptedInputBackend& input() { return input_; }
    uint64_t frame() const;  // frames run so far; the next frame is frame() + 1

    // Screen pixel of a board point, for scripted touches.
    engine::Vector2 ScreenOf(engine::Vector3 world) const;
    // Distances of a track's chain, index 0 first.
    std::vector<float> Distances(int p) const;

    // Empty when the board is consistent; otherwise what is wrong, with the seed.
    std::string CheckInvariants() const;
    const std::vector<std::string>& failures() const { return failures_; }
    void checkInvariantsEachFrame(bool on) { checkEachFrame_ = on; }

    GameSettings settings;
    HarnessOptions options;

    // What the board asks of the game: swap `services().rest` to answer differently mid-test.
    HarnessServices& services() { return services_; }

private:
    HarnessServices services_;
    engine::ScriptedInputBackend input_;
    std::vector<std::string> failures_;
    bool checkEachFrame_ = true;
};

}  // namespace testing_board
}  // namespace pellix
