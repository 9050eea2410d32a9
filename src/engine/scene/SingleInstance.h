#pragma once
// Single instances published in T::instance:
//
//   class GameManager : public SceneInstance<GameManager> { ... };       // one per scene
//   class AudioManager : public ProcessInstance<AudioManager> { ... };   // one per process
//
// The first one created claims `instance` (before its Awake); a later one, while the first still
// exists, destroys its own GameObject and never gets any callback. `instance` is cleared when the
// claiming object is freed. A process-wide instance keeps its object across scene loads.
#include "engine/scene/GameObject.h"

namespace pellix::engine {

enum class InstanceScope { Scene, Process };

template <class T, InstanceScope Scope>
class SingleInstance : public Behaviour {
public:
    static inline T* instance = nullptr;

    ~SingleInstance() override {
        if (claimed_) instance = nullptr;
    }

protected:
    bool ClaimBeforeAwake() override {
        if (instance != nullptr) {
            Destroy(gameObject());
            return false;
        }
        instance = static_cast<T*>(this);
        claimed_ = true;
        if constexpr (Scope == InstanceScope::Process) DontDestroyOnLoad(gameObject());
        return true;
    }

private:
    bool claimed_ = false;
};

template <class T>
using SceneInstance = SingleInstance<T, InstanceScope::Scene>;
template <class T>
using ProcessInstance = SingleInstance<T, InstanceScope::Process>;

}  // namespace pellix::engine
