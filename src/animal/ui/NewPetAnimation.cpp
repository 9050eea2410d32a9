/*
 * Plays the scene that presents a new animal: it falls into a hover, waits for a tap, lands among
 * confetti and then offers the way back to the menu. Build creates all objects, claims the chest
 * and picks the animal; Start then launches two routines that run side by side. Run drives the
 * story and Shake the camera, linked by the `landed` flag. Update handles the speed lines, the
 * blinking prompt and the input, and passes a tap to Run through `tapped`. Bursts are built once,
 * hidden, and replayed when needed.
 */
#include "animal/ui/NewPetAnimation.h"

#include <algorithm>
#include <cmath>

#include "animal/AnimalManager.h"
#include "animal/ui/AnimalFigure.h"
#include "chest/ChestOpener.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "services/NimbrelManager.h"
#include "settings/AudioManager.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix::animal {

using engine::Color;
using engine::Image;
using engine::NextFrame;
using engine::RectTransform;
using engine::Routine;
using engine::Vector2;
using engine::WaitSeconds;

namespace {

constexpr float kCanvasHeight = 1400;
constexpr float kFigureSize = 400;
constexpr float kTitleY = 470, kTitleSize = 96;
constexpr float kTapY = -380, kTapSize = 60;
constexpr float kContinueY = -520, kContinueW = 380, kContinueH = 136;
constexpr int32_t kCrocodile = static_cast<int32_t>(Animals::Crocodile);

void Play(AudioManager::Sounds sound, float volume) {
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}

void Stretch(RectTransform* r) {
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    r->anchoredPosition = {0, 0};
}

const Color kConfetti[] = {
    Color::FromBytes(0xff, 0x5a, 0x5f), Color::FromBytes(0xff, 0xc8, 0x3d),
    Color::FromBytes(0x4c, 0xc9, 0xf0), Color::FromBytes(0x7b, 0xd3, 0x89),
    Color::FromBytes(0xb3, 0x88, 0xff), Color::FromBytes(0xff, 0x8f, 0xd0),
};

}  // namespace

// --- Burst ---

Burst* Burst::Create(const char* name, engine::Transform* parent, Vector2 position,
                     const Look& look) {
    RectTransform* r =
        engine::CreateRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {10, 10});
    auto* b = r->gameObject()->AddComponent<Burst>();
    b->look_ = look;
    for (int i = 0; i < look.count; ++i) {
        // The palette repeats after its six colours: piece 7 gets entry 1.
        const Color c = look.colourful ? kConfetti[i % std::size(kConfetti)] : look.tint;
        Image* img = engine::CreateImage(
            "Piece", r, look.sprite ? ui::Sprite(look.sprite) : nullptr, {0, 0}, look.size, c);
        img->raycastTarget = false;
        Piece piece;
        piece.image = img;
        b->pieces_.push_back(piece);
        // The starting opacity, kept at the same index as its piece, because the fade overwrites
        // the image's own alpha.
        b->base_.push_back(c.a);
    }
    r->gameObject()->SetActive(false);
    return b;
}

// Resets every piece, so a burst can be played again, even while the last one is still in the air.
void Burst::Play() {
    gameObject()->SetActive(true);
    playing_ = true;
    for (Piece& p : pieces_) {
        const float a = engine::Random::Range(look_.angleMin, look_.angleMax) * 3.14159265f / 180;
        const float v = engine::Random::Range(look_.speedMin, look_.speedMax);
        p.at = {0, 0};
        p.velocity = {v * std::cos(a), v * std::sin(a)};
        p.angle = engine::Random::Range(0.0f, 360.0f);
        p.spin = engine::Random::Range(-look_.spin, look_.spin);
        p.age = 0;
        p.image->gameObject()->SetActive(true);
    }
    // Places the pieces at once, so they do not show for a frame where the previous burst left
    // them.
    Update();
}

void Burst::Update() {
    if (!playing_) return;
    const float dt = engine::Time::deltaTime();
    bool any = false;
    for (Piece& p : pieces_) {
        p.age += dt;
        if (p.age >= look_.life) {
            p.image->gameObject()->SetActive(false);
            continue;
        }
        any = true;
        p.velocity.y += look_.gravity * dt;
        // The cap keeps a very long frame from turning the velocity round; at 0.05 s a piece keeps
        // 94% of its speed.
        p.velocity = p.velocity * (1 - std::min(1.0f, 1.2f * dt));  // air drag
        p.at = p.at + p.velocity * dt;
        p.angle += p.spin * dt;
        const float k = p.age / look_.life;
        RectTransform* r = p.image->rectTransform();
        r->anchoredPosition = p.at;
        r->SetLocalEulerAngles({0, 0, p.angle});
        const float s = 1 + look_.grow * k;
        r->SetLocalScale({s, s, 1});
        // Full opacity for the first 70% of the life, then a straight fade: at k = 0.85 half is
        // left. The pointer difference gives the piece's index into base_.
        p.image->color.a = base_[&p - pieces_.data()] * (k < 0.7f ? 1.0f : (1 - k) / 0.3f);
    }
    if (!any) {
        // When the last piece has expired the whole object is switched off until the next Play.
        playing_ = false;
        gameObject()->SetActive(false);
    }
}

// --- The scene ---

void NewPetAnimation::Register() {
    engine::SceneManager::RegisterScene(kName, [](engine::Scene&) { Build(); });
}

void NewPetAnimation::Build() {
    engine::Canvas* canvas = engine::CreateCanvas("NewAnimalCanvas", kCanvasHeight, 0);
    engine::Transform* root = canvas->transform();
    Image* bg = engine::CreateImage("Background", engine::CreateStretched("Bg", root),
                                    ui::Sprite("Backgrounds/0"));
    Stretch(bg->rectTransform());
    bg->raycastTarget = false;

    auto* a = root->gameObject()->AddComponent<NewPetAnimation>();
    instance = a;
    // What the camera sees moves with the shake; the texts and the button stay still.
    a->cameraRect = engine::CreateStretched("Camera", root);
    Stretch(a->cameraRect);
    RectTransform* cam = a->cameraRect;

    Image* glow = engine::CreateImage("Glow", cam, ui::Sprite("Menu/Glow"), {0, kGroundY + 200},
                                      {760, 760}, Color(1, 1, 1, 0.5f));
    glow->raycastTarget = false;
    for (int i = 0; i < kSpeedLines; ++i) {
        const Vector2 scale(engine::Random::Range(0.02f, 0.1f), engine::Random::Range(1.0f, 4.0f));
        // Lines start between 10 and 5 units below the centre, so they stream in from beneath;
        // Update moves them up and recycles them.
        const Vector2 at(engine::Random::Range(-1.5f, 1.5f), engine::Random::Range(-10.0f, -5.0f));
        Image* line = engine::CreateImage("SpeedLine", cam, nullptr, at * kLineUnit,
                                          scale * kLineUnit, Color(1, 1, 1, 0.55f));
        line->raycastTarget = false;
        a->speedLines.push_back({line->rectTransform(), engine::Random::Range(30.0f, 60.0f)});
    }
    a->shadow = engine::CreateImage("Shadow", cam, ui::Sprite("Menu/Glow"), {0, kGroundY},
                                    {kFigureSize * 0.9f, 70}, Color(0.1f, 0.05f, 0.2f, 0.4f));
    a->shadow->raycastTarget = false;
    a->model = AnimalFigure::Create("Animal", cam, {0, kGroundY}, {kFigureSize, kFigureSize});

    Burst::Look dust;
    dust.sprite = "Menu/Glow";
    dust.count = 12;
    dust.size = {70, 70};
    dust.speedMin = 250;
    dust.speedMax = 520;
    dust.angleMin = -10;
    dust.angleMax = 190;
    dust.gravity = -200;
    dust.life = 0.7f;
    dust.grow = 1.2f;
    dust.spin = 0;
    dust.colourful = false;
    dust.tint = Color(0.85f, 0.78f, 0.62f, 0.55f);  // dry earth
    a->landParticles = Burst::Create("LandParticles", cam, {0, kGroundY + 10}, dust);
    // Two cannons in the bottom corners, shooting up and inwards.
    Burst::Look confetti;
    confetti.count = 36;
    confetti.speedMin = 2000;
    confetti.speedMax = 2900;
    confetti.life = 2.2f;
    for (int side = 0; side < 2; ++side) {
        // Angles run anticlockwise from the right, so the left cannon fires at 55 to 80 degrees
        // and the right one at the mirror image, 100 to 125.
        confetti.angleMin = side == 0 ? 55 : 100;
        confetti.angleMax = side == 0 ? 80 : 125;
        a->confetti[side] =
            Burst::Create("Confetti", cam, {side == 0 ? -300.0f : 300.0f, -620}, confetti);
    }

    engine::ShadowText* title =
        ui::MakeLabel("Title", root, kTitleSize, {0, kTitleY}, {620, kTitleSize * 1.4f});
    title->shadow->color = Color(0.3f, 0.1f, 0.4f, 0.6f);
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    title->SetText("<b>" + ui::Loc("newAnimal") + "</b>");
    a->title = title;
    a->tapTxt = ui::MakeLabel("TapPrompt", root, kTapSize, {0, kTapY}, {600, kTapSize * 1.4f});
    a->tapTxt->SetText("<b>" + ui::Loc("tapToLand") + "</b>");
    a->continueBtn = ui::MakeButton("Continue", root, "Buttons/Green", ui::Loc("continue"),
                                    {0, kContinueY}, {kContinueW, kContinueH}, 60);
    a->continueBtn->onClick = [a] { a->BackToMenu(); };

    // 1. Set-up: hidden until their moment; the animal becomes the player's.
    a->tapTxt->gameObject()->SetActive(false);
    // The title is hidden through its parent, the same object Run later shows and scales as
    // `heading`.
    a->title->transform()->parent()->gameObject()->SetActive(false);
    a->continueBtn->gameObject()->SetActive(false);
    a->shadow->gameObject()->SetActive(false);
    // Comes before currentAnimal is read, so the figure shows the animal as it stands after the
    // claim.
    a->claimed = ChestOpener::ClaimPetChest();
    a->animalId = SaveManager::playerData ? SaveManager::playerData->currentAnimal : 0;
    AnimalManager* m = AnimalManager::instance;
    // Without a manager the model is null and the figure shows the portrait instead.
    a->model->SetModel(m != nullptr ? m->GetAnimal(a->animalId) : nullptr, a->animalId);
    if (m != nullptr) m->SetAmbientLight();
    a->PlaceModel();
}

NewPetAnimation::~NewPetAnimation() {
    // Clears the pointer only if it is still ours, so a newer scene's instance is not wiped.
    if (instance == this) instance = nullptr;
}

void NewPetAnimation::Start() {
    // Must be stored before Shake starts: every shake offset is measured from here, and the camera
    // returns here at the end.
    cameraStart_ = cameraRect->anchoredPosition;
    // 2. The fall, the shake and the speed lines start together.
    Play(AudioManager::Sounds::UI_NewAnimal, 0.4f);
    Nimbrel::NimbrelManager::GA(kName, "", "", 0);
    StartRoutine(Run());
    StartRoutine(Shake());
}

void NewPetAnimation::PlaceModel() {
    model->rect()->anchoredPosition = {0, kGroundY + height * kHeightUnit};
}

Routine NewPetAnimation::Run() {
    // 3. The fall: fast at first, slowing into a hover.
    model->PlayClip("Fall", 0);
    float t = 0;
    while (t < 1) {
        // At 0.4 per second the fall lasts 2.5 s. Height goes from 3 where the curve gives 0 to
        // 0.5 where it gives 1, while the angle turns from 230 to 190.
        t = std::min(1.0f, t + 0.4f * engine::Time::deltaTime());
        height = 3 - 2.5f * slowAC.Evaluate(t);
        model->yAngle = 230 - 40 * t;
        PlaceModel();
        co_await NextFrame();
    }
    // Sets the hover height exactly, whatever the curve's last value was.
    height = 0.5f;
    model->yAngle = 190;
    PlaceModel();
    // Opens the gate in Tap. Until now taps are ignored, so the fall cannot be skipped.
    promptShown = true;
    blink_ = 0;
    tapTxt->gameObject()->SetActive(true);
    co_await engine::WaitUntil([this] { return tapped; });
    // 4. The tap: down it comes.
    tapTxt->gameObject()->SetActive(false);
    model->SetBool("Land", true);
    Play(AudioManager::Sounds::Booster_Bomb, 0.6f);
    Play(AudioManager::Sounds::Flow_Win, 0.6f);
    if (model->id() == kCrocodile) model->RotateTo(110);
    t = 1;
    while (t > 0) {
        // At 5 per second the drop takes about 0.2 s. Land fires once t is under 0.5, before the
        // feet are fully down. The loop cannot end without passing that point, so Shake is sure to
        // see `landed`.
        t -= 5 * engine::Time::deltaTime();
        height = 0.5f * std::max(t, 0.0f);
        if (t < 0.5f && !landed) Land();
        PlaceModel();
        co_await NextFrame();
    }
    height = 0;
    PlaceModel();
    // 5. The continue button (and the title) pop in, then three cheers.
    continueBtn->gameObject()->SetActive(true);
    engine::Transform* heading = title->transform()->parent();
    heading->gameObject()->SetActive(true);
    RectTransform* button = continueBtn->GetComponent<RectTransform>();
    t = 0;
    while (t < 1) {
        // The pop takes about a third of a second; the scales are set to exactly 1 afterwards
        // because the last value drawn falls short of the curve's end.
        const float s = bumpUIAC.Evaluate(t);
        button->SetLocalScale({s, s, 1});
        heading->SetLocalScale({s, s, 1});
        co_await NextFrame();
        t += 3 * engine::Time::deltaTime();
    }
    button->SetLocalScale({1, 1, 1});
    heading->SetLocalScale({1, 1, 1});
    // Land already fired the first confetti, so this loop fires only twice, after 2 and 4 seconds.
    // The third wait lets the last cheer play out before the animal goes idle.
    for (cheers = 0; cheers < 3;) {
        co_await WaitSeconds(2);
        ++cheers;
        if (cheers < 3) {
            Play(AudioManager::Sounds::Booster_Bomb, 0.6f);
            for (Burst* c : confetti)
                c->Play();
        }
    }
    model->SetBool("Idle", true);
    // Back to the angle the fall ended on.
    if (model->id() == kCrocodile) model->RotateTo(190);
    cheersDone = true;
}

// The single moment of contact: it starts the dust, confetti and squash, and setting `landed` also
// switches Shake from rumble to jolt.
void NewPetAnimation::Land() {
    landed = true;
    shadow->gameObject()->SetActive(true);
    model->Squash();
    landParticles->Play();
    for (Burst* c : confetti)
        c->Play();
    // 7. The lines belong to the fall.
    for (SpeedLine& l : speedLines)
        engine::Destroy(l.rect->gameObject());
    // Update walks this list every frame, so it must not keep the rects just destroyed.
    speedLines.clear();
}

// Moves in a straight line from wherever the camera is now. Progress is cut to 1, so it ends
// exactly on `to`; `seconds` is a divisor and must be above zero.
Routine NewPetAnimation::MoveCamera(Vector2 to, float seconds) {
    const Vector2 from = cameraRect->anchoredPosition;
    float t = 0;
    while (t < 1) {
        co_await NextFrame();
        t = std::min(1.0f, t + engine::Time::deltaTime() / seconds);
        cameraRect->anchoredPosition = from + (to - from) * t;
    }
}

Routine NewPetAnimation::Shake() {
    // 6. A steady rumble while falling, a hard jolt dying away on landing.
    auto around = [this](float range) {
        return cameraStart_ +
               Vector2(engine::Random::Range(-range, range), engine::Random::Range(-range, range)) *
                   kShakeUnit;
    };
    // The flag is read only between moves, so the jolt can start up to an eighth of a second after
    // the landing.
    while (!landed)
        co_await MoveCamera(around(0.1f), 1.0f / 8.0f);
    // Ten moves of 0.1 s with ranges 0.7, 0.63 and so on down to 0.07, about a second in all.
    float range = 0.7f;
    for (int i = 0; i < 10; ++i) {
        co_await MoveCamera(around(range), 0.1f);
        range -= 0.07f;
    }
    cameraRect->anchoredPosition = cameraStart_;
}

void NewPetAnimation::Tap() {
    // Counts only once the prompt is up, and only the first time.
    if (promptShown && !tapped) tapped = true;
}

void NewPetAnimation::Update() {
    const float dt = engine::Time::deltaTime();
    for (SpeedLine& l : speedLines) {
        Vector2 p = l.rect->anchoredPosition;
        p.y += l.speed * kLineUnit * dt;
        // Wraps by the full 10 units instead of resetting to the bottom, which keeps the lines'
        // spacing: 5.2 becomes -4.8.
        if (p.y > 5 * kLineUnit) p.y -= 10 * kLineUnit;
        l.rect->anchoredPosition = p;
    }
    if (promptShown && !tapped) {
        // Blinking: up over half a cycle, down over the other half.
        blink_ += 0.6f * dt;
        if (blink_ > 1) blink_ = 0;
        // A cycle lasts about 1.7 s; alpha is 0.5 at both 0.25 and 0.75, and peaks at 1 halfway.
        const float alpha = blink_ < 0.5f ? 2 * blink_ : 1 - 2 * (blink_ - 0.5f);
        tapTxt->SetAlpha(alpha);
        const bool touched = engine::Input::touchCount() > 0 &&
                             engine::Input::GetTouch().phase == engine::TouchPhase::Began;
        if (touched || engine::Input::GetMouseButtonDown(0) || engine::Input::anyKeyDown()) Tap();
    }
    // The back key works only once the continue button is showing, so it cannot cut the scene
    // short.
    if (engine::Input::backKeyPressed() && continueBtn->gameObject()->activeSelf()) BackToMenu();
}

void NewPetAnimation::BackToMenu() {
    // The button and the back key can both arrive here; the flag makes sure the menu is loaded
    // only once.
    if (leaving) return;
    leaving = true;
    Play(AudioManager::Sounds::UI_TapBtn, 0.7f);
    engine::SceneManager::LoadScene(kMenuScene);
}

}  // namespace pellix::animal
