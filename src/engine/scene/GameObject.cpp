/*
 * Implements identity, liveness tokens and name lookup for scene objects, and passes whatever
 * changes the scene on to the shared World. Creation, activation, added components, routines and
 * destruction go there, so that its tables and the objects change together. Routine calls tell
 * World who is asking: a behaviour passes itself, a GameObject passes itself with a null
 * behaviour.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/World.h"

namespace pellix::engine {
namespace {

// Starts at 1, so 0 is never handed out as an id. The counter is a plain static without locking,
// so objects are to be created on one thread.
uint64_t NextObjectId() {
    static uint64_t next = 1;
    return next++;
}

// Depth first, the object before its children, siblings in order. An inactive object ends the
// search of its whole subtree, as nothing below it can be active in the hierarchy.
GameObject* FindIn(Transform* t, std::string_view name) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return nullptr;
    if (go->name() == name) return go;
    for (Transform* child : t->children())
        if (GameObject* found = FindIn(child, name)) return found;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Object

Object::Object() : id_(NextObjectId()) {}

// The flag is shared with the WeakRefs and outlives the object, so they can still read it
// afterwards. This base destructor runs last, so a WeakRef still returns the pointer while derived
// destructors run.
Object::~Object() {
    if (alive_) *alive_ = false;
}

// Made on first use, so objects without a WeakRef pay no allocation. Later calls return the same
// token, which lets one write in the destructor reach every WeakRef to the object.
const std::shared_ptr<bool>& Object::AliveToken() const {
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return alive_;
}

// ---------------------------------------------------------------- Component / Behaviour

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    // The function returns a reference, so the fallback for an unattached component needs static
    // lifetime.
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

// The flag is stored before the callback so that overrides read the new value. Setting the current
// value again does not call them.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    OnEnabledChanged();
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled() && gameObject() && gameObject()->activeInHierarchy() && awoken_ && !inert_;
}

void Behaviour::OnEnabledChanged() {
    // A behaviour without an object yet has nothing to refresh; the flag alone is kept.
    if (gameObject()) detail::World::Get().RefreshBehaviour(this);
}

// The routine is registered under both the object and this behaviour, which is why
// GameObject::StopAllRoutines can end it too.
RoutineId Behaviour::StartRoutine(Routine routine) {
    return detail::World::Get().StartRoutine(gameObject(), this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) {
    detail::World::Get().StopRoutine(id, nullptr, this);
}

void Behaviour::StopAllRoutines() {
    detail::World::Get().StopRoutinesOf(nullptr, this);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name, std::unique_ptr<Transform> transform)
    : name_(std::move(name)), transform_(transform.get()) {
    // transform_ took the raw pointer in the initializer list, before ownership moves into
    // components_ here. Being pushed first makes the Transform element 0.
    transform->gameObject_ = this;
    components_.push_back(std::move(transform));
}

// The loop is explicit because a vector does not promise in which order it destroys its elements.
GameObject::~GameObject() {
    // Newest first, the Transform last: a component's destructor may still read its transform.
    while (!components_.empty())
        components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return CreateInternal(std::move(name), parent, std::make_unique<Transform>());
}

GameObject* GameObject::CreateInternal(std::string name, Transform* parent,
                                       std::unique_ptr<Transform> transform) {
    return detail::World::Get().CreateObject(std::move(name), parent, std::move(transform));
}

GameObject* GameObject::Find(std::string_view name) {
    auto& w = detail::World::Get();
    // The active scene is searched first, so it wins when a kept object has the same name.
    for (Scene* s : {w.activeScene.get(), w.keepScene.get()})
        for (GameObject* root : s->rootObjects())
            if (GameObject* found = FindIn(root->transform(), name)) return found;
    return nullptr;
}

Scene* GameObject::scene() const {
    return detail::World::Get().SceneOf(this);
}

void GameObject::SetActive(bool active) {
    detail::World::Get().SetActive(this, active);
}

void GameObject::AddComponentInternal(std::unique_ptr<Component> component) {
    detail::World::Get().AddComponent(this, std::move(component));
}

RoutineId GameObject::StartRoutine(Routine routine) {
    return detail::World::Get().StartRoutine(this, nullptr, std::move(routine));
}

void GameObject::StopRoutine(RoutineId id) {
    detail::World::Get().StopRoutine(id, this, nullptr);
}

void GameObject::StopAllRoutines() {
    detail::World::Get().StopRoutinesOf(this, nullptr);
}

void Destroy(GameObject* object) {
    detail::World::Get().Destroy(object);
}
void Destroy(Component* component) {
    detail::World::Get().Destroy(component);
}
void DestroyImmediate(GameObject* object) {
    detail::World::Get().DestroyImmediate(object);
}
void DontDestroyOnLoad(GameObject* object) {
    detail::World::Get().KeepAcrossLoads(object);
}

}  // namespace pellix::engine
