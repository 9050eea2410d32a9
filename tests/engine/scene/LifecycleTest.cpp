/*
 * Pins down when behaviour callbacks run and when destroyed objects really go away. The tests
 * build small scenes, mostly from Recorders, step them with Frames and compare the drained log
 * with an exact list, so a missing, extra or misplaced call fails. Each TakeLog empties the log,
 * so a comparison covers just what happened since the one before. The pattern they fix is that
 * Awake, OnEnable and OnDisable answer a state change at once, Start waits for a frame, and
 * destruction waits for the end of one. The later tests cover component queries, a custom
 * transform type and the order of stages within a frame.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/Object.h"

using namespace pellix::engine;
using namespace scenetest;

using Lifecycle = EngineTest;

TEST_F(Lifecycle, CallbacksInOrder) {
    Recorder* a = Make("a");
    EXPECT_EQ(TakeLog(), (Strings{"a.Awake", "a.OnEnable"}));  // at once, not at the next frame
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"a.Start", "a.Update"}));
    Frames(2);
    EXPECT_EQ(TakeLog(), (Strings{"a.Update", "a.Update"}));
    Destroy(a->gameObject());
    EXPECT_TRUE(TakeLog().empty());  // deferred
    Frames(1);
    // The frame that carries out the destruction logs no Update: an object marked before the frame
    // begins is already skipped.
    EXPECT_EQ(TakeLog(), (Strings{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(Engine::objectCount(), 0u);
}

TEST_F(Lifecycle, UpdateInCreationOrderAndObjectsMadeDuringUpdateWaitAFrame) {
    Recorder* a = Make("a");
    Make("b");
    Make("c");
    a->onUpdate = [](Recorder& self) {
        if (Time::frameCount() == 1) {
            Make("d");
            self.onUpdate = nullptr;
        }
    };
    // Drops the Awake and OnEnable entries of the three Make calls, so the next list starts with
    // the frame itself.
    TakeLog();
    Frames(1);
    // d wakes in the middle of a's Update, but the start pass of frame 1 is already over. Its
    // Start and first Update therefore come in frame 2.
    EXPECT_EQ(TakeLog(), (Strings{"a.Start", "b.Start", "c.Start", "a.Update", "d.Awake",
                                  "d.OnEnable", "b.Update", "c.Update"}));
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"d.Start", "a.Update", "b.Update", "c.Update", "d.Update"}));
}

TEST_F(Lifecycle, ObjectsMadeInStartStartInTheSameFrame) {
    // Creates its child during the start pass rather than the update pass. That pass also takes in
    // behaviours added while it runs, so the child starts and updates in the same frame, unlike d
    // in the test above.
    struct Spawner : Behaviour {
        void Start() override {
            Note("s.Start");
            Make("child", transform());
        }
        void Update() override { Note("s.Update"); }
    };
    GameObject::Create("s")->AddComponent<Spawner>();
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"s.Start", "child.Awake", "child.OnEnable", "child.Start",
                                  "s.Update", "child.Update"}));
}

TEST_F(Lifecycle, DestroyDuringUpdateIsDeferredAndSkipsLaterCallbacks) {
    Recorder* a = Make("a");
    Recorder* b = Make("b");
    // With LateUpdate logged for both, its absence from the list below proves that marked objects
    // are skipped in that stage too.
    b->logLate = true;
    a->logLate = true;
    // The weak reference still yields b while b is only marked, and turns null once the frame's
    // end has freed it.
    WeakRef<Recorder> weakB(b);
    GameObject* bObject = b->gameObject();
    Frames(1);
    TakeLog();
    a->onUpdate = [&](Recorder& self) {
        Destroy(bObject);
        Destroy(self.gameObject());
        // Still there, only marked, until the end of the frame.
        EXPECT_TRUE(bObject->isDestroyed());
        EXPECT_EQ(bObject->name(), "b");
        EXPECT_EQ(weakB.get(), b);
        self.onUpdate = nullptr;
    };
    Frames(1);
    // b was marked before its turn, so it gets no Update. Teardown follows the order of the
    // Destroy calls, b before a, not the order of creation.
    EXPECT_EQ(TakeLog(),
              (Strings{"a.Update", "b.OnDisable", "b.OnDestroy", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(weakB.get(), nullptr);
    EXPECT_EQ(Engine::objectCount(), 0u);
    EXPECT_EQ(Engine::behaviourCount(), 0u);
}

TEST_F(Lifecycle, DestroyingAParentFreesChildrenAndComponentsAlone) {
    Recorder* parent = Make("p");
    Recorder* child = Make("c", parent->transform());
    Recorder* extra = parent->gameObject()->AddComponent<Recorder>("x");
    Frames(1);
    TakeLog();
    Destroy(extra);
    Destroy(child->gameObject());  // queued on its own before its parent
    Destroy(parent->gameObject());
    Frames(1);
    Strings log = TakeLog();
    // Teardown again follows the queue. The child is torn down once, although both its own entry
    // and its parent's cover it, and nothing updates in this frame because everything was marked
    // before it began.
    EXPECT_EQ(log, (Strings{"x.OnDisable", "x.OnDestroy", "c.OnDisable", "c.OnDestroy",
                            "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(Engine::objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    Recorder* a = Make("a");
    Recorder* b = a->gameObject()->AddComponent<Recorder>("b");
    Frames(1);
    TakeLog();
    Destroy(b);
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"a.Update", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(a->gameObject()->GetComponent<Recorder>(), a);
    // The two left are the Transform and the first Recorder.
    EXPECT_EQ(a->gameObject()->components().size(), 2u);
    Destroy(a->transform());  // the Transform takes the object with it
    Frames(1);
    EXPECT_EQ(Engine::objectCount(), 0u);
}

TEST_F(Lifecycle, ActivationAndEnabling) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    // The child's own flag stays true while the hierarchy answer is false, because an inactive
    // ancestor overrides it.
    Recorder* child = Make("c", parent->transform());
    // Awake waits until the object is active in the hierarchy.
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    EXPECT_TRUE(child->gameObject()->activeSelf());
    Frames(1);
    EXPECT_TRUE(TakeLog().empty());
    parent->SetActive(true);
    EXPECT_EQ(TakeLog(), (Strings{"c.Awake", "c.OnEnable"}));
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"c.Start", "c.Update"}));
    child->SetEnabled(false);
    Frames(1);
    // SetEnabled logs OnDisable on the spot, and the frame after it adds no Update.
    EXPECT_EQ(TakeLog(), (Strings{"c.OnDisable"}));
    child->SetEnabled(true);
    parent->SetActive(false);
    // Both changes take effect without a frame between them. Awake is not repeated, since it runs
    // once in a component's life.
    EXPECT_EQ(TakeLog(), (Strings{"c.OnEnable", "c.OnDisable"}));
    Frames(1);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Lifecycle, DisabledBehaviourStartsWhenFirstEnabled) {
    GameObject* go = GameObject::Create("a");
    struct Late : Recorder {
        // Disables itself in the constructor, before AddComponent gets to its callbacks. Awake
        // depends on the object being active and so still runs, while OnEnable and Start stay
        // pending until SetEnabled(true).
        Late() : Recorder("l") { SetEnabled(false); }
    };
    Late* l = go->AddComponent<Late>();
    EXPECT_EQ(TakeLog(), (Strings{"l.Awake"}));
    Frames(2);
    EXPECT_TRUE(TakeLog().empty());
    l->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(TakeLog(), (Strings{"l.OnEnable", "l.Start", "l.Update"}));
}

TEST_F(Lifecycle, ComponentQueries) {
    struct Marker : Component {
        int value = 0;
    };
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root->transform());
    GameObject* leaf = GameObject::Create("leaf", mid->transform());
    auto* m = leaf->AddComponent<Marker>();
    m->value = 7;
    // GetComponent looks at its own object alone, while the InChildren form walks down the tree
    // and finds the marker two levels below.
    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
    // The search towards the parents begins with the object itself, so leaf's own Transform is the
    // answer, not mid's.
    EXPECT_EQ(leaf->GetComponentInParent<Transform>(), leaf->transform());
    EXPECT_EQ(m->GetComponentInParent<Marker>(), m);
    EXPECT_EQ(m->GetComponent<Transform>(), leaf->transform());
    mid->SetActive(false);
    // By default an inactive object hides its whole subtree from the search; passing true includes
    // it.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m);
    std::vector<Transform*> all;
    root->GetComponentsInChildren<Transform>(all, true);
    // One Transform each for root, mid and leaf, so the starting object counts as well.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(GameObject::Find("leaf"), nullptr);  // inactive
    mid->SetActive(true);
    EXPECT_EQ(GameObject::Find("leaf"), leaf);
    // The path is relative to the transform it is called on, with one child name per step, so root
    // itself is not named.
    EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
    EXPECT_EQ(root->transform()->Find("mid/none"), nullptr);
}

TEST_F(Lifecycle, CustomTransformType) {
    struct Rect : Transform {
        float width = 100;
        int parentChanges = 0;
        void OnTransformParentChanged() override { ++parentChanges; }
    };
    GameObject* canvas = GameObject::Create("canvas");
    GameObject* panel = GameObject::CreateWith<Rect>("panel");
    auto* rect = panel->GetComponent<Rect>();
    ASSERT_NE(rect, nullptr);
    // CreateWith makes the Rect serve as the object's one Transform instead of adding it beside a
    // plain one.
    EXPECT_EQ(static_cast<Transform*>(rect), panel->transform());
    panel->transform()->SetParent(canvas->transform(), false);
    EXPECT_EQ(rect->parentChanges, 1);
}

TEST_F(Lifecycle, FrameStagesAndHooksRunInOrder) {
    Recorder* a = Make("a");
    a->logLate = true;
    // Runs to its first NextFrame when started, so it logs once in each later frame, between
    // Update and LateUpdate.
    a->StartRoutine([]() -> Routine {
        for (;;) {
            co_await NextFrame();
            Note("routine");
        }
    });
    int before = Engine::AddFrameHook(FrameStage::BeforeUpdate, [] { Note("before"); });
    Engine::AddFrameHook(FrameStage::AfterUpdate, [] { Note("after"); });
    Engine::SetRenderHook([] { Note("render"); });
    // A settling frame takes Start out of the way, so the list below holds one ordinary frame.
    Frames(1);
    TakeLog();
    Frames(1);
    EXPECT_EQ(TakeLog(),
              (Strings{"before", "a.Update", "routine", "a.LateUpdate", "after", "render"}));
    Engine::RemoveFrameHook(before);
    Frames(1);
    EXPECT_EQ(TakeLog().front(), "a.Update");
}
