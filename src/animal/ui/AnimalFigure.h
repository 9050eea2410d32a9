#pragma once
// One animal on a UI canvas: its puppet (or, while no model is at hand, its portrait) with the
// animator that plays the named clips, the turn about its upright axis and a landing squash.
//
// The puppets are flat and drawn facing the viewer, so the turn is shown as a card turn: the
// figure's width follows the cosine of the angle away from the front (180 degrees), never
// narrower than kMinTurnWidth, and past a quarter turn the figure is mirrored.
//
//   AnimalFigure* f = AnimalFigure::Create("Animal", home, {0, 0}, {330, 330});
//   f->SetModel(AnimalManager::instance->GetAnimal(id), id);
//   f->PlayClip("Success");          // "<Name> Success"
//   f->RotateTo(110);                // over 0.2 s
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/Puppet.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Image;
class RectTransform;
class Transform;
}  // namespace pellix::engine

namespace pellix::animal {

// The animal's portrait ("Animals/<Name>"), or the Elephant's home picture when it is missing.
engine::SpritePtr AnimalPortrait(int32_t id);

class AnimalFigure : public engine::Behaviour {
public:
    static constexpr float kFront = 180;  // the angle at which the animal faces the viewer
    static constexpr float kMinTurnWidth = 0.5f;

    // A figure of `size` whose feet stand on the bottom middle of the rect at `position`.
    static AnimalFigure* Create(const char* name, engine::Transform* parent,
                                engine::Vector2 position, engine::Vector2 size);

    // Shows `model` (null: the portrait of `id`) and starts its entry state.
    void SetModel(engine::anim::PuppetModelPtr model, int32_t id);
    // Plays "<Name> <suffix>"; false when the model has no such clip (or there is no model).
    bool PlayClip(std::string_view suffix, float blend = 0.2f);
    void SetBool(std::string_view flag, bool value);
    engine::anim::Animator* animator() const { return animator_.get(); }
    const engine::anim::PuppetModelPtr& model() const { return model_; }
    int32_t id() const { return id_; }
    std::string_view CurrentState() const;

    // The turn, degrees (kFront: facing the viewer); RotateTo turns linearly over `seconds`.
    float yAngle = kFront;
    void RotateTo(float angle, float seconds = 0.2f);
    // A squash and stretch back, as on a landing.
    void Squash();

    engine::RectTransform* rect() const { return rect_; }
    engine::RectTransform* body() const { return body_; }  // carries the turn and the squash
    engine::Image* portrait() const { return portrait_; }

    void Update() override;

private:
    void Apply();
    void AttachPuppet();
    engine::RectTransform* rect_ = nullptr;
    engine::RectTransform* body_ = nullptr;
    engine::Image* portrait_ = nullptr;
    engine::GameObject* puppet_ = nullptr;
    engine::anim::PuppetModelPtr model_;
    std::unique_ptr<engine::anim::Animator> animator_;
    std::string name_;
    int32_t id_ = 0;
    float turnFrom_ = kFront, turnTo_ = kFront, turnT_ = 1, turnSpeed_ = 5;
    float squashT_ = 1;
};

}  // namespace pellix::animal
