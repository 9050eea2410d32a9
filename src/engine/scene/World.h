/*
 * Keeps the state of the running game in one World. `objects` owns the game objects; the
 * behaviour, start and destroy lists hold plain pointers, so freeing anything must also blank its
 * entries there. Requests gather in pendingStart, the destroy lists and pendingLoad, and Frame
 * works them off in a fixed order.
 */
#pragma once
// Internal: the engine's object tables, queues and routine scheduler behind GameObject,
// SceneManager and Engine. Not for game code.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace pellix::engine::detail {

// An entry with an empty handle is a hole: its routine has ended or been stopped, and
// CompactRoutines will drop it.
struct RoutineEntry {
    Routine::Handle handle;
    GameObject* object = nullptr;
    Behaviour* behaviour = nullptr;  // nullptr when started on the object itself
    uint64_t id = 0;
    bool running = false;
    // Set when a stop arrives while the routine is executing; RunRoutine acts on it after the
    // routine suspends.
    bool stopRequested = false;
};

struct FrameHookEntry {
    int id = 0;
    FrameStage stage = FrameStage::BeforeUpdate;
    // An empty function marks an entry to be skipped and erased at the end of the frame.
    std::function<void()> fn;
};

class World {
public:
    static World& Get();

    // Objects.
    GameObject* CreateObject(std::string name, Transform* parent,
                             std::unique_ptr<Transform> transform);
    void AddComponent(GameObject* go, std::unique_ptr<Component> component);
    void SetActive(GameObject* go, bool active);
    void UpdateHierarchyActive(GameObject* go);
    void RefreshBehaviour(Behaviour* b);
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* go);
    void KeepAcrossLoads(GameObject* go);
    Scene* SceneOf(const GameObject* go) const;
    std::vector<GameObject*>& SiblingList(Transform* t);

    // Routines.
    RoutineId StartRoutine(GameObject* go, Behaviour* b, Routine routine);
    void StopRoutine(RoutineId id, GameObject* go, Behaviour* b);
    void StopRoutinesOf(GameObject* go, Behaviour* b);

    // Frame.
    void Frame(float dt);
    bool LoadScene(std::string_view name);
    void Reset();
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);

    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Behaviour*> behaviours;  // creation order; nullptr holes until compacted
    // Entries turn null when a behaviour is freed before its Start, or once it has been taken out
    // for starting.
    std::vector<Behaviour*> pendingStart;
    std::vector<GameObject*> destroyObjects;
    std::vector<Component*> destroyComponents;
    std::vector<RoutineEntry> routines;
    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> keepScene;
    // The transparent comparator lets LoadScene look up a string_view without building a string.
    std::map<std::string, SceneBuilder, std::less<>> builders;
    std::string pendingLoad;
    // Tells whether pendingLoad counts; the name itself is moved out and says nothing reliable
    // afterwards.
    bool hasPendingLoad = false;
    bool loading = false;
    bool inFrame = false;
    bool quit = false;
    int loadCount = 0;
    std::function<void()> renderHook;
    std::vector<FrameHookEntry> hooks;
    int nextHookId = 1;

private:
    World();
    void MarkPending(GameObject* go);
    void FreeObject(GameObject* go);
    void FreeComponent(Component* c);
    void NotifyGone(Behaviour* b);
    void ForgetBehaviour(Behaviour* b);
    void ProcessDestroys();
    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);
    void RunRoutine(size_t index);
    void StopEntry(size_t index);
    void StepRoutines();
    void CompactBehaviours();
    void CompactRoutines();
    void LoadSceneNow(const std::string& name);
    void RunHooks(FrameStage stage);

    // Spare buffer for FreeObject, kept between calls to save allocations; its contents mean
    // nothing outside that function.
    std::vector<GameObject*> subtree_;
    uint64_t nextRoutineId_ = 1;
    // Set when a slot is emptied, so that compaction costs nothing in frames without removals.
    bool behaviourHoles_ = false;
    bool routineHoles_ = false;
    // Nesting depth of code walking the routine list by index; compaction waits for 0.
    int routineWalkers_ = 0;
};

}  // namespace pellix::engine::detail
