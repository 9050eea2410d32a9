/*
 * Draws the editor's ImGui panels around the phone-shaped canvas and turns clicks into calls on
 * LevelEditor. Draw runs once a frame and lays out the top bar, the tools, the inspector, the
 * level list while the menu is up, and last the popups. Nothing of the level is kept here beyond a
 * record cached by version: each frame reads the editor's state anew, so a change shows without
 * any notification. Style has to run earlier, once the ImGui context exists, since it loads the
 * fonts that the panels share through file-level pointers.
 */
#include "editor/ui/EditorPanels.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/LevelIds.h"

namespace PellixEditor {

namespace {

// Set by Style(). gHeading and gTitle stay null when the regular font file is absent, which is why
// each push and its matching pop are guarded by the same test.
ImFont* gBody = nullptr;
ImFont* gHeading = nullptr;
ImFont* gTitle = nullptr;

const ImVec4 kAccent(1.0f, 0.62f, 0.18f, 1.0f);
const ImVec4 kAccentDim(0.78f, 0.45f, 0.1f, 1.0f);
const ImVec4 kTrack2(0.25f, 0.8f, 1.0f, 1.0f);
const ImVec4 kWarn(1.0f, 0.78f, 0.3f, 1.0f);
const ImVec4 kGood(0.45f, 0.85f, 0.5f, 1.0f);
const ImVec4 kMuted(0.62f, 0.66f, 0.74f, 1.0f);

// NoBringToFrontOnFocus keeps a clicked panel beneath the level list and the popups, which leave
// that flag out.
constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                    ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoBringToFrontOnFocus;

void Heading(const char* text) {
    ImGui::Spacing();
    if (gHeading) ImGui::PushFont(gHeading);
    ImGui::TextColored(kAccent, "%s", text);
    if (gHeading) ImGui::PopFont();
    ImGui::Separator();
    ImGui::Spacing();
}

// A toggle drawn as a wide button, lit while on.
bool Toggle(const char* label, bool on, ImVec4 color, float width) {
    // Three colours are pushed and three popped; the counts must match or the style leaks into
    // later widgets. An off button is grey, yet hovering shows the colour it was given.
    ImGui::PushStyleColor(ImGuiCol_Button,
                          on ? ImVec4(color.x * 0.55f, color.y * 0.55f, color.z * 0.55f, 1.0f)
                             : ImVec4(0.2f, 0.22f, 0.27f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered,
                          ImVec4(color.x * 0.7f, color.y * 0.7f, color.z * 0.7f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, on ? ImVec4(1, 1, 1, 1) : kMuted);
    const bool clicked = ImGui::Button(label, ImVec2(width, 34));
    ImGui::PopStyleColor(3);
    return clicked;
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

// Fits a 1080:2340 rectangle into the space between the side panels and below the top bar. Height
// is tried first: 780 available gives a width of 360. When the gap is only 300 wide, the width is
// cut to 300, the height follows as 650, and the spare 130 is halved, so the phone sits 65 lower.
// The floors of 100 and 60 keep the size positive in a tiny window, where the rectangle may
// overlap the panels. The canvas and the level list are both placed by this rectangle.
PhoneRect PanelLayout::Phone(float w, float h) const {
    const float midX0 = left + margin, midX1 = w - right - margin;
    const float availH = std::max(h - topBar - 2.0f * margin, 100.0f);
    float ph = availH;
    float pw = ph * 1080.0f / 2340.0f;
    if (pw > midX1 - midX0) {
        pw = std::max(midX1 - midX0, 60.0f);
        ph = pw * 2340.0f / 1080.0f;
    }
    return {midX0 + (midX1 - midX0 - pw) * 0.5f, topBar + margin + (availH - ph) * 0.5f, pw, ph};
}

// Needs a current ImGui context and must run before the first frame, when the font atlas is built.
// With no Noto file the built-in font becomes the body font and the other two stay null.
void EditorPanels::Style() {
    ImGuiIO& io = ImGui::GetIO();
    const char* regular = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    const char* bold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
    if (FILE* f = std::fopen(regular, "rb")) {
        std::fclose(f);
        // Latin text, plus the few symbols of the buttons and hints (arrows, play, tick, bullet)
        // from DejaVu where the main face has none.
        static const ImWchar latin[] = {0x0020, 0x00FF, 0x2013, 0x2022, 0};
        // Each pair is a first and last code point, and a zero ends the list. The arrays are
        // static because ImGui keeps only the pointer and reads them when the atlas is built.
        static const ImWchar symbols[] = {0x2190, 0x2193, 0x25B6, 0x25B6, 0x25C0,
                                          0x25C0, 0x2713, 0x2713, 0};
        const char* symbolFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        ImFontConfig merge;
        // Merged glyphs go into the font added last, so the symbol face has to follow its text
        // face directly, once for each size and weight.
        merge.MergeMode = true;
        auto add = [&](const char* face, float size) {
            ImFont* font = io.Fonts->AddFontFromFileTTF(face, size, nullptr, latin);
            if (FILE* g = std::fopen(symbolFace, "rb")) {
                std::fclose(g);
                io.Fonts->AddFontFromFileTTF(symbolFace, size, &merge, symbols);
            }
            return font;
        };
        gBody = add(regular, 17.0f);
        gHeading = add(bold, 17.0f);
        gTitle = add(bold, 22.0f);
    }
    if (gBody == nullptr) gBody = io.Fonts->AddFontDefault();
    io.FontDefault = gBody;
    io.IniFilename = nullptr;

    ImGuiStyle& s = ImGui::GetStyle();
    ImGui::StyleColorsDark(&s);
    s.WindowRounding = 0.0f;
    s.ChildRounding = 6.0f;
    s.FrameRounding = 6.0f;
    s.PopupRounding = 8.0f;
    s.GrabRounding = 6.0f;
    s.WindowPadding = ImVec2(14, 12);
    s.FramePadding = ImVec2(10, 6);
    s.ItemSpacing = ImVec2(8, 8);
    s.WindowBorderSize = 0.0f;
    ImVec4* c = s.Colors;
    c[ImGuiCol_WindowBg] = ImVec4(0.11f, 0.12f, 0.15f, 0.97f);
    c[ImGuiCol_ChildBg] = ImVec4(0.14f, 0.15f, 0.19f, 1.0f);
    c[ImGuiCol_PopupBg] = ImVec4(0.13f, 0.14f, 0.18f, 0.99f);
    c[ImGuiCol_Border] = ImVec4(0.26f, 0.28f, 0.34f, 1.0f);
    c[ImGuiCol_FrameBg] = ImVec4(0.19f, 0.2f, 0.25f, 1.0f);
    c[ImGuiCol_FrameBgHovered] = ImVec4(0.24f, 0.26f, 0.32f, 1.0f);
    c[ImGuiCol_Button] = ImVec4(0.22f, 0.24f, 0.3f, 1.0f);
    c[ImGuiCol_ButtonHovered] = kAccentDim;
    c[ImGuiCol_ButtonActive] = kAccent;
    c[ImGuiCol_Header] = ImVec4(0.22f, 0.24f, 0.3f, 1.0f);
    c[ImGuiCol_HeaderHovered] = kAccentDim;
    c[ImGuiCol_HeaderActive] = kAccent;
    c[ImGuiCol_Separator] = ImVec4(0.26f, 0.28f, 0.34f, 1.0f);
    c[ImGuiCol_Text] = ImVec4(0.92f, 0.93f, 0.96f, 1.0f);
    c[ImGuiCol_TextDisabled] = kMuted;
}

void EditorPanels::Draw(float w, float h) {
    // Copied once only: after that the buffer belongs to the text field, and a copy each frame
    // would wipe out what is being typed.
    if (!settingsLoaded_) {
        std::snprintf(server_, sizeof server_, "%s", editor_.settings().server.c_str());
        settingsLoaded_ = true;
    }
    TopBar(w);
    Tools(h);
    Inspector(w, h);
    if (editor_.menuShown) LevelList(w, h);
    Popups(w, h);
}

void EditorPanels::TopBar(float w) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w, layout.topBar));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.08f, 0.09f, 0.12f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 8));
    ImGui::Begin("TopBar", nullptr, kPanel);
    if (gTitle) ImGui::PushFont(gTitle);
    ImGui::TextColored(kAccent, "Pellix");
    ImGui::SameLine();
    ImGui::Text("Level Editor");
    if (gTitle) ImGui::PopFont();
    ImGui::SameLine(0, 28);
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%s%s", editor_.levelTitle.c_str(),
                editor_.hasMadeChanges ? "  \xE2\x80\xA2 unsaved" : "");
    ImGui::SameLine(0, 28);
    // While the level list is up the editing buttons are greyed out. A nested BeginDisabled(false)
    // does not lift the outer one, so Undo and Redo stay off too.
    const bool busy = editor_.menuShown;
    ImGui::BeginDisabled(busy);
    if (ImGui::Button("Save")) editor_.Save();
    ImGui::SameLine();
    ImGui::BeginDisabled(!editor_.CanUndo());
    if (ImGui::Button("Undo")) editor_.Undo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!editor_.CanRedo());
    if (ImGui::Button("Redo")) editor_.Redo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.18f, 0.45f, 0.25f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.24f, 0.6f, 0.33f, 1.0f));
    if (ImGui::Button("\xE2\x96\xB6 Play this level") && onPlay) onPlay();
    ImGui::PopStyleColor(2);
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Levels")) editor_.ShowMenu();
    const std::string mode = editor_.online ? "ONLINE  " + editor_.settings().server
                                            : "OFFLINE  " + editor_.options().dataFolder.string();
    const float tw = ImGui::CalcTextSize(mode.c_str()).x;
    ImGui::SameLine(std::max(w - tw - 24.0f, ImGui::GetCursorPosX() + 10.0f));
    ImGui::TextColored(editor_.online ? kGood : kMuted, "%s", mode.c_str());
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

void EditorPanels::Tools(float h) {
    ImGui::SetNextWindowPos(ImVec2(0, layout.topBar));
    ImGui::SetNextWindowSize(ImVec2(layout.left, h - layout.topBar));
    ImGui::Begin("Tools", nullptr, kPanel);
    const float bw = ImGui::GetContentRegionAvail().x;
    Heading("Tracks");
    for (int i = 0; i < 2; ++i) {
        const Path& p = editor_._Paths()[static_cast<size_t>(i)];
        char label[64];
        std::snprintf(label, sizeof label, "Track %d  %s", i + 1, p.present() ? "shown" : "hidden");
        if (Toggle(label, p.present(), i == 0 ? kAccent : kTrack2, bw * 0.62f)) {
            editor_.TogglePath(i);
        }
        ImGui::SameLine();
        ImGui::BeginDisabled(!p.present());
        char sel[32];
        // The part after ## is not drawn but counts for the widget's id, so two buttons that read
        // alike stay apart.
        std::snprintf(sel, sizeof sel, "%s##sel%d",
                      editor_.selectedPath() == i ? "Selected" : "Select", i);
        if (ImGui::Button(sel, ImVec2(-1, 34))) editor_.SelectPath(i);
        ImGui::EndDisabled();
    }
    ImGui::TextColored(kMuted, "%s", OneLine(editor_.selectedPathText).c_str());

    Heading("Shooter");
    const Shooter& s = editor_.shooter();
    // Passed as on in both modes: neither shooter type is an off state, so the button stays lit.
    if (Toggle(s.lineMode ? "Slider line" : "Fixed dots", true, kAccent, bw * 0.48f))
        editor_.ToggleShooterType();
    ImGui::SameLine();
    ImGui::BeginDisabled(s.lineMode);
    if (ImGui::Button(editor_.shooterCountText.c_str(), ImVec2(-1, 34)))
        editor_.ToggleShooterCount();
    ImGui::EndDisabled();
    ImGui::TextColored(kMuted, "%s", OneLine(editor_.shooterTypeText).c_str());

    Heading("How to edit");
    ImGui::PushStyleColor(ImGuiCol_Text, kMuted);
    ImGui::TextWrapped(
        "Drag a handle to move it. Right click near the end of the selected track "
        "to add an anchor there; right click on an anchor to delete it (a track "
        "keeps at least two).");
    ImGui::TextWrapped(
        "Ctrl+Z undo, Ctrl+Y redo, Ctrl+S save, \xE2\x86\x90 \xE2\x86\x92 "
        "previous and next level, Esc quit.");
    ImGui::PopStyleColor();

    Heading("Level server");
    SettingsBlock();
    ImGui::End();
}

// Draws the server and password fields and, on the button, copies them into the editor's live
// settings. The checks then run in order and the first that fails sets the status text: the form
// of the address, then whether it may carry a password. Save() is reached only when both pass; an
// empty address skips both.
void EditorPanels::SettingsBlock() {
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##server", "https://levels.example.org/", server_, sizeof server_);
    ImGui::SetNextItemWidth(-1);
    // Typed in, kept, sent: never drawn or logged.
    ImGui::InputTextWithHint(
        "##password",
        editor_.settings().hasPassword() ? "upload password (set)" : "upload password", password_,
        sizeof password_, ImGuiInputTextFlags_Password);
    if (ImGui::Button("Keep these settings", ImVec2(-1, 0))) {
        EditorSettings& st = editor_.settings();
        st.server = server_;
        // An empty box means keep the password already set, as the hint shows when there is one.
        // The buffer is then zeroed, so the typed text does not stay in it.
        if (password_[0] != '\0') st.password = password_;
        std::memset(password_, 0, sizeof password_);
        std::string error;
        if (!st.server.empty() && !IsHttpAddress(st.server))
            settingsStatus_ = "not an http or https address";
        else if (st.hasPassword() && !st.server.empty() && !AddressAllowsSecrets(st.server))
            settingsStatus_ = "uploads need an https address";
        else if (st.Save(editor_.options().dataFolder, &error))
            settingsStatus_ = "saved (readable by you only)";
        else
            settingsStatus_ = error;
    }
    if (!settingsStatus_.empty()) ImGui::TextColored(kMuted, "%s", settingsStatus_.c_str());
    for (const auto& p : editor_.settings().problems)
        ImGui::TextColored(kWarn, "%s", p.c_str());
}

void EditorPanels::Inspector(float w, float h) {
    ImGui::SetNextWindowPos(ImVec2(w - layout.right, layout.topBar));
    ImGui::SetNextWindowSize(ImVec2(layout.right, h - layout.topBar));
    ImGui::Begin("Inspector", nullptr, kPanel);
    Heading("Level");
    // The record is rebuilt only when the editor's version moves, not each frame. This relies on a
    // change to the level also changing version(); otherwise the figures here go stale.
    if (recordVersion_ != editor_.version()) {
        record_ = editor_.GeometryRecord();
        recordVersion_ = editor_.version();
    }
    const LevelData& record = record_;
    ImGui::Text("%s", editor_.levelTitle.c_str());
    ImGui::TextColored(kMuted, "%d track%s, %s", record.pathCount, record.pathCount == 2 ? "s" : "",
                       record.shooterIsSlider     ? "slider shooter"
                       : record.shooterCount == 2 ? "two shooters"
                                                  : "one shooter");
    for (int t = 0; t < record.pathCount; ++t) {
        const auto& pts = t == 0 ? record.path1 : record.path2;
        const auto& crosses = t == 0 ? record.crosses1 : record.crosses2;
        ImGui::TextColored(t == 0 ? kAccent : kTrack2, "Track %d", t + 1);
        ImGui::SameLine(90);
        // Anchors are every third point, with two control points between neighbours: 7 points give
        // (7 - 1) / 3 + 1 = 3 anchors. The crosses list counts two entries per crossing, so size 2
        // is the one case without the plural s.
        ImGui::Text("%zu anchors, %zu crossing%s", (pts.size() - 1) / 3 + 1, crosses.size() / 2,
                    crosses.size() == 2 ? "" : "s");
    }
    const auto& f = canvas_.framing();
    ImGui::TextColored(kMuted, "Framed %.1f x %.1f, balls %.0f px on the phone",
                       f.maxX - f.minX + 1.0f, f.maxZ - f.minZ + 1.0f, f.ballPixels);

    Heading("Selection");
    const Handle& d = editor_.dragged();
    if (d.kind == HandleKind::None) {
        ImGui::TextColored(kMuted, "Nothing held");
    } else {
        // The names follow the numeric order of HandleKind, so a kind added or moved there needs
        // the same change here. Entry 0 is not drawn, as None took the other branch.
        static const char* names[] = {"",           "Anchor",        "Control point", "Shooter",
                                      "Slider bar", "Rotation grip", "Length grip"};
        ImGui::Text("%s", names[static_cast<int>(d.kind)]);
        // The board lies in the x-z plane, so the world z is shown to the designer as y.
        ImGui::TextColored(kMuted, "x %.2f   y %.2f", d.worldPoint.x, d.worldPoint.z);
    }
    if (editor_.shooter().lineMode) {
        ImGui::TextColored(kMuted, "Slider length %.0f, turned %.1f\xC2\xB0",
                           editor_.shooter().lineScaleX, editor_.shooter().lineRotation);
    }

    Heading("Rule checks");
    const auto& warnings = canvas_.warnings();
    if (warnings.empty()) {
        ImGui::TextColored(kGood, "\xE2\x9C\x93 Fits the level table's rules");
    } else {
        for (const auto& wtext : warnings) {
            ImGui::PushStyleColor(ImGuiCol_Text, kWarn);
            ImGui::Bullet();
            ImGui::TextWrapped("%s", wtext.c_str());
            ImGui::PopStyleColor();
        }
    }
    if (!playError.empty()) {
        Heading("Play");
        ImGui::TextColored(kWarn, "%s", playError.c_str());
    }
    ImGui::End();
}

// Sits over the phone's rectangle, centred on it and at most 560 wide; in a narrower window it
// shrinks to fit between the side panels.
void EditorPanels::LevelList(float w, float h) {
    const PhoneRect phone = layout.Phone(w, h);
    const float lw = std::min(560.0f, w - layout.left - layout.right - 40.0f);
    ImGui::SetNextWindowPos(ImVec2(phone.x + phone.w * 0.5f - lw * 0.5f, phone.y + 20));
    ImGui::SetNextWindowSize(ImVec2(lw, phone.h - 40));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10.0f);
    ImGui::Begin("Levels", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    if (gTitle) ImGui::PushFont(gTitle);
    ImGui::Text("Levels");
    if (gTitle) ImGui::PopFont();
    ImGui::SameLine(lw - 150);
    if (ImGui::Button("+ New level", ImVec2(130, 0))) editor_.NewLevel();
    ImGui::TextColored(kMuted, "%s", editor_.online ? "On the level server" : "In the data folder");
    ImGui::Separator();
    ImGui::BeginChild("rows", ImVec2(0, 0), false);
    for (const ListRow& row : editor_.rows) {
        // Rows share their widget labels, so the row id has to tell them apart.
        ImGui::PushID(row.id);
        ImGui::BeginGroup();
        // The selectable is the click area of the row, and the two text lines are drawn back over
        // it from x = 12. Its width leaves space for the Duplicate button: with lw = 560 it is 410
        // wide and the button starts at 430.
        if (ImGui::Selectable("##row", false, 0, ImVec2(lw - (row.canDuplicate ? 150 : 40), 44)))
            editor_.LoadLevel(row.id);
        ImGui::SameLine(12);
        ImGui::BeginGroup();
        ImGui::Text("%s", row.title.c_str());
        ImGui::TextColored(kMuted, "%s", row.subtitle.c_str());
        ImGui::EndGroup();
        ImGui::EndGroup();
        if (row.canDuplicate) {
            ImGui::SameLine(lw - 130);
            if (ImGui::Button("Duplicate", ImVec2(100, 0))) editor_.DuplicateLevel(row.id);
        }
        ImGui::PopID();
    }
    if (editor_.rows.empty()) ImGui::TextColored(kMuted, "No levels yet: make a new one.");
    ImGui::EndChild();
    ImGui::End();
    ImGui::PopStyleVar();
}

// Draws the questions and notices as ordinary windows over the rest. The box lambda does the frame
// they share and calls buttons at once, while the window is open, so the lambdas passed in may
// capture locals by reference. A popup is drawn for as long as its shown flag is set.
void EditorPanels::Popups(float w, float h) {
    auto box = [&](const char* id, const std::string& text, auto buttons) {
        // The canvas dims behind the question.
        ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(w, h),
                                                      IM_COL32(0, 0, 0, 110));
        ImGui::SetNextWindowPos(ImVec2(w * 0.5f, h * 0.42f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(420, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(22, 18));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.15f, 0.16f, 0.21f, 1.0f));
        ImGui::Begin(id, nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_AlwaysAutoResize);
        if (gHeading) ImGui::PushFont(gHeading);
        ImGui::TextWrapped("%s", text.c_str());
        if (gHeading) ImGui::PopFont();
        ImGui::Spacing();
        buttons();
        ImGui::End();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(2);
    };
    if (editor_.unsavedPopup.shown) {
        box("Unsaved", "This level has unsaved changes.\nSave them first?", [&] {
            if (ImGui::Button("Save", ImVec2(110, 0))) editor_.Save();
            ImGui::SameLine();
            if (ImGui::Button("Don't save", ImVec2(110, 0))) editor_.DontSave();
            ImGui::SameLine();
            if (ImGui::Button("Cancel", ImVec2(110, 0))) editor_.CancelUnsaved();
        });
    }
    if (editor_.savingPopup.shown) box("Saving", editor_.savingPopup.text, [] {});
    if (editor_.fetchingPopup.shown) {
        // rfind with position 0 tests the start of the text only. A fetch under way shows no
        // button; a text that begins with ERROR gets Close, which hides the notice and does
        // nothing else.
        const bool error = editor_.fetchingPopup.text.rfind("ERROR", 0) == 0;
        box("Fetching", editor_.fetchingPopup.text, [&] {
            if (error && ImGui::Button("Close", ImVec2(110, 0)))
                editor_.fetchingPopup.shown = false;
        });
    }
}

}  // namespace PellixEditor
