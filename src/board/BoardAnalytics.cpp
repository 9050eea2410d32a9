/*
 * Translates board events into analytics calls. Read passes the events after its cursor to Row,
 * which picks the names and values by event type and sends them through the board's services; a
 * level start also goes to a second service. Names are built from the board's range and level
 * strings as they stand at the time of the read, so reading late could label an event with another
 * level. Onboarding rows and ranged level rows are filtered separately, and an event may produce
 * several rows or none.
 */
#include "board/BoardAnalytics.h"

#include <string>

#include "board/BoardServices.h"
#include "board/GameManager.h"
#include "engine/io/PreferenceStore.h"
#include "services/NimbrelManager.h"
#include "settings/StaticData.h"

namespace pellix {

namespace {

using Nimbrel::NimbrelManager;

constexpr const char* kGaLevelKey = "galevel";

// The three bonuses bought from stock, by their bonus index: the currency and item type of the
// currency event of one spent.
struct StockBonusNames {
    const char* currency;
    const char* itemType;
};
// Indexed directly by the value of StockBonusSpent, so the order of the rows must follow the bonus
// indices.
constexpr StockBonusNames kStockBonuses[3] = {
    {"BonusA", "Board"},
    {"BonusB", "Bonus"},
    {"BonusC", "Bonus"},
};

void Design(const std::string& name, float value) {
    GameManager::Services().DesignEvent(name, value);
}

// The level goes in twice: with levelStr "3" the result is "Onboarding:v1:3:3", to which callers
// add a step suffix.
std::string Onboarding(const GameManager& gm) {
    return "Onboarding:v1:" + gm.levelStr + ":" + gm.levelStr;
}

void BoostersAndBonuses(GameManager& gm, const std::string& rl) {
    Design("level_booster_unlocked:" + rl, static_cast<float>(gm.boostersUnlocked));
    static const char* const kBonusNames[3] = {":bonusfire", ":bonuscolor", ":bonusbomb"};
    // Bounded by the size of bonusUsed as well as by the three names, so a shorter list is not
    // read past its end. Bonuses with a count of zero send no row.
    for (size_t i = 0; i < 3 && i < gm.bonusUsed.size(); ++i) {
        if (gm.bonusUsed[i] > 0) {
            Design("level_bonus_used:" + rl + kBonusNames[i], static_cast<float>(gm.bonusUsed[i]));
        }
    }
}

}  // namespace

void BoardAnalytics::Read(GameManager& gm) {
    gm.events.ReadSince(cursor_, [&](const BoardEvent& e) { Row(gm, e); });
}

void BoardAnalytics::Row(GameManager& gm, const BoardEvent& e) {
    // An empty range leaves rl empty, which the level cases below take as the signal to skip their
    // ranged rows.
    const std::string rl = gm.rangeStr.empty() ? std::string() : gm.rangeStr + ":" + gm.levelStr;
    switch (e.type) {
        case BoardEventType::LevelTracked: {
            const int n = e.value;
            const std::string plain = std::to_string(n);
            if (gm.firstLevels)
                Design("Onboarding:v1:" + plain + ":" + plain + "_01_level" + plain, 1.0f);
            NimbrelManager::GA("Level " + plain, "", "", 0);
            // The per-level names have room for two range digits only.
            if (rl.empty()) break;
            Design("level_start:" + rl, 1.0f);
            engine::PreferenceStore& prefs = engine::Preferences::Get();
            // The preference holds only the last level started, so replaying 12 sends no second
            // unique row, but playing 12, 13 and then 12 again does.
            if (!prefs.HasKey(kGaLevelKey) || prefs.GetInt(kGaLevelKey) != n) {
                Design("level_start_unique:" + rl, 1.0f);
                prefs.SetInt(kGaLevelKey, n);
            }
            if (StaticData::usingBooster1)
                Design("level_booster_selected:" + rl + ":booster1", 1.0f);
            if (StaticData::usingBooster2)
                Design("level_booster_selected:" + rl + ":booster2", 1.0f);
            break;
        }
        case BoardEventType::ShotLaunched:
            if (!gm.firstLevels) break;
            // Shot 1 has its own step, _03_shoot1; shots 2 to 5 share the _99_ prefix, and later
            // ones send nothing.
            if (e.value == 1) {
                Design(Onboarding(gm) + "_03_shoot1", 1.0f);
            } else if (e.value <= 5) {
                Design(Onboarding(gm) + "_99_shoot" + std::to_string(e.value), 1.0f);
            }
            break;
        case BoardEventType::ShotMatched:
            if (!gm.firstLevels || e.value > 5) break;
            // Matches 1 to 5 become steps _04_match1 to _08_match5. The limit of 5 keeps the step
            // a single digit and clear of _09_victory.
            Design(Onboarding(gm) + "_0" + std::to_string(e.value + 3) + "_match" +
                       std::to_string(e.value),
                   1.0f);
            break;
        case BoardEventType::NoMatch:
            if (!gm.firstLevels || e.value > 3) break;
            Design(Onboarding(gm) + "_99_nomatch" + std::to_string(e.value), 1.0f);
            break;
        case BoardEventType::LevelWon:
            if (rl.empty()) break;
            Design("level_complete:" + rl, 1.0f);
            // The meaning of value depends on the event: bubbles shot here, bubbles remaining for
            // a loss, and the score, with stars in extra, for LevelScored.
            Design("level_complete_bubbles_shot:" + rl, static_cast<float>(e.value));
            BoostersAndBonuses(gm, rl);
            if (gm.hasUnLost) Design("level_continue:" + rl + ":win", 1.0f);
            break;
        case BoardEventType::LevelFailed:
            if (rl.empty()) break;
            Design("level_lost:" + rl, 1.0f);
            Design("level_lost_bubbles_remaining:" + rl, static_cast<float>(e.value));
            BoostersAndBonuses(gm, rl);
            if (gm.hasUnLost) Design("level_continue:" + rl + ":lose", 1.0f);
            break;
        case BoardEventType::LevelScored:
            if (rl.empty()) break;
            Design("level_score:" + rl, static_cast<float>(e.value));
            Design("level_star:" + rl, static_cast<float>(e.extra));
            break;
        case BoardEventType::OnboardingStep:
            // Unlike the shot cases this does not test firstLevels, so whoever raises the event
            // decides whether it applies. The switch step names level 2 outright instead of using
            // the current level.
            if (e.value == kOnboardingVictory) {
                Design(Onboarding(gm) + "_09_victory", 1.0f);
            } else if (e.value == kOnboardingSwitch) {
                Design("Onboarding:v1:2:2_02_switch", 1.0f);
            }
            break;
        case BoardEventType::StockBonusSpent:
            // Guards the table access: an index outside 0 to 2 sends nothing. Index 1 sends
            // "BonusB", -1, "Bonus", "BonusB", the currency name serving as both first and last
            // argument.
            if (e.value >= 0 && e.value < 3) {
                const StockBonusNames& b = kStockBonuses[e.value];
                GameManager::Services().CurrencyEvent(b.currency, -1, b.itemType, b.currency);
            }
            break;
        default:
            break;
    }
}

}  // namespace pellix
