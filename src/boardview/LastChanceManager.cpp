/*
 * Offers the player a paid way to go on after a loss, and leads to the lose popup when it is
 * declined. Create builds two pages on one panel, the offer and the list of event progress, and
 * Initialize must follow to set the texts, the price and the page positions and to start the
 * pop-in. Both pages send their buttons to the same two methods: BuyAndContinue spends coins and
 * revives the level, while SkipContinue first slides to the second page if it has rows and
 * otherwise ends the attempt. The closedOnce flag records that the second page has been reached,
 * and instance points to the popup from Initialize until it closes.
 */
#include "boardview/LastChanceManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "board/BallKinds.h"
#include "board/BoardSounds.h"
#include "board/GameManager.h"
#include "boardview/LoseManager.h"
#include "data/SaveManager.h"
#include "engine/core/Saturate.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "services/NimbrelManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPopInSeconds = 0.5f;
// Layout, canvas units.
constexpr float kPanelW = 430, kPanelH = 600;
constexpr float kTitleY = 235, kTitleSize = 54;
constexpr float kCoinsY = 165, kCoinsSize = 34;
constexpr float kHeartY = 65, kHeartSize = 120;
constexpr float kDescriptionY = -40, kDescriptionSize = 34;
constexpr float kBuyY = -130, kBuyW = 320, kBuyH = 116;
constexpr float kSkipY = -232, kSkipW = 220, kSkipH = 64;
constexpr float kRowH = 70;

}  // namespace

// Collects every candidate as a name and count pair, then keeps those with a positive count whose
// event is running. The names double as the event types handed to the running check and the icon
// lookup, so changing one here changes which event it matches.
std::vector<AchievementRow> AchievementRows(const GameData& d,
                                            const std::function<bool(std::string_view)>& running) {
    // The kinds' counters and the two combo counters, listed by name (ignoring case), then the
    // colours and the level achievements.
    std::vector<std::pair<const char*, int>> table;
    // Kinds lacking a name or a counter are left out. The counter is a pointer to a GameData
    // member, so each kind names its own field and no switch is needed.
    for (const BallKind& kind : AllBallKinds()) {
        if (kind.name != nullptr && kind.counter != nullptr)
            table.emplace_back(kind.name, d.*kind.counter);
    }
    table.emplace_back("ChainX8", d.chainX8);
    table.emplace_back("ComboX5", d.comboX5);
    // Only the entries added so far are sorted; the fixed list is appended afterwards and keeps
    // its written order. The stable sort leaves names that differ only in case in the order they
    // were added.
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(
            a.first, a.first + std::strlen(a.first), b.first, b.first + std::strlen(b.first),
            [](char x, char y) { return std::tolower(x) < std::tolower(y); });
    });
    // Each colour name is tied to its index in colorDestroyed, so the two must be changed
    // together. The entries with a constant 1 always pass the count test and appear whenever their
    // event runs.
    const std::pair<const char*, int> rest[] = {
        {"Blue", d.colorDestroyed[0]},
        {"Red", d.colorDestroyed[1]},
        {"Purple", d.colorDestroyed[2]},
        {"Orange", d.colorDestroyed[3]},
        {"Green", d.colorDestroyed[4]},
        {"Yellow", d.colorDestroyed[5]},
        {"FinishXLevels", 1},
        {"VictoryInARow", 1},
        {"ThreeStarsInARow", 1},
        {"ThreeStars", 1},
        {"FirstTry", 1},
    };
    table.insert(table.end(), std::begin(rest), std::end(rest));
    std::vector<AchievementRow> rows;
    // An empty function would throw when called, so it is treated as no event running.
    if (!running) return rows;
    for (const auto& [type, count] : table) {
        if (count > 0 && running(type))
            rows.push_back({type, count, GameManager::Services().EventIcon(type)});
    }
    return rows;
}

bool LastChanceManager::IsEventRunning(std::string_view eventType) {
    return GameManager::Services().IsEventRunning(eventType);
}

// The lambdas capture the component itself, and the texts that depend on the attempt stay blank
// until Initialize.
LastChanceManager* LastChanceManager::Create() {
    ui::Popup f = ui::MakePopup({.name = "LastChancePopup", .size = {kPanelW, kPanelH}});
    auto* m = f.root->AddComponent<LastChanceManager>();
    m->bgImg = f.backdrop;
    m->popupRect = f.panel;
    m->popIn = f.animator;
    m->rewindRect = engine::CreateRect("Rewind", f.panel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    m->achievementsRect =
        engine::CreateRect("Achievements", f.panel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    engine::Transform* r = m->rewindRect;

    engine::ShadowText* title =
        ui::MakeLabel("Title", r, kTitleSize, {0, kTitleY}, {kPanelW - 40, 80});
    title->SetText(ui::Loc("lastChance"));
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());

    // The player's coins, top right of the card.
    engine::Image* coinPlate = engine::CreateImage("CoinPlate", r, nullptr, {100, kCoinsY},
                                                   {170, 56}, Color(0.42f, 0.22f, 0.12f, 0.9f));
    ui::MakeIcon("Coin", coinPlate->transform(), "Icons/Coin", {-58, 0}, {52, 52});
    m->topCoinsTxt = ui::MakeLabel("Coins", coinPlate->transform(), kCoinsSize, {22, 0}, {110, 56},
                                   Color(1.0f, 0.93f, 0.6f));

    ui::MakeIcon("Heart", r, "Icons/Heart", {0, kHeartY}, {kHeartSize, kHeartSize});
    m->descriptionTxt = ui::MakeLabel("Description", r, kDescriptionSize, {0, kDescriptionY},
                                      {kPanelW - 60, 90}, Color(0.42f, 0.22f, 0.12f));

    engine::Button* buy = ui::MakeButton("Buy", r, "Buttons/Green", ui::Loc("continue"), {0, kBuyY},
                                         {kBuyW, kBuyH}, 38);
    ui::MakeIcon("PriceCoin", buy->transform(), "Icons/Coin", {-36, -24}, {38, 38});
    m->priceTxt = ui::MakeLabel("Price", buy->transform(), 32, {22, -24}, {110, 40},
                                Color(1.0f, 0.96f, 0.7f));
    // The caption sits higher to leave room for the price under it.
    if (auto* cap = buy->transform()->Find("Caption")) {
        static_cast<engine::RectTransform*>(cap)->anchoredPosition = {0, 18};
    }
    buy->onClick = [m] { m->BuyAndContinue(); };

    engine::Button* skip = ui::MakeButton("Skip", r, "Buttons/Red", ui::Loc("giveUp"), {0, kSkipY},
                                          {kSkipW, kSkipH}, 32);
    skip->onClick = [m] { m->SkipContinue(); };

    engine::ShadowText* achTitle =
        ui::MakeLabel("Title", m->achievementsRect, 40, {0, kTitleY}, {kPanelW - 40, 70});
    achTitle->SetText(ui::Loc("sure"));
    achTitle->SetGradient(ui::TitleTop(), ui::TitleBottom());
    m->rowTemplate = engine::CreateRect("Row", m->achievementsRect, {0.5f, 0.5f}, {0.5f, 0.5f},
                                        {0, 120}, {320, kRowH});
    engine::Button* skip2 = ui::MakeButton("Skip", m->achievementsRect, "Buttons/Red",
                                           ui::Loc("giveUp"), {0, kSkipY}, {kSkipW, kSkipH}, 32);
    // The same handler as on the first page: by the time this page shows, closedOnce is set, so
    // the press goes straight to the lose popup.
    skip2->onClick = [m] { m->SkipContinue(); };
    engine::Button* back =
        ui::MakeButton("Continue", m->achievementsRect, "Buttons/Green", ui::Loc("continue"),
                       {0, kBuyY + 12}, {kBuyW, kBuyH - 10}, 40);
    back->onClick = [m] { m->BuyAndContinue(); };
    return m;
}

// Only the classic text uses ballsLeft, which replaces its {X} mark. The count multiplies the
// price, so it should start at 1 for the first offer; a count of 0 would make the offer free.
void LastChanceManager::Initialize(int ballsLeft, GameManager* gm, int count) {
    instance = this;
    gameManager = gm;
    lastChanceCount = count;
    const GameMode mode = gm != nullptr ? gm->gameMode : GameMode::Classic;
    if (mode == GameMode::Butterfly) {
        description = ui::Loc(loseButterflyLoc);
    } else if (mode == GameMode::Timer) {
        description = ui::Loc(loseTimerLoc);
    } else {
        description = ui::LocWith(loseClassicLoc, "{X}", std::to_string(ballsLeft));
    }
    // Falls back to 100 when no settings are loaded; a third offer then costs 100 * 3 = 300.
    const int perContinue =
        StaticData::gameSettings != nullptr ? StaticData::gameSettings->priceToContinueIfLose : 100;
    // Saturates, so a large count cannot overflow into a negative price.
    price = engine::SaturatingMul(perContinue, lastChanceCount);
    if (descriptionTxt != nullptr) descriptionTxt->SetText(description);
    if (topCoinsTxt != nullptr) {
        topCoinsTxt->SetText(
            std::to_string(SaveManager::playerData ? SaveManager::playerData->coins : 0));
    }
    if (priceTxt != nullptr) priceTxt->SetText(std::to_string(price));
    const float w = popupRect != nullptr ? popupRect->sizeDelta.x : kPanelW;
    if (rewindRect != nullptr) rewindRect->anchoredPosition = {0, 0};
    // The second page waits one panel width to the right, switched off until Slide brings it in.
    if (achievementsRect != nullptr) achievementsRect->anchoredPosition = {w, 0};
    if (achievementsRect != nullptr) achievementsRect->gameObject()->SetActive(false);
    if (popIn != nullptr) {
        popIn->curve = bumpUIAC;
        popIn->Open(kPopInSeconds);
    }
}

bool LastChanceManager::BuyAndContinue() {
    // On failure the popup stays open with the same price, so the player can press again after a
    // visit to the shop.
    if (!SaveManager::SpendCoins(price)) {
        coinShopRequests += 1;
        GameManager::Services().OpenCoinShop();
        return false;
    }
    PlayBoardSound(AudioManager::Sounds::UI_Purchase, 0.7f);
    // Saved right after the coins are spent and before play resumes, so the stored balance already
    // includes the purchase.
    SaveManager::SavePlayerData();
    SuccessPayOrWatch();
    Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency(
        "Coin", -price, "Rewind", "Chance" + std::to_string(lastChanceCount));
    return true;
}

// Reverses the loss first, then closes the popup. It takes no coins itself; BuyAndContinue has
// done that before calling it.
void LastChanceManager::SuccessPayOrWatch() {
    if (gameManager != nullptr) gameManager->UnLose();
    engine::Destroy(gameObject());
    // Cleared at once instead of waiting for OnDestroy, and only if it still points here, so a
    // newer popup's pointer is left alone.
    if (instance == this) instance = nullptr;
}

void LastChanceManager::SkipContinue() {
    // The flag is tested first, so the rows are built at most once through this path. On the first
    // press with no rows to show, the lose popup opens directly.
    if (closedOnce || !BuildAchievementRows()) {
        LoseManager* lose = LoseManager::Create();
        lose->Initialize(false);
        engine::Destroy(gameObject());
        if (instance == this) instance = nullptr;
        return;
    }
    // Set before the slide starts, so another press on give up while the pages are still moving
    // ends the attempt.
    closedOnce = true;
    if (popIn != nullptr) popIn->Bump(kPopInSeconds);
    StartRoutine(Slide());
}

bool LastChanceManager::BuildAchievementRows() {
    // Replaces rowsShown on each call, even when no template is left to place the rows.
    rowsShown = gameManager != nullptr ? AchievementRows(gameManager->_GameData, IsEventRunning)
                                       : std::vector<AchievementRow>{};
    if (rowTemplate != nullptr) {
        engine::Transform* parent = rowTemplate->parent();
        // The template only supplies the parent and the first position. From y = 120 in steps of
        // 70 the rows stand at 120, 50, -20 and so on.
        const Vector2 at = rowTemplate->anchoredPosition;
        for (size_t i = 0; i < rowsShown.size(); ++i) {
            engine::RectTransform* row =
                engine::CreateRect("Row", parent, {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {at.x, at.y - kRowH * static_cast<float>(i)}, {320, kRowH});
            if (!rowsShown[i].icon.empty()) {
                ui::MakeIcon("Icon", row, rowsShown[i].icon.c_str(), {-90, 0},
                             {kRowH - 4, kRowH - 4});
            }
            engine::ShadowText* label =
                ui::MakeLabel("Count", row, 36, {40, 0}, {200, kRowH}, Color(0.42f, 0.22f, 0.12f));
            label->SetText("+" + std::to_string(rowsShown[i].count));
        }
        engine::Destroy(rowTemplate->gameObject());
        // Null marks the rows as built: a further call would refresh the list but add no second
        // set of widgets.
        rowTemplate = nullptr;
    }
    return !rowsShown.empty();
}

engine::Routine LastChanceManager::Slide() {
    if (rewindRect == nullptr || achievementsRect == nullptr) co_return;
    // Initialize switched this page off, so it must be active before it can be seen moving.
    achievementsRect->gameObject()->SetActive(true);
    const float w = popupRect->sizeDelta.x;
    // Three times the frame time gives a slide of a third of a second. Both pages use the same s
    // and stay exactly one width apart: with w = 430 and s = 0.5 they are at -215 and 215.
    for (float t = 0.0f; t < 1.0f; t += 3.0f * engine::Time::deltaTime()) {
        const float s = smoothOutAC.Evaluate(t);
        rewindRect->anchoredPosition = {-w * s, 0};
        achievementsRect->anchoredPosition = {(1.0f - s) * w, 0};
        co_await engine::NextFrame();
    }
    // The loop ends once t reaches 1 without drawing that last step, so the final positions are
    // set exactly here.
    rewindRect->anchoredPosition = {-w, 0};
    achievementsRect->anchoredPosition = {0, 0};
    // The offer page is off the panel now; switching it off also takes its buttons out of use.
    rewindRect->gameObject()->SetActive(false);
}

void LastChanceManager::OnDestroy() {
    // Covers removal by other routes, such as the scene being torn down, where the closing methods
    // did not run.
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
