/*
 * Checks that a puppet loads from a bundle through a reader callback, which turns an entry name
 * into its bytes or into nothing. Most tests build the bundle in memory, with the fixture rig
 * dumped as rig.json and real PNGs under 1x/ or 2x/, then damage or oversize it and expect a null
 * model with a reason. The last test reads a built folder from disk and also runs the loaded model
 * through an Animator.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/anim/Puppet.h"
#include "engine/anim/RigFixture.h"
#include "engine/render/Renderer.h"

namespace pellix::engine::anim {
namespace {

// Opens in binary so PNG bytes arrive unchanged. A file that can't be opened gives nullopt, which
// stands for a missing entry when this backs a reader; an empty file gives an empty string
// instead.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes of a w x h PNG of one grey level.
std::string Png(int w, int h, uint8_t grey) {
    // Named after this process: the suite's tests run side by side, each in a process of its own.
    const std::filesystem::path path =
        std::filesystem::path(
            std::getenv("PELLIX_TEST_BINARY_DIR") ? std::getenv("PELLIX_TEST_BINARY_DIR") : ".") /
        ("anim_loader_test_" + std::to_string(getpid()) + ".png");
    // The level fills all four channels, alpha included. size_t(w) comes first so the whole
    // product is computed in size_t, not int.
    std::vector<uint8_t> rgba(size_t(w) * h * 4, grey);
    EXPECT_TRUE(WritePng(path.string(), w, h, rgba.data()));
    auto bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes.value_or("");
}

// A bundle's entries in memory.
struct Files {
    std::map<std::string, std::string, std::less<>> entries;
    // The returned reader holds a pointer to this Files, so the Files must outlive it. The map's
    // std::less<> lets find take the string_view without building a string.
    PuppetFileReader reader() const {
        return [this](std::string_view name) -> std::optional<std::string> {
            auto it = entries.find(name);
            if (it == entries.end()) return std::nullopt;
            return it->second;
        };
    }
};

// Each 2x picture has twice the sides of its 1x one (arm 60 x 20, then 120 x 40), so a texture's
// size tells which folder it was read from.
Files Fixture() {
    Files f;
    f.entries["rig.json"] = testing::FixtureRig().dump();
    f.entries["1x/body.png"] = Png(100, 100, 10);
    f.entries["1x/arm.png"] = Png(60, 20, 20);
    f.entries["2x/body.png"] = Png(200, 200, 30);
    f.entries["2x/arm.png"] = Png(120, 40, 40);
    return f;
}

TEST(LoadPuppet, ReadsTheRigAndThePicturesOfItsDensity) {
    const Files files = Fixture();
    for (int density : {1, 2}) {
        std::string why;
        const PuppetModelPtr model = LoadPuppetFromFiles(files.reader(), density, &why);
        ASSERT_TRUE(model) << why;
        EXPECT_EQ(model->density, density);
        EXPECT_EQ(model->rig.animal, "Testbeast");
        ASSERT_EQ(model->textures.size(), 2u);
        ASSERT_TRUE(model->textures[0] && model->textures[1]);
        EXPECT_EQ(model->textures[1]->Width(), 60 * density);  // the arm's picture, in part order
        EXPECT_EQ(model->textures[1]->Height(), 20 * density);
    }
}

TEST(LoadPuppet, RefusesWhatItCannotDrawWithAReason) {
    struct Case {
        const char* why;
        int density;
        const char* drop;    // entry left out
        const char* garble;  // entry replaced by junk
    };
    // why is a piece of the expected message, so a refusal has to name the entry or density at
    // fault. The files are rebuilt for each case, which keeps it to one fault at a time.
    const Case cases[] = {
        {"density 3", 3, nullptr, nullptr},
        {"rig.json is missing", 1, "rig.json", nullptr},
        {"rig.json: not JSON", 1, nullptr, "rig.json"},
        {"2x/arm.png is missing", 2, "2x/arm.png", nullptr},
        {"1x/body.png is not a readable PNG", 1, nullptr, "1x/body.png"},
    };
    for (const Case& c : cases) {
        Files files = Fixture();
        if (c.drop) files.entries.erase(c.drop);
        if (c.garble) files.entries[c.garble] = "{ not what it should be";
        std::string why;
        EXPECT_FALSE(LoadPuppetFromFiles(files.reader(), c.density, &why)) << c.why;
        EXPECT_NE(why.find(c.why), std::string::npos)
            << "expected \"" << c.why << "\", got " << why;
    }
}

// A bundle's pictures are checked by their headers: one side past the cap (twice it at 2x), or
// all of them together past the model's budget, refuses the model before they fill memory.
TEST(LoadPuppet, RefusesPicturesTooLargeForAPuppet) {
    struct Size {
        int w, h;
    };
    struct Case {
        const char* what;
        int density;
        Size body, arm, leg;
        bool loads;
    };
    constexpr int kSide = kMaxPictureSide;
    constexpr int kRows = kSide * 3 / 4;
    // The division rounds down, so kFill rows still fit and one more does not: 2 * kRows + kFill
    // is the most rows of width kSide that kMaxModelPixels holds. kRows stays below kSide so the
    // first two pictures don't trip the side cap.
    constexpr int kFill = int(kMaxModelPixels / kSide) - 2 * kRows;  // rows left in the budget
    const Case cases[] = {
        {"a picture wider than the cap", 1, {kSide + 1, 4}, {60, 20}, {10, 10}, false},
        {"a picture taller than the cap", 1, {4, kSide + 1}, {60, 20}, {10, 10}, false},
        {"the same picture at 2x", 2, {kSide + 1, 4}, {60, 20}, {10, 10}, true},
        {"three pictures past the budget",
         1,
         {kSide, kRows},
         {kSide, kRows},
         {kSide, kFill + 1},
         false},
        {"three pictures filling the budget",
         1,
         {kSide, kRows},
         {kSide, kRows},
         {kSide, kFill},
         true},
    };
    // A third part joins the fixture's two so that three pictures share the budget. Pictures need
    // not match their rects: the 2x case expects a body only 4 pixels high to load for a 100 x 100
    // rect.
    nlohmann::json rig = testing::FixtureRig();
    rig["parts"].push_back({{"name", "leg"},
                            {"parent", "body"},
                            {"pivot", {200, 300}},
                            {"image", "leg"},
                            {"rect", {190, 300, 20, 60}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files files;
        const std::string folder = c.density == 2 ? "2x/" : "1x/";
        files.entries["rig.json"] = rig.dump();
        files.entries[folder + "body.png"] = Png(c.body.w, c.body.h, 10);
        files.entries[folder + "arm.png"] = Png(c.arm.w, c.arm.h, 20);
        files.entries[folder + "leg.png"] = Png(c.leg.w, c.leg.h, 30);
        std::string why;
        const PuppetModelPtr model = LoadPuppetFromFiles(files.reader(), c.density, &why);
        EXPECT_EQ(model != nullptr, c.loads) << why;
        if (!c.loads) {
            EXPECT_NE(why.find("too large"), std::string::npos) << why;
        }
    }
}

// The Elephant the art pipeline builds, once it is there: every state the game asks for, and the
// landing chain Fall -> Land -> Success.
TEST(LoadPuppet, TheBuiltElephantPlaysTheGamesStates) {
    const std::filesystem::path folder =
        std::filesystem::path(PELLIX_GENERATED_DIR) / "animals" / "elephant";
    if (!std::filesystem::exists(folder / "rig.json")) GTEST_SKIP() << "no built elephant yet";
    std::string why;
    // Entry names are relative paths, so joining one to the folder finds its file.
    const PuppetModelPtr model = LoadPuppetFromFiles(
        [&](std::string_view name) { return ReadFile(folder / std::string(name)); }, 2, &why);
    ASSERT_TRUE(model) << why;
    for (const char* state : {"Elephant Idle", "Elephant Fall", "Elephant Land", "Elephant Success",
                              "Elephant Kick", "Elephant Roll In Place"})
        EXPECT_GE(model->rig.FindClip(state), 0) << state;
    Animator a(model);
    EXPECT_EQ(a.CurrentState(), "Elephant Idle");
    ASSERT_TRUE(a.Play("Elephant Fall", 0, 0, 0));
    // Set before the first Update and left on, so Fall can end at once. No other flag follows:
    // Land has to reach Success by itself.
    a.SetBool("Land", true);
    // At most 600 steps of 1/60 s, or 10 s of play, so a chain that stalls fails the check below
    // instead of looping forever.
    for (int i = 0; i < 600 && a.CurrentState() != "Elephant Success"; ++i)
        a.Update(1.0f / 60);
    EXPECT_EQ(a.CurrentState(), "Elephant Success");
}

}  // namespace
}  // namespace pellix::engine::anim
