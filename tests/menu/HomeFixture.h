#pragma once
// The home scene headless: a memory preference store, a manual clock, the English texts, the
// scenes registered ("Board" is a bare marker scene), the headless platform fed by a scripted
// input backend. Tests set the player record, load "Menu" and step frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "firstopen/FirstOpen.h"
#include "menu/MenuManager.h"
#include "services/gdpr/GDPRConsent.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix::testing_menu {

class HomeTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 30.0f;
    static constexpr int kSecond = 30;  // frames

    void SetUp() override {
        engine::Engine::Reset();
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        auto owned = std::make_unique<engine::MemoryPreferenceStore>();
        store = owned.get();
        engine::Preferences::Install(std::move(owned));
        settings.levelsToUnlockNewAnimal = 10;
        settings.starsInStarChest = 20;
        settings.rateAfterLevel = 20;
        settings.rateAfterMinutes = 15;
        StaticData::InstallGameSettings(&settings);
        clock.SetFollowFrames(true);
        engine::Clock::Install(&clock);
        engine::Localization::Get().LoadDefault();
        engine::Localization::Get().SetLanguage("en");
        MenuManager::services = {};
        FirstOpen::remoteConfigReady = nullptr;
        FirstOpen::remoteConfig = nullptr;
        MenuManager::Register();
        FirstOpen::Register();
        engine::SceneManager::RegisterScene(
            "Board", [](engine::Scene&) { engine::GameObject::Create("BoardMarker"); });
        Nimbrel::GDPRConsent::RecordConsent();
        platform = std::make_unique<engine::HeadlessPlatform>(540, 1170, &input);
        platform->Install();
    }

    void TearDown() override {
        platform->Uninstall();
        platform.reset();
        engine::Engine::Reset();
        MenuManager::services = {};
        FirstOpen::remoteConfigReady = nullptr;
        FirstOpen::remoteConfig = nullptr;
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        engine::Preferences::Reset();
        engine::Clock::Install(nullptr);
        engine::Localization::Get().SetLanguage("en");
    }

    // A stored record (so the home screen loads it as a returning player's).
    PlayerData& Player(int32_t level, int32_t starChests = 0, int32_t lastSeen = 0) {
        PlayerData p;
        p.level = level;
        p.lives = 5;
        p.coins = 350;
        p.starChests = starChests;
        p.lastSeenStarChests = lastSeen;
        SaveManager::ResetForTests();
        store->SetString(SaveManager::kPlayerDataKey, p.ToJson());
        SaveManager::LoadPlayerData();
        return *SaveManager::playerData;
    }

    MenuManager& Home() {
        engine::SceneManager::LoadScene(MenuManager::kName);
        EXPECT_NE(MenuManager::instance, nullptr);
        return *MenuManager::instance;
    }

    void Step(int frames = 1) { platform->RunFrames(frames, kDt); }

    static bool SceneHas(const char* object) { return engine::GameObject::Find(object) != nullptr; }

    // The screen pixel (origin bottom-left) of a canvas point of the home screen's canvas.
    static engine::Vector2 PixelOf(engine::RectTransform* rect);

    GameSettings settings;
    engine::MemoryPreferenceStore* store = nullptr;
    engine::ManualClock clock{1'748'606'400.0};
    engine::ScriptedInputBackend input;
    std::unique_ptr<engine::HeadlessPlatform> platform;
};

}  // namespace pellix::testing_menu
