// Loading and saving: offline files in the data folder, and the level server on loopback.
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "EditorFixture.h"
#include "app/HeadlessPlay.h"
#include "editor/core/EditorSettings.h"
#include "server/ServerProcess.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace {

using namespace pellix;
using namespace pellix::test;

// A record of one track (two segments) and a slider.
std::string SliderLevel() {
    // Starting from the small level keeps every field that is not set here valid.
    LevelData l = *LevelData::FromJson(SmallLevelJson());
    // The first cubic segment takes four points and each further one three, so two segments need 4
    // + 3 = 7.
    l.path1 = {{-3, 2}, {-1, 4}, {1, 4}, {3, 2}, {4, 1}, {3, -1}, {1, -1}};
    l.shooterIsSlider = true;
    l.sliderShooterLength = 160;
    l.sliderShooterRot = 30;
    l.shooter1 = {0, -4};
    return l.ToJson();
}

// Opens without a server address, so loading and saving work on files in the temporary folder.
class Offline : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        Open();
    }
};

// With levels 3 and 10 present the new number is 11, which rules out both filling the gap at 4 and
// counting files. The two other names must be left out of the list and the numbering; reading
// x00099 as a level would lead to 100.
TEST_F(Offline, ANewLevelTakesTheNumberAfterTheLargest) {
    WriteLevel(3, SmallLevelJson());
    WriteLevel(10, SmallLevelJson());
    std::ofstream(folder / "notes.json") << "{}";
    std::ofstream(folder / "x00099.json") << "{}";
    editor->ShowMenu();
    ASSERT_EQ(editor->rows.size(), 2u);
    EXPECT_EQ(editor->rows[1].title, "Level 10");
    editor->NewLevel();
    Step(1);
    editor->Save();
    EXPECT_TRUE(fs::exists(folder / "00011.json"));
    EXPECT_EQ(editor->currentLevelId, 11);
    EXPECT_EQ(editor->levelTitle, "Level 11");
    EXPECT_FALSE(editor->hasMadeChanges);
    EXPECT_NE(log.str().find("SAVED to " + (folder / "00011.json").string()), std::string::npos);
    // What was saved is a level the reader takes, geometry only.
    auto saved = LevelData::FromJson(ReadText(folder / "00011.json"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->BuildProblems(false).empty());
    // The template's three anchors stored as a control polygon: 3 * 2 + 1 points.
    EXPECT_EQ(saved->path1.size(), 7u);
    EXPECT_EQ(saved->ballsCount, 0);
}

// Track 2 is switched on in the level edited before, so loading has to clear what the old level
// left and not just fill in track 1.
TEST_F(Offline, ALevelWithOneTrackHidesTrackTwo) {
    WriteLevel(3, SmallLevelJson());
    editor->NewLevel();
    editor->TogglePath(1);
    ASSERT_TRUE(editor->_Paths()[1].present());
    editor->LoadLevel(3);
    Step(1);
    EXPECT_FALSE(editor->_Paths()[1].present());
    EXPECT_EQ(editor->GeometryRecord().pathCount, 1);
    EXPECT_EQ(editor->currentLevelId, 3);
}

TEST_F(Offline, ARecordThatCannotBeBuiltIsRefusedAndTheEditedLevelStays) {
    WriteLevel(2, SmallLevelJson());
    LevelData five = *LevelData::FromJson(SmallLevelJson());
    // One point beyond whole cubic segments, so the list no longer has 3k + 1 points.
    five.path1.push_back({9, 9});
    LevelData three = *LevelData::FromJson(SmallLevelJson());
    three.pathCount = 3;
    WriteLevel(5, five.ToJson());
    WriteLevel(6, three.ToJson());
    WriteLevel(7, "{not json");
    editor->LoadLevel(2);
    RightClick(Vector3(3, 0, 3));
    // Taken after the click, so the comparisons below also cover the unsaved edit.
    const auto edited = editor->GeometryRecord();
    // Four ways to fail: a wrong point count, an unsupported track count, text that is not JSON,
    // and number 8, which has no file at all.
    for (int bad : {5, 6, 7, 8}) {
        SCOPED_TRACE(bad);
        editor->LoadLevel(bad);
        Step(1);
        EXPECT_EQ(editor->currentLevelId, 2);
        EXPECT_TRUE(editor->fetchingPopup.shown);
        EXPECT_NE(editor->fetchingPopup.text.find("ERROR LOADING LEVEL!"), std::string::npos);
        // Comparing the JSON text covers every field the record writes out.
        EXPECT_EQ(editor->GeometryRecord().ToJson(), edited.ToJson());
        EXPECT_TRUE(editor->hasMadeChanges);
        // Closed by hand, so that the next pass proves the popup was opened again.
        editor->fetchingPopup.shown = false;
    }
    // A save goes to the level being edited, not to the one that failed to load.
    editor->Save();
    // The rejected file keeps its exact bytes, while level 2 receives the added anchor.
    EXPECT_EQ(ReadText(folder / "00005.json"), five.ToJson());
    EXPECT_EQ(LevelData::FromJson(ReadText(folder / "00002.json"))->path1.size(),
              edited.path1.size());
}

// The stored length becomes the x scale unchanged. The z scale has to be 1 and not 0, because a
// zero scale gives a matrix without an inverse. All three values are exact in float, so plain
// equality is enough.
TEST_F(Offline, ASliderLoadsWithAFlatButInvertibleScale) {
    WriteLevel(4, SliderLevel());
    editor->LoadLevel(4);
    Step(1);
    const auto& s = editor->shooter();
    EXPECT_TRUE(s.lineMode);
    EXPECT_EQ(s.lineScaleX, 160.0f);
    EXPECT_EQ(s.lineScaleZ, 1.0f);
    EXPECT_EQ(s.lineRotation, 30.0f);
    EXPECT_EQ(editor->shooterTypeText, "Shooter is\na line");
}

TEST_F(Offline, ArrowKeysAskBeforeLeavingEditsAndStayOnRealLevels) {
    WriteLevel(1, SmallLevelJson());
    WriteLevel(2, SliderLevel());
    editor->LoadLevel(1);
    Step(1);
    // At the lowest level the key does nothing: no load is tried, so no error popup appears
    // either.
    keys.Key(Next(), &PellixEditor::ExtraKeys::left);  // no level 0
    Step(1);
    EXPECT_EQ(editor->currentLevelId, 1);
    EXPECT_FALSE(editor->fetchingPopup.shown);
    RightClick(Vector3(3, 0, 3));
    keys.Key(Next(), &PellixEditor::ExtraKeys::right);
    Step(1);
    EXPECT_EQ(editor->currentLevelId, 1);
    EXPECT_TRUE(editor->unsavedPopup.shown);
    // False here, unlike after Escape: DontSave must continue to the level the arrow asked for and
    // not quit.
    EXPECT_FALSE(editor->quitIfDontSave);
    editor->DontSave();
    Step(1);
    EXPECT_EQ(editor->currentLevelId, 2);
    EXPECT_TRUE(editor->shooter().lineMode);
    EXPECT_FALSE(editor->hasMadeChanges);
    // From a new level the right arrow goes to level 1.
    editor->NewLevel();
    // A new level has id -1, so simply adding one would ask for level 0.
    keys.Key(Next(), &PellixEditor::ExtraKeys::right);
    Step(1);
    EXPECT_EQ(editor->currentLevelId, 1);
}

// Replacing the folder with a plain file makes the write fail whatever rights the user has, which
// changing permissions would not do for root. After the failure the level must still count as new
// and unsaved.
TEST_F(Offline, AFailedWriteKeepsTheEditsUnsaved) {
    editor->NewLevel();
    RightClick(Vector3(3, 0, 3));
    fs::remove_all(folder);
    std::ofstream(folder) << "a file where the folder was";
    editor->Save();
    EXPECT_TRUE(editor->hasMadeChanges);
    EXPECT_EQ(editor->currentLevelId, -1);
    EXPECT_TRUE(editor->savingPopup.shown);
    EXPECT_EQ(log.str().find("SAVED to"), std::string::npos);
    fs::remove(folder);
    // Puts a directory back where the fixture expects one.
    fs::create_directories(folder);
}

TEST_F(Offline, ASavedLevelBuildsOnTheBoardAndTheBotPlaysIt) {
    editor->NewLevel();
    RightClick(Vector3(3.5f, 0, 1.5f));
    editor->Save();
    const auto saved = LevelData::FromJson(ReadText(folder / "00001.json"));
    ASSERT_TRUE(saved);
    // The saved geometry over the template's rules, as "play this level" plays it.
    LevelData play = editor->PlayRecord();
    EXPECT_EQ(play.path1.size(), saved->path1.size());
    EXPECT_EQ(play.crosses1, saved->crosses1);
    GameSettings settings;
    ASSERT_TRUE(DesignerData::LoadGameSettings(DesignerData::DataDir(), settings).ok);
    // The list is zero-based, so index 19 is played as level 20.
    settings.levels[19] = play;
    // The game runs on an engine of its own, so the editor, its platform and the shared engine
    // state are cleared away first, in the order TearDown uses.
    canvas.reset();
    editor.reset();
    platform->Uninstall();
    engine::Engine::Reset();
    // Passes the address of a local, so settings has to stay alive through the play and until the
    // reset below.
    StaticData::InstallGameSettings(&settings);
    HeadlessOptions o;
    o.level = 20;
    o.maxSeconds = 240;
    const auto r = PlayLevelHeadless(o);
    StaticData::ResetForTests();
    EXPECT_TRUE(r.built);
    EXPECT_EQ(r.record, 20);
    EXPECT_GT(r.shots, 5) << r.frames << " frames, " << r.gameSeconds << " s";
    // The bot need not win. Any proper ending will do, and the 239 allows for a run that stops
    // just short of the 240 second limit.
    EXPECT_TRUE(r.won || r.lost || r.gameSeconds >= 239.0);
    // TearDown uninstalls the platform, so it is installed again to keep the calls paired.
    platform->Install();
    canvas = nullptr;
}

// --- Online, against pellix-server on 127.0.0.1 ---

class Online : public EditorFixture {
protected:
    // Starts a real server process with its level tree and password hash inside the temporary
    // folder. The editor is not opened here, because the tests first fill the server or choose
    // another address.
    void SetUp() override {
        EditorFixture::SetUp();
        tree = folder / "tree";
        hash = WriteHashFile(folder, "pw12");
        server = ServerProcess::Start(tree, hash);
        ASSERT_NE(server, nullptr);
        base = "http://127.0.0.1:" + std::to_string(server->port) + "/";
    }
    void TearDown() override {
        // The server works in a folder that the base TearDown deletes, so it is stopped first.
        server.reset();
        EditorFixture::TearDown();
    }
    // True once the popup shows anything but the progress text, whether success or error. It is
    // also true before a save has begun, so it says something only after Save().
    bool Idle() const { return editor->savingPopup.text != "Saving..."; }
    fs::path tree, hash;
    std::string base;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(Online, SavingANewLevelSendsAnEmptyIdAndTakesTheAnswer) {
    // Each post with an empty id creates a level, so 1 to 56 are taken. The number 57 then has to
    // come from the server's answer, as the editor's own data folder holds no levels.
    for (int i = 0; i < 56; ++i)
        ASSERT_EQ(server->Client()
                      ->Post("/games/pellix/save_level.php", {{"password", "pw12"}},
                             httplib::Params{{"id", ""}, {"data", SmallLevelJson()}})
                      ->status,
                  200);
    Open(base, "pw12");
    ASSERT_TRUE(StepUntil([&] { return !editor->fetchingPopup.shown; }));
    editor->NewLevel();
    RightClick(Vector3(3, 0, 3));
    editor->Save();
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
    EXPECT_EQ(editor->currentLevelId, 57);
    EXPECT_EQ(editor->levelTitle, "Level 57");
    EXPECT_FALSE(editor->hasMadeChanges);
    EXPECT_EQ(editor->savingPopup.text, "Saved !\nClick anywhere to continue...");
    EXPECT_TRUE(fs::exists(tree / "games/pellix/levels/00057.json"));
    // Saving again updates that level.
    RightClick(Vector3(-4, 0, 2));
    editor->Save();
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
    EXPECT_EQ(editor->currentLevelId, 57);
    // A second save that still sent an empty id would have created this file.
    EXPECT_FALSE(fs::exists(tree / "games/pellix/levels/00058.json"));
}

// Whatever the cause, a failed upload must leave the level new and unsaved and name the reason in
// the popup. The cases differ in where the failure arises: the server's refusal, a missing
// password, a dead connection, and an address over which the password may not be sent.
TEST_F(Online, AFailedUploadKeepsTheUnsavedFlag) {
    const struct {
        const char* what;
        std::string server;
        std::string password;
        const char* text;
        bool listAnswers;  // the list request ends soon (no name to look up)
    } cases[] = {
        {"wrong password", base, "nope", "refused the upload password", true},
        {"no password", base, "", "No upload password is set", true},
        {"server down", "http://127.0.0.1:1/", "pw12", "Check your internet connection", true},
        // Not this machine's loopback name, though the list's connection fails at once.
        {"plain http elsewhere", "http://0.0.0.0:1/", "pw12", "must be an https", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.server, c.password);
        // The list's own request ends first (an error there is closed like the panel does).
        if (c.listAnswers)
            StepUntil([&] {
                // The list request has ended when its popup closes or its text turns into an
                // error; most of these addresses cannot promise success, so the outcome is not
                // asserted.
                return !editor->fetchingPopup.shown || editor->fetchingPopup.text != "Fetching...";
            });
        editor->fetchingPopup.shown = false;
        editor->NewLevel();
        RightClick(Vector3(3, 0, 3));
        editor->Save();
        ASSERT_TRUE(StepUntil([&] { return Idle(); }));
        EXPECT_TRUE(editor->hasMadeChanges);
        EXPECT_EQ(editor->currentLevelId, -1);
        EXPECT_NE(editor->savingPopup.text.find(c.text), std::string::npos)
            << editor->savingPopup.text;
        // The error waits half a second, then a click closes it.
        script.Tap(Next() + 40, Vector2(5, 5));
        // At 60 frames a second the half second lasts 30 frames. The tap falls on the 41st frame
        // from here, past that delay, and 45 frames are enough to include it.
        Step(45);
        EXPECT_FALSE(editor->savingPopup.shown);
        // Opens the way for the next case: the loop calls Open again, which needs the old editor
        // gone and a clean engine with the platform installed.
        canvas.reset();
        editor.reset();
        platform->Uninstall();
        engine::Engine::Reset();
        platform->Install();
    }
    // Checked once after the loop, as none of the cases may have left a level on the server.
    EXPECT_FALSE(fs::exists(tree / "games/pellix/levels/00001.json"));
}

TEST_F(Online, TheListAndADownloadComeFromTheServer) {
    // Stores a level directly on the server under a chosen id and returns the HTTP status, so the
    // list can be prepared without the editor.
    auto post = [&](const std::string& id, const std::string& data) {
        return server->Client()
            ->Post("/games/pellix/save_level.php", {{"password", "pw12"}},
                   httplib::Params{{"id", id}, {"data", data}})
            ->status;
    };
    ASSERT_EQ(post("7", SliderLevel()), 200);
    ASSERT_EQ(post("12", SmallLevelJson()), 200);
    Open(base, "pw12");
    ASSERT_TRUE(StepUntil([&] { return !editor->fetchingPopup.shown; }));
    ASSERT_EQ(editor->rows.size(), 2u);
    EXPECT_EQ(editor->rows[0].title, "Level 7");
    EXPECT_NE(editor->rows[0].subtitle.find("Created: "), std::string::npos);
    EXPECT_NE(editor->rows[0].subtitle.find(" / Updated: "), std::string::npos);
    editor->LoadLevel(7);
    // LoadLevel only starts the request, and the current id changes together with the geometry
    // when the answer is processed in a later frame.
    EXPECT_EQ(editor->currentLevelId, -1);  // not until the record is in
    ASSERT_TRUE(StepUntil([&] { return !editor->fetchingPopup.shown; }));
    EXPECT_EQ(editor->currentLevelId, 7);
    EXPECT_TRUE(editor->shooter().lineMode);
    EXPECT_FALSE(editor->menuShown);
    // A missing level leaves the editor on level 7.
    editor->LoadLevel(99);
    StepUntil([&] { return editor->fetchingPopup.text != "Downloading..."; });
    EXPECT_NE(editor->fetchingPopup.text.find("ERROR DOWNLOADING!"), std::string::npos);
    EXPECT_EQ(editor->currentLevelId, 7);
    EXPECT_TRUE(editor->shooter().lineMode);
    // A duplicate is a new level with the same geometry.
    editor->fetchingPopup.shown = false;
    // The copy has no id, so saving it would create a level and leave 12 alone. The slider of
    // level 7 disappearing shows that the geometry really came from 12.
    editor->DuplicateLevel(12);
    ASSERT_TRUE(StepUntil([&] { return !editor->fetchingPopup.shown; }));
    EXPECT_EQ(editor->currentLevelId, -1);
    EXPECT_EQ(editor->levelTitle, "NEW LEVEL");
    EXPECT_FALSE(editor->shooter().lineMode);
}

TEST_F(Online, TheUploadPasswordDoesNotFollowARedirect) {
    // A server that sends uploads on elsewhere, and the elsewhere that notes what reached it.
    httplib::Server catcher, redirector;
    // Atomic because the handler runs on the server's threads while the test reads the count on
    // its own.
    std::atomic<int> caught{0};
    catcher.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        caught += 1;
        res.set_content("1", "text/plain");
    });
    // Binding comes before the threads start, since the port is needed for the redirect target.
    const int catcherPort = catcher.bind_to_any_port("127.0.0.1");
    redirector.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        // Status 307 tells a client to repeat the same method and body at the new address, so a
        // client that followed it would deliver the upload there.
        res.status = 307;
        res.set_header("Location", "http://127.0.0.1:" + std::to_string(catcherPort) +
                                       "/games/pellix/save_level.php");
    });
    // Answers the list request with an empty list, so opening the editor succeeds and only the
    // upload meets the redirect.
    redirector.Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("[]", "application/json");
    });
    const int redirectorPort = redirector.bind_to_any_port("127.0.0.1");
    std::thread a([&] { catcher.listen_after_bind(); });
    std::thread b([&] { redirector.listen_after_bind(); });
    Open("http://127.0.0.1:" + std::to_string(redirectorPort) + "/", "pw12");
    ASSERT_TRUE(StepUntil([&] { return !editor->fetchingPopup.shown; }));
    editor->NewLevel();
    RightClick(Vector3(3, 0, 3));
    editor->Save();
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
    EXPECT_EQ(caught.load(), 0);
    EXPECT_TRUE(editor->hasMadeChanges);
    EXPECT_NE(editor->savingPopup.text.find("ERROR SAVING FILE!"), std::string::npos);
    // listen_after_bind returns only once its server is stopped, so joining first would wait
    // forever.
    catcher.stop();
    redirector.stop();
    a.join();
    b.join();
}

// The scheme is matched without regard to case, and plain http passes only when the whole host is
// a loopback name. A host that merely begins with the loopback address is a different machine, and
// in a URL the part before an @ is user information, with the real host after it. Without a scheme
// or a host the answer is no.
TEST(EditorSettingsTest, SecretsTravelOnlyOverHttpsOrToThisMachine) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://levels.example.org/", true},
        {"HTTPS://levels.example.org", true},
        {"http://127.0.0.1:8780/", true},
        {"http://localhost/", true},
        {"http://[::1]:8780/", true},
        {"http://levels.example.org/", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"ftp://127.0.0.1/", false},
        {"levels.example.org", false},
        {"https://", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PellixEditor::AddressAllowsSecrets(c.url), c.allowed) << c.url;
}

TEST(EditorSettingsTest, APasswordInAFileOthersCanReadIsIgnored) {
    const auto folder = MakeTempFolder("editor-settings");
    PellixEditor::EditorSettings s;
    s.server = "https://levels.example.org/";
    s.password = "ab12";
    ASSERT_TRUE(s.Save(folder));
    struct stat st {};
    ASSERT_EQ(::stat((folder / "editor.json").c_str(), &st), 0);
    // The mask 077 selects the group and other permission bits, so Save must have left access to
    // the owner alone.
    EXPECT_EQ(st.st_mode & 077, 0u);
    ::unsetenv("PELLIX_LEVEL_PASSWORD");
    ::unsetenv("PELLIX_LEVEL_SERVER");
    // The environment variables are cleared beforehand because they could hide what the file
    // supplies.
    auto loaded = PellixEditor::EditorSettings::Load(folder);
    EXPECT_EQ(loaded.password, "ab12");
    EXPECT_EQ(loaded.Base(), "https://levels.example.org/");
    ::chmod((folder / "editor.json").c_str(), 0644);
    // Mode 0644 leaves 044 under the mask, meaning that others can read the file, so the password
    // is dropped and one problem is reported.
    loaded = PellixEditor::EditorSettings::Load(folder);
    EXPECT_TRUE(loaded.password.empty());
    ASSERT_EQ(loaded.problems.size(), 1u);
    // The message must not repeat the password it complains about.
    EXPECT_EQ(loaded.problems[0].find("ab12"), std::string::npos);
    ::setenv("PELLIX_LEVEL_PASSWORD", "zz99", 1);
    // The file still has its open mode here, so this also shows that a password from the
    // environment does not depend on the file's permissions.
    EXPECT_EQ(PellixEditor::EditorSettings::Load(folder).password, "zz99");
    ::unsetenv("PELLIX_LEVEL_PASSWORD");
    fs::remove_all(folder);
}

}  // namespace
