// The designers' event list: ranges, countdowns that fit their period, one event per type.
#include <gtest/gtest.h>

#include "liveops/LimitedJson.h"
#include "liveops/LiveOpsSettings.h"
#include "settings/DesignerData.h"

using namespace pellix;

namespace {

// Wraps the given records in a "localEvents" array and reads them as a designers' file would be
// read, so a caller passes one record or several joined by commas. It checks how many events
// survive and hands the messages back for the caller to judge.
std::vector<std::string> Problems(const std::string& events, size_t expectKept) {
    LiveOpsSettings s;
    std::vector<std::string> problems;
    auto value = ParseOutsideJson("{\"localEvents\": [" + events + "]}");
    EXPECT_TRUE(value);
    s.ReadJson(*value, &problems);
    EXPECT_EQ(s.localEvents.size(), expectKept) << events;
    return problems;
}

}  // namespace

TEST(LiveOpsSettings, TheShippedCalendarLoadsWhole) {
    std::vector<std::string> problems;
    const LiveOpsSettings s =
        LiveOpsSettings::Load(DesignerData::DataDir() / LiveOpsSettings::kFileName, &problems);
    // The text after << is built only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_GE(s.localEvents.size(), 7u);
    for (const auto& e : s.localEvents) {
        // An empty settings object finds nothing, so the match on the next line has to come from
        // the loaded list.
        EXPECT_FALSE(LiveOpsSettings{}.Find(e.type));
        // Compares addresses, not contents: if two loaded events shared a type, Find could return
        // only one of them and the other would fail here.
        EXPECT_EQ(s.Find(e.type), &e) << e.name;
        EXPECT_FALSE(e.titleLoc.empty()) << e.name;
    }
}

TEST(LiveOpsSettings, BadRecordsAreLeftOutAndNamedWithTheirKeyAndRange) {
    // This record comes first in every list below, so the bad one is localEvents[1]. It also takes
    // the type Bomb, which is what makes record "h" a duplicate.
    const std::string good = R"({"name": "ok", "type": "Bomb", "dayOfWeek": 1,
                                 "eventLengthInDays": 3, "targetAmount": 5})";
    // The target in record "j" is 2^64 - 1, which would turn into -1 if squeezed into a signed
    // 64-bit number; the message must still show the digits as written.
    struct Case {
        const char* record;
        const char* problem;  // part of the one message
    } cases[] = {
        {R"({"name": "a", "type": "Red", "dayOfWeek": 8, "eventLengthInDays": 1})",
         "localEvents[1] (\"a\"): \"dayOfWeek\" is 8; it must be a whole number from 0 to 7"},
        {R"({"name": "b", "type": "Red", "eventLengthInDays": 9})",
         "\"eventLengthInDays\" is 9; it must be a whole number from 0 to 7"},
        {R"({"name": "c", "type": "Red", "dayOfWeek": 0, "eventLengthInDays": 2})",
         "\"eventLengthInDays\" is 2 but a period starts every day"},
        {R"({"name": "d", "type": "Red", "eventLengthInDays": 1, "targetAmount": 0})",
         "\"targetAmount\" is 0; it must be a whole number from 1 to 1000000"},
        {R"({"name": "e", "type": "Red", "eventLengthInDays": 1, "coins": -5})", "\"coins\" is -5"},
        {R"({"name": "f", "type": "Red", "eventLengthInDays": 1, "bonus1": 1.5})",
         "\"bonus1\" is 1.5"},
        {R"({"name": "g", "type": "Magenta", "eventLengthInDays": 1})",
         "\"type\" \"Magenta\" is not an event type"},
        {R"({"name": "h", "type": "Bomb", "dayOfWeek": 5, "eventLengthInDays": 2})",
         "type \"Bomb\" is already used by an earlier event"},
        {R"({"name": "i", "type": "Red", "every2Weeks": "yes", "eventLengthInDays": 1})",
         "\"every2Weeks\" must be true or false"},
        {R"({"name": "j", "type": "Red", "eventLengthInDays": 1, "targetAmount": 18446744073709551615})",
         "\"targetAmount\" is 18446744073709551615"},
    };
    for (const auto& c : cases) {
        // One event kept means the good record survives its bad neighbour.
        auto problems = Problems(good + "," + c.record, 1);
        // Stops the test on a wrong count, because problems[0] is read next.
        ASSERT_EQ(problems.size(), 1u) << c.record;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("the event is left out"), std::string::npos) << problems[0];
    }
    // A week-long weekly event, a one-day daily event and a disabled duplicate are fine.
    EXPECT_TRUE(Problems(good + R"(,{"type": "Red", "dayOfWeek": 7, "eventLengthInDays": 7},
                                    {"type": "Blue", "dayOfWeek": 0, "eventLengthInDays": 1},
                                    {"type": "Bomb", "eventLengthInDays": 0})",
                         4)
                    .empty());
}

TEST(LiveOpsSettings, AFileThatIsNotJsonOrNestsTooDeeplyRunsNoEvents) {
    EXPECT_FALSE(ParseOutsideJson("{\"localEvents\": ["));
    // The brackets balance, so depth alone is the reason to refuse this text; 20 levels still pass
    // on the next line.
    EXPECT_FALSE(ParseOutsideJson(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_TRUE(ParseOutsideJson(std::string(20, '[') + std::string(20, ']')));
    std::vector<std::string> problems;
    const LiveOpsSettings s =
        LiveOpsSettings::Load("/nonexistent/live_ops_settings.json", &problems);
    EXPECT_TRUE(s.localEvents.empty());
    ASSERT_EQ(problems.size(), 1u);
    // The message gives the bare file name, without the folder that was passed to Load.
    EXPECT_EQ(problems[0], "live_ops_settings.json: missing or unreadable; no local events run");
}
