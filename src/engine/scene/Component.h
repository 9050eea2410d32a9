#pragma once
// A part attached to a GameObject (Transform, behaviours, renderers, UI elements).
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace pellix::engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Set before Awake (not yet in the constructor).
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    // Renderers skip disabled components; behaviours stop getting Update. Components without
    // such a meaning ignore it.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    // Called after `enabled` changed.
    virtual void OnEnabledChanged() {}

private:
    friend class detail::World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
};

}  // namespace pellix::engine
