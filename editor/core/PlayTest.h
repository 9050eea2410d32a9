#pragma once
// "Play this level": the board scene built from the record being edited, in the editor's own
// window, on a player record held in memory; the stored progress and the shipped table are never
// touched. The editor scene is loaded again when the test is over.
#include <memory>
#include <optional>
#include <string>

#include "data/LevelData.h"
#include "data/PlayerData.h"
#include "settings/GameSettings.h"

namespace PellixEditor {

class PlayTest {
public:
    // The level number the record is played as: an ordinary level with no tutorial of its own.
    static constexpr int kPlayLevel = 20;
    // Seconds the ended board stays on screen before the editor comes back.
    static constexpr float kEndPause = 2.5f;

    // Loads the board scene on `record`. False with `why` when it cannot be built (the editor
    // scene must then be loaded again by the caller).
    bool Start(const pellix::LevelData& record, std::string* why = nullptr);
    // After each frame: false once the level is over and its end has been shown.
    bool Running(float dt);
    bool active() const { return active_; }
    // Ends the test: the static game state goes back to what it was.
    void Stop();
    ~PlayTest() { Stop(); }

private:
    bool active_ = false;
    pellix::GameSettings settings_;
    pellix::GameSettings* keptSettings_ = nullptr;
    std::optional<pellix::PlayerData> keptPlayer_;
    float endedFor_ = 0.0f;
};

}  // namespace PellixEditor
