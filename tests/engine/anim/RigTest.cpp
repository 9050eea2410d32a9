/*
 * Checks Rig::Parse from both sides: the fixture's JSON must come back as the expected rig, and
 * the same JSON with a single rule broken must be refused with a reason that names that rule. Both
 * tests dump the fixture to text first, so the reading of the JSON is covered along with the
 * checks on its content. The first test also fixes the fixture's sizes, two parts and five clips,
 * which the limit cases in the second build on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/anim/Puppet.h"
#include "engine/anim/RigFixture.h"

namespace pellix::engine::anim {
namespace {

using nlohmann::json;
using testing::FixtureRig;

TEST(Rig, ReadsTheBuiltFormat) {
    std::string why;
    const auto rig = Rig::Parse(FixtureRig().dump(), &why);
    // ASSERT rather than EXPECT, since the lines below dereference rig.
    ASSERT_TRUE(rig) << why;
    EXPECT_EQ(rig->animal, "Testbeast");
    EXPECT_EQ(rig->origin, (Vector2{200, 370}));
    ASSERT_EQ(rig->parts.size(), 2u);
    // Parents are stored as indexes into parts, with -1 for a part that has none.
    EXPECT_EQ(rig->parts[0].parent, -1);
    EXPECT_EQ(rig->parts[1].parent, 0);
    EXPECT_EQ(rig->parts[1].image, "arm");
    EXPECT_EQ(rig->parts[1].rect[2], 60);
    EXPECT_EQ(rig->parts[1].pivot, (Vector2{250, 250}));
    ASSERT_EQ(rig->clips.size(), 5u);
    EXPECT_TRUE(rig->clips[0].loop);
    EXPECT_FALSE(rig->clips[2].loop);             // loop defaults to false
    EXPECT_EQ(rig->clips[2].tracks[0].part, -1);  // "root"
    EXPECT_TRUE(rig->clips[0].tracks[1].smooth);
    EXPECT_EQ(rig->entry, 0);
    ASSERT_EQ(rig->transitions.size(), 4u);
    // Both ends are indexes into clips, resolved from the names in the JSON.
    EXPECT_EQ(rig->transitions[0].from, 1);
    EXPECT_EQ(rig->transitions[0].to, 2);
    EXPECT_TRUE(rig->transitions[1].atEnd);
    EXPECT_EQ(rig->transitions[3].from, -1);
    EXPECT_FLOAT_EQ(rig->transitions[3].blend, 0.2f);
}

TEST(Rig, RefusesABadRigWithAReason) {
    struct Case {
        const char* why;  // part of the reason
        std::function<void(json&)> spoil;
    };
    const json key = json::array({0, 1});
    // The two "own ancestor" cases differ: body under arm closes a loop of two, as arm already
    // hangs under body, while arm under arm is a loop of one.
    const Case cases[] = {
        {"format 1", [](json& r) { r["format"] = 2; }},
        {"no parts", [](json& r) { r["parts"] = json::array(); }},
        {"more than 64",
         [](json& r) {
             // With the fixture's two parts this makes 66. The names are unique so that the
             // duplicate check can't be what refuses the rig.
             for (int i = 0; i < 64; ++i)
                 r["parts"].push_back({{"name", "p" + std::to_string(i)}, {"pivot", {0, 0}}});
         }},
        {"no parent \"tail\"", [](json& r) { r["parts"][1]["parent"] = "tail"; }},
        {"own ancestor", [](json& r) { r["parts"][0]["parent"] = "arm"; }},
        {"own ancestor", [](json& r) { r["parts"][1]["parent"] = "arm"; }},
        {"listed twice", [](json& r) { r["parts"][1]["name"] = "body"; }},
        {"bad image name", [](json& r) { r["parts"][1]["image"] = "../../etc/passwd"; }},
        {"no area", [](json& r) { r["parts"][0]["rect"][2] = 0; }},
        {"not a number", [](json& r) { r["parts"][0]["pivot"][0] = "1"; }},
        {"finite", [](json& r) { r["origin"][1] = 1e300; }},
        {"[x, y]", [](json& r) { r["origin"] = json::array({1}); }},
        {"length is not above 0", [](json& r) { r["clips"][0]["length"] = 0; }},
        {"ascending", [](json& r) { r["clips"][0]["tracks"][0]["keys"][1][0] = 0; }},
        {"before 0", [](json& r) { r["clips"][0]["tracks"][0]["keys"][0][0] = -1; }},
        {"no keys", [](json& r) { r["clips"][0]["tracks"][0]["keys"] = json::array(); }},
        {"more than 4096",
         [&](json& r) {
             // One key over the limit, with rising times so that the order rule holds.
             json keys = json::array();
             for (int i = 0; i < 4097; ++i)
                 keys.push_back({i, 0});
             r["clips"][0]["tracks"][0]["keys"] = keys;
         }},
        {"unknown channel", [](json& r) { r["clips"][0]["tracks"][0]["channel"] = "z"; }},
        {"names no part", [](json& r) { r["clips"][0]["tracks"][0]["part"] = "tail"; }},
        {"one channel twice",
         [](json& r) { r["clips"][0]["tracks"].push_back(r["clips"][0]["tracks"][0]); }},
        {"more than 64 \"clips\"",
         [](json& r) {
             // Five clips are there already, so this makes 69.
             for (int i = 0; i < 64; ++i)
                 r["clips"].push_back(
                     {{"name", "c" + std::to_string(i)}, {"length", 1}, {"tracks", json::array()}});
         }},
        {"goes to no clip", [](json& r) { r["transitions"][0]["to"] = "Sleep"; }},
        {"neither a flag nor atEnd", [](json& r) { r["transitions"][0].erase("flag"); }},
        {"end of any state", [](json& r) { r["transitions"][1]["from"] = "*"; }},
        {"entry", [](json& r) { r["entry"] = "Sleep"; }},
        {"nested deeper",
         [](json& r) {
             // Puts an array within an array where the key's time should be a number.
             r["clips"][0]["tracks"][0]["keys"][0] = {json::array({json::array({1})}), 0};
         }},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps one spoiling from leaking into the next.
        json rig = FixtureRig();
        c.spoil(rig);
        std::string why;
        EXPECT_FALSE(Rig::Parse(rig.dump(), &why)) << c.why;
        // Matching the text proves that the intended rule refused the rig and not some other one.
        EXPECT_NE(why.find(c.why), std::string::npos)
            << "expected \"" << c.why << "\", got " << why;
    }
    // Not JSON at all, and text that is not a rig.
    for (const char* text : {"", "{", "[1,2]", "\x01\x02"}) {
        std::string why;
        EXPECT_FALSE(Rig::Parse(text, &why));
        // Even unreadable text must leave a reason for the caller.
        EXPECT_FALSE(why.empty()) << text;
    }
}

}  // namespace
}  // namespace pellix::engine::anim
