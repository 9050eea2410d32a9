/*
 * Checks the SDL platform from both ends: what it turns SDL events into, and what it draws. The
 * input tests push made-up events onto SDL's own queue, then poll once and compare the resulting
 * frame's pointer, key and application events with what was pushed, in the same order. Their
 * fixture opens a 300 x 600 window and empties the queue first, so expected positions follow from
 * that size. The last test needs no events: it runs a small scene offscreen, saves a PNG and reads
 * the pixels back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIFactory.h"

namespace pellix::engine::testing {
namespace {

// The SDL backend under SDL's dummy video driver: a window exists, events are injected.
class SdlInputTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        PlatformOptions o;
        o.width = 300;
        o.height = 600;
        platform = SdlPlatform::Create(o);
        // A skip here keeps the test body from running, but TearDown still runs, so it has to cope
        // with a null platform.
        if (!platform) GTEST_SKIP() << "no SDL video driver";
        // Opening a window can raise events of its own. Pumping brings them into the queue so that
        // the flush removes them; left there, they could upset the exact event counts below.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        platform.reset();
        RenderFixture::TearDown();
    }
    InputFrame Poll() {
        InputFrame f;
        platform->input()->Poll(f);
        return f;
    }
    // Motion and button events use different members of the SDL_Event union, so the type decides
    // which one is filled. Buttons are always the left one.
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.which = which;
        }
        SDL_PushEvent(&e);
    }
    std::unique_ptr<SdlPlatform> platform;
};

TEST_F(SdlInputTest, MouseIsTheFirstTouchWithYUp) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Mouse(SDL_MOUSEMOTION, 30, 40);
    Mouse(SDL_MOUSEBUTTONUP, 30, 40);
    Mouse(SDL_MOUSEMOTION, 50, 50);  // no button held: not a touch
    InputFrame f = Poll();
    ASSERT_EQ(f.pointerCount, 3);
    EXPECT_EQ(f.pointer[0].kind, PointerEvent::Kind::Down);
    EXPECT_FLOAT_EQ(f.pointer[0].position.x, 10);
    // SDL counts y down from the top, the frame counts it up from the bottom: 600 - 20 = 580.
    EXPECT_FLOAT_EQ(f.pointer[0].position.y, 580);
    EXPECT_EQ(f.pointer[1].kind, PointerEvent::Kind::Move);
    EXPECT_EQ(f.pointer[2].kind, PointerEvent::Kind::Up);
    EXPECT_FLOAT_EQ(f.pointer[2].position.y, 560);
    EXPECT_TRUE(f.anyKeyPressed);
}

TEST_F(SdlInputTest, FirstFingerOnlyAndMouseCopiesOfTouchesIgnored) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the same struct can be altered and pushed again.
    e.tfinger.fingerId = 8;  // a second finger
    SDL_PushEvent(&e);
    // SDL marks mouse events it makes from touches with this id; counting them would report one
    // touch twice.
    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID);
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 7;
    SDL_PushEvent(&e);
    InputFrame f = Poll();
    ASSERT_EQ(f.pointerCount, 2);
    EXPECT_EQ(f.pointer[0].kind, PointerEvent::Kind::Down);
    // Finger positions are fractions of the window: 0.5 * 300 = 150 across, and 600 - 0.25 * 600 =
    // 450 up.
    EXPECT_FLOAT_EQ(f.pointer[0].position.x, 150);
    EXPECT_FLOAT_EQ(f.pointer[0].position.y, 450);
    EXPECT_EQ(f.pointer[1].kind, PointerEvent::Kind::Up);
}

TEST_F(SdlInputTest, BackKeyFocusPauseAndQuit) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    // The event is a union, so it is cleared to keep key data out of the window event.
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&e);
    InputFrame f = Poll();
    EXPECT_TRUE(f.backPressed);
    ASSERT_EQ(f.appCount, 2);
    EXPECT_EQ(f.app[0].kind, AppEvent::Kind::Focus);
    EXPECT_FALSE(f.app[0].value);
    EXPECT_EQ(f.app[1].kind, AppEvent::Kind::Pause);
    EXPECT_TRUE(f.app[1].value);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_TRUE(Poll().quitRequested);
    EXPECT_TRUE(Engine::quitRequested());
}

}  // namespace
}  // namespace pellix::engine::testing

namespace pellix::engine::testing {
namespace {

// The screenshot path: offscreen platform, frames through the engine's render hook, PNG out.
TEST_F(RenderFixture, OffscreenPlatformRunsFramesAndWritesTheScreenshot) {
    PlatformOptions o;
    o.offscreen = true;
    o.width = 120;
    o.height = 260;
    auto platform = SdlPlatform::Create(o);
    ASSERT_TRUE(platform);
    EXPECT_TRUE(platform->offscreen());
    platform->Install();
    GameObject* cam = GameObject::Create("Cam");
    cam->transform()->SetPosition({0, 10, 0});
    cam->AddComponent<Camera>()->backgroundColor = Color(0, 1, 0, 1);
    Canvas* c = CreateCanvas("C");
    CreateImage("Box", c->transform(), nullptr, {0, 0}, {100, 100}, Color(1, 0, 0, 1));
    platform->RunFrames(3, 1.0f / 60);
    EXPECT_EQ(platform->renderer().FrameNumber(), 3u);
    EXPECT_EQ(Screen::width(), 120);
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    const std::string path =
        ::testing::TempDir() + "/pellix_offscreen_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(platform->renderer().SavePng(path));
    platform->Uninstall();
    TexturePtr shot = Texture::Load(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 120);
    // (60, 130) is the centre of the 120 x 260 picture; index 0 is red, index 1 green.
    EXPECT_EQ(shot->Pixel(60, 130)[0], 255);  // the UI box in the middle
    EXPECT_EQ(shot->Pixel(2, 2)[1], 255);     // the camera's clear colour at the corner
    std::remove(path.c_str());
}

}  // namespace
}  // namespace pellix::engine::testing
