/*
 * Runs the editor one frame at a time, with input queued ahead for numbered frames. SetUp prepares
 * only the folder and the platform; a test calls Open before it steps or uses the pointer helpers,
 * because those go through the canvas. The helpers queue events from Next() onwards and then call
 * Step, which passes them through the platform to the editor and on to the canvas. TearDown takes
 * the objects apart and resets the engine's shared state, so that one test does not leak into the
 * next.
 */
#pragma once
// The level editor headless: its scene on the headless platform, pointer and Escape through a
// ScriptedInputBackend, right clicks and keys through ScriptedEditorKeys, offline files in a
// temporary data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "editor/LevelIds.h"
#include "editor/core/EditorCanvas.h"
#include "editor/core/EditorInputReader.h"
#include "editor/core/LevelEditor.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "settings/DesignerData.h"

namespace pellix::test {

namespace fs = std::filesystem;
using pellix::engine::Vector2;
using pellix::engine::Vector3;
using PellixEditor::LevelEditor;

// Binary mode keeps the bytes as stored, so results can be compared exactly. A file that cannot be
// opened reads as an empty string.
inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EditorFixture : public ::testing::Test {
protected:
    static constexpr int kW = 1280, kH = 900;
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        // A random suffix keeps test processes running side by side out of each other's folder.
        std::random_device rd;
        folder = fs::temp_directory_path() / ("pellix-editor-" + std::to_string(rd()));
        fs::create_directories(folder);
        platform = std::make_unique<engine::HeadlessPlatform>(kW, kH, &script);
        platform->Install();
    }
    void TearDown() override {
        // The canvas is built on *editor, so it goes before the editor, and both go before the
        // platform they run on.
        canvas.reset();
        editor.reset();
        platform->Uninstall();
        engine::Engine::Reset();
        engine::Input::Reset();
        fs::remove_all(folder);
    }
    // Starts the editor; online when `server` is given.
    void Open(std::string server = {}, std::string password = {}) {
        LevelEditor::Options o;
        // An empty server address is what selects offline mode.
        o.online = !server.empty();
        o.dataFolder = folder;
        o.settings.server = server;
        o.settings.password = password;
        o.newLevelJson = ReadText(DesignerData::DataDir() / "editor" / "new_level.json");
        o.quit = [this] { quitCalled = true; };
        o.log = &log;
        editor = std::make_unique<LevelEditor>(o);
        canvas = std::make_unique<PellixEditor::EditorCanvas>(*editor);
        // The scene is loaded by name below, so it has to be registered first.
        canvas->RegisterScene();
        engine::SceneManager::LoadScene(PellixEditor::EditorCanvas::kSceneName);
        Step(1);
        editor->Start();
        Step(1);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The platform advances first, so frameCount() already names this frame when the
            // queued keys are looked up. The canvas syncs last and therefore shows the edits made
            // in the same frame.
            platform->RunFrames(1, kDt);
            const auto in =
                PellixEditor::ReadEditorInput(*canvas, keys.For(engine::Time::frameCount()), false);
            if (editor) editor->Frame(in, kDt);
            canvas->Sync(kW, kH, phone);
        }
    }
    // Frames until `done` holds (at most ten seconds): requests to the server take real time.
    template <class F>
    bool StepUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asks once more, so a condition met by the very last frame still counts; false means the
        // time ran out.
        return done();
    }
    // The first frame that the next Step will run: at frame 10, events are queued for frame 11.
    uint64_t Next() const { return engine::Time::frameCount() + 1; }
    // Where a board point is on the screen, in the input's pixels (origin bottom-left).
    Vector2 ScreenOf(Vector3 world) const {
        const Vector2 w = canvas->WorldToWindow(world);
        // Window coordinates count down from the top and input counts up from the bottom, so a
        // window y of 100 becomes 800 at a height of 900.
        return Vector2(w.x, float(kH) - w.y);
    }
    void RightClick(Vector3 world) {
        keys.RightClick(Next(), ScreenOf(world));
        Step(2);
    }
    void Drag(Vector3 from, Vector3 to) {
        // Both ends are converted to pixels before any frame runs, so they refer to the view as it
        // was when the drag was requested.
        script.Drag(Next(), ScreenOf(from), ScreenOf(to), 6);
        Step(10);
    }
    // Anchors are every third point of the cubic control polygon: 7 points give indices 0, 3 and
    // 6. The result is a copy, so it can be kept to compare with later states.
    std::vector<Vector3> Anchors(int track) const {
        std::vector<Vector3> out;
        const auto& bz = editor->_Paths()[static_cast<size_t>(track)].pathCreator;
        for (int i = 0; i < bz.NumPoints(); i += 3)
            out.push_back(bz.GetPoint(i));
        return out;
    }
    void WriteLevel(int n, const std::string& json) {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the helper returns.
        std::ofstream(folder / (PellixEditor::LevelIntToString(n) + ".json")) << json;
    }

    fs::path folder;
    // Declared before the platform, which is given its address, so it is destroyed after it.
    engine::ScriptedInputBackend script;
    PellixEditor::ScriptedEditorKeys keys;
    std::unique_ptr<engine::HeadlessPlatform> platform;
    std::unique_ptr<LevelEditor> editor;
    std::unique_ptr<PellixEditor::EditorCanvas> canvas;
    PellixEditor::PhoneRect phone{400, 20, 396, 858};
    std::ostringstream log;
    bool quitCalled = false;
};

}  // namespace pellix::test
