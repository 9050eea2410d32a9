/*
 * Checks transform arithmetic against numbers worked out by hand: world and local conversion,
 * reparenting, aiming, sibling order and the kept world matrix. The tests build small trees of
 * named objects, edit local or world values and read the results back. A positive turn about y
 * takes forward (+z) to right (+x), and the expected values rest on that. Float results are
 * compared within a tolerance, except in the last test, which asks for equality to the bit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "SceneFixture.h"

using namespace pellix::engine;
using namespace scenetest;

namespace {

// Compares component by component with an absolute tolerance. A failure is reported at a line in
// here, so the values in the message are the clue to the caller.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

using Transforms = EngineTest;

}  // namespace

TEST_F(Transforms, WorldFromParentRotationAndScale) {
    Transform* parent = GameObject::Create("parent")->transform();
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->SetLocalScale({2, 3, 4});
    Transform* child = GameObject::Create("child", parent)->transform();
    // Scaled this is (2, 3, 4); the turn makes it (4, 3, -2), and adding the parent's (1, 2, 3)
    // gives (5, 5, 1).
    child->SetLocalPosition({1, 1, 1});
    // Scale (2, 3, 4), then the quarter turn about y takes +x to -z and +z to +x.
    ExpectNear(child->position(), {1 + 4, 2 + 3, 3 - 2});
    ExpectNear(child->lossyScale(), {2, 3, 4});
    ExpectNear(parent->InverseTransformPoint(child->position()), {1, 1, 1});
    ExpectNear(child->forward(), Vector3::right());
    ExpectNear(child->right(), Vector3::back());
    ExpectNear(child->up(), Vector3::up());
    // A direction ignores the parent's scale and keeps its length; a vector is scaled first, so
    // the unit z below comes out 4 long.
    ExpectNear(parent->TransformDirection(Vector3::forward()), Vector3::right());
    ExpectNear(parent->TransformVector({0, 0, 1}), {4, 0, 0});
    ExpectNear(parent->InverseTransformVector({4, 0, 0}), {0, 0, 1});
    ExpectNear(parent->InverseTransformDirection(Vector3::right()), Vector3::forward());

    // Setting the world position goes through the parent's inverse.
    child->SetPosition({0, 0, 0});
    ExpectNear(child->position(), {0, 0, 0});
    // From the parent the target lies at (-1, -2, -3). Undoing the turn gives (3, -2, -1), and
    // dividing by the scale (2, 3, 4) gives these values.
    ExpectNear(child->localPosition(), {3.0f / 2, -2.0f / 3, -1.0f / 4});
    child->SetRotation(Quaternion::identity());
    // The parent's quarter turn has to be cancelled for the world rotation to be identity.
    EXPECT_TRUE(child->localRotation() == Quaternion::Euler(0, -90, 0));
    ExpectNear(child->localToWorldMatrix().MultiplyPoint3x4({0.5f, 0, 0}),
               child->TransformPoint({0.5f, 0, 0}));
    ExpectNear(child->worldToLocalMatrix().MultiplyPoint3x4(child->TransformPoint({1, 2, 3})),
               {1, 2, 3}, 1e-3f);
}

TEST_F(Transforms, SetParentKeepsWorldOrLocal) {
    Transform* parent = GameObject::Create("parent")->transform();
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // The scale is uniform on purpose of the sums below: under an uneven one a turned child would
    // be sheared, which position, rotation and scale cannot express.
    parent->SetLocalScale({2, 2, 2});
    Transform* a = GameObject::Create("a")->transform();
    a->SetLocalPosition({1, 2, 3});
    a->SetLocalRotation(Quaternion::Euler(10, 20, 30));
    // Keeping the world pose rewrites the local one: (1, 2, 3) is (-9, 2, 3) from the parent, (2,
    // 9, 3) with the turn undone, and (1, 4.5, 1.5) after halving.
    ASSERT_TRUE(a->SetParent(parent, true));
    ExpectNear(a->position(), {1, 2, 3});
    EXPECT_TRUE(a->rotation() == Quaternion::Euler(10, 20, 30));
    ExpectNear(a->lossyScale(), {1, 1, 1});
    ExpectNear(a->localScale(), {0.5f, 0.5f, 0.5f});

    Transform* b = GameObject::Create("b")->transform();
    b->SetLocalPosition({1, 0, 0});
    // Here the local values stay and the world position jumps from (1, 0, 0) to the one below.
    ASSERT_TRUE(b->SetParent(parent, false));
    ExpectNear(b->localPosition(), {1, 0, 0});
    ExpectNear(b->position(), {10, 2, 0});  // scaled 2, turned 90 about z

    // Back to the scene root, keeping the world position.
    ASSERT_TRUE(b->SetParent(nullptr));
    ExpectNear(b->position(), {10, 2, 0});
    EXPECT_EQ(b->parent(), nullptr);
    // The roots are parent and b; a still hangs under parent.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 2);

    // No cycles.
    EXPECT_FALSE(parent->SetParent(a));
    EXPECT_FALSE(parent->SetParent(parent));
    EXPECT_EQ(parent->parent(), nullptr);
}

// An object's own flag stays on throughout; what changes is whether its ancestors are active. The
// callbacks come from SetParent itself, with no frame in between, and the exact lists show that no
// others fire.
TEST_F(Transforms, ParentingAffectsActivity) {
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    Recorder* r = Make("r");
    Frames(1);
    TakeLog();
    r->transform()->SetParent(off->transform());
    EXPECT_FALSE(r->gameObject()->activeInHierarchy());
    EXPECT_EQ(TakeLog(), (Strings{"r.OnDisable"}));
    r->transform()->SetParent(nullptr);
    EXPECT_EQ(TakeLog(), (Strings{"r.OnEnable"}));
}

// The steps build on one another: each position and heading is the starting point of the next.
TEST_F(Transforms, LookAtAndMotion) {
    Transform* t = GameObject::Create("t")->transform();
    t->SetPosition({1, 0, 1});
    t->LookAt({1, 0, 5});
    ExpectNear(t->forward(), Vector3::forward());
    t->LookAt({5, 0, 1});
    ExpectNear(t->forward(), Vector3::right());
    ExpectNear(t->up(), Vector3::up());
    // The direction to its own position has no length, so there is nothing to aim along.
    t->LookAt({1, 0, 1});  // onto itself: unchanged
    ExpectNear(t->forward(), Vector3::right());
    // Forward is +x at this point, so 2 along local z raises x from 1 to 3.
    t->Translate({0, 0, 2});  // along its own forward
    ExpectNear(t->position(), {3, 0, 1});
    t->Translate({0, 0, 2}, Space::World);
    ExpectNear(t->position(), {3, 0, 3});
    t->Rotate({0, 90, 0});
    ExpectNear(t->forward(), Vector3::back());
    // The position is turned about the origin, where +x goes to -z and +z to +x, so (3, 0, 3)
    // becomes (3, 0, -3). The heading turns as well: 90 from LookAt, 90 from Rotate and 90 here
    // make 270.
    t->RotateAround({0, 0, 0}, Vector3::up(), 90);
    ExpectNear(t->position(), {3, 0, -3});
    ExpectNear(t->eulerAngles(), {0, 270, 0}, 1e-3f);
    // Under a parent, LookAt still aims in world space.
    Transform* parent = GameObject::Create("p")->transform();
    parent->SetLocalRotation(Quaternion::Euler(0, 45, 0));
    Transform* c = GameObject::Create("c", parent)->transform();
    // The world heading must be 180 degrees, so under a parent turned by 45 the local one becomes
    // 135.
    c->LookAt({0, 0, -10});
    ExpectNear(c->forward(), Vector3::back());
}

TEST_F(Transforms, SiblingOrder) {
    Transform* p = GameObject::Create("p")->transform();
    Transform* a = GameObject::Create("a", p)->transform();
    Transform* b = GameObject::Create("b", p)->transform();
    Transform* c = GameObject::Create("c", p)->transform();
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    c->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), c);
    EXPECT_EQ(p->GetChild(1), a);
    // The order goes from c, a, b to c, b, a.
    a->SetAsLastSibling();
    EXPECT_EQ(p->GetChild(2), a);
    // An index past the end is clamped to the last place, giving c, a, b.
    b->SetSiblingIndex(99);
    EXPECT_EQ(b->GetSiblingIndex(), 2);
    EXPECT_TRUE(b->IsChildOf(p));
    EXPECT_FALSE(p->IsChildOf(b));
    EXPECT_EQ(b->root(), p);
}

// The world matrix is kept between calls: every edit of the transform itself, of any ancestor,
// or of the tree must still show in the next one, exactly as the matrix rebuilt from scratch.
TEST_F(Transforms, WorldMatrixFollowsEveryEditAboveAndBelow) {
    Transform* top = GameObject::Create("top")->transform();
    Transform* mid = GameObject::Create("mid", top)->transform();
    Transform* leaf = GameObject::Create("leaf", mid)->transform();
    Transform* other = GameObject::Create("other")->transform();
    other->SetLocalPosition({-5, 0, 2});
    // Rebuilt from scratch in the same order of products, so the two agree to the bit.
    std::function<Matrix4x4(const Transform*)> fresh = [&fresh](const Transform* t) {
        const Matrix4x4 m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        // Parents multiply from the left, so leaf gets top * mid * leaf. Another grouping of the
        // products could differ in the last bits and fail the exact comparison below.
        return t->parent() != nullptr ? fresh(t->parent()) * m : m;
    };
    // The edits run in this order on the same tree and add up. After "mid under other", top is no
    // longer an ancestor of leaf, so the later edits reach it by another path.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"nothing", [] {}},
        {"leaf moved",
         [&] {
             leaf->SetLocalPosition({1, 0, 1});
         }},
        {"mid turned", [&] { mid->SetLocalRotation(Quaternion::Euler(0, 30, 0)); }},
        {"top scaled",
         [&] {
             top->SetLocalScale({2, 2, 2});
         }},
        {"top moved",
         [&] {
             top->SetPosition({3, 1, 0});
         }},
        {"mid under other", [&] { mid->SetParent(other, false); }},
        {"other moved",
         [&] {
             other->SetLocalPosition({0, 4, 0});
         }},
        {"mid back to the root", [&] { mid->SetParent(nullptr, true); }},
    };
    for (const auto& [what, edit] : edits) {
        (void)leaf->localToWorldMatrix();  // kept before the edit
        edit();
        // No component is zero, so an error in any axis of the matrix shows in the result.
        const Vector3 p{0.5f, 0.25f, -1.0f};
        const Vector3 got = leaf->localToWorldMatrix().MultiplyPoint3x4(p);
        const Vector3 want = fresh(leaf).MultiplyPoint3x4(p);
        EXPECT_EQ(got.x, want.x) << what;
        EXPECT_EQ(got.y, want.y) << what;
        EXPECT_EQ(got.z, want.z) << what;
        // TransformPoint is held to the tolerance, not to equality to the bit.
        ExpectNear(got, leaf->TransformPoint(p));
    }
}
