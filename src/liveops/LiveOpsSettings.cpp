/*
 * Turns a JSON file of event records into localEvents and looks up the enabled event of a type.
 * Load reads and parses the text, ReadJson checks each record through an EventReader, and a record
 * with any problem is left out while the rest are kept. Problems are collected as text: the reader
 * puts the record's position in front, and Load adds the file name. The order of records matters,
 * because each is compared with the ones accepted before it.
 */
#include "liveops/LiveOpsSettings.h"

#include <algorithm>
#include <optional>

#include "engine/io/Files.h"
#include "liveops/LimitedJson.h"

namespace pellix {
namespace {

using Json = nlohmann::ordered_json;

constexpr int32_t kLevels = 1'000'000;
constexpr int32_t kAmount = 1'000'000;
constexpr int32_t kItems = 1'000;
// Comes to 10080 minutes.
constexpr int32_t kWeekMinutes = 7 * 24 * 60;

// Collects what is wrong with one event record; the record is left out when anything is.
struct EventReader {
    // Refers to the caller's JSON without copying it, so the reader must not outlive the record.
    const Json& object;
    std::string where;  // "localEvents[2] (\"bomb_week\")"
    std::vector<std::string> problems;

    void Problem(const std::string& text) { problems.push_back(where + ": " + text); }

    // An absent key is no problem and leaves the field at its default. Both bounds are inclusive:
    // with 0 to 7, a 7 is stored, while an 8 is reported and the field stays as it was.
    void Int(const char* key, int32_t& field, int32_t lowest, int32_t highest) {
        auto it = object.find(key);
        if (it == object.end()) return;
        const Json& v = *it;
        std::optional<int64_t> n;
        // Tested first because is_number_integer is true for unsigned values too. The size is
        // checked before the conversion, as a value beyond int64_t would turn into another number;
        // the bound, 1,000,000 * 1000, lies above each `highest` used below.
        if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() <= static_cast<uint64_t>(kAmount) * 1000) n = v.get<int64_t>();
        } else if (v.is_number_integer()) {
            n = v.get<int64_t>();
        }
        if (n && *n >= lowest && *n <= highest) {
            field = static_cast<int32_t>(*n);
            return;
        }
        // A number written as 3.0 is a float to the parser and ends up here too. The replace
        // handler matters because dump would otherwise throw on text with invalid UTF-8.
        Problem("\"" + std::string(key) + "\" is " +
                v.dump(-1, ' ', false, Json::error_handler_t::replace) +
                "; it must be a whole number from " + std::to_string(lowest) + " to " +
                std::to_string(highest));
    }
    void Bool(const char* key, bool& field) {
        auto it = object.find(key);
        if (it == object.end()) return;
        if (it->is_boolean())
            field = it->get<bool>();
        else
            Problem("\"" + std::string(key) + "\" must be true or false");
    }
    void Text(const char* key, std::string& field) {
        auto it = object.find(key);
        if (it == object.end()) return;
        if (it->is_string())
            field = it->get<std::string>();
        else
            Problem("\"" + std::string(key) + "\" must be a text");
    }
};

}  // namespace

// The old list is dropped first, so a value that cannot be used leaves no events. `problems` may
// be null; the messages are then discarded.
void LiveOpsSettings::ReadJson(const Json& value, std::vector<std::string>* problems) {
    localEvents.clear();
    auto note = [problems](const std::string& text) {
        if (problems) problems->push_back(text);
    };
    if (!value.is_object()) {
        note("not a JSON object");
        return;
    }
    auto list = value.find("localEvents");
    if (list == value.end() || !list->is_array()) {
        note("\"localEvents\" must be a list of events");
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& record = (*list)[i];
        std::string where = "localEvents[" + std::to_string(i) + "]";
        if (!record.is_object()) {
            note(where + ": not a JSON object; the event is left out");
            continue;
        }
        // The name is added before the reader copies `where`, so that all its messages carry it. A
        // name that is not a text is skipped here and reported by r.Text.
        if (auto n = record.find("name"); n != record.end() && n->is_string())
            where += " (\"" + n->get<std::string>() + "\")";
        LocalEvent e;
        EventReader r{record, where, {}};
        r.Text("name", e.name);
        r.Int("unlocksAtLevel", e.unlocksAtLevel, 1, kLevels);
        // 1 to 7 are Monday to Sunday; 0 starts a new period every day.
        r.Int("dayOfWeek", e.dayOfWeek, 0, 7);
        // A length of 0 is accepted and gives an event that does not run, as EventPeriod::Of then
        // never sets `running`.
        r.Int("eventLengthInDays", e.eventLengthInDays, 0, 7);
        r.Bool("every2Weeks", e.every2Weeks);
        r.Bool("everyEvenWeek", e.everyEvenWeek);
        r.Text("title", e.title);
        r.Text("titleLoc", e.titleLoc);
        r.Text("description", e.description);
        r.Text("descriptionLoc", e.descriptionLoc);
        r.Text("eventIcon", e.eventIcon);
        r.Text("eventPopupImg", e.eventPopupImg);
        // Unlike the other keys, this one is required: no default type stands in when it is
        // absent.
        auto type = record.find("type");
        if (type == record.end() || !type->is_string()) {
            r.Problem("\"type\" must name an event type (\"Bomb\", \"ComboX5\", ...)");
        } else if (auto t = ParseLocalEventType(type->get<std::string>())) {
            e.type = *t;
        } else {
            r.Problem("\"type\" \"" + type->get<std::string>() + "\" is not an event type");
        }
        r.Int("targetAmount", e.targetAmount, 1, kAmount);
        r.Int("coins", e.coins, 0, kAmount);
        r.Int("minutesUnlimitedLives", e.minutesUnlimitedLives, 0, kWeekMinutes);
        r.Int("booster1", e.booster1, 0, kItems);
        r.Int("booster2", e.booster2, 0, kItems);
        r.Int("bonus1", e.bonus1, 0, kItems);
        r.Int("bonus2", e.bonus2, 0, kItems);
        r.Int("bonus3", e.bonus3, 0, kItems);
        // A period is known only by its first day of the year; a countdown that ran past the
        // next period's start would find its progress taken for another period's.
        if (r.problems.empty() && e.dayOfWeek == 0 && e.eventLengthInDays > 1)
            r.Problem("\"eventLengthInDays\" is " + std::to_string(e.eventLengthInDays) +
                      " but a period starts every day (\"dayOfWeek\" 0); it must be 0 or 1");
        // Checked only for a clean record, since e.type means nothing when the type was not
        // understood. Events of length 0 are exempt on both sides: two Bomb events of 3 and 0 days
        // are both kept, but of 3 and 2 days the second is left out. A rejected record does not
        // block its type, as it never reaches localEvents.
        if (r.problems.empty() && e.eventLengthInDays > 0) {
            const bool taken = std::any_of(
                localEvents.begin(), localEvents.end(),
                [&](const LocalEvent& o) { return o.eventLengthInDays > 0 && o.type == e.type; });
            if (taken)
                r.Problem("type \"" + std::string(LocalEventTypeName(e.type)) +
                          "\" is already used by an earlier event (one event per type)");
        }
        // Reached after the checks above have run, so one pass can report several faults of the
        // same record.
        if (!r.problems.empty()) {
            for (auto& p : r.problems)
                note(p + "; the event is left out");
            continue;
        }
        if (e.name.empty()) e.name = std::string(LocalEventTypeName(e.type));
        localEvents.push_back(std::move(e));
    }
}

LiveOpsSettings LiveOpsSettings::Load(const std::filesystem::path& file,
                                      std::vector<std::string>* problems) {
    LiveOpsSettings settings;
    const std::string shown = file.filename().string();
    // Collected here even when the caller passed no list, and given the file name in one place at
    // the end.
    std::vector<std::string> found;
    if (auto text = engine::Files::ReadText(file)) {
        if (auto value = ParseOutsideJson(*text))
            settings.ReadJson(*value, &found);
        else
            found.push_back("not valid JSON (or nested too deeply); no local events run");
    } else {
        found.push_back("missing or unreadable; no local events run");
    }
    if (problems)
        for (auto& p : found)
            problems->push_back(shown + ": " + p);
    return settings;
}

// The pointer leads into localEvents, so reading the settings again or changing the list
// invalidates it. For a list filled by ReadJson there is at most one match, because it accepts one
// enabled event per type; null means there is none.
const LocalEvent* LiveOpsSettings::Find(LocalEventType type) const {
    for (const auto& e : localEvents)
        if (e.type == type && e.eventLengthInDays > 0) return &e;
    return nullptr;
}

}  // namespace pellix
