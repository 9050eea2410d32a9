#include "settings/GameSettings.h"

#include "data/JsonFields.h"

namespace pellix {
namespace {

using json_fields::Json;

template <typename Record, typename Visit>
void VisitFields(Record& s, Visit&& f) {
    f("levelsToUnlockNewAnimal", s.levelsToUnlockNewAnimal);
    f("starsInStarChest", s.starsInStarChest);
    f("pointsPerBall", s.pointsPerBall);
    f("pointsPerChain", s.pointsPerChain);
    f("pointsPerCombo", s.pointsPerCombo);
    f("pointsPerButterfly", s.pointsPerButterfly);
    f("multiplier2ndStarVs1st", s.multiplier2ndStarVs1st);
    f("multiplier3rdStarVs1st", s.multiplier3rdStarVs1st);
    f("priceToContinueIfLose", s.priceToContinueIfLose);
    f("priceCoinForBonus1", s.priceCoinForBonus1);
    f("priceCoinForBonus2", s.priceCoinForBonus2);
    f("priceCoinForBonus3", s.priceCoinForBonus3);
    f("priceCoinForBooster1", s.priceCoinForBooster1);
    f("priceCoinForBooster2", s.priceCoinForBooster2);
    f("amountComboToBuyWithCoins", s.amountComboToBuyWithCoins);
    f("amountComboToGetWithAd", s.amountComboToGetWithAd);
    f("levelOfTutorialButterly", s.levelOfTutorialButterly);
    f("rateAfterLevel", s.rateAfterLevel);
    f("rateAfterMinutes", s.rateAfterMinutes);
    f("maxLives", s.maxLives);
    f("refillLivesMinutes", s.refillLivesMinutes);
    f("priceLifeRefill", s.priceLifeRefill);
    f("minLevelBooster", s.minLevelBooster);
    f("paintSpraySize", s.paintSpraySize);
    f("tntBlastSize", s.tntBlastSize);
    f("diameterMegaFireball", s.diameterMegaFireball);
}

struct Writer {
    Json& out;
    void operator()(const char* key, float value) { out[key] = json_fields::FloatValue(value); }
    void operator()(const char* key, int32_t value) { out[key] = value; }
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
    const int32_t refill = refillLivesMinutes;
    VisitFields(*this, json_fields::Reader{value, problems});
    // The life refill divides by this interval.
    if (refillLivesMinutes < 1) {
        if (problems) problems->push_back("refillLivesMinutes must be at least 1");
        refillLivesMinutes = refill;
    }
}

}  // namespace pellix
