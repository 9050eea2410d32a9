/*
 * Holds the level being edited as one Geometry value and turns input into edits, records into
 * geometry and geometry into records, on disk or over HTTP. An edit follows a fixed order:
 * BeginEdit stores the old geometry for undo, the change is made, Changed raises the version and
 * FinishEdit marks that version as settled. saved_ is the baseline against which undo, redo and
 * the toggles decide whether work is unsaved. When unsaved work stands in the way of another
 * level, the target waits in pendingLevel_ until the user saves, discards or cancels.
 */
#include "editor/core/LevelEditor.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <sstream>

#include <nlohmann/json.hpp>

#include "editor/LevelIds.h"
#include "editor/OutsideJson.h"
#include "editor/TrackPath.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"

namespace PellixEditor {

namespace {

using pellix::engine::BezierPath;

constexpr float kPi = std::numbers::pi_v<float>;
// The width grip stands `width` from the line's centre; the line's x scale is width x 108.
constexpr float kWidthScale = 108.0f;
constexpr float kErrorClickDelay = 0.5f;

const char* kSaveError = "ERROR SAVING FILE!\nCheck your internet connection...";
const char* kFetchError = "ERROR FETCHING!\nCheck your internet connection \n and restart app...";
const char* kDownloadError =
    "ERROR DOWNLOADING!\nCheck your internet connection \n and restart app...";

bool SamePath(const Path& a, const Path& b) {
    // The flags settle most differences before the points are read. Given both ends of both lists,
    // std::equal also compares their lengths, so a track with one more segment is unequal and
    // neither list is read past its end.
    if (a.made != b.made || a.shown != b.shown) return false;
    const auto pa = a.pathCreator.Points(), pb = b.pathCreator.Points();
    return std::equal(pa.begin(), pa.end(), pb.begin(), pb.end(),
                      [](const Vector3& u, const Vector3& v) { return u == v; });
}

// The bar's direction along its length for a rotation about the vertical axis.
Vector3 LineDirection(float degrees) {
    // 0 degrees gives (1, 0, 0) and 90 degrees gives (0, 0, -1), so a growing angle turns the bar
    // from x towards minus z.
    const float r = degrees * kPi / 180.0f;
    return Vector3(std::cos(r), 0.0f, -std::sin(r));
}

// Letters, digits and four marks pass through; other bytes become '%' and two hex digits, so a
// space turns into "%20". An '&' or '=' inside the JSON therefore cannot break up the form body.
std::string UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3 / 2);
    // The unsigned type matters: a negative char would be outside what isalnum accepts and would
    // index the hex table wrongly.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// The server's answer to an upload: the level's number in decimal, nothing else.
std::optional<int> LevelAnswer(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Line breaks at the end are gone by now, so "12\n" is read as "12". Longer answers, such as
    // an error page, are turned down before parsing.
    if (text.empty() || text.size() > 5) return std::nullopt;
    return ParseUploadId(text);
}

// Works from the last anchor down, so that the indices still to come stay valid: three segments
// are deleted at 9, 6 and then 3.
void DeleteAllSegments(BezierPath& path) {
    // The library keeps one segment, so the first one stays.
    for (int s = path.NumSegments() - 1; s >= 0; --s)
        path.DeleteSegment(3 * (s + 1));
}

}  // namespace

pellix::engine::VertexPath Path::Sampled() const {
    return pellix::engine::VertexPath(pathCreator, 0.0f, 0.0f, 10.0f);
}

// The selected track and values not in use, such as the second dot while there is one shooter,
// count as well, so a difference there alone makes two geometries unequal.
bool SameGeometry(const Geometry& a, const Geometry& b) {
    const Shooter &s = a.shooter, &t = b.shooter;
    return SamePath(a._Paths[0], b._Paths[0]) && SamePath(a._Paths[1], b._Paths[1]) &&
           a.selectedPath == b.selectedPath && s.lineMode == t.lineMode &&
           s.shooterDotCount == t.shooterDotCount && s.dots[0] == t.dots[0] &&
           s.dots[1] == t.dots[1] && s.linePosition == t.linePosition &&
           s.lineRotation == t.lineRotation && s.lineScaleX == t.lineScaleX &&
           s.lineScaleZ == t.lineScaleZ;
}

LevelEditor::LevelEditor(Options options) : options_(std::move(options)) {
    online = options_.online;
    // A client passed in the options is only borrowed and must stay valid while the editor uses
    // it; otherwise the editor owns one. http() picks between them.
    if (options_.http == nullptr) {
        ownHttp_ = std::make_unique<pellix::engine::Http>();
    }
}

// Callbacks of running requests hold a weak pointer to alive_. Once the member is gone they find
// it expired and return before they touch this object.
LevelEditor::~LevelEditor() {
    *alive_ = false;
    if (instance == this) instance = nullptr;
}

pellix::engine::Http& LevelEditor::http() const {
    return options_.http ? *options_.http : *ownHttp_;
}

void LevelEditor::Log(const std::string& line) const {
    (options_.log ? *options_.log : std::cout) << line << "\n";
}

std::filesystem::path LevelEditor::LevelFile(int level) const {
    return options_.dataFolder / (LevelIntToString(level) + ".json");
}

void LevelEditor::Start() {
    instance = this;
    unsavedPopup.shown = savingPopup.shown = fetchingPopup.shown = false;
    geo_.shooter = Shooter{};
    // On a fresh editor this makes the first track. The baseline is taken after it and its undo
    // entry is dropped, so the starting track is no edit. hasMadeChanges has to be false before
    // ShowMenu, which would otherwise raise the unsaved popup instead of the menu.
    TogglePath(0);
    saved_ = geo_;
    hasMadeChanges = false;
    undoStack_.clear();
    UpdateLabels();
    ShowMenu();
}

void LevelEditor::UpdateLabels() {
    selectedPathText = "Selected:\npath " + std::to_string(geo_.selectedPath + 1);
    shooterCountText = geo_.shooter.shooterDotCount == 2 ? "- Remove shooter" : "+ Add shooter";
    shooterTypeText = geo_.shooter.lineMode ? "Shooter is\na line" : "Shooter is\na dot";
}

// A drag calls this for each move but FinishEdit only on release, so version_ runs ahead of
// settledVersion_ while the drag lasts.
void LevelEditor::Changed() {
    version_ += 1;
    UpdateLabels();
}

// Must run before the geometry is touched, since it stores a whole copy. A caller that ends up
// changing nothing has to pop the entry again. Beyond 200 entries the oldest goes, and a new edit
// ends the chain of redo steps.
void LevelEditor::BeginEdit() {
    undoStack_.push_back(geo_);
    if (undoStack_.size() > 200) undoStack_.erase(undoStack_.begin());
    redoStack_.clear();
}

void LevelEditor::FinishEdit() {
    settledVersion_ = version_;
}

// The current geometry goes to the redo stack before the stored one replaces it, so Redo can
// mirror the step. Undoing back to the saved state also clears the unsaved mark.
void LevelEditor::Undo() {
    if (undoStack_.empty()) return;
    redoStack_.push_back(geo_);
    geo_ = undoStack_.back();
    undoStack_.pop_back();
    hasMadeChanges = !SameGeometry(geo_, saved_);
    Changed();
    FinishEdit();
}

void LevelEditor::Redo() {
    if (redoStack_.empty()) return;
    undoStack_.push_back(geo_);
    geo_ = redoStack_.back();
    redoStack_.pop_back();
    hasMadeChanges = !SameGeometry(geo_, saved_);
    Changed();
    FinishEdit();
}

// ---------------------------------------------------------------------------------------------
// Tracks and shooter

void LevelEditor::TogglePath(int i) {
    if (i < 0 || i > 1) return;
    BeginEdit();
    Path& p = geo_._Paths[static_cast<size_t>(i)];
    // A track is either not made, shown or hidden. The first call makes and selects it, the next
    // hides it and cuts it down to one segment, and another shows what is left. The old shape
    // comes back through undo, not through a second toggle.
    if (!p.made) {
        p.made = true;
        p.shown = true;
        p.pathCreator = BezierPath(pellix::engine::PathSpace::XZ);
        SelectPath(i);
    } else if (p.shown) {
        p.shown = false;
        DeleteAllSegments(p.pathCreator);
    } else {
        p.shown = true;
    }
    // Showing or hiding a track changes the record a save writes.
    hasMadeChanges = !SameGeometry(geo_, saved_);
    Changed();
    FinishEdit();
}

// Choosing a track pushes no undo entry and leaves the version alone. The choice is still part of
// the geometry, so undoing an edit also restores the track selected before it.
void LevelEditor::SelectPath(int idx) {
    geo_.selectedPath = std::clamp(idx, 0, 1);
    UpdateLabels();
}

void LevelEditor::ToggleShooterCount() {
    // The bar replaces the dots in line mode, so their count stays as it was until the dots
    // return.
    if (geo_.shooter.lineMode) return;
    BeginEdit();
    geo_.shooter.shooterDotCount = geo_.shooter.shooterDotCount == 2 ? 1 : 2;
    hasMadeChanges = !SameGeometry(geo_, saved_);
    Changed();
    FinishEdit();
}

void LevelEditor::ToggleShooterType() {
    BeginEdit();
    geo_.shooter.lineMode = !geo_.shooter.lineMode;
    hasMadeChanges = !SameGeometry(geo_, saved_);
    Changed();
    FinishEdit();
}

// The order matters to Press, where a later handle wins over an earlier one at the same distance.
// An anchor therefore beats a control point lying on it, and the bar's centre beats a grip drawn
// onto it.
std::vector<Handle> LevelEditor::Handles() const {
    std::vector<Handle> out;
    const Shooter& s = geo_.shooter;
    if (s.lineMode) {
        const Vector3 dir = LineDirection(s.lineRotation);
        // A lineScaleX of 216 puts the width grip 2 units from the centre. The rotation grip goes
        // on the opposite side, at least kRotationGripDistance away, so a short bar does not pull
        // it into the centre.
        const float width = s.lineScaleX / kWidthScale;
        out.push_back({HandleKind::WidthGrip, 0, 0, s.linePosition + dir * width});
        out.push_back({HandleKind::RotationGrip, 0, 0,
                       s.linePosition - dir * std::max(width, kRotationGripDistance)});
        out.push_back({HandleKind::ShooterLine, 0, 0, s.linePosition});
    } else {
        for (int d = 0; d < s.shooterDotCount; ++d)
            out.push_back({HandleKind::ShooterDot, 0, d, s.dots[d]});
    }
    for (int p = 0; p < 2; ++p) {
        const Path& path = geo_._Paths[static_cast<size_t>(p)];
        if (!path.present()) continue;
        const auto& bz = path.pathCreator;
        // Anchors sit at multiples of 3 with two control points between neighbours. With 7 points
        // the anchors are 0, 3 and 6, and this loop adds controls 1, 2, 4 and 5; the tests leave
        // out the missing neighbours at both ends.
        for (int i = 0; i < bz.NumPoints(); i += 3) {
            if (i > 0) out.push_back({HandleKind::Control, p, i - 1, bz.GetPoint(i - 1)});
            if (i + 1 < bz.NumPoints())
                out.push_back({HandleKind::Control, p, i + 1, bz.GetPoint(i + 1)});
        }
        for (int i = 0; i < bz.NumPoints(); i += 3)
            out.push_back({HandleKind::Anchor, p, i, bz.GetPoint(i)});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Input

void LevelEditor::Frame(const EditorInput& in, float dt) {
    // Comes before the early returns below, so requests are still polled while the menu or a popup
    // blocks editing.
    http().Poll();

    // The status popups that wait for a click.
    if (savingPopup.shown) {
        savingShownFor_ += dt;
        // This tests the held button, not a fresh press. The delay of half a second on errors
        // keeps a button still down from the click on Save from closing the message at once; after
        // a finished upload the delay is 0.
        if (savingWaitsForClick_ && savingShownFor_ >= savingClickDelay_ && in.primaryHeld) {
            savingPopup.shown = false;
            savingWaitsForClick_ = false;
            return;  // the click that closes the popup edits nothing
        }
    }
    const bool popupOpen = unsavedPopup.shown || savingPopup.shown || fetchingPopup.shown;

    if (in.escape) {
        // Escape quits at once from the menu or with nothing unsaved. Otherwise the popup asks
        // first: quitIfDontSave tells DontSave to quit, and the pending level is dropped so that a
        // save does not open another level.
        if (menuShown || !hasMadeChanges) {
            if (options_.quit) options_.quit();
        } else {
            quitIfDontSave = true;
            pendingLevel_.reset();
            unsavedPopup.shown = true;
        }
        return;
    }
    if (menuShown || popupOpen) {
        // A drag cut off by the menu or a popup ends here, as an edit if it moved, so it does not
        // go on when the popup closes.
        if (drag_.kind != HandleKind::None) Release();
        return;
    }
    if (in.undo) Undo();
    if (in.redo) Redo();
    if (in.save) Save();
    // Without a numbered level open the right arrow goes to level 1; from level 4 it goes to 5.
    // The left arrow stops at level 1.
    if (in.right) ArrowTo(currentLevelId < 1 ? 1 : currentLevelId + 1);
    if (in.left && currentLevelId > 1) ArrowTo(currentLevelId - 1);

    if (in.secondaryDown && in.pointerOnCanvas && drag_.kind == HandleKind::None)
        RightClick(in.pointer);
    if (in.primaryDown && in.pointerOnCanvas) Press(in);
    if (drag_.kind != HandleKind::None && in.primaryHeld) DragTo(in.pointer);
    // Tested after the press, so a click that goes down and up within one frame both starts and
    // ends its drag here. A button no longer held ends the drag even if no release was seen.
    if (drag_.kind != HandleKind::None && (in.primaryUp || !in.primaryHeld)) Release();
}

void LevelEditor::ArrowTo(int level) {
    savingPopup.shown = false;
    if (level < 1) return;
    // The target waits in pendingLevel_ while the popup asks: DontSave or a successful save goes
    // on to it, and CancelUnsaved forgets it.
    if (hasMadeChanges) {
        quitIfDontSave = false;
        pendingLevel_ = level;
        unsavedPopup.shown = true;
        return;
    }
    LoadLevel(level);
}

void LevelEditor::RightClick(Vector3 world) {
    // A click near an anchor deletes that anchor; elsewhere it lengthens the selected track. The
    // height is cleared because the board lies in the XZ plane.
    world.y = 0.0f;
    BeginEdit();
    hasMadeChanges = true;
    for (int p = 0; p < 2; ++p) {
        Path& path = geo_._Paths[static_cast<size_t>(p)];
        // A track with two anchors is passed over, so deleting leaves at least one segment. A
        // click on one of its anchors then goes on to the extension below.
        if (!path.present() || path.anchorCount() <= 2) continue;
        for (int k = 0; k < path.anchorCount(); ++k) {
            if (Vector3::Distance(path.pathCreator.GetPoint(3 * k), world) > kDeleteRadius)
                continue;
            SelectPath(p);
            path.pathCreator.DeleteSegment(3 * k);
            Changed();
            FinishEdit();
            return;
        }
    }
    Path& sel = geo_._Paths[static_cast<size_t>(geo_.selectedPath)];
    if (!sel.present()) {
        // Nothing was changed, so the undo entry is taken back and the unsaved mark, set early
        // above, is worked out afresh.
        undoStack_.pop_back();
        hasMadeChanges = !SameGeometry(geo_, saved_);
        return;
    }
    auto& bz = sel.pathCreator;
    const float toFirst = Vector3::Distance(world, bz.GetPoint(0));
    const float toLast = Vector3::Distance(world, bz.GetPoint(bz.NumPoints() - 1));
    // The new point joins the nearer end of the track; at equal distances it goes to the start.
    if (toFirst > toLast)
        bz.AddSegmentToEnd(world);
    else
        bz.AddSegmentToStart(world);
    Changed();
    FinishEdit();
}

void LevelEditor::Press(const EditorInput& in) {
    // The reach is fixed in pixels and turned into board units, so handles are as easy to hit at
    // any zoom. A handle exactly at the limit still counts.
    const float radius = kPickPixels * in.worldPerPixel;
    float best = radius;
    Handle pick;
    for (const Handle& h : Handles()) {
        Vector3 d = h.worldPoint - in.pointer;
        d.y = 0.0f;
        const float dist = d.magnitude();
        if (dist <= best) {
            best = dist;
            pick = h;
        }
    }
    if (pick.kind == HandleKind::None) return;
    // The undo copy is taken at the press, so a whole drag becomes one undo step however many
    // moves it has.
    BeginEdit();
    drag_ = pick;
    dragMoved_ = false;
    if (pick.kind == HandleKind::Anchor || pick.kind == HandleKind::Control)
        SelectPath(pick.path_id);
}

void LevelEditor::DragTo(Vector3 world) {
    world.y = 0.0f;
    // Until the first move, a pointer still on the handle's own point changes nothing, and such a
    // click leaves no undo step. After that, each held frame counts as a move and raises the
    // version.
    if (Vector3::Distance(world, drag_.worldPoint) < 1e-6f && !dragMoved_) return;
    Shooter& s = geo_.shooter;
    switch (drag_.kind) {
        case HandleKind::Anchor:
            geo_._Paths[static_cast<size_t>(drag_.path_id)].pathCreator.MovePoint(drag_.i, world);
            break;
        case HandleKind::Control:
            geo_._Paths[static_cast<size_t>(drag_.path_id)].pathCreator.SetPoint(drag_.i, world);
            break;
        case HandleKind::ShooterDot:
            s.dots[drag_.i] = world;
            break;
        case HandleKind::ShooterLine:
            s.linePosition = world;
            break;
        case HandleKind::RotationGrip: {
            const Vector3 d = world - s.linePosition;
            // With the pointer on the centre there is no direction to take an angle from, so the
            // old rotation stays.
            if (d.magnitude() < 1e-4f) break;
            // The grip faces the line towards the pointer; the bar lies across that facing.
            float angle = std::atan2(d.x, d.z) * 180.0f / kPi + 90.0f;
            // Adding 90 can take the angle up to 270, and this brings it back to at most 180. A
            // pointer straight towards minus z gives 180 + 90 = 270, stored as -90, for which
            // Handles puts the grip at minus z, on the pointer's side.
            if (angle > 180.0f) angle -= 360.0f;
            s.lineRotation = angle;
            break;
        }
        case HandleKind::WidthGrip:
            // The reverse of the step in Handles: a grip 2 units from the centre gives 216. Only
            // the distance counts, so pulling the grip sideways does not turn the bar.
            s.lineScaleX = Vector3::Distance(s.linePosition, world) * kWidthScale;
            break;
        case HandleKind::None:
            return;
    }
    drag_.worldPoint = world;
    dragMoved_ = true;
    Changed();
}

void LevelEditor::Release() {
    if (dragMoved_) {
        // A drag that moved counts as unsaved without a comparison, even if it ended where it
        // began.
        hasMadeChanges = true;
        FinishEdit();
    } else if (!undoStack_.empty()) {
        undoStack_.pop_back();  // a click that moved nothing is no edit
    }
    drag_ = Handle{};
    dragMoved_ = false;
}

// ---------------------------------------------------------------------------------------------
// Records

LevelData LevelEditor::GeometryRecord(std::vector<CrossPoint>* crossingsOut) const {
    // Board x and z become the record's x and y, and the height is dropped. Only geometry is set
    // here; PlayRecord lays these fields over rules it takes from elsewhere.
    LevelData r;
    auto points = [](const BezierPath& p) {
        std::vector<pellix::LevelPoint> out;
        for (const Vector3& v : p.Points())
            out.emplace_back(v.x, v.z);
        return out;
    };
    r.path1 = points(geo_._Paths[0].pathCreator);
    r.pathCount = 1;
    if (geo_._Paths[1].present()) {
        r.pathCount = 2;
        r.path2 = points(geo_._Paths[1].pathCreator);
    }
    const Shooter& s = geo_.shooter;
    r.shooterIsSlider = s.lineMode;
    if (s.lineMode) {
        r.sliderShooterLength = s.lineScaleX;
        r.sliderShooterRot = s.lineRotation;
        r.shooterCount = 1;
        r.shooter1 = {s.linePosition.x, s.linePosition.z};
    } else {
        r.shooterCount = s.shooterDotCount == 2 ? 2 : 1;
        r.shooter1 = {s.dots[0].x, s.dots[0].z};
        if (r.shooterCount == 2) r.shooter2 = {s.dots[1].x, s.dots[1].z};
    }
    std::ostringstream log;
    // Crossings are computed from the record's own points, so both tracks must be filled in first.
    // The log text is gathered only for a caller that asks for the crossings.
    const auto crossings = CheckCrossedPoints(r, crossingsOut ? &log : nullptr);
    StoreCrossings(crossings, r);
    if (crossingsOut) {
        *crossingsOut = crossings;
        if (!log.str().empty()) Log(log.str().substr(0, log.str().size() - 1));
    }
    return r;
}

LevelData LevelEditor::PlayRecord() const {
    LevelData play = rules_;
    // Rules without balls count as not loaded, so the new-level template takes their place. If the
    // template cannot be read, play keeps what rules_ held.
    if (play.ballsCount <= 0) {
        if (auto t = LevelData::FromJson(options_.newLevelJson)) play = *t;
    }
    const LevelData g = GeometryRecord();
    play.path1 = g.path1;
    play.path2 = g.path2;
    play.pathCount = g.pathCount;
    play.shooter1 = g.shooter1;
    play.shooter2 = g.shooter2;
    play.shooterCount = g.shooterCount;
    play.shooterIsSlider = g.shooterIsSlider;
    play.sliderShooterLength = g.sliderShooterLength;
    play.sliderShooterRot = g.sliderShooterRot;
    play.crosses1 = g.crosses1;
    play.crosses2 = g.crosses2;
    return play;
}

bool LevelEditor::CheckRecord(const LevelData& record, std::string& why) const {
    // A point list that is not 3k + 1 long, or a third track, would be read past its end.
    const auto problems = record.BuildProblems(false);
    if (problems.empty()) return true;
    why.clear();
    for (const auto& p : problems)
        why += (why.empty() ? "" : "\n") + p;
    return false;
}

// Callers run CheckRecord first, so a refused record leaves the level being edited untouched.
void LevelEditor::ApplyRecord(const LevelData& record, int level, bool asDuplicate) {
    Path& second = geo_._Paths[1];
    // The loop below touches only the tracks the record has, so a second track of the level before
    // would otherwise stay on the board.
    if (second.present() && record.pathCount == 1) {
        second.shown = false;
        DeleteAllSegments(second.pathCreator);
    }
    for (int t = 0; t < record.pathCount && t < 2; ++t) {
        const auto& list = t == 0 ? record.path1 : record.path2;
        if (list.empty()) continue;
        Path& p = geo_._Paths[static_cast<size_t>(t)];
        p.made = p.shown = true;
        p.pathCreator = TrackBezier(list);
    }
    SelectPath(0);
    Shooter& s = geo_.shooter;
    if (record.shooterIsSlider) {
        s.lineMode = true;
        s.lineRotation = record.sliderShooterRot;
        s.lineScaleX = record.sliderShooterLength;
        // The bar is flat; a zero scale across it would leave its grips' frame with no inverse.
        s.lineScaleZ = 1.0f;
        s.linePosition = Vector3(record.shooter1.x, 0.0f, record.shooter1.y);
    } else {
        s.lineMode = false;
        s.shooterDotCount = record.shooterCount == 2 ? 2 : 1;
        s.dots[0] = Vector3(record.shooter1.x, 0.0f, record.shooter1.y);
        if (s.shooterDotCount == 2) s.dots[1] = Vector3(record.shooter2.x, 0.0f, record.shooter2.y);
    }
    // Only now, with the record in place, does the editor stand on its level.
    currentLevelId = asDuplicate ? -1 : level;
    // An id of -1 means a level without a number yet. A duplicate gets one at its first save and
    // so does not overwrite the level it was copied from.
    levelTitle = currentLevelId < 0 ? "NEW LEVEL" : "Level " + std::to_string(currentLevelId);
    rules_ = record;
    hasMadeChanges = false;
    // The loaded geometry becomes the new baseline. Both stacks are emptied, since an undo across
    // a load would put the previous level's tracks under this level's number.
    saved_ = geo_;
    undoStack_.clear();
    redoStack_.clear();
    menuShown = false;
    pendingLevel_.reset();
    Changed();
    FinishEdit();
}

void LevelEditor::LoadLevel(int level) {
    LoadLevelAs(level, false);
}

void LevelEditor::LoadLevelAs(int level, bool asDuplicate) {
    std::string why;
    // A negative number asks for the template, which needs neither disk nor server. The online
    // branch further down returns before the level has arrived; Download's callback applies it.
    if (level < 0) {
        auto record = LevelData::FromJson(options_.newLevelJson);
        if (!record || !CheckRecord(*record, why)) {
            fetchingPopup = {true, "ERROR LOADING LEVEL!\nThe new-level template is not a level"};
            return;
        }
        ApplyRecord(*record, -1, false);
        return;
    }
    if (online) {
        Download(level, asDuplicate);
        return;
    }
    const auto text = pellix::engine::Files::ReadText(LevelFile(level));
    std::vector<std::string> problems;
    auto record = text ? LevelData::FromJson(*text, &problems) : std::nullopt;
    if (!text) {
        // Each way to fail sets its own reason, the last one inside CheckRecord, and all of them
        // end in the popup below.
        why = "no file " + LevelFile(level).filename().string();
    } else if (!record) {
        why = "not a JSON object";
    } else if (CheckRecord(*record, why)) {
        ApplyRecord(*record, level, asDuplicate);
        return;
    }
    fetchingPopup = {true, "ERROR LOADING LEVEL!\n" + why};
}

void LevelEditor::DuplicateLevel(int level) {
    LoadLevelAs(level, true);
}

void LevelEditor::NewLevel() {
    menuShown = false;
    LoadLevelAs(-1, false);
}

void LevelEditor::ShowMenu() {
    // Unsaved edits put the popup in the menu's place. With neither a quit nor a level waiting,
    // DontSave then restores the saved geometry and opens the menu itself.
    if (hasMadeChanges) {
        quitIfDontSave = false;
        pendingLevel_.reset();
        unsavedPopup.shown = true;
        return;
    }
    menuShown = true;
    BuildList();
}

void LevelEditor::DontSave() {
    if (quitIfDontSave) {
        if (options_.quit) options_.quit();
        return;
    }
    unsavedPopup.shown = false;
    if (pendingLevel_) {
        const int level = *pendingLevel_;
        pendingLevel_.reset();
        // hasMadeChanges stays set until ApplyRecord clears it, so if this load fails the edits
        // and their mark are still there.
        LoadLevel(level);
        return;
    }
    hasMadeChanges = false;
    geo_ = saved_;
    Changed();
    menuShown = true;
    BuildList();
}

void LevelEditor::CancelUnsaved() {
    unsavedPopup.shown = false;
    quitIfDontSave = false;
    pendingLevel_.reset();
}

std::optional<int> LevelEditor::LargestOfflineLevel() const {
    std::optional<int> largest;
    for (const auto& name : pellix::engine::Files::List(options_.dataFolder)) {
        // The size test has to come first: for a shorter name, size() - 5 would wrap around and
        // compare would throw.
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        if (auto n = LevelNumberOfName(name)) largest = std::max(largest.value_or(0), *n);
    }
    return largest;
}

void LevelEditor::Save() {
    unsavedPopup.shown = false;
    std::vector<CrossPoint> crossings;
    const LevelData record = GeometryRecord(&crossings);
    if (online) {
        Upload(record);
        return;
    }
    // A new level takes the number after the largest on disk: with levels 3 and 7 it becomes 8,
    // leaving the gap, and in an empty folder it becomes 1.
    const int level = currentLevelId < 0 ? LargestOfflineLevel().value_or(0) + 1 : currentLevelId;
    std::string error;
    pellix::engine::Files::MakeFolders(options_.dataFolder, &error);
    if (!pellix::engine::Files::WriteAllAtomic(LevelFile(level), record.ToJson(), &error)) {
        // Nothing was saved: the edits stay marked, so quitting still asks.
        savingPopup = {true, "ERROR SAVING FILE!\n" + error};
        savingShownFor_ = 0.0f;
        savingWaitsForClick_ = true;
        savingClickDelay_ = kErrorClickDelay;
        return;
    }
    Log("SAVED to " + LevelFile(level).string());
    currentLevelId = level;
    levelTitle = "Level " + std::to_string(level);
    hasMadeChanges = false;
    saved_ = geo_;
    if (pendingLevel_) {
        // The level that waited for this save can open now. After a failed write the code does not
        // get here, and the target stays pending.
        const int next = *pendingLevel_;
        pendingLevel_.reset();
        LoadLevel(next);
    }
}

void LevelEditor::Upload(const LevelData& record) {
    // One upload at a time: a second click on Save while a new level is on its way would make
    // two levels of it.
    if (uploading_) return;
    savingShownFor_ = 0.0f;
    savingWaitsForClick_ = false;
    // The HTTP callback takes a copy of this and calls it through the captured editor, so the
    // alive test there must come before any use.
    auto fail = [this](std::string text) {
        savingPopup = {true, std::move(text)};
        savingShownFor_ = 0.0f;
        savingWaitsForClick_ = true;
        savingClickDelay_ = kErrorClickDelay;
    };
    const EditorSettings& s = options_.settings;
    if (s.server.empty() || !IsHttpAddress(s.server)) {
        fail("ERROR SAVING FILE!\nNo level server address is set");
        return;
    }
    if (!s.hasPassword()) {
        fail("ERROR SAVING FILE!\nNo upload password is set");
        return;
    }
    if (!AddressAllowsSecrets(s.server)) {
        // The password would cross the network in the clear.
        fail("ERROR SAVING FILE!\nThe level server must be an https address");
        return;
    }
    savingPopup = {true, "Saving..."};
    // Set after the checks above because the callback is what clears it: a return in between would
    // block later uploads.
    uploading_ = true;
    // A level without a number sends an empty id, and takes its number from the server's answer.
    const std::string id = currentLevelId <= 0 ? "" : LevelIntToString(currentLevelId);
    const std::string body = "id=" + UrlEncode(id) + "&data=" + UrlEncode(record.ToJson());
    const Geometry sent = geo_;
    std::weak_ptr<bool> alive = alive_;
    // The password header must never follow a redirect to another host.
    pellix::engine::HttpOptions noRedirects;
    noRedirects.followRedirects = false;
    http().Post(
        s.Base() + "games/pellix/save_level.php", body,
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"password", s.password}},
        [this, alive, fail, sent](const pellix::engine::HttpOperation& op) {
            if (alive.expired()) return;
            uploading_ = false;
            // A good status is not enough: the body must be a level number too, so an error page
            // sent as a success still counts as a failed save.
            const auto level = op.Succeeded() ? LevelAnswer(op.Text()) : std::nullopt;
            if (!level) {
                if (op.responseCode == 403 || op.responseCode == 429)
                    fail("ERROR SAVING FILE!\nThe server refused the upload password");
                else if (op.responseCode == 400)
                    fail("ERROR SAVING FILE!\n" + op.Text());
                else
                    fail(kSaveError);
                return;
            }
            currentLevelId = *level;
            levelTitle = "Level " + std::to_string(*level);
            // Edits made while the upload ran are not in it: they stay unsaved.
            saved_ = sent;
            hasMadeChanges = !SameGeometry(geo_, sent);
            // A popup closed while the upload ran, as ArrowTo does, stays closed; only its text
            // changes.
            const bool wasShown = savingPopup.shown;
            savingPopup.text = "Saved !\nClick anywhere to continue...";
            savingPopup.shown = wasShown;
            savingWaitsForClick_ = true;
            savingClickDelay_ = 0.0f;
            savingShownFor_ = 0.0f;
            if (pendingLevel_) {
                const int next = *pendingLevel_;
                pendingLevel_.reset();
                LoadLevel(next);
            }
        },
        noRedirects);
}

void LevelEditor::Download(int level, bool asDuplicate) {
    // While this popup is shown Frame takes no canvas edits. On failure it stays up with the
    // reason, and the open level is left as it was.
    fetchingPopup = {true, "Downloading..."};
    std::weak_ptr<bool> alive = alive_;
    http().Get(
        options_.settings.Base() + "games/pellix/levels/" + LevelIntToString(level) + ".json",
        [this, alive, level, asDuplicate](const pellix::engine::HttpOperation& op) {
            if (alive.expired()) return;
            if (!op.Succeeded()) {
                fetchingPopup = {true, kDownloadError};
                return;
            }
            std::string why;
            auto record = LevelData::FromJson(op.Text());
            if (!record) {
                fetchingPopup = {true, "ERROR DOWNLOADING!\nThe level is not JSON"};
                return;
            }
            if (!CheckRecord(*record, why)) {
                fetchingPopup = {true, "ERROR DOWNLOADING!\n" + why};
                return;
            }
            ApplyRecord(*record, level, asDuplicate);
            fetchingPopup.shown = false;
        });
}

void LevelEditor::BuildList() {
    rows.clear();
    if (!online) {
        BuildOfflineList();
        return;
    }
    if (options_.settings.server.empty()) {
        fetchingPopup = {true, "ERROR FETCHING!\nNo level server address is set"};
        return;
    }
    // The rows are already cleared, so the list stays empty until the answer arrives.
    fetchingPopup = {true, "Fetching..."};
    std::weak_ptr<bool> alive = alive_;
    http().Get(options_.settings.Base() + "games/pellix/levels/_levels.json",
               [this, alive](const pellix::engine::HttpOperation& op) {
                   if (alive.expired()) return;
                   if (!op.Succeeded()) {
                       fetchingPopup = {true, kFetchError};
                       return;
                   }
                   BuildOnlineList(op.Text());
               });
}

void LevelEditor::BuildOnlineList(const std::string& body) {
    const auto list = ParseOutsideJson(body);
    if (!list.is_array()) {
        fetchingPopup = {true, kFetchError};
        return;
    }
    // Cleared once more because two list requests can overlap, and the second answer would
    // otherwise add its rows to those of the first.
    rows.clear();
    for (const auto& e : list) {
        // One bad entry costs only its own row, while a body that is not an array was refused as a
        // whole above.
        if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) continue;
        const auto n = LevelNumberOfName(e["id"].get<std::string>());
        if (!n) continue;
        ListRow row;
        row.id = *n;
        row.title = "Level " + std::to_string(*n);
        if (e.contains("created") && e["created"].is_string())
            row.subtitle = "Created: " + e["created"].get<std::string>();
        if (e.contains("updated") && e["updated"].is_string())
            row.subtitle += " / Updated: " + e["updated"].get<std::string>();
        row.canDuplicate = true;
        rows.push_back(std::move(row));
    }
    fetchingPopup.shown = false;
}

void LevelEditor::BuildOfflineList() {
    for (const auto& name : pellix::engine::Files::List(options_.dataFolder)) {
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        const auto n = LevelNumberOfName(name);
        if (!n) continue;
        rows.push_back({*n, "Level " + std::to_string(*n), name, false});
    }
    // Sorted by number, so level 10 follows level 9; file names in text order would put it before
    // level 2.
    std::sort(rows.begin(), rows.end(),
              [](const ListRow& a, const ListRow& b) { return a.id < b.id; });
}

}  // namespace PellixEditor
