/*
 * Converts a level record to and from JSON, checks it, and lays a remote rule override over it.
 * Reading is lenient: a member that cannot be taken is skipped and noted, and the field keeps its
 * value. The two checking methods then look at the record itself and return one line per finding,
 * leaving it unchanged. The override is strict instead: it parses its text into locals first and
 * touches the record only after every piece has passed.
 */
#include "data/LevelData.h"

#include <array>

#include "data/JsonFields.h"
#include "engine/core/Numbers.h"
#include "engine/io/JsonText.h"

namespace pellix {
namespace {

using json_fields::Json;

// Floats go through FloatValue: assigned directly, 0.1f would widen to double and be dumped as
// 0.10000000149011612.
Json PointJson(const LevelPoint& p) {
    Json o = Json::object();
    o["x"] = json_fields::FloatValue(p.x);
    o["y"] = json_fields::FloatValue(p.y);
    return o;
}

// Starts from an explicit array so that an empty track is written as [] and not as null, which
// ReadPoints would refuse.
Json PointsJson(const std::vector<LevelPoint>& points) {
    Json a = Json::array();
    for (const auto& p : points)
        a.push_back(PointJson(p));
    return a;
}

// Fills a local point and copies it out only when both coordinates were acceptable, so a bad "y"
// cannot leave `out` with a new "x". An absent coordinate is no error: it takes the value of a
// fresh LevelPoint, not the one `out` held.
bool ReadPoint(const Json& v, LevelPoint& out) {
    if (!v.is_object()) return false;
    LevelPoint p;
    if (json_fields::Member(v, "x", p.x) == json_fields::Read::WrongType) return false;
    if (json_fields::Member(v, "y", p.y) == json_fields::Read::WrongType) return false;
    out = p;
    return true;
}

// All or nothing: one bad element refuses the list and leaves `out` as it was. Skipping just that
// element would shift the later points and change which are anchors and which are controls.
bool ReadPoints(const Json& v, std::vector<LevelPoint>& out) {
    if (!v.is_array()) return false;
    std::vector<LevelPoint> points(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        if (!ReadPoint(v[i], points[i])) return false;
    out = std::move(points);
    return true;
}

// Keeps empty pieces, so n separators give n + 1 pieces: "a::b" gives "a", "", "b", and an empty
// text gives one empty piece. ApplyRuleOverride relies on this to find pieces by position. The
// pieces are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// True for 4, 7, 10, ... points. The lower bound is needed besides the remainder test: 1 point
// leaves remainder 0, and for 0 points the unsigned subtraction wraps to a huge number that is
// also divisible by 3.
bool IsTrackShape(size_t points) {
    return points >= 4 && (points - 1) % 3 == 0;
}

}  // namespace

// An ordered_json keeps insertion order, so the order of these assignments is the member order of
// the format. A new field needs a line both here and in ReadJson.
nlohmann::ordered_json LevelData::ToJsonValue() const {
    using json_fields::FloatList;
    using json_fields::FloatValue;
    using json_fields::List;
    Json o = Json::object();
    o["path1"] = PointsJson(path1);
    o["path2"] = PointsJson(path2);
    o["pathCount"] = pathCount;
    o["shooter1"] = PointJson(shooter1);
    o["shooter2"] = PointJson(shooter2);
    o["shooterCount"] = shooterCount;
    o["shooterIsSlider"] = shooterIsSlider;
    o["sliderShooterLength"] = FloatValue(sliderShooterLength);
    o["sliderShooterRot"] = FloatValue(sliderShooterRot);
    o["crosses1"] = FloatList(crosses1);
    o["crosses2"] = FloatList(crosses2);
    o["ballsCount"] = ballsCount;
    o["colorCount"] = colorCount;
    o["minConsecutive"] = minConsecutive;
    o["maxConsecutive"] = maxConsecutive;
    o["fastSpeedPercent"] = FloatValue(fastSpeedPercent);
    o["normalSpeedPercent"] = FloatValue(normalSpeedPercent);
    o["bonusFrequencyRange"] = FloatList(bonusFrequencyRange);
    o["reverseBonusChance"] = reverseBonusChance;
    o["bombBonusChance"] = bombBonusChance;
    o["slowBonusChance"] = slowBonusChance;
    o["freezeBonusChance"] = freezeBonusChance;
    o["rainbowBonusChance"] = rainbowBonusChance;
    o["fireBallBonusChance"] = fireBallBonusChance;
    o["arrowBonusChance"] = arrowBonusChance;
    o["chainBallPercent"] = chainBallPercent;
    o["questionBallPercent"] = questionBallPercent;
    o["maxSimultaneousBonus"] = maxSimultaneousBonus;
    o["gameModeId"] = gameModeId;
    o["butterflyIndexes"] = List(butterflyIndexes);
    o["secondsTimer"] = secondsTimer;
    o["bacgrkoundId"] = bacgrkoundId;
    // A multiplier left out here reads back as 0 into a fresh record, but ReadJson into a record
    // that already has one keeps the old value.
    if (star2Multiplier > 0.0f) o["star2Multiplier"] = FloatValue(star2Multiplier);
    if (star3Multiplier > 0.0f) o["star3Multiplier"] = FloatValue(star3Multiplier);
    return o;
}

std::string LevelData::ToJson() const {
    return ToJsonValue().dump();
}

// Members are looked up by key, so their order in the text does not matter; the order of the calls
// below only sets the order of the noted problems. Fields read before a bad member stay read, and
// reading goes on after it.
void LevelData::ReadJson(const nlohmann::ordered_json& value, std::vector<std::string>* problems) {
    if (!value.is_object()) {
        if (problems) problems->push_back("not a JSON object");
        return;
    }
    // Tracks and points need their own readers because the Reader used for the rest handles only
    // numbers, booleans, strings and lists of these. Absent members pass silently, as they do
    // there.
    auto points = [&](const char* key, std::vector<LevelPoint>& field) {
        auto it = value.find(key);
        if (it != value.end() && !ReadPoints(*it, field) && problems)
            problems->push_back(std::string("member \"") + key + "\" is not a list of points");
    };
    auto point = [&](const char* key, LevelPoint& field) {
        auto it = value.find(key);
        if (it != value.end() && !ReadPoint(*it, field) && problems)
            problems->push_back(std::string("member \"") + key + "\" is not a point");
    };
    json_fields::Reader f{value, problems};
    points("path1", path1);
    points("path2", path2);
    f("pathCount", pathCount);
    point("shooter1", shooter1);
    point("shooter2", shooter2);
    f("shooterCount", shooterCount);
    f("shooterIsSlider", shooterIsSlider);
    f("sliderShooterLength", sliderShooterLength);
    f("sliderShooterRot", sliderShooterRot);
    f("crosses1", crosses1);
    f("crosses2", crosses2);
    f("ballsCount", ballsCount);
    f("colorCount", colorCount);
    f("minConsecutive", minConsecutive);
    f("maxConsecutive", maxConsecutive);
    f("fastSpeedPercent", fastSpeedPercent);
    f("normalSpeedPercent", normalSpeedPercent);
    f("bonusFrequencyRange", bonusFrequencyRange);
    f("reverseBonusChance", reverseBonusChance);
    f("bombBonusChance", bombBonusChance);
    f("slowBonusChance", slowBonusChance);
    f("freezeBonusChance", freezeBonusChance);
    f("rainbowBonusChance", rainbowBonusChance);
    f("fireBallBonusChance", fireBallBonusChance);
    f("arrowBonusChance", arrowBonusChance);
    f("chainBallPercent", chainBallPercent);
    f("questionBallPercent", questionBallPercent);
    f("maxSimultaneousBonus", maxSimultaneousBonus);
    f("gameModeId", gameModeId);
    f("butterflyIndexes", butterflyIndexes);
    f("secondsTimer", secondsTimer);
    f("bacgrkoundId", bacgrkoundId);
    f("star2Multiplier", star2Multiplier);
    f("star3Multiplier", star3Multiplier);
}

// A returned record may still come with problems: only text that is not a JSON object gives
// nullopt, while skipped members leave their fields at the defaults. Callers that need a complete
// record must look at `problems` too.
std::optional<LevelData> LevelData::FromJson(std::string_view text,
                                             std::vector<std::string>* problems) {
    std::string why;
    Json value = engine::ParseJson<Json>(text, &why);
    if (value.is_discarded() || !value.is_object()) {
        // Text that parses but holds, say, a list can arrive here with no parser message, hence
        // the general wording.
        if (problems) problems->push_back(why.empty() ? "not a JSON object" : why);
        return std::nullopt;
    }
    LevelData level;
    level.ReadJson(value, problems);
    return level;
}

// Gathers every finding instead of stopping at the first. A default record gives three: pathCount
// 0, path1 with 0 points and shooterCount 0.
std::vector<std::string> LevelData::BuildProblems(bool isButterflyTutorial) const {
    std::vector<std::string> problems;
    auto track = [&](const char* name, const std::vector<LevelPoint>& points) {
        if (!IsTrackShape(points.size()))
            problems.push_back(std::string(name) + " has " + std::to_string(points.size()) +
                               " points; a track needs 3k + 1 >= 4");
    };
    if (pathCount != 1 && pathCount != 2)
        problems.push_back("pathCount is " + std::to_string(pathCount) + "; it must be 1 or 2");
    track("path1", path1);
    // With one path, a leftover path2 of any shape is accepted since it is not read.
    if (pathCount == 2) track("path2", path2);
    // Crossings are stored as (under, over) pairs, so an odd length means one half is missing; an
    // empty list passes.
    if (crosses1.size() % 2 != 0) problems.push_back("crosses1 has an odd length");
    if (crosses2.size() % 2 != 0) problems.push_back("crosses2 has an odd length");
    if (pathCount == 1 && !crosses2.empty())
        problems.push_back("crosses2 must be empty when pathCount is 1");
    if (shooterCount != 1 && shooterCount != 2)
        problems.push_back("shooterCount is " + std::to_string(shooterCount) +
                           "; it must be 1 or 2");
    // The tutorial moves the first butterfly to the fourth ball, so it needs one to move.
    if (isButterflyTutorial && gameModeId == 1 && butterflyIndexes.empty())
        problems.push_back("the butterfly tutorial level lists no butterfly index");
    return problems;
}

// Judges each number on its own against inclusive bounds; geometry and the path and shooter counts
// are left to BuildProblems.
std::vector<std::string> LevelData::RangeProblems() const {
    std::vector<std::string> problems;
    auto check = [&](const char* key, auto value, auto lowest, auto highest) {
        // Written as "inside, so return" so that a NaN, which fails both comparisons, is reported
        // rather than let through.
        if (value >= lowest && value <= highest) return;
        // The branch is chosen by type at compile time, so the bounds of a float field must be
        // float literals to be printed in the same form as its value.
        auto show = [](auto v) {
            if constexpr (std::is_same_v<decltype(v), float>)
                return engine::FormatFloat(v);
            else
                return std::to_string(v);
        };
        problems.push_back("\"" + std::string(key) + "\" is " + show(value) +
                           "; it must be a number from " + show(lowest) + " to " + show(highest));
    };
    // Each element outside the range adds its own line under the same key; an empty list adds
    // none.
    auto checkList = [&](const char* key, const auto& list, auto lowest, auto highest) {
        for (auto v : list)
            check(key, v, lowest, highest);
    };
    constexpr int32_t kWeight = 1'000'000;  // relative weights of the bonus kinds
    // key                        value                 lowest  highest
    check("sliderShooterLength", sliderShooterLength, 0.0f, 10'000.0f);
    check("sliderShooterRot", sliderShooterRot, -360.0f, 360.0f);
    check("ballsCount", ballsCount, 1, 100'000);
    check("colorCount", colorCount, 1, 100);
    check("minConsecutive", minConsecutive, 0, 1000);
    check("maxConsecutive", maxConsecutive, 0, 1000);
    check("fastSpeedPercent", fastSpeedPercent, 0.0f, 1.0f);
    check("normalSpeedPercent", normalSpeedPercent, 0.0f, 1.0f);
    checkList("bonusFrequencyRange", bonusFrequencyRange, 0.0f, 3600.0f);
    check("reverseBonusChance", reverseBonusChance, 0, kWeight);
    check("bombBonusChance", bombBonusChance, 0, kWeight);
    check("slowBonusChance", slowBonusChance, 0, kWeight);
    check("freezeBonusChance", freezeBonusChance, 0, kWeight);
    check("rainbowBonusChance", rainbowBonusChance, 0, kWeight);
    check("fireBallBonusChance", fireBallBonusChance, 0, kWeight);
    check("arrowBonusChance", arrowBonusChance, 0, kWeight);
    check("chainBallPercent", chainBallPercent, 0, 100);
    check("questionBallPercent", questionBallPercent, 0, 100);
    check("maxSimultaneousBonus", maxSimultaneousBonus, 0, 1000);
    check("gameModeId", gameModeId, 0, 2);
    // The lowest is 1 because the ordinals count from 1.
    checkList("butterflyIndexes", butterflyIndexes, 1, 1'000'000);
    check("secondsTimer", secondsTimer, 0, 86'400);
    check("bacgrkoundId", bacgrkoundId, 0, 1000);
    // 0 has to be accepted here, as it stands for "use the settings' multipliers".
    check("star2Multiplier", star2Multiplier, 0.0f, 100.0f);
    check("star3Multiplier", star3Multiplier, 0.0f, 100.0f);
    return problems;
}

std::string RuleOverrideKey(int32_t levelNumber) {
    return "level" + std::to_string(levelNumber);
}

// False means the record is unchanged, whether the text was empty or malformed. Paths, shooters,
// crossings and star multipliers have no piece and keep their values.
bool ApplyRuleOverride(LevelData& level, std::string_view text) {
    if (text.empty()) return false;
    std::vector<std::string_view> piece = Split(text, ':');
    // The count is exact: 20 colons. A trailing colon would make a 22nd, empty piece and reject
    // the text.
    if (piece.size() != 21) return false;

    // Every piece is checked before anything is written: a piece that is not a number rejects
    // the whole override, so the record never mixes designer and remote rules half-way.
    static constexpr std::array<int, 17> kIntPieces = {0,  1,  2,  3,  7,  8,  9,  10, 11,
                                                       12, 13, 14, 15, 16, 17, 19, 20};
    // Indexed by piece number, not by position in kIntPieces. Slots 4, 5, 6 and 18 stay 0 and are
    // not read: these pieces are floats or lists and are parsed separately below.
    std::array<int32_t, 21> ints{};
    for (int i : kIntPieces) {
        auto v = engine::ParseInt(piece[i]);
        if (!v) return false;
        ints[i] = *v;
    }
    auto fast = engine::ParseFloat(piece[4]);
    auto normal = engine::ParseFloat(piece[5]);
    if (!fast || !normal) return false;

    // Stays unset when the piece is empty or does not split into exactly two bounds, and the
    // record then keeps its own range. "5/12.5" gives {5, 12.5}; two bounds of which one is not a
    // number reject the whole override.
    std::optional<std::vector<float>> range;
    if (!piece[6].empty()) {
        auto bounds = Split(piece[6], '/');
        if (bounds.size() == 2) {
            auto lo = engine::ParseFloat(bounds[0]);
            auto hi = engine::ParseFloat(bounds[1]);
            if (!lo || !hi) return false;
            range = std::vector<float>{*lo, *hi};
        }
    }
    // An empty piece keeps the record's list, and "3/7" gives {3, 7}. Since Split returns at least
    // one piece, a list set here has at least one entry, so an override can replace the
    // butterflies but not clear them.
    std::optional<std::vector<int32_t>> butterflies;
    if (!piece[18].empty()) {
        butterflies.emplace();
        for (auto part : Split(piece[18], '/')) {
            auto v = engine::ParseInt(part);
            if (!v) return false;
            butterflies->push_back(*v);
        }
    }

    // No rejection may come after this point, or the record would be left half changed. The
    // indexes follow the order of the pieces in the text, so a field moved here without its piece
    // would take another rule's number.
    level.ballsCount = ints[0];
    level.colorCount = ints[1];
    level.minConsecutive = ints[2];
    level.maxConsecutive = ints[3];
    level.fastSpeedPercent = *fast;
    level.normalSpeedPercent = *normal;
    if (range) level.bonusFrequencyRange = std::move(*range);
    level.reverseBonusChance = ints[7];
    level.bombBonusChance = ints[8];
    level.slowBonusChance = ints[9];
    level.freezeBonusChance = ints[10];
    level.rainbowBonusChance = ints[11];
    level.fireBallBonusChance = ints[12];
    level.arrowBonusChance = ints[13];
    level.chainBallPercent = ints[14];
    level.questionBallPercent = ints[15];
    level.maxSimultaneousBonus = ints[16];
    level.gameModeId = ints[17];
    if (butterflies) level.butterflyIndexes = std::move(*butterflies);
    level.secondsTimer = ints[19];
    level.bacgrkoundId = ints[20];
    return true;
}

}  // namespace pellix
