/*
 * Holds ParseJson to its limits and to the exact wording of its refusals. A refused text gives a
 * discarded value and a reason; an accepted one gives a value and an empty reason. The helpers
 * build nested text of a chosen depth, so the tests can stand right on both sides of the limit.
 */
#include "engine/io/JsonText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace pellix::engine;

namespace {
// Arrays(3) gives "[[[]]]", which is three levels.
std::string Arrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}
// Objects(2) gives {"a":{"a":1}}: the number in the middle adds no level of its own.
std::string Objects(size_t depth) {
    std::string s;
    for (size_t i = 0; i < depth; ++i)
        s += "{\"a\":";
    s += "1";
    s += std::string(depth, '}');
    return s;
}
}  // namespace

TEST(ParseJson, RefusesTextThatCannotBeJsonWithItsReason) {
    struct Case {
        std::string text;
        std::string reason;  // empty: accepted
    };
    // Offsets of bad bytes count from 0, but syntax error positions count from 1: in "{broken" the
    // "b" has offset 1 and is reported as byte 2. A faulty UTF-8 sequence is reported at its first
    // byte. Arrays and objects share one depth count, so an array around 64 objects makes 65.
    const std::vector<Case> cases = {
        {R"({"a":[1,2,{"b":"é"}]})", ""},
        {"\xEF\xBB\xBF{}", ""},  // a byte order mark is UTF-8 too
        {"", "empty"},
        {" \n\t\r ", "empty"},
        {std::string("{\"a\":1}\0", 8), "binary data (byte 0x00 at offset 7)"},
        {"\x01\x02\x03", "binary data (byte 0x01 at offset 0)"},
        {"{\"a\":\"\xFF\"}", "not UTF-8 text (byte 0xFF at offset 6)"},
        {"\"\xC0\xAF\"", "not UTF-8 text (byte 0xC0 at offset 1)"},          // overlong '/'
        {"\"\xED\xA0\x80\"", "not UTF-8 text (byte 0xED at offset 1)"},      // a surrogate
        {"\"\xF4\x90\x80\x80\"", "not UTF-8 text (byte 0xF4 at offset 1)"},  // past U+10FFFF
        {"\"\xE2\x82\"", "not UTF-8 text (byte 0xE2 at offset 1)"},          // cut short
        {"{broken", "not JSON (syntax error at byte 2)"},
        {"{} {}", "not JSON (syntax error at byte 4)"},
        {Arrays(64), ""},
        {Arrays(65), "nested deeper than 64 levels"},
        {Objects(64), ""},
        {Objects(65), "nested deeper than 64 levels"},
        {"[" + Objects(64) + "]", "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that success empties the reason instead of leaving it alone.
        std::string why = "left over";
        auto v = ParseJson(c.text, &why);
        EXPECT_EQ(why, c.reason) << c.text;
        EXPECT_EQ(v.is_discarded(), !c.reason.empty()) << c.text;
        // The reason pointer is optional, and the ordered type must give the same verdict.
        auto ordered = ParseJson<nlohmann::ordered_json>(c.text);
        EXPECT_EQ(ordered.is_discarded(), !c.reason.empty()) << c.text;
    }
}

TEST(ParseJson, SizeCapIsTheCallersChoice) {
    // 100 spaces and two brackets make 102 bytes, so a cap of 102 accepts the text and 101 refuses
    // it.
    const std::string text = "[" + std::string(100, ' ') + "]";
    std::string why;
    EXPECT_TRUE(ParseJson(text, &why, {.maxBytes = 102}).is_array());
    EXPECT_TRUE(ParseJson(text, &why, {.maxBytes = 101}).is_discarded());
    EXPECT_EQ(why, "larger than 101 bytes");
    EXPECT_TRUE(ParseJson(Arrays(3), &why, {.maxDepth = 2}).is_discarded());
    EXPECT_EQ(why, "nested deeper than 2 levels");
}

// 100,000 levels in 200 KB, under the size cap: refused without recursing on it, and no value
// built from it that printing or destroying could recurse on.
TEST(ParseJson, DeepInputIsRefusedWithoutBuildingIt) {
    for (const std::string& text : {Arrays(100000), Objects(100000)}) {
        std::string why;
        auto v = ParseJson(text, &why);
        EXPECT_TRUE(v.is_discarded());
        EXPECT_EQ(why, "nested deeper than 64 levels");
        // Half of the array text is nothing but opening brackets, so a text that never closes must
        // be refused too.
        auto unfinished = ParseJson(text.substr(0, text.size() / 2), &why);
        EXPECT_TRUE(unfinished.is_discarded());
    }
}
