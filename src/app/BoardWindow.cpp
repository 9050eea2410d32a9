/*
 * Plays boards on a platform's frame loop, with or without a bot, then takes the engine down
 * again. The setup order matters: popups, platform, input script and random seed are in place
 * before the scene is loaded, because loading builds the board. From then on one AfterUpdate hook
 * follows the board, reports frames and, after an ended level, loads the next board or asks to
 * quit. The hook shares a Session on the stack of RunBoardWindow, so it is removed before that
 * function returns.
 */
#include "app/BoardWindow.h"

#include <cstdio>
#include <memory>

#include "app/Boot.h"
#include "board/BoardScene.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "boardview/BoardPopupsInstaller.h"
#include "boardview/BoardView.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/loc/Localization.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "settings/AudioManager.h"

namespace pellix::app {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// Added up as kFrameTime per hook call, so the pause is about 180 frames whatever the real frame
// rate.
constexpr float kEndPause = 3.0f;  // seconds the ended board stays before the next one

// The pointers are borrowed: the options belong to the caller, and the script to RunBoardWindow.
struct Session {
    const BoardRunOptions* options = nullptr;
    engine::ScriptedInputBackend* script = nullptr;
    GameManager* board = nullptr;  // the board whose first frame has been seen
    int frame = 0;
    float endedFor = 0.0f;
    bool quit = false;
};

// Autoplay wins when a touch hint is set too. With neither, no bot is created and the input stays
// with the player.
void AttachBot(Session& s) {
    const bool plays = s.options->autoplay && s.script != nullptr;
    if (!plays && !s.options->touchHint) return;
    Bot* bot = engine::GameObject::Create("Bot")->AddComponent<Bot>();
    if (plays) {
        bot->input = s.script;
    } else {
        bot->hint = s.options->touchHint;
    }
    bot->seed = s.options->seed;
    bot->randomShotChance = s.options->randomShotChance;
}

}  // namespace

int RunBoardWindow(const BoardRunOptions& options) {
    engine::PlatformOptions po;
    po.width = options.width;
    po.height = options.height;
    po.offscreen = options.offscreen;
    std::unique_ptr<engine::Platform> platform = OpenScreen(po);
    if (!platform) return 1;
    return RunBoardWindow(*platform, options);
}

int RunBoardWindow(engine::Platform& platform, const BoardRunOptions& options) {
    InstallBoardPopups();
    if (engine::Localization::Get().TermCount() == 0) engine::Localization::Get().LoadDefault();
    // The platform is asked, not options.offscreen, since OpenScreen may have fallen back to
    // drawing offscreen.
    const bool offscreen = !platform.hasWindow();
    platform.Install();

    // Declared out here because Input is handed a bare pointer: the script must live until the
    // backend is reset at the end.
    std::unique_ptr<engine::ScriptedInputBackend> script;
    if (options.autoplay) {
        script = std::make_unique<engine::ScriptedInputBackend>();
        engine::Input::SetBackend(script.get());
    }
    // Seeded before the scene loads, so random draws made while the board is built also start from
    // the given seed.
    engine::Random::InitState(options.seed);
    boardview::BoardView::RegisterScene(options.services);
    engine::SceneManager::LoadScene(BoardScene::kName);
    if (!offscreen && options.withAudio) {
        // One player for the whole session: the music goes on across board reloads.
        AudioManager* audio = AudioManager::Create(engine::OpenAudioOrSilent());
        if (audio != nullptr) engine::DontDestroyOnLoad(audio->gameObject());
    }
    if (GameManager::instance == nullptr || !GameManager::instance->boardBuilt) {
        std::fprintf(stderr, "pellix: this level has no playable record\n");
        platform.Uninstall();
        engine::Engine::Reset();
        return 1;
    }

    Session session;
    session.options = &options;
    session.script = script.get();
    AttachBot(session);
    const int hook = engine::Engine::AddFrameHook(engine::FrameStage::AfterUpdate, [&session] {
        GameManager* gm = GameManager::instance;
        if (gm == nullptr) return;
        // A different manager means a new board, which restarts the end pause and gets its onStart
        // call before its first afterFrame. The frame number is not reset: it runs on across
        // boards.
        if (gm != session.board) {
            session.board = gm;
            session.endedFor = 0.0f;
            if (session.options->onStart) session.options->onStart(*gm);
        }
        if (session.options->afterFrame) session.options->afterFrame(*gm, session.frame);
        session.frame += 1;
        if ((gm->gameWon || gm->gameLost) && session.options->afterLevel) {
            session.endedFor += kFrameTime;
            if (session.endedFor >= kEndPause) {
                // A float this large moves in steps of 64, so adding 1/60 leaves it unchanged and
                // the pause cannot run out again until a new board sets it to zero.
                session.endedFor = -1e9f;  // once per board
                if (session.options->afterLevel(gm->gameWon)) {
                    engine::SceneManager::LoadScene(BoardScene::kName);
                    // Forgotten so that the next board counts as new even if its manager is placed
                    // at the old address.
                    session.board = nullptr;
                } else {
                    engine::Engine::RequestQuit();
                }
            }
        }
    });

    int rc = 0;
    if (offscreen) {
        const int frames = options.frames > 0 ? options.frames : 120;
        // The callback returns false to stop, hence the negation: a true captureNow ends the run
        // on that frame, and the screenshot below shows it.
        platform.RunFrames(frames, kFrameTime, [&options](int64_t f) {
            GameManager* gm = GameManager::instance;
            return !(options.captureNow && gm != nullptr && options.captureNow(*gm, int(f)));
        });
        engine::Renderer* screen = platform.screen();
        if (!options.screenshot.empty() && screen != nullptr) {
            if (screen->SavePng(options.screenshot)) {
                std::printf("pellix: wrote %s (%dx%d)\n", options.screenshot.c_str(),
                            screen->Width(), screen->Height());
            } else {
                rc = 1;
            }
        }
    } else if (options.frames > 0) {
        platform.RunFrames(options.frames, kFrameTime);
    } else {
        rc = platform.Run();
    }
    engine::Engine::RemoveFrameHook(hook);
    platform.Uninstall();
    engine::Engine::Reset();
    if (script) engine::Input::SetBackend(nullptr);
    return rc;
}

}  // namespace pellix::app
