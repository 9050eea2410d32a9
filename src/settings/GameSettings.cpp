#include "settings/GameSettings.h"

#include "data/JsonFields.h"

namespace pellix {
namespace {

using json_fields::Json;

// Every designer number with the range the game accepts, in file order. A value outside its range
// (or of the wrong type) is reported and replaced by the built-in default: a life count of 0, a
// negative price or points that overflow the score are never played.
template <typename Record, typename Visit>
void VisitFields(Record& s, Visit&& f) {
    constexpr int32_t kLevels = 1'000'000;  // the highest level number a setting may name
    constexpr int32_t kPrice = 1'000'000;   // coins
// (The cast names the members the record takes from SaveRules as members of the record.)
#define PELLIX_RANGE(name, lowest, highest)                                                      \
    f(#name, s.name, static_cast<decltype(s.name) GameSettings::*>(&GameSettings::name), lowest, \
      highest)
    PELLIX_RANGE(levelsToUnlockNewAnimal, 1, kLevels);
    PELLIX_RANGE(starsInStarChest, 1, 10'000);
    PELLIX_RANGE(pointsPerBall, 1, 100'000);
    PELLIX_RANGE(pointsPerChain, 0, 100'000);
    PELLIX_RANGE(pointsPerCombo, 0, 100'000);
    PELLIX_RANGE(pointsPerButterfly, 0, 1'000'000);
    PELLIX_RANGE(multiplier2ndStarVs1st, 1.0f, 100.0f);
    PELLIX_RANGE(multiplier3rdStarVs1st, 1.0f, 100.0f);
    PELLIX_RANGE(priceToContinueIfLose, 0, kPrice);  // x the continue's number
    PELLIX_RANGE(priceCoinForBonus1, 0, kPrice);
    PELLIX_RANGE(priceCoinForBonus2, 0, kPrice);
    PELLIX_RANGE(priceCoinForBonus3, 0, kPrice);
    PELLIX_RANGE(priceCoinForBooster1, 0, kPrice);
    PELLIX_RANGE(priceCoinForBooster2, 0, kPrice);
    PELLIX_RANGE(amountComboToBuyWithCoins, 1, 1000);
    PELLIX_RANGE(amountComboToGetWithAd, 1, 1000);
    PELLIX_RANGE(levelOfTutorialButterly, 1, kLevels);
    PELLIX_RANGE(rateAfterLevel, 1, kLevels);
    PELLIX_RANGE(rateAfterMinutes, 0, 100'000);
    PELLIX_RANGE(maxLives, 1, 99);
    PELLIX_RANGE(refillLivesMinutes, 1, 10'080);  // a week; the refill divides by it
    PELLIX_RANGE(priceLifeRefill, 0, kPrice);
    PELLIX_RANGE(minLevelBooster, 1, kLevels);
    PELLIX_RANGE(paintSpraySize, 0.1f, 100.0f);  // world units
    PELLIX_RANGE(tntBlastSize, 0.1f, 100.0f);
    PELLIX_RANGE(diameterMegaFireball, 0.1f, 100.0f);
#undef PELLIX_RANGE
}

struct Writer {
    Json& out;
    template <typename M, typename T>
    void operator()(const char* key, float value, M, T, T) {
        out[key] = json_fields::FloatValue(value);
    }
    template <typename M, typename T>
    void operator()(const char* key, int32_t value, M, T, T) {
        out[key] = value;
    }
};

struct RangedReader {
    const Json& value;
    std::vector<std::string>* problems;
    template <typename T>
    void operator()(const char* key, T& field, T GameSettings::*member, T lowest, T highest) {
        static const GameSettings defaults;
        json_fields::RangedMember(value, key, field, defaults.*member, lowest, highest, problems);
    }
};

}  // namespace

nlohmann::ordered_json GameSettings::ToJsonValue() const {
    Json out = Json::object();
    VisitFields(*this, Writer{out});
    return out;
}

void GameSettings::ReadJson(const nlohmann::ordered_json& value,
                            std::vector<std::string>* problems) {
    if (!value.is_object()) {
        if (problems) problems->push_back("not a JSON object");
        return;
    }
    VisitFields(*this, RangedReader{value, problems});
}

}  // namespace pellix
