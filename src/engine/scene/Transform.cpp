/*
 * Keeps a tree of transforms that store only local position, rotation and scale. World values are
 * worked out through the parent chain on request, and world setters convert back to local ones.
 * Changing the parent or sibling order edits either the parent's child list or, for a root, the
 * scene's root list. Local setters and link changes raise localVersion_, which WorldMatrix
 * compares to tell whether its cached matrix still holds.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace pellix::engine {
namespace {

// A zero divisor gives 0 instead of infinity or NaN, so an axis scaled to zero maps back to 0: (4,
// 6, 8) divided by the scale (2, 0, 4) is (2, 0, 2).
float SafeDiv(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

Vector3 DivideScale(const Vector3& v, const Vector3& s) {
    return {SafeDiv(v.x, s.x), SafeDiv(v.y, s.y), SafeDiv(v.z, s.z)};
}

}  // namespace

void Transform::SetLocalRotation(const Quaternion& q) {
    // Kept at unit length because the other methods invert and multiply it as a pure rotation.
    localRotation_ = q.normalized();
    ++localVersion_;
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    ++localVersion_;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    // Solves world = parent * local for the local rotation; the inverse has to stand on the left,
    // as quaternion products do not commute.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies the scales axis by axis and ignores rotation, so under a rotated parent with uneven
// scale it is only an approximation.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Returns true without any callback when the parent is already the one asked for, and false when
// the new parent is this transform or lies below it, since that would close a loop and the walks
// up the chain would not end.
bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return true;
    if (newParent && newParent->IsChildOf(this)) return false;
    auto& world = detail::World::Get();
    GameObject* go = gameObject();
    // Scene and world values are read while the old links stand, because they depend on the
    // parent. An object that becomes a root joins the root list of this same scene.
    Scene* scene = world.SceneOf(go);
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else {
        auto& roots = scene->roots_;
        roots.erase(std::find(roots.begin(), roots.end(), go));
    }
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        // Only roots carry a scene pointer; a child belongs to the scene of its root.
        go->scene_ = nullptr;
    } else {
        scene->roots_.push_back(go);
        go->scene_ = scene;
    }
    // Has to follow the relinking, as the setters convert through the new parent. A world scale of
    // 6 under a parent of world scale 2 becomes a local 3. When the flag is false the local values
    // stay, and the object may shift in the world.
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        SetLocalScale(newParent ? DivideScale(scale, newParent->lossyScale()) : scale);
    }
    ++localVersion_;
    // Being active depends on the ancestors, so it is recomputed once the links are final and
    // before the callback can look at it.
    world.UpdateHierarchyActive(go);
    OnTransformParentChanged();
    return true;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// Takes one name per step: "a/b" picks the first child named "a", then its first child named "b".
// It does not go back to try a second "a" if the first has no "b". Inactive children count as
// well. An empty path gives nullptr, not this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which SetParent relies on to refuse itself as parent. A
// null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& s = parent_->children_;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    auto& roots = detail::World::Get().SceneOf(gameObject())->roots_;
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

namespace {
// The index is the place after the item has been taken out: moving A to 1 in [A, B, C] leaves [B,
// C] and then gives [B, A, C]. Indices out of range are clamped to the ends.
template <class T>
void MoveWithin(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_)
        MoveWithin(parent_->children_, this, index);
    else
        MoveWithin(detail::World::Get().SceneOf(gameObject())->roots_, gameObject(), index);
    ++localVersion_;
}

void Transform::SetAsLastSibling() {
    // Far above a real sibling count, so the clamp in MoveWithin puts it at the end.
    SetSiblingIndex(1 << 30);
}

// Scales, rotates, then moves, and hands the result up to the parent. With scale 2, no rotation
// and position (3, 0, 0), the local point (1, 0, 0) becomes (5, 0, 0) in the parent's space.
Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 v = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(v) : v;
}

// Undoes TransformPoint in reverse: the ancestors first, from the root down, then this position,
// rotation and scale.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    return DivideScale(Quaternion::Inverse(localRotation_) * (p - localPosition_), localScale_);
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(rotation()) * world;
}

// Like TransformPoint but without the positions, so the result does not depend on where the
// objects stand.
Vector3 Transform::TransformVector(const Vector3& local) const {
    Vector3 v = localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformVector(v) : v;
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    Vector3 v = parent_ ? parent_->InverseTransformVector(world) : world;
    return DivideScale(Quaternion::Inverse(localRotation_) * v, localScale_);
}

void Transform::Translate(const Vector3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

// Multiplying on the right turns about the object's own axes, on the left about the world axes.
void Transform::Rotate(const Vector3& eulerDeg, Space space) {
    Quaternion q = Quaternion::Euler(eulerDeg);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angleDeg, Space space) {
    Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

// Turns the offset from the point, then the object itself by the same angle. At (1, 0, 0), half a
// turn about the y axis through the origin leads to (-1, 0, 0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDeg) {
    Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

namespace {
// Shared by all transforms, so each recomputed matrix gets a stamp of its own; 0 marks one never
// computed.
uint64_t lastWorldStamp = 0;  // transforms live on the main thread only
}  // namespace

// The parent is brought up to date first, so its stamp is current when compared. If a grandparent
// moves, it takes a new stamp, the parent sees the difference and recomputes under another new
// one, and so the change reaches this transform without a walk down the tree. The reference points
// into the cache, and a later recompute overwrites what it shows.
const Matrix4x4& Transform::WorldMatrix() const {
    const Matrix4x4* parentWorld = parent_ ? &parent_->WorldMatrix() : nullptr;
    const uint64_t parentStamp = parent_ ? parent_->worldStamp_ : 0;
    if (worldStamp_ != 0 && worldVersion_ == localVersion_ && worldParent_ == parent_ &&
        worldParentStamp_ == parentStamp) {
        return world_;
    }
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    world_ = parentWorld ? *parentWorld * local : local;
    worldVersion_ = localVersion_;
    worldParent_ = parent_;
    worldParentStamp_ = parentStamp;
    worldStamp_ = ++lastWorldStamp;
    return world_;
}

// Returns a copy, which later changes to the transform do not touch.
Matrix4x4 Transform::localToWorldMatrix() const {
    return WorldMatrix();
}

}  // namespace pellix::engine
