/*
 * Builds the tournament settings from built-in values overlaid with the designers' JSON, and
 * answers the two lookups made on them: a curve's height at x and the reward tier of a rank. Load
 * starts from Defaults and passes the parsed file to ReadJson, which checks each member on its
 * own, so one bad member does not cost the others. Problems are collected as text and never stop
 * the reading; whatever the file holds, Load returns a complete set of settings.
 */
#include "events/tournament/TournamentSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Numbers.h"
#include "engine/io/Files.h"
#include "liveops/LimitedJson.h"

namespace pellix {
namespace {

using Json = nlohmann::ordered_json;

// The same upper bound that TournamentReward::Grant applies, so an item accepted here is not
// skipped there for its amount.
constexpr int32_t kMaxRewardAmount = 1'000'000;

// Invalid UTF-8 is replaced instead of making dump throw, so even a broken value can be quoted in
// a problem text.
std::string Shown(const Json& v) {
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A curve from [[x, y], ...]; nullopt when it is not one.
std::optional<ProgressCurve> ReadCurve(const Json& v, float highestY) {
    if (!v.is_array() || v.empty()) return std::nullopt;
    ProgressCurve curve;
    for (const auto& point : v) {
        if (!point.is_array() || point.size() != 2 || !point[0].is_number() ||
            !point[1].is_number())
            return std::nullopt;
        const double x = point[0].get<double>();
        const double y = point[1].get<double>();
        // The highest y depends on the use: 1 for a progress curve, which is a share of the final
        // score, and 10 for the final scores, which are multiples of the top score.
        if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || x > 1 || y < 0 || y > highestY)
            return std::nullopt;
        if (!curve.points.empty() && x <= curve.points.back().first) return std::nullopt;
        curve.points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    return curve;
}

// An absent key leaves the field alone without a problem. The message quotes the field's present
// value as the default, so the field must still hold its default when this runs.
void Int(const Json& object, const char* key, int32_t& field, int32_t lowest, int32_t highest,
         std::vector<std::string>& problems) {
    auto it = object.find(key);
    if (it == object.end()) return;
    // Large unsigned values are turned away before the conversion to int64_t, which could not hold
    // the largest of them.
    if (it->is_number_integer() && !(it->is_number_unsigned() && it->get<uint64_t>() > INT32_MAX)) {
        const auto n = it->get<int64_t>();
        if (n >= lowest && n <= highest) {
            field = static_cast<int32_t>(n);
            return;
        }
    }
    problems.push_back("\"" + std::string(key) + "\" is " + Shown(*it) +
                       "; it must be a whole number from " + std::to_string(lowest) + " to " +
                       std::to_string(highest) + ", so the default " + std::to_string(field) +
                       " is used");
}

}  // namespace

// Finds the first point at or beyond x and interpolates from the one before it. With the points
// (0.3, 0.6) and (1, 1), x = 0.65 gives 0.6 + 0.4 * 0.35 / 0.7 = 0.8. A curve without points is 0
// everywhere.
float ProgressCurve::Evaluate(float x) const {
    if (points.empty()) return 0.0f;
    if (x <= points.front().first) return points.front().second;
    if (x >= points.back().first) return points.back().second;
    for (size_t i = 1; i < points.size(); ++i) {
        const auto& [x1, y1] = points[i];
        if (x > x1) continue;
        const auto& [x0, y0] = points[i - 1];
        // The divisor is above zero: x lies past x0, or an earlier return would have taken it, and
        // not past x1.
        return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    }
    return points.back().second;
}

TournamentSettings TournamentSettings::Defaults() {
    TournamentSettings s;
    s.progressACs = {
        ProgressCurve{{{0.0f, 0.0f}, {1.0f, 1.0f}}},
        ProgressCurve{{{0.0f, 0.0f}, {0.3f, 0.6f}, {1.0f, 1.0f}}},
        ProgressCurve{{{0.0f, 0.0f}, {0.7f, 0.3f}, {1.0f, 1.0f}}},
    };
    s.overallScoresAC = ProgressCurve{{{0.0f, 1.0f}, {0.3f, 0.55f}, {1.0f, 0.08f}}};
    s.rewards = {
        {{"coins", "500"}}, {{"coins", "300"}}, {{"coins", "200"}}, {{"coins", "100"}}, {}};
    return s;
}

// Ranks past the last tier share that tier, and ranks below 1 count as 1. With the five default
// tiers, rank 7 gives min(6, 4) = 4, the empty tier. The pointer leads into rewards, so it must
// not be kept across a change of that list.
const std::vector<TournamentRewardItem>* TournamentSettings::RewardTier(int rank) const {
    if (rewards.empty()) return nullptr;
    // The clamp to 1 comes before the subtraction, because a negative rank cast to size_t would
    // become a huge index.
    const size_t tier =
        std::min<size_t>(static_cast<size_t>(std::max(rank, 1)) - 1, rewards.size() - 1);
    return &rewards[tier];
}

// Each list is read into a local first and moved into its member only when complete, so a member
// never holds a half-read list. Problems are gathered even when out is null.
void TournamentSettings::ReadJson(const Json& value, std::vector<std::string>* out) {
    std::vector<std::string> problems;
    if (!value.is_object()) {
        problems.push_back("not a JSON object");
    } else {
        Int(value, "lengthInHours", lengthInHours, 1, 24 * 60, problems);
        Int(value, "maxPlayers", maxPlayers, 2, 1000, problems);
        if (auto it = value.find("progressACs"); it != value.end()) {
            std::vector<ProgressCurve> curves;
            bool ok = it->is_array() && !it->empty();
            // Curves are taken all or none: the first bad one ends the loop and the present set
            // stays, because stored bots refer to curves by index and leaving one out would shift
            // the rest.
            for (size_t i = 0; ok && i < it->size(); ++i) {
                auto curve = ReadCurve((*it)[i], 1.0f);
                if (!curve) {
                    problems.push_back("\"progressACs\"[" + std::to_string(i) +
                                       "] must be a list of [x, y] points, x rising from 0 to 1 "
                                       "and y from 0 to 1, so the default curves are used");
                    ok = false;
                } else {
                    curves.push_back(std::move(*curve));
                }
            }
            // The loop above does not run for a value that is no list or an empty one, so that
            // case is reported here.
            if (!it->is_array() || it->empty())
                problems.push_back(
                    "\"progressACs\" must be a list of at least one curve, so the "
                    "default curves are used");
            if (ok) progressACs = std::move(curves);
        }
        if (auto it = value.find("overallScoresAC"); it != value.end()) {
            if (auto curve = ReadCurve(*it, 10.0f))
                overallScoresAC = std::move(*curve);
            else
                problems.push_back(
                    "\"overallScoresAC\" must be a list of [x, y] points, x rising "
                    "from 0 to 1 and y from 0 to 10, so the default curve is used");
        }
        if (auto it = value.find("rewards"); it != value.end()) {
            if (!it->is_array()) {
                problems.push_back(
                    "\"rewards\" must be a list of reward tiers, so the default "
                    "rewards are used");
            } else {
                std::vector<std::vector<TournamentRewardItem>> tiers;
                for (size_t t = 0; t < it->size(); ++t) {
                    const Json& tier = (*it)[t];
                    std::vector<TournamentRewardItem> items;
                    const std::string where = "\"rewards\"[" + std::to_string(t) + "]";
                    if (!tier.is_array()) {
                        problems.push_back(where +
                                           " must be a list of {key, amount}; the tier "
                                           "pays nothing");
                        // An empty tier holds the place, since position decides the rank: if the
                        // second tier is bad, rank 3 still gets the third.
                        tiers.push_back({});
                        continue;
                    }
                    for (size_t k = 0; k < tier.size(); ++k) {
                        const Json& item = tier[k];
                        const std::string at = where + "[" + std::to_string(k) + "]";
                        // For a non-object, end() only fills the variable; the is_object test
                        // below comes first, so the iterators are not dereferenced.
                        auto key = item.is_object() ? item.find("key") : item.end();
                        auto amount = item.is_object() ? item.find("amount") : item.end();
                        if (!item.is_object() || key == item.end() || !key->is_string() ||
                            amount == item.end() || !amount->is_string()) {
                            problems.push_back(at +
                                               " must be {\"key\": text, \"amount\": text}; "
                                               "it is left out");
                            continue;
                        }
                        auto n = engine::ParseInt(amount->get<std::string>());
                        if (!n || *n < 1 || *n > kMaxRewardAmount) {
                            problems.push_back(at + " \"amount\" is " + Shown(*amount) +
                                               "; it must be a whole number from 1 to " +
                                               std::to_string(kMaxRewardAmount) +
                                               ", so it is left out");
                            continue;
                        }
                        // The amount stays text after the check; Grant parses it again when it
                        // pays.
                        items.push_back({key->get<std::string>(), amount->get<std::string>()});
                    }
                    tiers.push_back(std::move(items));
                }
                // An empty list is accepted too, and RewardTier then returns null for every rank.
                rewards = std::move(tiers);
            }
        }
    }
    if (out) out->insert(out->end(), problems.begin(), problems.end());
}

TournamentSettings TournamentSettings::Load(const std::filesystem::path& file,
                                            std::vector<std::string>* problems) {
    // Starting from the defaults means a missing file, broken JSON or an absent member still
    // leaves values to play with.
    TournamentSettings settings = Defaults();
    const std::string shown = file.filename().string();
    std::vector<std::string> found;
    if (auto text = engine::Files::ReadText(file)) {
        if (auto value = ParseOutsideJson(*text))
            settings.ReadJson(*value, &found);
        else
            found.push_back(
                "not valid JSON (or nested too deeply); the built-in tournament is "
                "used");
    } else {
        found.push_back("missing or unreadable; the built-in tournament is used");
    }
    if (problems)
        for (auto& p : found)
            problems->push_back(shown + ": " + p);
    return settings;
}

}  // namespace pellix
