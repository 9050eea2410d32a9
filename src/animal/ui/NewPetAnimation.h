#pragma once
// The unlock scene "NewAnimal": the animal the pet chest held falls from the sky through speed
// lines with the view shaking, hovers over the ground until the player taps, then lands with a
// squash, dust and confetti, cheers three times and settles; the continue button leads back to
// the home screen. Entering the scene records the animal as the player's current and chosen one.
//
// The fall is flat: a height above the ground is a distance up the screen (kHeightUnit canvas
// units per unit), the turn about the upright axis is the figure's card turn (AnimalFigure).
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Button;
class Image;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix::animal {

class AnimalFigure;
class Burst;

class NewPetAnimation : public engine::Behaviour {
public:
    static constexpr const char* kName = "NewAnimal";
    static constexpr const char* kMenuScene = "Menu";
    static constexpr float kHeightUnit = 300;  // canvas units per unit of height
    static constexpr float kShakeUnit = 100;   // canvas units per unit of camera travel
    static constexpr float kLineUnit = 140;    // canvas units per unit of the speed lines
    static constexpr float kGroundY = -190;    // the feet on the ground, from the centre
    static constexpr int kSpeedLines = 10;
    static inline NewPetAnimation* instance = nullptr;

    static void Register();
    // Builds the scene in the active scene and runs its set-up.
    static void Build();

    // The continue button.
    void BackToMenu();
    // The player's tap: the hovering animal lands (ignored before the prompt shows).
    void Tap();

    // --- State ---
    int32_t animalId = 0;
    bool claimed = false;      // set-up recorded the animal as current and chosen
    bool promptShown = false;  // the fall is over; waiting for the tap
    bool tapped = false;
    bool landed = false;
    bool cheersDone = false;  // the three cheers are over and the animal idles
    bool leaving = false;
    int32_t cheers = 0;
    float height = 3;  // above the ground, units
    engine::Curve slowAC = engine::Curve::SmoothOut();
    engine::Curve bumpUIAC = engine::Curve::PopIn();

    // --- Screen elements ---
    AnimalFigure* model = nullptr;
    engine::RectTransform* cameraRect = nullptr;  // what the shake moves
    engine::ShadowText* title = nullptr;          // shown with the continue button
    engine::ShadowText* tapTxt = nullptr;
    engine::Button* continueBtn = nullptr;
    engine::Image* shadow = nullptr;
    Burst* landParticles = nullptr;
    Burst* confetti[2] = {nullptr, nullptr};
    struct SpeedLine {
        engine::RectTransform* rect = nullptr;
        float speed = 0;  // units per second
    };
    std::vector<SpeedLine> speedLines;

    void Start() override;
    void Update() override;
    ~NewPetAnimation() override;

private:
    engine::Routine Run();
    engine::Routine Shake();
    engine::Routine MoveCamera(engine::Vector2 to, float seconds);
    void Land();
    void PlaceModel();
    float blink_ = 0;
    engine::Vector2 cameraStart_{0, 0};
};

// A burst of small pictures flung from the element's centre that fall and fade: the landing
// dust and the confetti.
class Burst : public engine::Behaviour {
public:
    struct Look {
        const char* sprite = nullptr;  // null: flat colour pieces
        int count = 24;
        engine::Vector2 size{18, 10};
        float speedMin = 400, speedMax = 1100;
        float angleMin = 30, angleMax = 150;  // launch direction, degrees from the right, up
        float gravity = -1600;                // canvas units per second²
        float life = 1.8f, grow = 0, spin = 540;
        bool colourful = true;
        engine::Color tint = engine::Color::white();  // the pieces' colour when not colourful
    };
    static Burst* Create(const char* name, engine::Transform* parent, engine::Vector2 position,
                         const Look& look);
    void Play();
    bool playing() const { return playing_; }
    void Update() override;

private:
    struct Piece {
        engine::Image* image = nullptr;
        engine::Vector2 at, velocity;
        float angle = 0, spin = 0, age = 0;
    };
    Look look_;
    std::vector<Piece> pieces_;
    std::vector<float> base_;  // each piece's own opacity
    bool playing_ = false;
};

}  // namespace pellix::animal
