/*
 * Builds the win popup in Create, fills it in Initialize, and leaves it through Continue.
 * Initialize starts two routines that run side by side: Stars launches one LandStar per star
 * earned, and CountScore shows the score and counts it up. They meet only through the shared
 * kStarWait, which keeps the score in step with the stars. Initialize has to store the level and
 * score first, because the routines and Continue read them from the members.
 */
#include "boardview/WinManager.h"

#include <algorithm>

#include "board/BoardSounds.h"
#include "board/GameManager.h"
#include "data/SaveManager.h"
#include "engine/core/Numbers.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "services/NimbrelManager.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Time;
using engine::Vector2;

namespace {

constexpr float kPanelW = 430, kPanelH = 560;
constexpr float kTitleY = 215, kTitleSize = 58;
constexpr float kSubtitleY = 150, kSubtitleSize = 34;
constexpr float kStarsY = 40, kStarGap = 125, kStarSize = 105, kMiddleStarRise = 24;
constexpr float kScoreY = -85, kScoreSize = 44;
constexpr float kContinueY = -190, kContinueW = 300, kContinueH = 100;
constexpr float kPopInSeconds = 0.5f;
constexpr float kStarWait = 0.25f;
constexpr int kDefaultFirstLevelToMenu = 3;

}  // namespace

// Compares the level with a limit that the remote config can replace. With the built-in 3, levels
// 1 and 2 lead to the board and level 3 to the menu. The result is a string literal, so
// sceneLoaded can keep the pointer.
const char* WinManager::NextScene(int playerLevel) {
    int limit = kDefaultFirstLevelToMenu;
    const std::string text = GameManager::RemoteConfig("first_level_to_menu");
    // A value that is not a whole number keeps the built-in limit: the button must still leave.
    if (auto v = engine::ParseInt(text)) limit = *v;
    return playerLevel < limit ? "Board" : "Menu";
}

WinManager* WinManager::Create() {
    ui::Popup f = ui::MakePopup({.name = "WinPopup", .size = {kPanelW, kPanelH}});
    auto* m = f.root->AddComponent<WinManager>();
    m->bgImg = f.backdrop;
    m->popupRect = f.panel;
    m->popIn = f.animator;
    engine::Transform* p = f.panel;

    m->levelTxt = ui::MakeLabel("Level", p, kTitleSize, {0, kTitleY}, {kPanelW - 40, 80});
    m->levelTxt->SetGradient(ui::TitleTop(), ui::TitleBottom());
    engine::ShadowText* sub = ui::MakeLabel("Complete", p, kSubtitleSize, {0, kSubtitleY},
                                            {kPanelW - 60, 60}, Color(0.42f, 0.22f, 0.12f));
    sub->SetText(ui::Loc("youWin"));

    m->fullStarSprite = ui::Sprite("Icons/Star");
    for (int i = 0; i < 3; ++i) {
        // i - 1 runs over -1, 0 and 1, so the slots stand at x = -125, 0 and 125. The middle one
        // is raised to y = 64 and enlarged to 120.75.
        const float x = static_cast<float>(i - 1) * kStarGap;
        const float y = kStarsY + (i == 1 ? kMiddleStarRise : 0.0f);
        const float size = i == 1 ? kStarSize * 1.15f : kStarSize;
        engine::Image* slot = ui::MakeIcon("StarSlot", p, "Icons/StarEmpty", {x, y}, {size, size});
        m->starsRect[i] = slot->rectTransform();
    }
    m->scoreTxt = ui::MakeLabel("Score", p, kScoreSize, {0, kScoreY}, {kPanelW - 60, 64},
                                Color(0.42f, 0.22f, 0.12f));
    m->scoreTxt->shadow->color = Color(1, 1, 1, 0.7f);

    engine::Button* next = ui::MakeButton("Continue", p, "Buttons/Green", ui::Loc("continue"),
                                          {0, kContinueY}, {kContinueW, kContinueH}, 44);
    next->onClick = [m] { m->Continue(); };
    return m;
}

void WinManager::Initialize(int level, int scoreValue, int stars, GameManager* manager) {
    instance = this;
    gm = manager;
    score = scoreValue;
    levelStr = std::to_string(level);
    levelText = ui::LocWith(levelLoc, "{CURRENT LEVEL}", levelStr);
    if (levelTxt != nullptr) levelTxt->SetText(levelText);
    PlayBoardSound(AudioManager::Sounds::UI_Popup, 0.7f);
    if (popIn != nullptr) {
        // The popup's own curve goes in before Open, so the opening plays on it.
        popIn->curve = bumpUIAC;
        popIn->Open(kPopInSeconds);
    }
    StartRoutine(Stars(stars));
    StartRoutine(CountScore());
}

// LandStar is started, not awaited, so a star can still be falling when the next one sets off.
// Three stars start about 0.25, 0.5 and 0.75 s after the popup opens.
engine::Routine WinManager::Stars(int stars) {
    co_await engine::WaitSeconds(kStarWait);
    // The second bound keeps i inside the three-element arrays however large the result is; zero
    // or fewer stars launch nothing.
    for (int i = 0; i < stars && i < 3; ++i) {
        engine::RectTransform* slot = starsRect[i];
        if (slot != nullptr) {
            engine::Image* star =
                engine::CreateImage("Star", slot, fullStarSprite, {0, 0}, slot->sizeDelta);
            // Anchors at the slot's corners with no extra size make the star cover the slot
            // exactly, whatever size the slot has.
            star->rectTransform()->anchorMin = {0, 0};
            star->rectTransform()->anchorMax = {1, 1};
            star->rectTransform()->sizeDelta = {0, 0};
            StartRoutine(LandStar(i, star->rectTransform()));
        } else {
            // A missing slot costs just the picture: the sound, the starsLanded count and the
            // panel's bump still happen.
            StartRoutine(LandStar(i, nullptr));
        }
        co_await engine::WaitSeconds(kStarWait);
    }
}

// Runs in two parts: the star falls for about 0.29 s (1 / 3.5), then the whole panel recoils for
// 0.25 s. The count goes up between them, at the moment of impact.
engine::Routine WinManager::LandStar(int i, engine::RectTransform* star) {
    engine::Image* image =
        star != nullptr ? star->gameObject()->GetComponent<engine::Image>() : nullptr;
    for (float t = 0.0f; t < 1.0f; t += 3.5f * Time::deltaTime()) {
        // A curve value of 0 draws the star at double size and 1 at its natural size, while the
        // alpha below is already full at t = 1/3.
        const float s = 2.0f - smashStarsAC.Evaluate(t);
        if (star != nullptr) star->SetLocalScale({s, s, 1});
        if (image != nullptr) image->color = Color(1, 1, 1, std::min(3.0f * t, 1.0f));
        co_await engine::NextFrame();
    }
    // The loop ends without drawing t = 1, so the resting scale and colour are set here.
    if (star != nullptr) star->SetLocalScale({1, 1, 1});
    if (image != nullptr) image->color = Color::white();
    // A particle system set for this slot takes precedence; otherwise a spark 1.6 times the slot's
    // width stands in.
    if (starsPS[i] != nullptr) {
        starsPS[i]->Play();
    } else if (starsRect[i] != nullptr) {
        ui::Spark(starsRect[i], starsRect[i]->sizeDelta.x * 1.6f);
    }
    PlayBoardSound(AudioManager::Sounds::Flow_Star, 0.6f);
    starsLanded += 1;
    for (float t = 0.0f; t < 1.0f; t += 4.0f * Time::deltaTime()) {
        const float s = bumpBackUIAC.Evaluate(t);
        if (popupRect != nullptr) popupRect->SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
    if (popupRect != nullptr) popupRect->SetLocalScale({1, 1, 1});
}

engine::Routine WinManager::CountScore() {
    // Hidden before the first wait, so the label's initial text does not show while the stars
    // begin.
    if (scoreTxt != nullptr) scoreTxt->gameObject()->SetActive(false);
    co_await engine::WaitSeconds(kStarWait);
    // Two waits add up to 0.5 s, the moment at which a second star sets off.
    co_await engine::WaitSeconds(kStarWait);
    if (scoreTxt != nullptr) scoreTxt->gameObject()->SetActive(true);
    scoreShown = true;
    const std::string prefix = ui::Loc(scoreLoc) + ": ";
    // The step comes first, so the first frame already shows a share of the score; the last
    // step is held at 1 so the count never passes the score it lands on.
    for (float t = 0.0f; t < 1.0f;) {
        t = std::min(t + Time::deltaTime(), 1.0f);
        // The product is taken in double to keep large scores accurate. A score of 1500 at t =
        // 0.25 shows 375.
        const auto shown = engine::RoundHalfEven(static_cast<double>(t) * score);
        scoreText = prefix + std::to_string(shown);
        if (scoreTxt != nullptr) scoreTxt->SetText(scoreText);
        co_await engine::NextFrame();
    }
    // Written from the integer itself, so the final text does not depend on the rounding above.
    scoreText = prefix + std::to_string(score);
    if (scoreTxt != nullptr) scoreTxt->SetText(scoreText);
}

void WinManager::Continue() {
    // The onboarding event is sent just for the first levels, and carries the level that
    // Initialize was given, not the one in the player record.
    if (gm != nullptr && gm->firstLevels) {
        GameManager::DesignEvent("Onboarding:v1:" + levelStr + ":" + levelStr + "_10_continue",
                                 1.0f);
    }
    // The record has moved on by the time the popup opens, so this is the level to play next.
    // Without a record, level 1 is assumed.
    const int level = SaveManager::playerData ? SaveManager::playerData->level : 1;
    const char* next = NextScene(level);
    // Compared through string_view because == on two char pointers would compare addresses, not
    // text.
    if (std::string_view(next) == "Menu") {
        Nimbrel::NimbrelManager::HideBanner();
        // On the way to the menu, an interstitial is requested for players with no recorded
        // purchase, which includes having no record at all. The way to the next board skips this
        // block.
        if (!SaveManager::playerData || SaveManager::playerData->purchases.empty()) {
            Nimbrel::NimbrelManager::ShowInterstitial();
        }
    }
    PlayBoardSound(AudioManager::Sounds::UI_TapBtn, 0.7f);
    sceneLoaded = next;
    engine::SceneManager::LoadScene(next);
}

// The pointer is cleared only by the popup that still owns it, so a newer popup that has since
// called Initialize stays registered.
void WinManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
