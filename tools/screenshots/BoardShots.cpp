// pellix-shots OUTDIR: renders the board screenshots of docs/screenshots offscreen at phone size
// (540 × 1170), the autoplayer at the controls: a classic level mid-play, crossings, the slider,
// two platforms, butterflies, the Timer mode's clock popup, the snow theme, a fireball and a
// bomb in flight and going off; animals/riding-<name>.png: each animal on the shooter. A second
// argument keeps only the shots whose file name contains it (e.g. `animals`).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "animal/AmbientColor.h"
#include "data/Animals.h"
#include "app/BoardWindow.h"
#include "balls/Ball.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "boardview/BoardView.h"
#include "boardview/ClockPopup.h"
#include "data/SaveManager.h"
#include "engine/anim/Puppet.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/resources/ResourceLocator.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

using namespace pellix;

namespace {

struct Shot {
    const char* file;
    int level;
    int frames;
    uint64_t seed;
    BallType forced = BallType::Normal;  // loaded into the shooter after two seconds
    bool timerWarning = false;           // start the clock, shoot when the warning shows
    bool boosters = false;               // the TNT and paint boosters armed before the level
    int animal = -1;                     // the animal riding the shooter (its folder's name)
    const char* animalFolder = "";
    bool celebrating = false;  // caught cheering over the dimmed board after the win
};

// The riding animal read from the built art (the folders the package and the bundles are made
// from).
class RiderShotServices : public BoardServices {
public:
    RiderShotServices(int animal, std::string folder)
        : animal_(animal), folder_(std::move(folder)) {}
    // Read when the board is built: the screen is open by then, so the pictures are decoded.
    engine::anim::PuppetModelPtr RiderModel() override {
        if (model_) return model_;
        std::string why;
        model_ = engine::anim::LoadPuppetFromFiles(
            [this](std::string_view name) -> std::optional<std::string> {
                std::ifstream in(engine::ResourceLocator::GeneratedRoot() + "/animals/" + folder_ +
                                     "/" + std::string(name),
                                 std::ios::binary);
                if (!in) return std::nullopt;
                std::ostringstream bytes;
                bytes << in.rdbuf();
                return bytes.str();
            },
            2, &why);
        if (!model_) std::fprintf(stderr, "pellix-shots: %s: %s\n", folder_.c_str(), why.c_str());
        return model_;
    }
    int RiderAnimal() override { return animal_; }
    std::optional<engine::Color> AmbientLight() override {
        return animal::AmbientColor::GetColor(animal_);
    }

private:
    int animal_;
    std::string folder_;
    engine::anim::PuppetModelPtr model_;
};

bool ShotInFlight(GameManager& gm, BallType type) {
    for (Ball* b : gm.ballsBeingShot) {
        if (b != nullptr && b->type == type && b->isShot) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "docs/screenshots";
    std::filesystem::create_directories(out);
    static GameSettings settings;
    DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    StaticData::InstallGameSettings(&settings);

    const Shot fixed[] = {
        {"classic.png", 49, 700, 3},
        {"crossings.png", 24, 900, 2},
        {"two-tracks.png", 20, 900, 4},
        {"slider.png", 13, 800, 1},
        {"two-platforms.png", 11, 480, 5},
        {"butterfly.png", 17, 700, 2},
        {"timer-popup.png", 14, 60, 1},
        {"snow.png", 27, 900, 6},
        {"fireball.png", 12, 400, 1, BallType::MegaFireball},
        {"bomb.png", 36, 400, 2, BallType::Bomb},
        {"win.png", 3, 800, 1},
        {"timer-warning.png", 14, 5000, 1, BallType::Normal, true},
        {"boosters.png", 16, 600, 2, BallType::Normal, false, true},
        {"animals/elephant-riding.png", 49, 530, 3, BallType::Normal, false, false, 0, "elephant"},
        {"animals/sheep-riding.png", 20, 640, 4, BallType::Normal, false, false, 16, "sheep"},
        {"animals/elephant-win.png", 3, 1400, 1, BallType::Normal, false, false, 0, "elephant",
         true},
        {"animals/crocodile-win.png", 3, 1400, 1, BallType::Normal, false, false, 2, "crocodile",
         true},
    };
    // Every animal riding the shooter on the same board, a few shots in.
    std::vector<Shot> shots(std::begin(fixed), std::end(fixed));
    static std::vector<std::string> ridingFiles, folders;
    ridingFiles.reserve(animal::kAnimalCount);
    folders.reserve(animal::kAnimalCount);
    for (int32_t id = 0; id < animal::kAnimalCount; ++id) {
        folders.push_back(animal::AnimalFileName(id));
        ridingFiles.push_back("animals/riding-" + folders.back() + ".png");
        shots.push_back({ridingFiles.back().c_str(), 49, 200, 3, BallType::Normal, false, false, id,
                         folders.back().c_str()});
    }
    std::filesystem::create_directories(out / "animals");
    int failures = 0;
    const std::string only = argc > 2 ? argv[2] : "";
    for (const Shot& s : shots) {
        if (!only.empty() && std::string(s.file).find(only) == std::string::npos) continue;
        engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
        PlayerData player;
        player.level = s.level;
        player.bonus1 = 3;
        player.bonus2 = 2;
        player.bonus3 = 1;
        SaveManager::playerData = player;

        StaticData::usingBooster1 = s.boosters;
        StaticData::usingBooster2 = s.boosters;
        app::BoardRunOptions run;
        run.offscreen = true;
        run.autoplay = true;
        run.seed = s.seed;
        run.frames = s.frames;
        run.screenshot = (out / s.file).string();
        // Careless shots let the chain with the booster balls grow.
        if (s.boosters) run.randomShotChance = 1.0f;
        std::unique_ptr<RiderShotServices> rider;
        if (s.animal >= 0) {
            rider = std::make_unique<RiderShotServices>(s.animal, s.animalFolder);
            run.services = rider.get();
        }
        int cheeringSince = -1;
        if (s.celebrating) {
            run.captureNow = [&cheeringSince](GameManager& gm, int frame) {
                Shooter* sh = gm._Shooter;
                if (sh == nullptr || !sh->HasAnimal() || !gm.gameWon) return false;
                if (cheeringSince < 0 && sh->animator->GetBool("Celebrate")) cheeringSince = frame;
                return cheeringSince >= 0 && frame >= cheeringSince + 40;
            };
        }
        const BallType forced = s.forced;
        bool loaded = false;
        bool fired = false;
        int firedAt = 0;
        int landedAt = -1;
        if (s.timerWarning) {
            // A careless player, so the tracks are not cleared before the last seconds.
            run.randomShotChance = 0.75f;
            run.afterFrame = [](GameManager&, int frame) {
                auto* view = boardview::BoardView::instance;
                if (frame == 90 && view != nullptr && view->clockPopup() != nullptr) {
                    view->clockPopup()->Close();
                }
            };
            run.captureNow = [](GameManager& gm, int frame) {
                if (std::getenv("PELLIX_SHOTS_TRACE") && frame % 300 == 0)
                    std::fprintf(stderr, "frame %d clock %d left %.1f paused %d won %d\n", frame,
                                 gm.clockRunning, gm.secondsLeft, gm.gamePaused, gm.gameWon);
                return gm.clockRunning && gm.secondsLeft > 0.0f && gm.secondsLeft <= 7.0f;
            };
        }
        if (forced != BallType::Normal) {
            run.afterFrame = [&](GameManager& gm, int frame) {
                if (!loaded && frame >= 240 && gm._Shooter != nullptr) {
                    loaded = true;
                    if (forced == BallType::Bomb) {
                        gm._Shooter->SetShooterAsBombBonus();
                    } else {
                        gm._Shooter->SetShooterAsMegaFire();
                    }
                }
            };
            run.captureNow = [&](GameManager& gm, int frame) {
                if (!loaded) return false;
                if (!fired && ShotInFlight(gm, forced)) {
                    fired = true;
                    firedAt = frame;
                }
                // The fireball mid-flight; the bomb just after it went off.
                if (forced == BallType::MegaFireball) return fired && frame >= firedAt + 8;
                if (fired && landedAt < 0 && !ShotInFlight(gm, forced)) landedAt = frame;
                return landedAt >= 0 && frame >= landedAt + 7;
            };
        }
        if (app::RunBoardWindow(run) != 0) {
            std::fprintf(stderr, "pellix-shots: %s failed\n", s.file);
            failures += 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
