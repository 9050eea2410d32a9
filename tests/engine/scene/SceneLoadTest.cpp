/*
 * Loads small scenes by name and checks, through the text log the scene objects write, what is
 * destroyed, what is kept and in which order things run. RegisterScenes stores two builders, and a
 * builder runs when its scene is loaded. TakeLog hands over the log and empties it, so a test
 * calls it just before the step it wants to observe. Outside a frame a load is finished when
 * LoadScene returns; inside a frame it waits for the frame's end.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/SingleInstance.h"

using namespace pellix::engine;
using namespace scenetest;

namespace {

using SceneLoad = EngineTest;

// The log lines carry the object's name, so a test can tell the menu's manager from the board's.
class Manager : public SceneInstance<Manager> {
public:
    void Awake() override { Note("Manager.Awake " + gameObject()->name()); }
    void OnDestroy() override { Note("Manager.OnDestroy " + gameObject()->name()); }
};

class Audio : public ProcessInstance<Audio> {
public:
    void Awake() override { Note("Audio.Awake " + gameObject()->name()); }
    void Update() override { ++updates; }
    // Frames this instance has run, which shows that it went on across a load instead of being
    // rebuilt.
    int updates = 0;
};

// Both scenes hold an Audio and a Manager under different object names, so going from Menu to
// Board makes the new pair meet the old one.
void RegisterScenes() {
    SceneManager::RegisterScene("Menu", [](Scene& scene) {
        Note("build " + scene.name());
        Make("menu.a");
        // The inner call is evaluated first, so menu.root exists before menu.b is made beneath it.
        Make("menu.b", Make("menu.root")->transform());
        GameObject::Create("audio")->AddComponent<Audio>();
        GameObject::Create("manager")->AddComponent<Manager>();
    });
    SceneManager::RegisterScene("Board", [](Scene& scene) {
        Note("build " + scene.name());
        Make("board.a");
        GameObject::Create("audio2")->AddComponent<Audio>();
        GameObject::Create("manager2")->AddComponent<Manager>();
    });
}

}  // namespace

TEST_F(SceneLoad, LoadReplacesTheSceneButKeepsDontDestroyOnLoad) {
    RegisterScenes();
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    Recorder* kept = Make("kept");
    Recorder* keptChild = Make("kept.child", kept->transform());
    DontDestroyOnLoad(keptChild->gameObject());  // keeps its root, so both
    // The call above named the child, yet it is the parent that is checked here: a whole tree
    // moves, not a single object.
    EXPECT_EQ(kept->gameObject()->scene(), &SceneManager::GetDontDestroyOnLoadScene());
    Frames(1);
    TakeLog();

    ASSERT_TRUE(SceneManager::LoadScene("Board"));
    Strings log = TakeLog();
    // Captures the log by reference, so the same lambda searches the new lines after log is
    // reassigned below.
    auto has = [&](const std::string& s) {
        return std::find(log.begin(), log.end(), s) != log.end();
    };
    EXPECT_TRUE(has("menu.a.OnDestroy"));
    EXPECT_TRUE(has("menu.b.OnDestroy"));
    EXPECT_TRUE(has("menu.root.OnDestroy"));
    EXPECT_TRUE(has("Manager.OnDestroy manager"));
    EXPECT_FALSE(has("kept.OnDestroy"));
    EXPECT_TRUE(has("build Board"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Board");
    EXPECT_EQ(GameObject::Find("menu.a"), nullptr);
    EXPECT_EQ(GameObject::Find("kept.child"), keptChild->gameObject());
    // Menu and Board make two; moving objects to the kept scene does not count as a load.
    EXPECT_EQ(SceneManager::loadCount(), 2);
    // Start of a freshly built object comes with the next frame, not with the load, so
    // board.a.Start needs this one.
    Frames(1);
    log = TakeLog();
    EXPECT_TRUE(has("kept.Update"));
    EXPECT_TRUE(has("board.a.Start"));
}

TEST_F(SceneLoad, LoadDuringAFrameHappensAtItsEnd) {
    RegisterScenes();
    SceneManager::LoadScene("Menu");
    Recorder* trigger = GameObject::Find("menu.a")->GetComponent<Recorder>();
    Frames(1);
    // The hook runs in the middle of a frame: the request is accepted and marked pending, while
    // Menu stays the active scene.
    trigger->onUpdate = [](Recorder&) {
        EXPECT_TRUE(SceneManager::LoadScene("Board"));
        EXPECT_TRUE(SceneManager::isLoadPending());
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    };
    TakeLog();
    Frames(1);
    Strings log = TakeLog();
    // The rest of the frame still ran on the old scene before the load.
    auto pos = [&](const std::string& s) {
        // An entry that is not in the log gets log.size(), so the left side of each comparison
        // below must really have been logged.
        return std::find(log.begin(), log.end(), s) - log.begin();
    };
    EXPECT_LT(pos("menu.b.Update"), pos("menu.a.OnDestroy"));
    EXPECT_LT(pos("menu.a.OnDestroy"), pos("build Board"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Board");
    EXPECT_FALSE(SceneManager::isLoadPending());
}

// A name without a builder is refused before anything is torn down, so the current scene and its
// objects stay.
TEST_F(SceneLoad, UnknownSceneChangesNothing) {
    RegisterScenes();
    SceneManager::LoadScene("Menu");
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_NE(GameObject::Find("menu.a"), nullptr);
}

TEST_F(SceneLoad, UnloadEndsRoutinesOfTheScene) {
    RegisterScenes();
    SceneManager::LoadScene("Menu");
    int ended = 0;
    // Lives inside the endless routine below, so its destructor can run only when the routine
    // itself is destroyed from outside.
    struct OnEnd {
        int* counter;
        ~OnEnd() { ++*counter; }
    };
    auto* host = GameObject::Find("menu.a")->GetComponent<Recorder>();
    host->StartRoutine([&ended]() -> Routine {
        OnEnd e{&ended};
        for (;;)
            co_await NextFrame();
    });
    Frames(2);
    EXPECT_EQ(ended, 0);
    SceneManager::LoadScene("Board");
    // Exactly one: the routine was destroyed together with its host, and not a second time.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Engine::routineCount(), 0u);
}

TEST_F(SceneLoad, SingleInstancesPerSceneAndPerProcess) {
    RegisterScenes();
    SceneManager::LoadScene("Menu");
    Manager* menuManager = Manager::instance;
    Audio* audio = Audio::instance;
    ASSERT_NE(menuManager, nullptr);
    ASSERT_NE(audio, nullptr);
    // The menu's builder made this object, but a process-wide instance moves itself to the kept
    // scene.
    EXPECT_EQ(audio->gameObject()->scene(), &SceneManager::GetDontDestroyOnLoadScene());
    Frames(1);
    TakeLog();

    SceneManager::LoadScene("Board");
    Strings log = TakeLog();
    // The scene's manager went with its scene; the board's own became the instance.
    EXPECT_NE(Manager::instance, nullptr);
    // Had the menu's manager still held the place, manager2 would have been the one removed, as
    // manager3 is below.
    EXPECT_EQ(Manager::instance->gameObject()->name(), "manager2");
    // The process-wide one stayed; the board's duplicate never woke and removes itself.
    EXPECT_EQ(Audio::instance, audio);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Audio.Awake audio2"), 0);
    // Removal takes two steps: the duplicate is marked destroyed at once but can still be found by
    // name until the next frame has run.
    GameObject* duplicate = GameObject::Find("audio2");
    ASSERT_NE(duplicate, nullptr);
    EXPECT_TRUE(duplicate->isDestroyed());
    Frames(1);
    EXPECT_EQ(GameObject::Find("audio2"), nullptr);
    // One update from the frame before the load and one from the frame after it; the load itself
    // adds none.
    EXPECT_EQ(audio->updates, 2);

    // A duplicate within the same scene is removed the same way.
    GameObject::Create("manager3")->AddComponent<Manager>();
    Frames(1);
    EXPECT_EQ(GameObject::Find("manager3"), nullptr);
    EXPECT_EQ(Manager::instance->gameObject()->name(), "manager2");

    // Destroying the instance clears it.
    Destroy(Manager::instance->gameObject());
    Frames(1);
    EXPECT_EQ(Manager::instance, nullptr);
    // Loads leave the process-wide instance alone, so it takes a reset of the engine to clear it.
    Engine::Reset();
    EXPECT_EQ(Audio::instance, nullptr);
}

TEST_F(SceneLoad, ObjectsFollowTheirRootsScene) {
    SceneManager::RegisterScene("Empty", [](Scene&) {});
    SceneManager::RegisterScene("Chain", [](Scene&) {
        Note("build Chain");
        SceneManager::LoadScene("Empty");  // a builder asking for another scene gets it next
    });
    SceneManager::LoadScene("Empty");
    GameObject* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    GameObject* loose = GameObject::Create("loose");
    loose->transform()->SetParent(keeper->transform());  // now kept with its new root
    GameObject* leaving = GameObject::Create("leaving", keeper->transform());
    leaving->transform()->SetParent(nullptr);  // a root of the kept scene still
    EXPECT_EQ(leaving->scene(), &SceneManager::GetDontDestroyOnLoadScene());
    SceneManager::LoadScene("Chain");
    // Empty's builder logs nothing and these objects carry no Recorder, so this one line is the
    // whole log.
    EXPECT_EQ(TakeLog(), (Strings{"build Chain"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Empty");
    // Empty, Chain, then Empty again at Chain's request.
    EXPECT_EQ(SceneManager::loadCount(), 3);
    EXPECT_EQ(GameObject::Find("loose"), loose);
    EXPECT_EQ(GameObject::Find("leaving"), leaving);
    Engine::Reset();  // the kept objects go too
    EXPECT_EQ(Engine::objectCount(), 0u);
}
