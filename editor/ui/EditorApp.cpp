/*
 * Runs the level editor's window, or a scripted offscreen session that ends in a PNG. Run calls
 * Open, then on each turn hands the SDL events to HandleEvent and calls Frame, which steps the
 * engine, the editor or the play test, draws the scene and lays the ImGui panels over it. Events
 * do not switch scenes themselves: they fill the input queue, the one-frame key flags and the
 * wantPlay and wantBack requests, and Frame acts on those. Setup and teardown order matters,
 * because ImGui and the textures lean on one SDL renderer.
 */
#include "editor/ui/EditorApp.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <memory>

#include "board/Bot.h"
#include "board/GameManager.h"
#include "editor/core/EditorCanvas.h"
#include "editor/core/EditorInputReader.h"
#include "editor/core/LevelEditor.h"
#include "editor/core/PlayTest.h"
#include "editor/ui/EditorPanels.h"
#include "editor/ui/QueuedInput.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Files.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "settings/DesignerData.h"

namespace PellixEditor {

namespace {

constexpr float kShotDt = 1.0f / 60.0f;
constexpr int kPhoneW = 540, kPhoneH = 1170;

// Owns the SDL, ImGui and editor objects of one run. The callbacks given to the editor and the
// panels capture its address, and Input points at its input member, so an App must stay where it
// was built.
struct App {
    const AppOptions& options;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen target
    std::unique_ptr<pellix::engine::Renderer> renderer;
    std::unique_ptr<LevelEditor> editor;
    std::unique_ptr<EditorCanvas> canvas;
    std::unique_ptr<EditorPanels> panels;
    QueuedInput input;
    PlayTest play;
    // The board under test is drawn at a phone's size and shown scaled in the window, so it is
    // framed exactly as on the phone the levels are made for.
    std::unique_ptr<pellix::engine::Renderer> phone;
    SDL_Texture* phoneTexture = nullptr;
    SDL_Rect phoneRect{0, 0, 1, 1};
    bool running = true;
    bool canvasDrag = false;
    // Requests raised during event handling or drawing and served at the end of Frame, once the
    // frame is on screen.
    bool wantPlay = false, wantBack = false;
    ExtraKeys extra;

    explicit App(const AppOptions& o) : options(o) {}
    int Run();
    bool Open();
    void Frame(float dt);
    void StartPlay();
    void EndPlay();
    void HandleEvent(const SDL_Event& e);
    pellix::engine::Vector2 ToScreen(float x, float y) const;
    void PlacePhone();
    int Width() const { return renderer->Width(); }
    int Height() const { return renderer->Height(); }
    void Shot();
    ~App();
};

// Takes things down before what they depend on. The play test goes first, since the static game
// state points into it while it runs. ImGui's backends release their textures while the SDL
// renderer still exists, and the phone texture goes before that renderer too. The surface is freed
// only after the software renderer that draws into it. Null checks let this also clean up after an
// Open() that stopped halfway.
App::~App() {
    play.Stop();
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui_ImplSDLRenderer_Shutdown();
        if (window) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    canvas.reset();
    editor.reset();
    if (phoneTexture) SDL_DestroyTexture(phoneTexture);
    phone.reset();
    pellix::engine::Input::SetBackend(nullptr);
    pellix::engine::Engine::Reset();
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

// Returns false with a message on stderr when a step fails; the destructor then frees what exists.
// With a screenshot path there is no window: a software renderer draws into a surface of the
// requested size and ImGui's SDL input backend is left out. A null window therefore marks
// offscreen mode elsewhere.
bool App::Open() {
    const bool offscreen = !options.screenshot.empty();
    if (offscreen) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32,
                                                 SDL_PIXELFORMAT_RGBA32);
        sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "pellix-editor: no display: %s\n", SDL_GetError());
            return false;
        }
        window =
            SDL_CreateWindow("Pellix Level Editor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, SDL_WINDOW_RESIZABLE);
        sdl = window ? SDL_CreateRenderer(window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                     : nullptr;
        if (window && !sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        std::fprintf(stderr, "pellix-editor: no renderer: %s\n", SDL_GetError());
        return false;
    }
    renderer = pellix::engine::Renderer::Wrap(sdl);

    ImGui::CreateContext();
    EditorPanels::Style();
    if (window) ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(sdl);

    // The data folder: offline levels and the editor's settings.
    const auto folder = pellix::engine::DataFolder::Resolve(
        options.dataDir.empty() ? std::nullopt : std::optional<std::string>(options.dataDir));
    if (!folder.ok()) {
        std::fprintf(stderr, "pellix-editor: %s\n", folder.error.c_str());
        return false;
    }
    LevelEditor::Options eo;
    eo.dataFolder = folder.path;
    eo.settings = EditorSettings::Load(folder.path);
    for (const auto& p : eo.settings.problems)
        std::fprintf(stderr, "pellix-editor: %s\n", p.c_str());
    if (!options.server.empty()) eo.settings.server = options.server;
    eo.online = !options.offline && !eo.settings.server.empty();
    if (!options.offline && eo.settings.server.empty())
        std::fprintf(stderr,
                     "pellix-editor: no level server address set; editing the levels of %s\n",
                     folder.path.c_str());
    eo.newLevelJson = pellix::engine::Files::ReadText(pellix::DesignerData::DataDir() / "editor" /
                                                      "new_level.json")
                          .value_or("");
    eo.quit = [this] { running = false; };
    // The canvas takes the editor and the panels take both, so they are built in this order.
    editor = std::make_unique<LevelEditor>(std::move(eo));
    canvas = std::make_unique<EditorCanvas>(*editor);
    panels = std::make_unique<EditorPanels>(*editor, *canvas);
    panels->onPlay = [this] { wantPlay = true; };

    pellix::engine::Screen::SetSize(Width(), Height());
    pellix::engine::Input::SetBackend(&input);
    canvas->RegisterScene();
    pellix::engine::SceneManager::LoadScene(EditorCanvas::kSceneName);
    editor->Start();
    return true;
}

// Turns window coordinates with y downwards into pixels with y upwards. The window size and the
// renderer size may differ, hence the two scale factors; a size of zero is raised to 1 to keep the
// division defined. During a play test the point is also mapped through phoneRect. In a 1440x900
// output that rectangle starts at (528, 56) and is 383x830, so y = 471 lies 415 pixels down it,
// half way, and comes out as 585 of 1170.
pellix::engine::Vector2 App::ToScreen(float x, float y) const {
    int ww = 1, wh = 1;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    const float sx = float(Width()) / float(std::max(ww, 1));
    const float sy = float(Height()) / float(std::max(wh, 1));
    if (play.active() && phone) {
        // Window pixels -> the phone's pixels (origin bottom-left).
        const float px = (x * sx - float(phoneRect.x)) / float(phoneRect.w) * float(kPhoneW);
        const float py = (y * sy - float(phoneRect.y)) / float(phoneRect.h) * float(kPhoneH);
        return {px, float(kPhoneH) - py};
    }
    return {x * sx, float(Height()) - y * sy};
}

// Height less 70 leaves 56 pixels on top for the play bar and 14 below. Integer division rounds
// the width down: a height of 900 gives 830 * 540 / 1170 = 383.
void App::PlacePhone() {
    const int h = Height() - 70, w = h * kPhoneW / kPhoneH;
    phoneRect = {(Width() - w) / 2, 56, w, h};
}

// ImGui sees each event first; its WantCapture flags, worked out in an earlier frame, then decide
// whether a press also reaches the canvas. A press over a panel is dropped, but the moves and the
// release of a drag begun on the canvas pass even over a panel, so the drag can end there.
void App::HandleEvent(const SDL_Event& e) {
    using Kind = pellix::engine::PointerEvent::Kind;
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_QUIT:
            // Closing the window asks like Escape does.
            if (play.active()) wantBack = true;
            if (editor->hasMadeChanges && !editor->menuShown)
                input.Back();
            else
                running = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (io.WantCaptureMouse) break;
            if (e.button.button == SDL_BUTTON_LEFT) {
                canvasDrag = true;
                input.Pointer(Kind::Down, ToScreen(float(e.button.x), float(e.button.y)));
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                extra.secondaryDown = true;
                extra.secondaryAt = ToScreen(float(e.button.x), float(e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (canvasDrag)
                input.Pointer(Kind::Move, ToScreen(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && canvasDrag) {
                canvasDrag = false;
                input.Pointer(Kind::Up, ToScreen(float(e.button.x), float(e.button.y)));
            }
            break;
        case SDL_KEYDOWN: {
            // Keys typed into a text field are not shortcuts, and holding a key does not repeat
            // undo or save.
            if (io.WantTextInput || e.key.repeat) break;
            const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                    input.Back();
                    break;
                case SDLK_LEFT:
                    extra.left = true;
                    break;
                case SDLK_RIGHT:
                    extra.right = true;
                    break;
                case SDLK_z:
                    if (ctrl) (shift ? extra.redo : extra.undo) = true;
                    break;
                case SDLK_y:
                    if (ctrl) extra.redo = true;
                    break;
                case SDLK_s:
                    if (ctrl) extra.save = true;
                    break;
                case SDLK_F5:
                    if (play.active())
                        wantBack = true;
                    else
                        wantPlay = true;
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}

// Switches from the editor to the board. The screen takes the phone's size before Start() loads
// the scene, so the board is built at that size. The same random seed is set each time, so tests
// of one level begin alike. On failure the reason goes to the inspector and the editor scene is
// loaded again, as Start() requires of its caller.
void App::StartPlay() {
    wantPlay = false;
    std::string why;
    panels->playError.clear();
    const LevelData record = editor->PlayRecord();
    pellix::engine::Random::InitState(1);
    if (!phone) {
        phone = pellix::engine::Renderer::CreateOffscreen(kPhoneW, kPhoneH);
        phoneTexture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                         kPhoneW, kPhoneH);
    }
    pellix::engine::Screen::SetSize(kPhoneW, kPhoneH);
    pellix::engine::SceneRenderer::LayoutOnly(kPhoneW, kPhoneH);
    if (!play.Start(record, &why)) {
        panels->playError = "Cannot play this level: " + why;
        pellix::engine::SceneManager::LoadScene(EditorCanvas::kSceneName);
    }
}

// The static game state is put back before the editor scene loads, so that scene does not start on
// the test's settings.
void App::EndPlay() {
    wantBack = false;
    play.Stop();
    pellix::engine::Screen::SetSize(Width(), Height());
    pellix::engine::SceneManager::LoadScene(EditorCanvas::kSceneName);
}

// One turn: open the ImGui frame, step the engine, step the test or the editor, draw the scene,
// lay ImGui on top, present. Scene changes wait until after Present, because the update branches
// and the drawing rely on the same answer from play.active().
void App::Frame(float dt) {
    const bool offscreen = window == nullptr;
    ImGui_ImplSDLRenderer_NewFrame();
    if (!offscreen) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        // Without the SDL input backend nothing else fills these. ImGui needs a display size and a
        // positive time step, and -FLT_MAX is its value for no mouse.
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(Width()), float(Height()));
        io.DeltaTime = dt;
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    ImGui::NewFrame();

    pellix::engine::Engine::Frame(dt);
    const float w = float(Width()), h = float(Height());
    if (play.active()) {
        if (!play.Running(dt)) wantBack = true;
        // Over the board: the way back.
        ImGui::SetNextWindowPos(ImVec2(w * 0.5f, 8), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
        ImGui::SetNextWindowBgAlpha(0.85f);
        ImGui::Begin("PlayBar", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        ImGui::AlignTextToFramePadding();
        ImGui::Text("Playing %s", editor->levelTitle.c_str());
        ImGui::SameLine();
        if (ImGui::Button("\xE2\x97\x80 Back to the editor  (F5)")) wantBack = true;
        ImGui::End();
    } else {
        const PhoneRect phone = panels->layout.Phone(w, h);
        const auto in = ReadEditorInput(*canvas, extra, false);
        editor->Frame(in, dt);
        canvas->Sync(Width(), Height(), phone);
        panels->Draw(w, h);
    }
    // The key flags last one frame. They are cleared in play mode too, so a shortcut pressed
    // during a test does not act on the level afterwards.
    extra = ExtraKeys{};

    if (play.active() && phone && phoneTexture) {
        // The phone has a renderer of its own, so its picture is read back as pixels and uploaded
        // to a texture of the window's renderer. A row is 540 * 4 = 2160 bytes.
        pellix::engine::SceneRenderer::RenderFrame(*phone);
        const auto pixels = phone->ReadPixels();
        SDL_UpdateTexture(phoneTexture, nullptr, pixels.data(), kPhoneW * 4);
        renderer->Clear(0.07f, 0.08f, 0.1f);
        PlacePhone();
        SDL_RenderCopy(sdl, phoneTexture, nullptr, &phoneRect);
    } else {
        pellix::engine::SceneRenderer::RenderFrame(*renderer);
        canvas->DrawOverlay(*renderer);
    }
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    renderer->Present();

    // Back is served first and then cleared, so a request left over outside a test cannot end the
    // next one at once.
    if (wantBack && play.active()) EndPlay();
    wantBack = false;
    if (wantPlay) StartPlay();
}

void App::Shot() {
    // A fixed little session for the pictures of the docs.
    const std::string& view = options.view;
    auto frames = [this](int n) {
        for (int i = 0; i < n; ++i)
            Frame(kShotDt);
    };
    frames(2);
    if (view != "list") {
        if (options.load > 0)
            editor->LoadLevel(options.load);
        else
            editor->NewLevel();
        frames(2);
    }
    if (view == "unsaved") {
        const auto& bz = editor->_Paths()[0].pathCreator;
        const auto end = bz.GetPoint(bz.NumPoints() - 1);
        // Stands in for a right click near the track's last point, which adds an anchor and leaves
        // the level changed. WorldToWindow measures y from the top and the click from the bottom,
        // hence Height() - y.
        extra.secondaryDown = true;
        const auto px = canvas->WorldToWindow(end + pellix::engine::Vector3(1.2f, 0, -0.8f));
        extra.secondaryAt = {px.x, float(Height()) - px.y};
        frames(1);
        editor->ShowMenu();
        frames(2);
    }
    if (view == "drag") {
        // A control point held mid-drag, so the inspector shows the selection.
        const auto& bz = editor->_Paths()[0].pathCreator;
        const auto c = bz.GetPoint(4);
        const auto px = canvas->WorldToWindow(c);
        const auto to = canvas->WorldToWindow(c + pellix::engine::Vector3(0.9f, 0, 0.7f));
        // No Up follows, so the point is still held when the picture is taken.
        input.Pointer(pellix::engine::PointerEvent::Kind::Down, {px.x, float(Height()) - px.y});
        frames(1);
        input.Pointer(pellix::engine::PointerEvent::Kind::Move, {to.x, float(Height()) - to.y});
        frames(2);
    }
    std::unique_ptr<pellix::engine::ScriptedInputBackend> script;
    if (view == "play") {
        StartPlay();
        // One scripted backend serves both ends: the bot gets it as its input, and Input reads
        // from it. 420 frames of 1/60 s are 7 seconds.
        script = std::make_unique<pellix::engine::ScriptedInputBackend>();
        pellix::engine::Input::SetBackend(script.get());
        auto* bot = pellix::engine::GameObject::Create("Bot")->AddComponent<pellix::Bot>();
        bot->input = script.get();
        frames(420);
    }
    frames(1);
    if (!renderer->SavePng(options.screenshot)) return;
    std::printf("pellix-editor: wrote %s (%dx%d)\n", options.screenshot.c_str(), Width(), Height());
    pellix::engine::Input::SetBackend(&input);
}

int App::Run() {
    if (!Open()) return 1;
    if (!options.screenshot.empty()) {
        Shot();
        return 0;
    }
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            HandleEvent(e);
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(sdl, &pw, &ph);
        pellix::engine::Screen::SetSize(pw, ph);
        const Uint64 now = SDL_GetPerformanceCounter();
        // A long stall, such as 2 seconds, counts as 0.1, so the game does not leap ahead.
        const float dt = std::clamp(float(double(now - last) / freq), 0.0f, 0.1f);
        last = now;
        Frame(dt);
    }
    return 0;
}

}  // namespace

int RunEditorApp(const AppOptions& options) {
    App app(options);
    return app.Run();
}

}  // namespace PellixEditor
