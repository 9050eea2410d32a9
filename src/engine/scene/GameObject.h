#pragma once
// A node of the scene: a name, an active flag, a Transform and a list of components. Objects are
// owned by the engine: create them with GameObject::Create, free them with Destroy (deferred to
// the end of the frame, so no object is freed while frame callbacks run).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace pellix::engine {

class GameObject final : public Object {
public:
    // A new active object in the active scene, or under `parent` (in the parent's scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // The same with a Transform subclass (e.g. a layout rectangle) as its transform.
    template <class TTransform>
    static GameObject* CreateWith(std::string name, Transform* parent = nullptr) {
        static_assert(std::is_base_of_v<Transform, TTransform>);
        return CreateInternal(std::move(name), parent, std::make_unique<TTransform>());
    }
    // First active object with this name in any loaded scene, or nullptr.
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform* transform() const { return transform_; }
    Scene* scene() const;

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Adds a component constructed from `args`. A behaviour gets Awake (and OnEnable) at once
    // when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one Transform");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponentInternal(std::move(c));
        return raw;
    }
    // First component of type T (including the Transform), or nullptr. Components pending
    // destruction are still found until freed.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Depth first, this object first; inactive objects skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (Transform* child : transform_->children())
            child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    // This object or the nearest ancestor having a T.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* found = t->gameObject()->GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Routines owned by the object itself (see Routine.h).
    RoutineId StartRoutine(Routine routine);
    template <RoutineMaker F>
    RoutineId StartRoutine(F&& maker) {
        return StartRoutine(detail::HoldAndRun(std::decay_t<F>(std::forward<F>(maker))));
    }
    void StopRoutine(RoutineId id);
    // Ends every routine of this object, including those its behaviours started.
    void StopAllRoutines();

private:
    friend class detail::World;
    friend class Transform;
    GameObject(std::string name, std::unique_ptr<Transform> transform);
    static GameObject* CreateInternal(std::string name, Transform* parent,
                                      std::unique_ptr<Transform> transform);
    void AddComponentInternal(std::unique_ptr<Component> component);

    std::string name_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
    Scene* scene_ = nullptr;                              // meaningful on roots
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    size_t slot_ = 0;  // index in the engine's object table
};

// Frees the object (with its children) or the component at the end of the current frame:
// OnDisable/OnDestroy run then, its routines end. Destroying the Transform destroys the object.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Frees at once. Not for use from frame callbacks of the object itself; meant for tests/tools.
void DestroyImmediate(GameObject* object);
// Keeps the object's root (and so the object) across scene loads.
void DontDestroyOnLoad(GameObject* object);

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
void Component::GetComponents(std::vector<T*>& out) const {
    gameObject_->GetComponents<T>(out);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace pellix::engine
