// The one frame loop every platform shares, and the check in front of the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/scene/Engine.h"

namespace pellix::engine {
namespace {

class RecordingPlatform final : public HeadlessPlatform {
public:
    std::vector<std::string> opened;

protected:
    bool OpenPage(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(PlatformTest, FixedStepRunsCountFramesAndStopWhenAskedOrOnQuit) {
    HeadlessPlatform platform;
    platform.Install();
    int frames = 0;
    const int hook = Engine::AddFrameHook(FrameStage::AfterUpdate, [&frames] { ++frames; });

    EXPECT_EQ(platform.RunFrames(5, 1.0f / 60.0f), 5);
    EXPECT_EQ(frames, 5);
    EXPECT_NEAR(Time::time(), 5.0f / 60.0f, 1e-5f);

    // afterFrame sees frames 0, 1, 2 and stops after the third.
    std::vector<int64_t> seen;
    EXPECT_EQ(platform.RunFrames(100, 0.5f,
                                 [&seen](int64_t f) {
                                     seen.push_back(f);
                                     return f < 2;
                                 }),
              3);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2}));

    // A quit asked during a frame ends the run after that frame, and no later run starts one.
    Engine::RemoveFrameHook(hook);
    Engine::AddFrameHook(FrameStage::AfterUpdate, [] { Engine::RequestQuit(); });
    EXPECT_EQ(platform.RunFrames(10, 0.1f), 1);
    EXPECT_EQ(platform.RunFrames(10, 0.1f), 0);
    EXPECT_EQ(platform.Run(), 0);  // returns at once: the quit stands
    platform.Uninstall();
}

TEST_F(PlatformTest, OnlyPlainWebAddressesReachTheBrowser) {
    RecordingPlatform platform;
    struct Case {
        std::string url;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"https://example.com/privacy", true},
        {"http://127.0.0.1:8080/terms", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--option", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/<x>", false},
        {"https://example.com/" + std::string(2100, 'a'), false},
    };
    for (const Case& c : cases) {
        platform.opened.clear();
        EXPECT_EQ(platform.OpenUrl(c.url), c.opened) << c.url;
        EXPECT_EQ(platform.opened.size(), c.opened ? 1u : 0u) << c.url;
    }
    // A headless run has no browser.
    HeadlessPlatform headless;
    EXPECT_FALSE(headless.OpenUrl("https://example.com/"));
}

}  // namespace
}  // namespace pellix::engine
