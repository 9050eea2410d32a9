#pragma once
// Position, rotation and scale of a GameObject relative to its parent, and the object tree.
// World values are computed from the parent chain on demand.
#include <string_view>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace pellix::engine {

enum class Space { World, Self };

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override = default;

    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        ++localVersion_;
    }
    void SetLocalRotation(const Quaternion& q);
    // For a rotation already of unit length (built from an angle and a unit axis): stored as it
    // is, without the normalisation SetLocalRotation does.
    void SetLocalUnitRotation(const Quaternion& q) {
        localRotation_ = q;
        ++localVersion_;
    }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& deg) { SetLocalRotation(Quaternion::Euler(deg)); }

    Vector3 position() const;
    Quaternion rotation() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& deg) { SetRotation(Quaternion::Euler(deg)); }
    // World scale as the product of the local scales up the chain (exact without skew).
    Vector3 lossyScale() const;

    // The object's +z, +x and +y axes in world space.
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Turns the object so its forward is `dir` (with world up as up).
    void SetForward(const Vector3& dir) { SetRotation(Quaternion::LookRotation(dir)); }

    Transform* parent() const { return parent_; }
    // Moves under `newParent` (nullptr: a root of its scene). With worldPositionStays the world
    // position, rotation and scale are kept; otherwise the local values are. Parenting under
    // itself or a descendant is refused (returns false).
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_[static_cast<size_t>(index)]; }
    const std::vector<Transform*>& children() const { return children_; }
    // Direct child by name, or a '/'-separated path of names; nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    // Order among the siblings (children lists and scene roots); drawing order for UI.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Rotation only.
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const;
    // Rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDeg, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angleDeg, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angleDeg);
    // Turns forward towards the world point, up as close to worldUp as possible.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // Bumped by every change of this transform's local values or its place in the tree (not by
    // changes of its ancestors); lets caches notice edits cheaply.
    uint32_t localVersion() const { return localVersion_; }

protected:
    // After the parent changed (subclasses such as layout rectangles recompute here).
    virtual void OnTransformParentChanged() {}

private:
    friend class detail::World;
    friend class GameObject;

    // The world matrix as last computed and what it came from; reused while neither this
    // transform nor an ancestor changed. A frame draws hundreds of ball layers whose ancestors
    // rarely move: each draw would otherwise rebuild the whole chain above it.
    const Matrix4x4& WorldMatrix() const;

    // What placing an object every frame touches, side by side.
    Vector3 localPosition_;
    uint32_t localVersion_ = 0;
    Transform* parent_ = nullptr;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    std::vector<Transform*> children_;
    mutable uint32_t worldVersion_ = 0;
    mutable const Transform* worldParent_ = nullptr;
    mutable uint64_t worldParentStamp_ = 0;
    mutable uint64_t worldStamp_ = 0;  // unique per computation; 0: never computed
    mutable Matrix4x4 world_;
};

}  // namespace pellix::engine
