/*
 * Builds a tapping hand picture inside a root rectangle and moves it through its poses in an
 * endless cycle. Create only sets the hand up, so it stands still until Activate starts the
 * routine. The root carries the behaviour and the picture is its child, which is why hiding the
 * picture does not stop the cycle.
 */
#include "board/tutorial/TutorialHand.h"

#include "engine/render/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"

namespace pellix {

using engine::Vector2;

namespace {

constexpr float kHandSize = 120.0f;
// Without separate pictures for the three poses the one picture is pressed down and shrunk.
constexpr float kPoseDrop[3] = {-14.0f, -7.0f, 0.0f};
constexpr float kPoseScale[3] = {0.88f, 0.94f, 1.0f};

}  // namespace

TutorialHand* TutorialHand::Create(engine::Transform* parent) {
    // The pivot is 30% across and 95% up the box, so a position given to the root lands near the
    // hand's upper edge.
    engine::RectTransform* rect = engine::CreateRect("TutorialHand", parent, {0, 0}, {0, 0}, {0, 0},
                                                     {kHandSize, kHandSize}, {0.3f, 0.95f});
    auto* hand = rect->gameObject()->AddComponent<TutorialHand>();
    hand->rect = rect;
    engine::SpritePtr pic = engine::Resources::LoadSprite("Flow/Hand");
    hand->sprites = {pic, pic, pic};
    hand->handImg = engine::CreateImage("Hand", rect, pic, {0, 0}, {kHandSize, kHandSize});
    // Lets taps pass through the hand to what lies beneath it.
    hand->handImg->raycastTarget = false;
    return hand;
}

void TutorialHand::Activate() {
    StartRoutine(Animate());
}

void TutorialHand::SetVisible(bool visible) {
    if (handImg != nullptr) handImg->gameObject()->SetActive(visible);
}

// The index is used unchecked on three arrays, so it must stay within 0 to 2.
void TutorialHand::Show(int i) {
    frameShown = i;
    if (handImg == nullptr) return;
    handImg->sprite = sprites[i];
    engine::RectTransform* r = handImg->rectTransform();
    r->anchoredPosition = Vector2(0, kPoseDrop[i]);
    r->SetLocalScale({kPoseScale[i], kPoseScale[i], 1});
}

engine::Routine TutorialHand::Animate() {
    while (handImg != nullptr) {
        // One round lasts 0.6 + 0.1 + 0.6 + 0.1 = 1.4 seconds.
        Show(2);
        co_await engine::WaitSeconds(0.6f);
        Show(1);
        co_await engine::WaitSeconds(0.1f);
        Show(0);
        co_await engine::WaitSeconds(0.6f);
        Show(1);
        co_await engine::WaitSeconds(0.1f);
    }
}

}  // namespace pellix
