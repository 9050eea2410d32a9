/*
 * Runs the lifetime of objects, behaviours and routines, one Frame at a time. Callbacks may
 * re-enter this code almost anywhere, so lists are walked by index, removed behaviours and
 * routines leave empty slots until a compaction, and state flags change before the callback they
 * guard. Destroy only marks and queues; ProcessDestroys frees the queued things after the late
 * updates and before rendering, while DestroyImmediate frees at once. Scene loads asked for during
 * a frame wait until its end.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace pellix::engine::detail {
namespace {

// Forwards the platform's pause/focus notifications to behaviours.
class BehaviourBroadcaster final : public AppEventListener {
public:
    void OnApplicationPause(bool paused) override { World::Get().BroadcastPause(paused); }
    void OnApplicationFocus(bool focused) override { World::Get().BroadcastFocus(focused); }
};

// One shared instance, so that registering it again hands Input the same pointer as before.
BehaviourBroadcaster& Broadcaster() {
    static BehaviourBroadcaster b;
    return b;
}

// A scene load whose builder keeps requesting further loads is cut off after this many.
constexpr int kMaxChainedLoads = 16;

}  // namespace

World& World::Get() {
    // Never destroyed: objects are not torn down during static destruction (Engine::Reset does
    // that explicitly), so no callback runs after other statics are gone.
    static World* world = new World();
    return *world;
}

// The unnamed active scene lets objects be created before any scene is loaded.
World::World()
    : activeScene(std::make_unique<Scene>("")),
      keepScene(std::make_unique<Scene>("DontDestroyOnLoad")) {
    keepScene->keepAcrossLoads_ = true;
    Input::AddListener(&Broadcaster());
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(std::string name, Transform* parent,
                                std::unique_ptr<Transform> transform) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), std::move(transform)));
    GameObject* go = owned.get();
    // The object's own index in the table, which lets FreeObject remove it without a search.
    go->slot_ = objects.size();
    objects.push_back(std::move(owned));
    // A child gets no scene_ of its own; SceneOf climbs to the root for it. Under a parent already
    // marked for destruction the child is marked too, because it will be freed along with that
    // parent.
    if (parent) {
        Transform* t = go->transform_;
        t->parent_ = parent;
        parent->children_.push_back(t);
        go->activeInHierarchy_ = parent->gameObject_->activeInHierarchy_;
        if (parent->gameObject_->destroyPending_) MarkPending(go);
    } else {
        go->scene_ = activeScene.get();
        activeScene->roots_.push_back(go);
    }
    return go;
}

// The component is fully attached before RefreshBehaviour, because Awake and OnEnable can run
// inside this call and may look at the object and its components.
void World::AddComponent(GameObject* go, std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = go;
    if (go->destroyPending_) c->destroyPending_ = true;
    go->components_.push_back(std::move(component));
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        b->listIndex_ = behaviours.size();
        behaviours.push_back(b);
        RefreshBehaviour(b);
    }
}

// Brings a behaviour in line with the current active and enabled state: Awake once, on the first
// active moment, then OnEnable or OnDisable on a change, then a place in the Start queue. Calling
// it again without a change does nothing. A disabled behaviour on an active object still gets
// Awake, but neither OnEnable nor Start.
void World::RefreshBehaviour(Behaviour* b) {
    GameObject* go = b->gameObject_;
    if (!go || b->inert_) return;
    if (!go->activeInHierarchy_) {
        if (b->enableNotified_) {
            b->enableNotified_ = false;
            b->OnDisable();
        }
        return;
    }
    if (!b->awoken_) {
        b->awoken_ = true;
        // A refused claim makes the behaviour inert for good: it gets no Awake, and NotifyGone
        // later skips its OnDisable and OnDestroy.
        if (!b->ClaimBeforeAwake()) {
            b->inert_ = true;
            return;
        }
        b->Awake();
        if (b->inert_) return;
    }
    // Worked out only after Awake, which may itself have disabled the behaviour or deactivated the
    // object.
    bool want = b->enabled_ && go->activeInHierarchy_;
    if (want && !b->enableNotified_) {
        b->enableNotified_ = true;
        b->OnEnable();
    } else if (!want && b->enableNotified_) {
        b->enableNotified_ = false;
        b->OnDisable();
    }
    // Computed again because OnEnable or OnDisable may have changed the state. The queuedForStart_
    // flag keeps a behaviour from entering the queue twice.
    want = b->enabled_ && go->activeInHierarchy_;
    if (want && !b->started_ && !b->queuedForStart_ && !b->destroyPending_) {
        b->queuedForStart_ = true;
        pendingStart.push_back(b);
    }
}

// activeSelf_ holds the object's own setting; whether it is really active also depends on its
// ancestors and is derived in UpdateHierarchyActive.
void World::SetActive(GameObject* go, bool active) {
    if (go->activeSelf_ == active) return;
    go->activeSelf_ = active;
    UpdateHierarchyActive(go);
}

void World::UpdateHierarchyActive(GameObject* go) {
    Transform* parent = go->transform_->parent_;
    bool now = go->activeSelf_ && (!parent || parent->gameObject_->activeInHierarchy_);
    // When the effective state stays the same, nothing below can change either, so the walk stops.
    // Activating a child under an inactive parent gives true && false = false, equal to the stored
    // value; the setting takes effect once the parent becomes active.
    if (now == go->activeInHierarchy_) return;
    go->activeInHierarchy_ = now;
    // Routines belong to active objects only.
    if (!now) StopRoutinesOf(go, nullptr);
    // Index loops: callbacks may add components or children.
    for (size_t i = 0; i < go->components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get())) RefreshBehaviour(b);
    // Children come after the object's own components, so a parent's behaviours are notified
    // before those of its descendants.
    for (size_t i = 0; i < go->transform_->children_.size(); ++i)
        UpdateHierarchyActive(go->transform_->children_[i]->gameObject_);
}

// Only a root's scene_ is consulted, so moving a root to another scene moves its whole tree
// without touching the descendants.
Scene* World::SceneOf(const GameObject* go) const {
    const Transform* t = go->transform_;
    while (t->parent_)
        t = t->parent_;
    return t->gameObject_->scene_;
}

std::vector<GameObject*>& World::SiblingList(Transform* t) {
    // Only for roots: their list is their scene's root list.
    return SceneOf(t->gameObject_)->roots_;
}

// Marks the whole subtree without queuing or freeing anything. Marked behaviours are passed over
// by Start, Update, LateUpdate and the broadcasts from this moment on.
void World::MarkPending(GameObject* go) {
    go->destroyPending_ = true;
    for (auto& c : go->components_)
        c->destroyPending_ = true;
    for (Transform* child : go->transform_->children_)
        MarkPending(child->gameObject_);
}

// Only the top of the subtree is queued, since FreeObject takes the descendants with it. A second
// request, or one for an object inside a subtree already marked, returns at the first line.
void World::Destroy(GameObject* go) {
    if (!go || go->destroyPending_) return;
    MarkPending(go);
    go->queued_ = true;
    destroyObjects.push_back(go);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    // An object cannot exist without its transform, so destroying the transform destroys the
    // object.
    if (c == c->gameObject_->transform_) {
        Destroy(c->gameObject_);
        return;
    }
    c->destroyPending_ = true;
    c->queued_ = true;
    destroyComponents.push_back(c);
}

// Also works on an object that is already queued: FreeObject blanks its queue entry, so
// ProcessDestroys does not meet it again.
void World::DestroyImmediate(GameObject* go) {
    if (!go) return;
    MarkPending(go);
    FreeObject(go);
}

// Scene membership belongs to roots, so the whole tree containing the object moves. LoadSceneNow
// empties only the active scene's root list, which is what keeps this tree alive.
void World::KeepAcrossLoads(GameObject* go) {
    if (!go) return;
    GameObject* root = go->transform_->root()->gameObject_;
    Scene* from = root->scene_;
    if (from == keepScene.get()) return;
    auto& list = from->roots_;
    list.erase(std::find(list.begin(), list.end(), root));
    keepScene->roots_.push_back(root);
    root->scene_ = keepScene.get();
}

// Lists parents before their children; FreeObject relies on that order when it frees from the
// back.
void World::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform_->children_)
        CollectSubtree(child->gameObject_, out);
}

// Sends the farewell callbacks: OnDisable if OnEnable was the last one sent, then OnDestroy if
// Awake ever ran. inert_ is set before OnDestroy, so a nested call for the same behaviour cannot
// send it twice.
void World::NotifyGone(Behaviour* b) {
    StopRoutinesOf(nullptr, b);
    if (b->inert_) return;
    if (b->enableNotified_) {
        b->enableNotified_ = false;
        b->OnDisable();
    }
    if (b->awoken_) {
        b->inert_ = true;
        b->OnDestroy();
    }
    b->inert_ = true;
}

// Blanks the entries instead of erasing them, because Frame may be walking these lists by index.
// Must run before the behaviour is deleted, or the lists would keep a dangling pointer.
void World::ForgetBehaviour(Behaviour* b) {
    if (b->listIndex_ < behaviours.size() && behaviours[b->listIndex_] == b) {
        behaviours[b->listIndex_] = nullptr;
        behaviourHoles_ = true;
    }
    if (b->queuedForStart_) {
        auto it = std::find(pendingStart.begin(), pendingStart.end(), b);
        if (it != pendingStart.end()) *it = nullptr;
        b->queuedForStart_ = false;
    }
}

void World::FreeComponent(Component* c) {
    GameObject* go = c->gameObject_;
    auto* b = dynamic_cast<Behaviour*>(c);
    // Callbacks run while the component is still in its object's list. The position is looked up
    // only afterwards, since they may have changed that list.
    if (b) NotifyGone(b);
    if (b) ForgetBehaviour(b);
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

// Works in three stages: callbacks for the whole tree while all of it is still alive, then
// unlinking the root from its parent or scene, then deletion. Mixing callbacks with deletion would
// let an OnDestroy reach relatives that are already gone.
void World::FreeObject(GameObject* root) {
    // The subtree list is reused across calls but callbacks may free other objects (and so
    // re-enter here); work on a local copy taken from the reused buffer's capacity.
    std::vector<GameObject*> tree;
    // The swap leaves subtree_ empty, so a nested call builds its own list and does not overwrite
    // this one.
    tree.swap(subtree_);
    tree.clear();
    CollectSubtree(root, tree);
    for (GameObject* o : tree)
        StopRoutinesOf(o, nullptr);
    for (size_t i = 0; i < tree.size(); ++i) {
        GameObject* o = tree[i];
        for (size_t k = 0; k < o->components_.size(); ++k)
            if (auto* b = dynamic_cast<Behaviour*>(o->components_[k].get())) NotifyGone(b);
    }
    // Callbacks may have added children; take the tree again.
    tree.clear();
    CollectSubtree(root, tree);

    Transform* rt = root->transform_;
    if (rt->parent_) {
        auto& siblings = rt->parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), rt));
        rt->parent_ = nullptr;
    } else if (root->scene_) {
        auto& roots = root->scene_->roots_;
        auto it = std::find(roots.begin(), roots.end(), root);
        if (it != roots.end()) roots.erase(it);
    }

    // Backwards through a parents-first list, so children are deleted before their parents.
    for (size_t i = tree.size(); i-- > 0;) {
        GameObject* o = tree[i];
        StopRoutinesOf(o, nullptr);  // started by OnDestroy callbacks
        // A queued object or component freed here must lose its queue entry, or ProcessDestroys
        // would follow a pointer to deleted memory.
        if (o->queued_) {
            auto it = std::find(destroyObjects.begin(), destroyObjects.end(), o);
            if (it != destroyObjects.end()) *it = nullptr;
        }
        for (auto& c : o->components_) {
            if (c->queued_) {
                auto it = std::find(destroyComponents.begin(), destroyComponents.end(), c.get());
                if (it != destroyComponents.end()) *it = nullptr;
            }
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) ForgetBehaviour(b);
        }
        o->transform_->children_.clear();
        o->transform_->parent_ = nullptr;
        // Removal swaps in the last object: with five objects and slot 1, the one at index 4 moves
        // to 1, its slot_ becomes 1 and the table shrinks to four. The object itself is deleted
        // last, when the table is consistent again.
        size_t slot = o->slot_;
        std::unique_ptr<GameObject> owned = std::move(objects[slot]);
        if (slot + 1 != objects.size()) {
            objects[slot] = std::move(objects.back());
            objects[slot]->slot_ = slot;
        }
        objects.pop_back();
        owned.reset();
    }
    tree.clear();
    // Hands the buffer back for the next call, unless a nested call has left one at least as
    // large.
    if (subtree_.capacity() < tree.capacity()) subtree_.swap(tree);
}

// Callbacks can queue more work. The inner loops read size() anew on each pass and so pick up
// additions to their own list; the outer loop repeats for a component queued while objects were
// being freed.
void World::ProcessDestroys() {
    while (!destroyComponents.empty() || !destroyObjects.empty()) {
        for (size_t i = 0; i < destroyComponents.size(); ++i) {
            Component* c = destroyComponents[i];
            if (!c) continue;
            // Entry and flag are cleared before freeing, so the freeing code has no queue entry
            // left to look for.
            destroyComponents[i] = nullptr;
            c->queued_ = false;
            FreeComponent(c);
        }
        destroyComponents.clear();
        for (size_t i = 0; i < destroyObjects.size(); ++i) {
            GameObject* go = destroyObjects[i];
            if (!go) continue;
            destroyObjects[i] = nullptr;
            go->queued_ = false;
            FreeObject(go);
        }
        destroyObjects.clear();
    }
}

// Closes the gaps while keeping creation order, and rewrites listIndex_ to match: A, null, C
// becomes A, C with C at index 1. Must not run while a loop is walking the list by index.
void World::CompactBehaviours() {
    if (!behaviourHoles_) return;
    size_t out = 0;
    for (size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour* b = behaviours[i];
        if (!b) continue;
        b->listIndex_ = out;
        behaviours[out++] = b;
    }
    behaviours.resize(out);
    behaviourHoles_ = false;
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(GameObject* go, Behaviour* b, Routine routine) {
    // The coroutine frame now belongs to this function, so each path below must either store the
    // handle or destroy it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    bool ownerLive = go && go->activeInHierarchy_ && !go->destroyPending_ &&
                     (!b || (!b->destroyPending_ && !b->inert_));
    // With an inactive or dying owner the routine is discarded before its first step, and the
    // caller gets an empty id, which StopRoutine ignores.
    if (!ownerLive) {
        h.destroy();
        return {};
    }
    // Routines stopped since the last frame end leave holes; drop them here too so that many
    // starts and stops within one frame do not grow the list.
    if (routineWalkers_ == 0) CompactRoutines();
    auto& p = h.promise();
    p.root = &p;
    p.leaf = h;
    RoutineEntry e;
    e.handle = h;
    e.object = go;
    e.behaviour = b;
    // Ids grow with each append and compaction keeps the order, so the list stays sorted by id, as
    // StopRoutine's search needs.
    e.id = nextRoutineId_++;
    uint64_t id = e.id;
    routines.push_back(e);
    size_t index = routines.size() - 1;
    // The first step runs right here, up to the first suspension. A routine that finishes or is
    // stopped within it returns an empty id.
    RunRoutine(index);
    // RunRoutine may have started more routines, but never compacts: the index still holds.
    return routines[index].handle ? RoutineId{id} : RoutineId{};
}

// Resumes one routine until it suspends or ends, then cleans up. The raised walker count keeps the
// list from being compacted meanwhile, so the index stays valid even if the routine starts others.
void World::RunRoutine(size_t index) {
    Routine::Handle root = routines[index].handle;
    auto& p = root.promise();
    // Clears the old wait so that it cannot carry over to the next suspension.
    p.wait = RoutineWait{};
    routines[index].running = true;
    Routine::Handle leaf = p.leaf ? p.leaf : root;
    ++routineWalkers_;
    leaf.resume();
    --routineWalkers_;
    RoutineEntry& e = routines[index];  // the vector may have grown meanwhile
    e.running = false;
    if (root.done()) {
        // An exception ends only its own routine: it is logged here and does not travel into the
        // frame loop.
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& ex) {
                std::fprintf(stderr, "routine ended by an exception: %s\n", ex.what());
            } catch (...) {
                std::fprintf(stderr, "routine ended by an exception\n");
            }
        }
        // The slot is emptied before the frame is destroyed, because destructors of its locals may
        // call back in and must find no live handle here.
        e.handle = {};
        routineHoles_ = true;
        root.destroy();
    } else if (e.stopRequested) {
        e.handle = {};
        routineHoles_ = true;
        root.destroy();
    }
}

// A coroutine must be suspended when it is destroyed, so one that stops itself is only flagged,
// and RunRoutine destroys it once control returns. An already empty slot is ignored.
void World::StopEntry(size_t index) {
    RoutineEntry& e = routines[index];
    if (!e.handle) return;
    if (e.running) {
        e.stopRequested = true;
        return;
    }
    Routine::Handle h = e.handle;
    e.handle = {};
    routineHoles_ = true;
    ++routineWalkers_;
    h.destroy();  // may run destructors that stop or start other routines
    --routineWalkers_;
}

void World::StopRoutine(RoutineId id, GameObject* go, Behaviour* b) {
    if (!id) return;
    // Ids grow with the list order, so the entry is found by binary search.
    auto it = std::lower_bound(routines.begin(), routines.end(), id.value,
                               [](const RoutineEntry& e, uint64_t v) { return e.id < v; });
    // lower_bound gives the next larger id when the wanted one is gone: among 3, 5 and 8, a search
    // for 6 lands on 8, hence the comparison.
    if (it == routines.end() || it->id != id.value) return;
    // An id works only together with the object or behaviour that started the routine.
    if ((go && it->object == go) || (b && it->behaviour == b))
        StopEntry(static_cast<size_t>(it - routines.begin()));
}

// Stops routines matching either owner; a null argument matches nothing. Destructors may append
// routines during the walk, so the size is read on each pass and compaction is held off.
void World::StopRoutinesOf(GameObject* go, Behaviour* b) {
    ++routineWalkers_;
    for (size_t i = 0; i < routines.size(); ++i) {
        const RoutineEntry& e = routines[i];
        if (!e.handle) continue;
        if ((go && e.object == go) || (b && e.behaviour == b)) StopEntry(i);
    }
    --routineWalkers_;
}

namespace {

// Except for None, a wait cannot end while the frame number still equals w.frame, so even a wait
// of zero seconds lasts until a later frame. The predicate is not called before then; with negate
// set, the wait ends when it returns false.
bool WaitOver(RoutineWait& w, uint64_t frame, double now) {
    switch (w.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::NextFrame:
            return frame > w.frame;
        case WaitKind::Seconds:
            // A small tolerance so that float frame times summing to the wait (0.1 + 0.1 + 0.1
            // against 0.3) end it on that frame rather than one later.
            return frame > w.frame && now + 1e-5 >= w.until;
        case WaitKind::Predicate:
            return frame > w.frame && w.predicate(w.context) != w.negate;
    }
    return true;
}

}  // namespace

void World::StepRoutines() {
    uint64_t frame = Time::frameCount();
    ++routineWalkers_;
    // Fixed before the loop: a routine started during this pass has already run its first step in
    // StartRoutine and is first checked in the next frame.
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines[i];
        if (!e.handle || e.stopRequested) continue;
        if (!WaitOver(e.handle.promise().wait, frame, Time::timeAsDouble())) continue;
        RunRoutine(i);
    }
    --routineWalkers_;
}

void World::CompactRoutines() {
    if (!routineHoles_ || routineWalkers_ != 0) return;
    std::erase_if(routines, [](const RoutineEntry& e) { return !e.handle; });
    routineHoles_ = false;
}

// ---------------------------------------------------------------- frame

void World::BroadcastPause(bool paused) {
    // The count is taken first, so behaviours created by a callback are not notified. Unlike
    // Update, this does not require that Start has run.
    size_t n = behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours[i];
        if (b && !b->destroyPending_ && b->isActiveAndEnabled()) b->OnApplicationPause(paused);
    }
}

void World::BroadcastFocus(bool focused) {
    size_t n = behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours[i];
        if (b && !b->destroyPending_ && b->isActiveAndEnabled()) b->OnApplicationFocus(focused);
    }
}

// An entry whose function is empty is skipped and stays in place until Frame erases it after
// rendering, so positions hold during the walk.
void World::RunHooks(FrameStage stage) {
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].stage == stage && hooks[i].fn) hooks[i].fn();
}

// The order of the steps is part of the contract: time advances before anything reads it, each
// behaviour gets Start before its first Update, routines run between Update and LateUpdate, and
// destroyed objects are gone before renderHook runs.
void World::Frame(float dt) {
    if (inFrame) return;  // a frame never nests
    inFrame = true;
    Input::AddListener(&Broadcaster());  // no-op when present; Input::Reset may have dropped it
    Time::Advance(dt);
    Input::Poll();
    RunHooks(FrameStage::BeforeUpdate);

    // Start runs before the first Update; behaviours created by a Start start in this frame too.
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        Behaviour* b = pendingStart[i];
        if (!b) continue;
        pendingStart[i] = nullptr;
        b->queuedForStart_ = false;
        // A behaviour that is inactive by now simply leaves the queue. As its flag is cleared and
        // started_ is still false, RefreshBehaviour can queue it again later.
        if (b->started_ || b->destroyPending_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        b->Start();
    }
    pendingStart.clear();

    // Requiring started_ means a behaviour created during Update gets neither Update nor
    // LateUpdate this frame; its Start comes first, in the next one.
    auto runs = [](const Behaviour* b) {
        return b && b->started_ && !b->destroyPending_ && b->isActiveAndEnabled();
    };
    size_t n = behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = behaviours[i]; runs(b)) b->Update();

    StepRoutines();

    n = behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = behaviours[i]; runs(b)) b->LateUpdate();

    RunHooks(FrameStage::AfterUpdate);
    ProcessDestroys();
    CompactBehaviours();
    CompactRoutines();

    if (renderHook) renderHook();
    std::erase_if(hooks, [](const FrameHookEntry& h) { return !h.fn; });

    // inFrame is still set, so a LoadScene call from a builder only records its name, and this
    // loop picks it up. After 16 loads a remaining request is dropped.
    for (int guard = 0; hasPendingLoad && guard < kMaxChainedLoads; ++guard) {
        std::string name = std::move(pendingLoad);
        hasPendingLoad = false;
        LoadSceneNow(name);
    }
    hasPendingLoad = false;
    inFrame = false;
}

// Returns true when the scene was loaded or the request was recorded, false for an unknown name.
// There is one pending slot, so the last request before the load wins.
bool World::LoadScene(std::string_view name) {
    if (builders.find(name) == builders.end()) {
        std::fprintf(stderr, "LoadScene: no scene named \"%.*s\"\n", static_cast<int>(name.size()),
                     name.data());
        return false;
    }
    if (inFrame || loading) {
        pendingLoad.assign(name);
        hasPendingLoad = true;
        return true;
    }
    // Copied because the view may point into an object that the load is about to free.
    std::string n(name);
    LoadSceneNow(n);
    for (int guard = 0; hasPendingLoad && guard < kMaxChainedLoads; ++guard) {
        n = std::move(pendingLoad);
        hasPendingLoad = false;
        LoadSceneNow(n);
    }
    hasPendingLoad = false;
    return true;
}

void World::LoadSceneNow(const std::string& name) {
    auto it = builders.find(name);
    if (it == builders.end()) return;
    SceneBuilder builder = it->second;  // the builder may register scenes
    // While this is set, LoadScene calls from OnDestroy or the builder are recorded instead of
    // nesting a second load inside this one.
    loading = true;
    // Objects queued for destruction go first, then the scene's own, until none is left
    // (OnDestroy callbacks may create more in it).
    ProcessDestroys();
    Scene* old = activeScene.get();
    while (!old->roots_.empty()) {
        // A copy, since FreeObject removes entries from the scene's own list.
        std::vector<GameObject*> roots = old->roots_;
        for (GameObject* r : roots)
            MarkPending(r);
        // Callbacks of an earlier root may have changed the scene's root list, so membership is
        // checked again before each one is freed.
        for (GameObject* r : roots)
            if (r->destroyPending_ &&
                std::find(old->roots_.begin(), old->roots_.end(), r) != old->roots_.end())
                FreeObject(r);
        ProcessDestroys();
    }
    CompactBehaviours();
    CompactRoutines();
    // The old scene is replaced only once its root list is empty, because roots hold plain
    // pointers to their scene.
    activeScene = std::make_unique<Scene>(name);
    ++loadCount;
    // Objects made by the builder land in the new scene, and Awake and OnEnable can run during
    // this call; Start waits for the next frame.
    builder(*activeScene);
    loading = false;
}

void World::Reset() {
    if (inFrame) {
        std::fprintf(stderr, "Engine::Reset called during a frame; ignored\n");
        return;
    }
    // OnDestroy callbacks may create new objects, so the sweep repeats, but at most four times, so
    // that callbacks which keep creating cannot hold it here forever.
    for (int round = 0; round < 4 && !objects.empty(); ++round) {
        for (Scene* s : {activeScene.get(), keepScene.get()}) {
            while (!s->roots_.empty()) {
                GameObject* r = s->roots_.back();
                MarkPending(r);
                FreeObject(r);
            }
        }
        ProcessDestroys();
    }
    // Anything left (objects whose roots were lost) is freed without callbacks.
    for (auto& o : objects) {
        o->transform_->children_.clear();
        o->transform_->parent_ = nullptr;
    }
    objects.clear();
    // The entries do not own their coroutine frames, so clearing the list alone would leak them.
    for (auto& e : routines)
        if (e.handle) e.handle.destroy();
    routines.clear();
    behaviours.clear();
    pendingStart.clear();
    destroyObjects.clear();
    destroyComponents.clear();
    activeScene = std::make_unique<Scene>("");
    keepScene = std::make_unique<Scene>("DontDestroyOnLoad");
    keepScene->keepAcrossLoads_ = true;
    builders.clear();
    pendingLoad.clear();
    hasPendingLoad = false;
    loading = false;
    quit = false;
    loadCount = 0;
    renderHook = nullptr;
    hooks.clear();
    // nextRoutineId_ is left to keep counting, so an id from before the reset cannot match a
    // routine started after it.
    behaviourHoles_ = routineHoles_ = false;
    Time::Reset();
    Input::Reset();
    // Input::Reset may have dropped the listener that the constructor added, and World itself is
    // not constructed again.
    Input::AddListener(&Broadcaster());
}

}  // namespace pellix::engine::detail
