#pragma once
// The level editor's controller: the two tracks and the shooter being edited, the level list,
// loading and saving on the level server (online) or in the data folder (offline), the three
// status popups, undo and redo. The panels (Dear ImGui) and the canvas (the engine scene) read
// this state and call its controls; pointer and keys arrive once per frame through Frame().
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/LevelData.h"
#include "editor/CrossingSearch.h"
#include "editor/core/EditorSettings.h"
#include "engine/core/Vector3.h"
#include "engine/path/BezierPath.h"
#include "engine/path/VertexPath.h"

namespace pellix::engine {
class Camera;
class Http;
struct HttpOperation;
}  // namespace pellix::engine

namespace PellixEditor {

using pellix::LevelData;
using pellix::engine::Vector3;

// One track: its Bezier path and whether it is on the board.
struct Path {
    bool made = false;   // TogglePath has made it once
    bool shown = false;  // its preview and handles are shown: the track is present
    pellix::engine::BezierPath pathCreator;

    bool present() const { return made && shown; }
    int anchorCount() const { return pathCreator.NumAnchorPoints(); }
    pellix::engine::VertexPath Sampled() const;
};

// The shooter: one or two dots, or the slider line.
struct Shooter {
    bool lineMode = false;
    int shooterDotCount = 1;
    Vector3 dots[2] = {Vector3(0, 0, -4.5f), Vector3(2, 0, -4.5f)};
    Vector3 linePosition = Vector3(0, 0, -4.5f);
    float lineRotation = 0.0f;  // degrees about the vertical axis (sliderShooterRot)
    float lineScaleX = 150.0f;  // sliderShooterLength: the bar is this x 0.02 long
    float lineScaleZ = 1.0f;
};

// Everything an edit changes: what undo and redo step through.
struct Geometry {
    std::array<Path, 2> _Paths;
    int selectedPath = 0;
    Shooter shooter;
};
bool SameGeometry(const Geometry& a, const Geometry& b);

// What a handle is, for dragging and for drawing.
enum class HandleKind { None, Anchor, Control, ShooterDot, ShooterLine, RotationGrip, WidthGrip };
struct Handle {
    HandleKind kind = HandleKind::None;
    int path_id = 0;  // anchors and controls
    int i = 0;        // Bezier point index (anchors, controls), dot index (shooter dots)
    Vector3 worldPoint;
};

// One frame of editor input: the pointer in world units (x, 0, z) and the buttons and keys that
// went down this frame.
struct EditorInput {
    bool pointerOnCanvas = false;  // not over a panel
    Vector3 pointer;               // world point under the pointer
    float worldPerPixel = 0.01f;   // for picking handles a fixed number of pixels wide
    bool primaryDown = false, primaryHeld = false, primaryUp = false;
    bool secondaryDown = false;
    bool escape = false, left = false, right = false;
    bool undo = false, redo = false, save = false;
};

struct Popup {
    bool shown = false;
    std::string text;
};

struct ListRow {
    int id = 0;
    std::string title;     // "Level 12"
    std::string subtitle;  // "Created: ... / Updated: ..."
    bool canDuplicate = false;
};

class LevelEditor {
public:
    // The distance within which a right click deletes an anchor.
    static constexpr float kDeleteRadius = 0.25f;
    // Handles are picked within this many pixels.
    static constexpr float kPickPixels = 14.0f;
    // Distance of the rotation grip from the line's centre.
    static constexpr float kRotationGripDistance = 0.9f;

    static inline LevelEditor* instance = nullptr;

    struct Options {
        bool online = true;
        std::filesystem::path dataFolder;  // offline levels and the settings file
        EditorSettings settings;
        pellix::engine::Http* http = nullptr;  // online requests (its own client if null)
        std::string newLevelJson;              // the starting record of a new level
        std::function<void()> quit;            // the app quits
        std::ostream* log = nullptr;           // the diagnostic log (standard output if null)
    };
    explicit LevelEditor(Options options);
    ~LevelEditor();

    // Start of the screen: track 1 made and selected, one shooter dot, the level list shown.
    void Start();
    // Reads one frame of input and advances the popups' timers.
    void Frame(const EditorInput& input, float dt);

    // --- Controls ---
    void TogglePath(int i);
    void SelectPath(int idx);
    void ToggleShooterCount();
    void ToggleShooterType();
    void Save();
    void ShowMenu();
    void DontSave();
    void CancelUnsaved();  // closes the unsaved-changes question, nothing else
    void NewLevel();
    void LoadLevel(int level);
    void DuplicateLevel(int level);
    void Undo();
    void Redo();
    bool CanUndo() const { return !undoStack_.empty(); }
    bool CanRedo() const { return !redoStack_.empty(); }

    // --- What the panels and the canvas show ---
    int currentLevelId = -1;
    std::string levelTitle = "NEW LEVEL";
    bool online = true;
    bool hasMadeChanges = false;
    bool quitIfDontSave = false;
    bool menuShown = false;
    Popup unsavedPopup, savingPopup, fetchingPopup;
    std::vector<ListRow> rows;
    std::string selectedPathText, shooterCountText, shooterTypeText;

    const Geometry& geometry() const { return geo_; }
    const std::array<Path, 2>& _Paths() const { return geo_._Paths; }
    int selectedPath() const { return geo_.selectedPath; }
    const Shooter& shooter() const { return geo_.shooter; }
    // Every handle at its place, for the canvas.
    std::vector<Handle> Handles() const;
    const Handle& dragged() const { return drag_; }
    // Bumped on every change of the geometry (the canvas rebuilds its objects then).
    uint64_t version() const { return version_; }
    // Bumped when an edit is finished (a drag released, a click): the canvas re-frames and the
    // rule warnings are worked out again.
    uint64_t settledVersion() const { return settledVersion_; }

    // The record Save writes: the geometry with its crossings, rule fields empty.
    LevelData GeometryRecord(std::vector<CrossPoint>* crossings = nullptr) const;
    // The record "play this level" plays: the geometry over the rules of the level that was
    // loaded (or of the new-level template when it had none).
    LevelData PlayRecord() const;

    const Options& options() const { return options_; }
    EditorSettings& settings() { return options_.settings; }
    std::filesystem::path LevelFile(int level) const;

private:
    void BeginEdit();
    void FinishEdit();
    void Changed();
    void ApplyRecord(const LevelData& record, int level, bool asDuplicate);
    void LoadLevelAs(int level, bool asDuplicate);
    bool CheckRecord(const LevelData& record, std::string& why) const;
    void RightClick(Vector3 world);
    void Press(const EditorInput& input);
    void DragTo(Vector3 world);
    void Release();
    void BuildList();
    void BuildOnlineList(const std::string& body);
    void BuildOfflineList();
    void Upload(const LevelData& record);
    void Download(int level, bool asDuplicate);
    void ArrowTo(int level);

public:
    // Opens another level: through the unsaved-changes question when edits are pending.
    void OpenLevel(int level) { ArrowTo(level); }

private:
    std::optional<int> LargestOfflineLevel() const;
    void UpdateLabels();
    void Log(const std::string& line) const;
    pellix::engine::Http& http() const;

    Options options_;
    // The editor's own client when none is given: it never follows a redirect, so the upload
    // password cannot be carried to another address.
    std::unique_ptr<pellix::engine::Http> ownHttp_;
    Geometry geo_;
    Geometry saved_;   // the geometry as last loaded or saved
    LevelData rules_;  // the rule fields of the level loaded last
    std::vector<Geometry> undoStack_, redoStack_;
    Handle drag_;
    bool dragMoved_ = false;
    uint64_t version_ = 1;
    uint64_t settledVersion_ = 1;
    // The popups that wait for a click: seconds shown, and whether a click now hides them.
    float savingShownFor_ = 0.0f;
    bool savingWaitsForClick_ = false;
    float savingClickDelay_ = 0.0f;
    std::optional<int> pendingLevel_;  // the arrow keys' level, loaded once the question is done
    bool uploading_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace PellixEditor
