/*
 * Builds a popup with an animal's portrait over a progress bar and, frame by frame, turns the
 * manager's progress for that animal into the bar's width. Initialize makes the element tree, ties
 * the close button to Cancel and steps Update once by hand. Update advances the fade first and the
 * bar second, and asks for the unlock scene when the animal is no longer queued. closing_ and
 * enteringScene shut each other out, so a popup either closes with its callback or leads into the
 * scene.
 */
#include "animal/ui/NewPetDownloading.h"

#include <algorithm>

#include "animal/AnimalManager.h"
#include "animal/ui/AnimalFigure.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "settings/AudioManager.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix::animal {

using engine::Color;
using engine::Image;
using engine::Vector2;

namespace {
// Canvas units of the popup's 1000-unit-high canvas; fits a 9:20 window (450 units wide).
constexpr float kPanelW = 430, kPanelH = 540;
constexpr float kTitleY = 206, kTitleSize = 52;
constexpr float kPetY = 58, kPetSize = 210;
constexpr float kTextY = -100, kTextSize = 30, kTextH = 84;
constexpr float kBarY = -186, kBarW = 340, kBarH = 46;
// The button overhangs the panel's corner: its right edge lies at 200 + 33 = 233 against the
// panel's 215, and its top at 288 against 270. Initialize passes that overhang, 18 on both axes,
// as the popup's reach.
constexpr float kCloseX = 200, kCloseY = 255, kCloseSize = 66;
constexpr float kOpenSeconds = 1.0f / 3.0f, kCloseSeconds = 0.25f;
}  // namespace

NewPetDownloading* NewPetDownloading::Initialize(int32_t id, std::function<void()> onClosed) {
    // The replaced popup goes without its onClosed being called; only Cancel hands that on.
    if (instance != nullptr) engine::Destroy(instance->gameObject());
    ui::Popup p = ui::MakePopup({.name = "NewPetDownloading",
                                 .size = {kPanelW, kPanelH},
                                 .reach = {kCloseX + kCloseSize / 2 - kPanelW / 2,
                                           kCloseY + kCloseSize / 2 - kPanelH / 2}});
    auto* d = p.root->AddComponent<NewPetDownloading>();
    instance = d;
    d->id = id;
    d->onClosed_ = std::move(onClosed);
    d->animator = p.animator;
    d->cg = p.root->AddComponent<engine::CanvasGroup>();
    d->cg->alpha = 0;

    engine::ShadowText* title =
        ui::MakeLabel("Title", p.panel, kTitleSize, {0, kTitleY}, {kPanelW - 80, 70});
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    title->SetText("<b>" + ui::Loc("newAnimal") + "</b>");

    d->petImg =
        engine::CreateImage("Pet", p.panel, AnimalPortrait(id), {0, kPetY}, {kPetSize, kPetSize});
    d->petImg->preserveAspect = true;
    d->petImg->raycastTarget = false;

    engine::ShadowText* text =
        ui::MakeLabel("Text", p.panel, kTextSize, {0, kTextY}, {kPanelW - 70, kTextH}, ui::Ink());
    text->shadow->color = Color(1, 1, 1, 0.6f);
    text->SetText(ui::Loc("petDownloading"));

    Image* groove = engine::CreateImage("ParentBar", p.panel, ui::Sprite("Events/ProgressFrame"),
                                        {0, kBarY}, {kBarW, kBarH});
    if (groove->sprite && groove->sprite->border.any()) groove->type = Image::Type::Sliced;
    groove->raycastTarget = false;
    d->parentBar = groove->rectTransform();
    // The fill starts 12 units inside the groove with no width; Update sets the width alone and
    // keeps the height given here.
    Image* fill =
        engine::CreateImage("ProgressBar", d->parentBar, ui::Sprite("Events/ProgressFill"),
                            {kFillInset / 2, 0}, {0, kBarH - kFillInset / 2});
    // Anchor and pivot sit on the left edge, so a growing width extends the bar to the right
    // instead of both ways from its middle.
    fill->rectTransform()->anchorMin = fill->rectTransform()->anchorMax = {0, 0.5f};
    fill->rectTransform()->pivot = {0, 0.5f};
    if (fill->sprite && fill->sprite->border.any()) fill->type = Image::Type::Sliced;
    fill->raycastTarget = false;
    d->progressBar = fill->rectTransform();

    engine::Button* close = ui::MakeButton("Close", p.panel, "Buttons/Red", "<b>X</b>",
                                           {kCloseX, kCloseY}, {kCloseSize, kCloseSize}, 36);
    close->onClick = [d] { d->Cancel(); };

    if (AudioManager::instance != nullptr)
        AudioManager::instance->PlaySound(AudioManager::Sounds::UI_Popup, 0.1f);
    p.animator->Open(kOpenSeconds);
    d->Update();  // the bar shows the progress from the first frame
    return d;
}

NewPetDownloading::~NewPetDownloading() {
    // A replaced popup may be destroyed when instance already names its successor, which must then
    // stay.
    if (instance == this) instance = nullptr;
}

float NewPetDownloading::Fill() const {
    return progressBar->sizeDelta.x;
}

void NewPetDownloading::Cancel() {
    if (closing_ || enteringScene) return;
    closing_ = true;
    if (AudioManager::instance != nullptr)
        AudioManager::instance->PlaySound(AudioManager::Sounds::UI_Close, 0.7f);
    auto then = std::move(onClosed_);
    ui::CloseAndDestroy(animator, gameObject(), kCloseSeconds, std::move(then));
}

void NewPetDownloading::Update() {
    const float dt = engine::Time::deltaTime();
    // The fade takes a third of a second. With steps of 0.1 s it goes 0.3, 0.6, 0.9, 1; the fifth
    // step clears isShowing, and only from then on can the scene open.
    if (isShowing && !closing_) {
        if (opaqueSeen_) isShowing = false;
        fade_ = std::min(1.0f, fade_ + 3 * dt);
        opaqueSeen_ = fade_ >= 1;
        cg->alpha = fade_;
    }
    // The full width is the groove less its edges: 340 - 24 = 316, so a progress of 0.5 gives 158.
    const float full = parentBar->sizeDelta.x - kFillInset;
    const AnimalManager* m = AnimalManager::instance;
    if (m != nullptr && m->IsQueued(id)) {
        progressBar->sizeDelta = {full * std::clamp(m->Progress(id), 0.0f, 1.0f),
                                  progressBar->sizeDelta.y};
        return;
    }
    progressBar->sizeDelta = {full, progressBar->sizeDelta.y};
    // Entered only once the popup has been seen whole: a download ending at the tap still shows
    // the full bar for a moment.
    if (!isShowing && !enteringScene && !closing_) {
        // Set before the load so that later frames don't ask again and Cancel does nothing from
        // here on.
        enteringScene = true;
        engine::SceneManager::LoadScene(kNewAnimalScene);
    }
}

}  // namespace pellix::animal
