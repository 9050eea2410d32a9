// Renders the economy's popups offscreen over the home screen for visual review:
//   pellix-economy-shots OUT_DIR
// writes chest_closed.png, chest_opening.png, star_chest_rewards.png, win_stars.png,
// wheel_spinning.png, wheel_stopped.png, wheel_reward.png, play_popup.png and
// play_popup_locked.png, bonus_popup.png, booster_popup.png (the short card without an advert) and
// refill_booster.png.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameWindow.h"
#include "boardview/BonusPopup.h"
#include "boardview/RefillBooster.h"
#include "chest/ChestOpener.h"
#include "chest/OpenChest.h"
#include "chest/WinAnimation.h"
#include "dailygift/DailyGiftSettings.h"
#include "dailygift/DailySpin.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "menu/MenuManager.h"
#include "prelevel/PlayPopup.h"
#include "rewards/RewardCanvas.h"
#include "services/AdManager.h"
#include "services/gdpr/GDPRConsent.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

using namespace pellix;

namespace {

// Runs the whole game window offscreen once per picture, each time from the home screen with a
// newly made player. The designer tables are loaded once into these file-level objects, which
// outlive every run, and must be filled before the first shot. Each shot passes a callback that
// gets the frame number: it opens its popup at frame 30, may act again later, and returns true on
// the frame to be captured. Results of the runs are combined into the exit code.
GameSettings settings;
StarChestSettings chestTable;
DailyGiftSettings wheel;

// Swaps in an empty in-memory preference store first, so no preferences carry over from one shot
// to the next and the consent is recorded anew for each. The player is then assigned straight to
// the save manager without being saved.
void FreshPlayer(int level) {
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    Nimbrel::GDPRConsent::RecordConsent();
    PlayerData pd;
    pd.level = level;
    pd.lives = 5;
    pd.coins = 350;
    // One booster in stock and one at zero, so a popup that lists both has each case to show.
    pd.booster1 = 2;
    pd.booster2 = 0;
    pd.starChests = 12;
    pd.lastSeenStarChests = 9;
    pd.lifeTimestamp = 1;
    SaveManager::playerData = pd;
}

// The player has to be in place before the window starts, since the home screen is the first
// scene. Returns the window's own result, zero or not, for the caller to combine.
int Shot(const std::filesystem::path& out, const char* name, int level,
         std::function<bool(int)> afterFrame) {
    FreshPlayer(level);
    GameWindowOptions o;
    o.offscreen = true;
    o.withAudio = false;
    o.firstScene = "Menu";
    // Well past the latest fixed capture, frame 180 for the star chest rewards, because two of the
    // wheel shots wait for a condition rather than a set frame.
    o.frames = 2000;
    o.screenshot = (out / name).string();
    o.afterFrame = std::move(afterFrame);
    return RunGameWindow(o);
}

// A canvas over the home screen for the chest pieces (the home screen places them in the game).
engine::Transform* Layer() {
    // Each call makes another canvas, so a shot that puts several pieces on one layer keeps the
    // result, as the closed chests and the charging boosters do.
    return engine::CreateCanvas("EconomyShots", 1000, 50)->transform();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellix-economy-shots OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // An existing folder is fine; this overload throws if the folder cannot be made.
    std::filesystem::create_directories(out);
    DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    DesignerData::LoadStarChestSettings(DesignerData::DataDir() / "star_chest_settings.json",
                                        chestTable);
    std::vector<std::string> problems;
    DailyGiftSettings::Load(DesignerData::DataDir() / "daily_gift_settings.json", wheel, &problems);
    // Problems in the wheel's table are only reported; the shots still run with whatever was
    // loaded.
    for (const auto& p : problems)
        std::fprintf(stderr, "pellix-economy-shots: %s\n", p.c_str());
    StaticData::InstallGameSettings(&settings);
    engine::Localization::Get().LoadDefault();
    // Or-ed with every run's result, so one failed shot does not stop the rest but still makes the
    // exit code nonzero.
    int rc = 0;

    // Declared outside the callbacks because a callback runs once per frame: the chest made in
    // frame 30 is needed again in frame 40. A shot that uses it must set it anew first.
    OpenChest* chest = nullptr;
    rc |= Shot(out, "chest_closed.png", 30, [&](int f) {
        if (f == 30) {
            engine::Transform* layer = Layer();
            chest = OpenChest::Initialize(true, layer, nullptr, 220);
            static_cast<engine::RectTransform*>(chest->transform())->anchoredPosition = {0, 160};
            auto* pet = OpenChest::Initialize(false, layer, nullptr, 200);
            static_cast<engine::RectTransform*>(pet->transform())->anchoredPosition = {0, -200};
        }
        return f == 30 + 24;  // mid-shake
    });
    rc |= Shot(out, "chest_opening.png", 30, [&](int f) {
        if (f == 30) chest = OpenChest::Initialize(true, Layer(), nullptr, 260);
        if (f == 40) chest->PlayOpening(nullptr);
        return f == 40 + 22;
    });
    rc |= Shot(out, "star_chest_rewards.png", 30, [&](int f) {
        if (f == 30) {
            // Seeded right before the draw, in the same callback, so the chest gives the same
            // rewards on every run whatever the earlier frames drew.
            engine::Random::InitState(3);
            const auto r = ChestOpener::OpenStarChest(chestTable);
            if (!r.opened) std::fprintf(stderr, "pellix-economy-shots: %s\n", r.why.c_str());
            RewardCanvas::Show(r.items, {}, nullptr);
        }
        return f == 30 + 150;
    });
    rc |= Shot(out, "win_stars.png", 30, [&](int f) {
        static WinAnimation* win = nullptr;
        if (f == 30) {
            win = WinAnimation::Create(Layer(), {});
            win->Animate(3, 21);
        }
        return f == 30 + 105;  // the first star has landed, the others fly
    });

    DailySpin* spin = nullptr;
    rc |= Shot(out, "wheel_spinning.png", 10, [&](int f) {
        if (f == 30) spin = DailySpin::Open(wheel, nullptr);
        return f == 30 + 80;
    });
    rc |= Shot(out, "wheel_stopped.png", 10, [&](int f) {
        if (f == 30) {
            spin = DailySpin::Open(wheel, nullptr);
            // Fixed draws replace the random ones, so the wheel comes to rest at the same place
            // each run. They are set when the wheel opens, 60 frames before it is told to stop.
            spin->drawInt = [](int32_t) { return 0; };
            spin->drawJitter = [] { return 5.0f; };
        }
        if (f == 90) spin->StopSpin();
        return spin != nullptr && spin->motion.stopped() && spin->targetRewardIdx >= 0 &&
               f % 10 == 0;
    });
    // Minus one means the reward has not appeared yet.
    int rewardAt = -1;
    rc |= Shot(out, "wheel_reward.png", 10, [&](int f) {
        if (f == 30) {
            spin = DailySpin::Open(wheel, nullptr);
            // The highest possible draw, the opposite end from the zero of the stopped-wheel shot:
            // a total of 100 would give 99. The jitter keeps its default here.
            spin->drawInt = [](int32_t total) { return total - 1; };
        }
        if (f == 90) spin->StopSpin();
        // The below-zero test keeps the first frame on which the canvas exists. If that is frame
        // 400, the picture is taken at 490, whatever time the wheel needed to stop.
        if (RewardCanvas::instance != nullptr && rewardAt < 0) rewardAt = f;
        return rewardAt >= 0 && f == rewardAt + 90;
    });
    rc |= Shot(out, "play_popup.png", 12, [&](int f) {
        if (f == 30) {
            // A static member, so it can be set before any popup exists; it has to come before
            // Open for the card to be built with the first booster chosen.
            PlayPopup::selectedBooster = {true, false};
            PlayPopup::Open(12, nullptr);
        }
        return f == 30 + 40;
    });
    rc |= Shot(out, "play_popup_locked.png", 4, [&](int f) {
        if (f == 30) PlayPopup::Open(4, nullptr);
        return f == 30 + 40;
    });
    // The purchase popup over the home screen (the board's copy is the same card).
    rc |= Shot(out, "bonus_popup.png", 5, [&](int f) {
        if (f == 30) {
            // A rewarded advert loaded, as on a phone: the card offers both buttons.
            if (Nimbrel::AdManager::instance == nullptr) new Nimbrel::AdManager();
            // The new manager's address is not kept above, so this line relies on construction
            // having set the instance.
            Nimbrel::AdManager::instance->rewardedLoaded1 = true;
            BonusPopup::InitializeBonus(2, nullptr);
        }
        return f == 30 + 45;
    });
    rc |= Shot(out, "booster_popup.png", 5, [&](int f) {
        if (f == 30) BonusPopup::InitializeBooster(1, nullptr);
        return f == 30 + 45;
    });
    // Three charging boosters: a third, two thirds, and full with the icon lit.
    rc |= Shot(out, "refill_booster.png", 5, [&](int f) {
        if (f == 30) {
            engine::Transform* layer = Layer();
            // With 20 as full, 7 is 0.35 and 14 is 0.7 of the charge. The loop sets the three side
            // by side at x = -130, 0 and 130.
            const float feeds[] = {7, 14, 20};
            const char* icons[] = {"Boosters/Tnt", "Boosters/Paint", "Boosters/Tnt"};
            for (int i = 0; i < 3; ++i)
                RefillBooster::Create(layer, icons[i], {-130.0f + 130.0f * i, -330}, 110)
                    ->Fill(feeds[i]);
        }
        return f == 30 + 90;
    });
    return rc;
}
