/*
 * Runs the game on SDL, in a window or on an offscreen renderer, and turns SDL's event queue into
 * the engine's input frame. Create builds the platform or returns null; Install then hooks input,
 * UI routing and rendering into the static engine state, and Uninstall takes them out again. Poll
 * fills an InputFrame from the queued events, while RenderAndPresent runs from the render hook.
 * Pointer positions and the screen size are both in renderer pixels, with y counted up from the
 * bottom edge, whatever units the window uses.
 */
#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/render/Resources.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"

namespace pellix::engine {

// Each handle is stored in p as soon as it exists, so an early return of nullptr lets the
// destructor release exactly what was made so far.
std::unique_ptr<SdlPlatform> SdlPlatform::Create(const PlatformOptions& o) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->startCounter_ = SDL_GetPerformanceCounter();
    // Offscreen needs no video subsystem, window or input backend: window_, sdlRenderer_ and
    // input_ are left unset, and Idle, OpenPage and the destructor test for that.
    if (o.offscreen) {
        p->renderer_ = Renderer::CreateOffscreen(o.width, o.height);
        if (!p->renderer_) return nullptr;
        return p;
    }
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Touch screens send touches; keep SDL from also inventing mouse events from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Makes Android's back button arrive as an SDLK_AC_BACK key press, which Poll turns into
    // backPressed.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "window: no video: %s\n", SDL_GetError());
        return nullptr;
    }
    p->videoInit_ = true;
    SDL_Window* w =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                         o.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        std::fprintf(stderr, "window: cannot open: %s\n", SDL_GetError());
        return nullptr;
    }
    p->window_ = w;
    SDL_Renderer* r = nullptr;
    if (!o.forceSoftware) {
        r = SDL_CreateRenderer(
            w, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    }
    // Reached with r still null when software was forced or when no accelerated renderer could be
    // made.
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        std::fprintf(stderr, "window: no renderer: %s\n", SDL_GetError());
        return nullptr;
    }
    p->sdlRenderer_ = r;
    // Show the game's colour at once instead of whatever the window system had there, while the
    // first scene loads: this is the first presented frame.
    SDL_SetRenderDrawColor(r, 0x1d, 0x2b, 0x53, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    // Seconds from the start of Create to this first present; the counter difference is divided by
    // its ticks per second.
    p->firstPresent_ = double(SDL_GetPerformanceCounter() - p->startCounter_) /
                       double(SDL_GetPerformanceFrequency());
    p->renderer_ = Renderer::Wrap(r);
    p->input_ = std::make_unique<SdlInputBackend>(w, r);
    return p;
}

// The order matters: the render hook captures this, so it goes first, then the wrapper, the SDL
// renderer it wraps, the window that renderer draws to, and last the video subsystem.
SdlPlatform::~SdlPlatform() {
    Uninstall();
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(sdlRenderer_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPlatform::Install() {
    // Renderer pixels, not window points, so the Screen size matches what ToScreen returns on
    // high-density displays.
    Screen::SetSize(renderer_->Width(), renderer_->Height());
    // Tall (high-density) screens get the 2x pictures.
    Resources::SetDensity(Resources::DensityFor(renderer_->Height()));
    // UI input is routed before the first render of the loop, so hit tests need a layout already
    // in place.
    SceneRenderer::LayoutOnly(renderer_->Width(), renderer_->Height());
    Input::SetBackend(input_.get());
    uiHook_ = Engine::AddFrameHook(FrameStage::BeforeUpdate, [] { UI::ProcessInput(); });
    Engine::SetRenderHook([this] { RenderAndPresent(); });
    installed_ = true;
}

void SdlPlatform::Uninstall() {
    if (!installed_) return;
    if (Input::backend() == input_.get()) Input::SetBackend(nullptr);
    if (uiHook_ >= 0) Engine::RemoveFrameHook(uiHook_);
    uiHook_ = -1;
    Engine::SetRenderHook({});
    installed_ = false;
}

void SdlPlatform::RenderAndPresent() {
    SceneRenderer::RenderFrame(*renderer_);
    renderer_->Present();
    // Negative until the first frame has been presented; later frames leave the recorded time
    // alone.
    if (firstScene_ < 0) {
        firstScene_ = double(SDL_GetPerformanceCounter() - startCounter_) /
                      double(SDL_GetPerformanceFrequency());
    }
}

double SdlPlatform::Seconds() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

// An offscreen run has no window and sleeps too, so each of its frames gives up at least a
// millisecond.
void SdlPlatform::Idle() {
    // Nothing waits for vsync on a software renderer: leave the processor to the others.
    if (renderer_->IsSoftware() || !window_) SDL_Delay(1);
}

bool SdlPlatform::OpenPage(const std::string& url) {
    return window_ != nullptr && SDL_OpenURL(url.c_str()) == 0;
}

SdlInputBackend::SdlInputBackend(void* window, void* sdlRenderer)
    : window_(window), renderer_(sdlRenderer) {}

// Scales window points to renderer pixels and flips y. With a 540 x 1170 window on 1080 x 2340
// pixels, (100, 200) becomes (200, 2340 - 400) = (200, 1940). The lower limit of 1 avoids dividing
// by a zero window size.
Vector2 SdlInputBackend::ToScreen(float x, float y) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    SDL_GetRendererOutputSize(static_cast<SDL_Renderer*>(renderer_), &pw, &ph);
    const float sx = float(pw) / float(std::max(ww, 1)), sy = float(ph) / float(std::max(wh, 1));
    return {x * sx, float(ph) - y * sy};
}

// Drains the whole queue into one frame. Mouse and touch share a single pointer: mouseDown_ and
// finger_ exclude each other, so the frame's Down, Move and Up events come from one source at a
// time.
void SdlInputBackend::Poll(InputFrame& frame) {
    SDL_Event e;
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(static_cast<SDL_Renderer*>(renderer_), &pw, &ph);
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                frame.quitRequested = true;
                // The loops in Platform test the engine's flag between frames, so the current
                // frame still completes.
                Engine::RequestQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                if (finger_ >= 0) break;
                mouseDown_ = true;
                frame.anyKeyPressed = true;
                frame.AddPointer(PointerEvent::Kind::Down,
                                 ToScreen(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                // Motion without a press is no pointer event; it only shows up as the hover
                // position below.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                frame.AddPointer(PointerEvent::Kind::Move,
                                 ToScreen(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                // Drops the release of a press that was ignored because a finger was down, so no
                // Up comes without its Down.
                if (!mouseDown_) break;
                mouseDown_ = false;
                frame.AddPointer(PointerEvent::Kind::Up,
                                 ToScreen(float(e.button.x), float(e.button.y)));
                break;
            case SDL_FINGERDOWN:
                if (finger_ >= 0 || mouseDown_) break;  // only the first finger counts
                finger_ = (long long)e.tfinger.fingerId;
                frame.anyKeyPressed = true;
                // SDL gives finger positions as fractions of the window, so they are scaled by
                // pixels directly instead of through ToScreen: (0.25, 0.25) on 1080 x 2340 gives
                // (270, 1755).
                frame.AddPointer(PointerEvent::Kind::Down,
                                 {e.tfinger.x * float(pw), float(ph) - e.tfinger.y * float(ph)});
                break;
            case SDL_FINGERMOTION:
                if ((long long)e.tfinger.fingerId != finger_) break;
                frame.AddPointer(PointerEvent::Kind::Move,
                                 {e.tfinger.x * float(pw), float(ph) - e.tfinger.y * float(ph)});
                break;
            case SDL_FINGERUP:
                if ((long long)e.tfinger.fingerId != finger_) break;
                finger_ = -1;
                frame.AddPointer(PointerEvent::Kind::Up,
                                 {e.tfinger.x * float(pw), float(ph) - e.tfinger.y * float(ph)});
                break;
            case SDL_KEYDOWN:
                // A held key repeats; only its first press counts, so holding back does not go
                // back again and again.
                if (e.key.repeat) break;
                frame.anyKeyPressed = true;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    frame.backPressed = true;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                frame.AddApp(AppEvent::Kind::Pause, true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                frame.AddApp(AppEvent::Kind::Pause, false);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        frame.AddApp(AppEvent::Kind::Focus, true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        frame.AddApp(AppEvent::Kind::Focus, false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        frame.AddApp(AppEvent::Kind::Pause, true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        frame.AddApp(AppEvent::Kind::Pause, false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // Refreshes pw and ph as well, so finger events later in this same drain
                        // use the new size.
                        SDL_GetRendererOutputSize(static_cast<SDL_Renderer*>(renderer_), &pw, &ph);
                        frame.screenWidth = pw;
                        frame.screenHeight = ph;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    // The pointer over the window with no button held: desktop aiming follows it.
    {
        int mx = 0, my = 0;
        const uint32_t buttons = SDL_GetMouseState(&mx, &my);
        const bool inside =
            (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_MOUSE_FOCUS) != 0;
        // The live button state is tested besides mouseDown_, since a held button may belong to a
        // press that was ignored above.
        if (inside && !mouseDown_ && finger_ < 0 && (buttons & SDL_BUTTON_LMASK) == 0) {
            frame.hoverValid = true;
            frame.hover = ToScreen(float(mx), float(my));
        }
    }
    // A lost window (closed mid-press) ends the touch.
    if (mouseDown_ && !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) &&
        !(SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_MOUSE_FOCUS)) {
        // Cleared so that a late button-up is dropped above and the press ends once, as a Cancel
        // and not an Up.
        mouseDown_ = false;
        frame.AddPointer(PointerEvent::Kind::Cancel, {});
    }
}

}  // namespace pellix::engine
