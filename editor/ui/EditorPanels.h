#pragma once
// The editor's panels in Dear ImGui: the top bar, the level list, the tools and the inspector,
// and the three status popups, over the canvas in the middle of the window.
#include <functional>
#include <string>

#include "editor/core/EditorCanvas.h"
#include "editor/core/LevelEditor.h"

namespace PellixEditor {

struct PanelLayout {
    float topBar = 46.0f;
    float left = 300.0f;
    float right = 330.0f;
    float margin = 18.0f;
    // The phone's screen inside the middle of a window of w x h pixels.
    PhoneRect Phone(float w, float h) const;
};

class EditorPanels {
public:
    EditorPanels(LevelEditor& editor, EditorCanvas& canvas) : editor_(editor), canvas_(canvas) {}

    // Colours, rounding and fonts (a real sans-serif face from the system's fonts).
    static void Style();
    void Draw(float windowWidth, float windowHeight);

    std::function<void()> onPlay;  // "play this level"
    std::string playError;         // why the last play could not start
    PanelLayout layout;

private:
    void TopBar(float w);
    void LevelList(float w, float h);
    void Tools(float h);
    void Inspector(float w, float h);
    void Popups(float w, float h);
    void SettingsBlock();

    LevelEditor& editor_;
    EditorCanvas& canvas_;
    char server_[256] = {};
    char password_[64] = {};
    bool settingsLoaded_ = false;
    std::string settingsStatus_;
    // The record as a save would write it, worked out again only when the geometry changes.
    uint64_t recordVersion_ = 0;
    LevelData record_;
};

}  // namespace PellixEditor
