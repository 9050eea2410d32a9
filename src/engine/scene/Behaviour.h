#pragma once
// A component with per-frame callbacks. Life cycle, in order:
//   Awake      once, when added to an active object (or when its object first becomes active)
//   OnEnable   every time it becomes active and enabled (after Awake)
//   Start      once, before its first Update (the frame after it was created when created
//              during an Update)
//   Update     every frame while its object is active in the hierarchy and it is enabled
//   LateUpdate every frame after the routine step
//   OnDisable  when it stops being active and enabled (also before OnDestroy)
//   OnDestroy  once, when destroyed (Destroy at the end of the frame, or its scene unloads),
//              only if Awake ran
// OnApplicationPause / OnApplicationFocus arrive at the start of a frame, before any Update, for
// every behaviour that is active and enabled.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace pellix::engine {

class Behaviour : public Component {
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    bool isActiveAndEnabled() const;

    // Starts a routine owned by this behaviour (see Routine.h). A routine on an inactive object
    // does not start (returns a null id).
    RoutineId StartRoutine(Routine routine);
    // Starts the routine `maker()` returns and keeps `maker` (a lambda with captures) alive for
    // as long as the routine runs.
    template <RoutineMaker F>
    RoutineId StartRoutine(F&& maker) {
        return StartRoutine(detail::HoldAndRun(std::decay_t<F>(std::forward<F>(maker))));
    }
    // Ends a routine started by this behaviour (no-op for an id that already ended).
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

protected:
    // Runs before Awake; returning false makes the behaviour inert (no callback ever runs).
    // The single-instance helper uses it to drop duplicates.
    virtual bool ClaimBeforeAwake() { return true; }
    void OnEnabledChanged() override;

private:
    friend class detail::World;
    bool awoken_ = false;
    bool inert_ = false;
    bool started_ = false;
    bool enableNotified_ = false;
    bool queuedForStart_ = false;
    size_t listIndex_ = 0;  // place in the engine's creation-order list
};

}  // namespace pellix::engine
