/*
 * Draws one animal as two nested rects: the outer one holds the position, the inner body carries
 * the turn and the squash as a single scale. SetModel rebuilds what hangs under the body, either a
 * puppet driven by an animator or the portrait when there is no model. RotateTo and Squash only
 * set up timers; Update advances those and the animator, then Apply turns the current angle and
 * squash into the body's scale.
 */
#include "animal/ui/AnimalFigure.h"

#include <algorithm>
#include <cmath>

#include "data/Animals.h"
#include "engine/anim/PuppetDrawers.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "ui/Theme.h"

namespace pellix::animal {

using engine::RectTransform;
using engine::Vector2;

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kSquashSeconds = 0.35f;
}  // namespace

// Falls back to the Elephant both for an id out of range and for a known animal whose sprite is
// missing.
engine::SpritePtr AnimalPortrait(int32_t id) {
    if (IsAnimal(id)) {
        if (auto s = ui::Sprite("Animals/" + std::string(AnimalName(id)))) return s;
    }
    return ui::Sprite("Menu/Elephant");
}

AnimalFigure* AnimalFigure::Create(const char* name, engine::Transform* parent, Vector2 position,
                                   Vector2 size) {
    RectTransform* r =
        engine::CreateRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size, {0.5f, 0});
    auto* f = r->gameObject()->AddComponent<AnimalFigure>();
    f->rect_ = r;
    // The body turns and squashes about the feet.
    f->body_ = engine::CreateRect("Body", r, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0});
    f->portrait_ = engine::CreateImage("Portrait", f->body_, AnimalPortrait(0));
    RectTransform* pr = f->portrait_->rectTransform();
    pr->anchorMin = {0, 0};
    pr->anchorMax = {1, 1};
    pr->sizeDelta = {0, 0};
    f->portrait_->preserveAspect = true;
    f->portrait_->raycastTarget = false;
    return f;
}

void AnimalFigure::SetModel(engine::anim::PuppetModelPtr model, int32_t id) {
    id_ = IsAnimal(id) ? id : 0;
    if (model) {
        // The model names the clips: a fallback Elephant answers for an animal not yet cached.
        const int32_t named = [&] {
            for (int32_t i = 0; i < kAnimalCount; ++i)
                if (AnimalName(i) == model->rig.animal) return i;
            return id_;
        }();
        id_ = named;
    }
    name_ = std::string(AnimalName(id_));
    model_ = std::move(model);
    if (puppet_ != nullptr) engine::Destroy(puppet_);
    puppet_ = nullptr;
    animator_.reset();
    portrait_->sprite = AnimalPortrait(id_);
    portrait_->gameObject()->SetActive(true);
    if (model_) {
        // Must exist before AttachPuppet, which hands the graphic a raw pointer to it. Puppet and
        // animator are therefore always replaced together.
        animator_ = std::make_unique<engine::anim::Animator>(model_);
        AttachPuppet();
    }
    Apply();
}

bool AnimalFigure::PlayClip(std::string_view suffix, float blend) {
    if (!animator_) return false;
    // Flags stay set once set: a state asked for by name starts from none of them, or the
    // "any state -> Idle" transition would take it straight back.
    animator_->SetBool("Idle", false);
    animator_->SetBool("Land", false);
    return animator_->Play(name_ + " " + std::string(suffix), 0, 0, blend);
}

void AnimalFigure::SetBool(std::string_view flag, bool value) {
    if (animator_) animator_->SetBool(flag, value);
}

std::string_view AnimalFigure::CurrentState() const {
    return animator_ ? animator_->CurrentState() : std::string_view();
}

void AnimalFigure::RotateTo(float angle, float seconds) {
    turnFrom_ = yAngle;
    turnTo_ = angle;
    turnT_ = 0;
    // With no duration the speed is so high that the next ordinary frame finishes the turn: 1e6 ×
    // 0.016 is cut to 1.
    turnSpeed_ = seconds > 0 ? 1.0f / seconds : 1e6f;
}

void AnimalFigure::Squash() {
    squashT_ = 0;
}

void AnimalFigure::Update() {
    const float dt = engine::Time::deltaTime();
    // Once a turn is finished yAngle is left alone, so a caller may set it directly every frame.
    if (turnT_ < 1) {
        turnT_ = std::min(1.0f, turnT_ + turnSpeed_ * dt);
        yAngle = turnFrom_ + (turnTo_ - turnFrom_) * turnT_;
    }
    if (squashT_ < 1) squashT_ = std::min(1.0f, squashT_ + dt / kSquashSeconds);
    if (animator_) animator_->Update(dt);
    Apply();
}

void AnimalFigure::Apply() {
    // At 110 degrees the cosine is 0.34 and the width 0.67. At 60 it is -0.5, giving -0.75: three
    // quarters wide and mirrored.
    const float c = std::cos((yAngle - kFront) * kPi / 180.0f);
    const float width =
        (c < 0 ? -1.0f : 1.0f) * (kMinTurnWidth + (1 - kMinTurnWidth) * std::abs(c));
    // Flattened on touching the ground, then a little taller, then at rest.
    float sx = 1, sy = 1;
    if (squashT_ < 1) {
        // A third of the way in, k is 0.67, so the body is 1.19 wide and 0.81 tall. Past two
        // thirds the sine turns negative and the body stretches slightly. The factor (1 -
        // squashT_) brings it to rest without a jump.
        const float k = std::sin(squashT_ * kPi * 1.5f) * (1 - squashT_);
        sx = 1 + 0.28f * k;
        sy = 1 - 0.28f * k;
    }
    body_->SetLocalScale({width * sx, sy, 1});
}

void AnimalFigure::AttachPuppet() {
    RectTransform* r = engine::CreateRect("Puppet", body_, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* g = r->gameObject()->AddComponent<engine::anim::PuppetGraphic>();
    g->model = model_;
    g->animator = animator_.get();
    g->raycastTarget = false;
    puppet_ = r->gameObject();
    portrait_->gameObject()->SetActive(false);
}

}  // namespace pellix::animal
