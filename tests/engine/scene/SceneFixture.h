/*
 * Supplies the scene tests with a fresh engine and a record of what happened in it. Recorders
 * write their callbacks to one shared log through Note, and tests add entries of their own the
 * same way. Frames then advances the engine, and TakeLog hands over the entries gathered so far
 * and leaves the log empty. The engine and the log are both global state, so tests have to use the
 * EngineTest fixture, which resets them on either side.
 */
#pragma once
// Shared helpers for the scene tests: a clean engine per test and an event log.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace scenetest {

// A static inside an inline function is one object for the whole program, so test files that
// include this header share the same log.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

inline void Note(const std::string& s) {
    Log().push_back(s);
}

// Logs every callback as "<tag>.<Callback>".
class Recorder : public pellix::engine::Behaviour {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void Awake() override { Note(tag_ + ".Awake"); }
    void OnEnable() override { Note(tag_ + ".OnEnable"); }
    void Start() override { Note(tag_ + ".Start"); }
    void Update() override {
        Note(tag_ + ".Update");
        // Runs after the entry is written, so whatever the hook causes is logged after this
        // Update.
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        if (logLate) Note(tag_ + ".LateUpdate");
    }
    void OnDisable() override { Note(tag_ + ".OnDisable"); }
    void OnDestroy() override { Note(tag_ + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { Note(tag_ + ".Pause" + (p ? "1" : "0")); }
    void OnApplicationFocus(bool f) override { Note(tag_ + ".Focus" + (f ? "1" : "0")); }

    const std::string& tag() const { return tag_; }
    std::function<void(Recorder&)> onUpdate;
    // Off by default, so that tests not concerned with LateUpdate can leave it out of their
    // expected lists.
    bool logLate = false;

private:
    std::string tag_;
};

// A new object named `tag` with a Recorder tagged the same.
inline Recorder* Make(const std::string& tag, pellix::engine::Transform* parent = nullptr) {
    auto* go = pellix::engine::GameObject::Create(tag, parent);
    return go->AddComponent<Recorder>(tag);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        pellix::engine::Engine::Reset();
        // Cleared after the reset, so that anything logged while old objects are torn down does
        // not leak into the test.
        Log().clear();
    }
    void TearDown() override {
        pellix::engine::Engine::Reset();
        Log().clear();
    }
    // Runs n frames of dt seconds.
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            pellix::engine::Engine::Frame(dt);
    }
    static std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        // Swapping with an empty vector returns the entries and empties the log in one step,
        // without copying strings.
        out.swap(Log());
        return out;
    }
};

using Strings = std::vector<std::string>;

}  // namespace scenetest
