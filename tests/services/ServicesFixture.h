/*
 * Isolates each test from the static services state and drives that layer by hand. SetUp clears
 * the manager and the message queue and installs a new store, Start configures and initializes the
 * manager, and Deliver posts one message and runs one update. SetUp does not initialize the
 * manager, so a test can fill the store before calling Start. The default plugin and the clock
 * point into the fixture, so TearDown shuts the manager down while those fields still exist.
 */
#pragma once
// A fresh services layer per test: in-memory preferences, a recording plugin, a fixed clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "services/MessageQueue.h"
#include "services/NimbrelManager.h"

namespace services_test {

// Records every plugin call as "Name(arg, arg)".
class RecordingPlugin : public Nimbrel::NativePlugin {
public:
    explicit RecordingPlugin(std::vector<std::string>* calls) : calls_(calls) {}
    void Call(std::string_view method, std::initializer_list<Nimbrel::PluginArg> args) override {
        std::string s(method);
        s += "(";
        bool first = true;
        for (const auto& a : args) {
            if (!first) s += ", ";
            first = false;
            // Text is quoted and numbers are not, so Vibrate(250) and Vibrate("250") stay distinct
            // in the log.
            if (auto* t = std::get_if<std::string>(&a))
                s += "\"" + *t + "\"";
            else
                s += std::to_string(std::get<int32_t>(a));
        }
        calls_->push_back(s + ")");
    }

private:
    std::vector<std::string>* calls_;
};

// 2023-05-17 12:00:00 UTC.
inline constexpr int64_t kMay17Noon = 1684324800000;

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Nimbrel::NimbrelManager::Shutdown();
        Nimbrel::MessageQueue::Reset();
        auto store = std::make_unique<pellix::engine::MemoryPreferenceStore>();
        prefs = store.get();
        pellix::engine::Preferences::Install(std::move(store));
    }
    void TearDown() override {
        Nimbrel::NimbrelManager::Shutdown();
        Nimbrel::MessageQueue::Reset();
        pellix::engine::Preferences::Reset();
    }

    // Initialize with the recording plugin and the test clock.
    void Start(Nimbrel::ServicesEnvironment env = {}) {
        env.settingsGiven = true;
        // A factory supplied by the test wins, and calls then records only what that factory
        // writes to it.
        if (!env.pluginFactory) {
            env.pluginFactory = [this] { return std::make_unique<RecordingPlugin>(&calls); };
        }
        // The clock reads the field on each call, so assigning now moves time during a test.
        env.utcNowMs = [this] { return now; };
        Nimbrel::NimbrelManager::Configure(std::move(env));
        Nimbrel::NimbrelManager::Initialize();
    }

    void Deliver(const std::string& receiver, const std::string& method,
                 const std::string& data = "") {
        Nimbrel::MessageQueue::Post(receiver, method, data);
        Nimbrel::NimbrelManager::Update(0.0f);
    }

    pellix::engine::MemoryPreferenceStore* prefs = nullptr;
    std::vector<std::string> calls;
    int64_t now = kMay17Noon;
};

}  // namespace services_test
