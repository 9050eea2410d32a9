/*
 * Shows the tournament's ranked list in a popup and, once the tournament has finished, pays the
 * player's reward from it. Open stores the animator and the callback, then calls Build, which
 * reads the finished state and the rank once and derives texts, list height and buttons from them.
 * A running list ends through the close button or a tap on the shade; a finished one goes through
 * Claim, which fills granted and puts up the reward panel with its own closing button. These paths
 * meet in Close, which hands granted to the callback. The static instance names the popup that is
 * open and not yet closing.
 */
#include "events/tournament/ui/TournamentPopup.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Curve.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "events/tournament/ui/TournamentIcon.h"
#include "liveops/ui/EventArt.h"
#include "settings/AudioManager.h"
#include "ui/Popup.h"
#include "ui/RewardCard.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Vector2;

namespace {
// Layout, canvas units of the 1000-unit-high canvas; the panel fits a 9:20 screen (450 wide).
constexpr float kPanelWidth = 436, kPanelHeight = 800;
constexpr float kTitleY = 352, kTitleSize = 46, kTitleWidth = 290;
constexpr float kDescY = 291, kDescSize = 25, kDescHeight = 68;
constexpr float kTimerY = 240, kTimerSize = 26;
constexpr float kListY = -72, kListWidth = 404, kListHeight = 580;
// Finished: the list gives room to the claim button.
constexpr float kFinishedShrink = 80, kFinishedRaise = 40;
// One row takes 62 + 5 = 67 units, so the 580-unit list of a running tournament shows between
// eight and nine rows at once.
constexpr float kRowHeight = 62, kRowGap = 5;
// Columns of a row, measured from its centre, with 202 units to either side. From the left: medal
// -195 to -145, name -140 to 18, star 21 to 51, score 54 to 110, reward icon 117 to 151, amount
// 152 to 200. The gaps are a few units at most, so widening one column means moving its
// neighbours.
constexpr float kRankX = -170, kMedalSize = 50, kRankSize = 27;
constexpr float kNameX = -140, kNameWidth = 158, kNameSize = 24;
constexpr float kStarX = 36, kStarSize = 30, kScoreX = 54, kScoreWidth = 56, kScoreSize = 25;
constexpr float kRewardX = 134, kRewardIcon = 34, kRewardAmountX = 176, kRewardAmountWidth = 48,
                kRewardAmountSize = 19;
constexpr float kButtonY = -334, kButtonWidth = 240, kButtonHeight = 84, kButtonText = 38;
// The close badge sits on the frame's corner, inside the panel, so the popup fits a 9:20 window.
constexpr float kCloseX = 185, kCloseY = 367, kCloseSize = 66;
// Shared by the opening of both panels and by the closing.
constexpr float kOpenSeconds = 1.0f / 3.0f;
// The player's row and the others.
const Color kMainPlayerTint = Color::FromBytes(0xc8, 0xf5, 0x9a);
const Color kRowTint = Color::FromBytes(0xff, 0xf6, 0xe6);
// Last rank that gets the winning texts: 20 reads as a win, 21 as a loss. It chooses wording only;
// what a rank is paid comes from the manager.
constexpr int kWinningRanks = 20;
// The reward panel.
constexpr float kRewardPanelWidth = 420, kRewardPanelHeight = 420;
constexpr Vector2 kCardSize{110, 132};

void Play(AudioManager::Sounds sound, float volume) {
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}

engine::ShadowText* InkLabel(const char* name, engine::Transform* parent, float size, Vector2 at,
                             Vector2 box) {
    engine::ShadowText* t = ui::MakeLabel(name, parent, size, at, box, ui::Ink());
    t->shadow->color = Color(1, 1, 1, 0.6f);
    return t;
}

// Slicing is chosen only for a sprite that has a border; others keep the image's default type.
void Sliced(engine::Image* image) {
    if (image->sprite && image->sprite->border.any()) image->type = engine::Image::Type::Sliced;
}
}  // namespace

TournamentPopup* TournamentPopup::Open(OnClosed onClosed) {
    TournamentManager* m = TournamentManager::instance;
    // A score of 0 counts as no tournament to show, even when the manager exists.
    if (m == nullptr || m->tournanentData.score == 0) return nullptr;
    // The earlier popup clears instance at once and plays its closing while the new one is built;
    // its own callback still runs.
    if (instance != nullptr) instance->Close();
    ui::Popup p = ui::MakePopup({.name = "TournamentPopup", .size = {kPanelWidth, kPanelHeight}});
    auto* popup = p.root->AddComponent<TournamentPopup>();
    // Must be set before Build, which finds the panel through it.
    popup->animator = p.animator;
    popup->onClosed_ = std::move(onClosed);
    instance = popup;
    // A tap on the shade beside the panel.
    auto* bg = p.backdrop->gameObject()->AddComponent<engine::Button>();
    bg->onClick = [popup] { popup->ClickOnBG(); };
    popup->Build();
    p.animator->Open(kOpenSeconds);
    return popup;
}

// The check matters when a second popup has opened while this one was closing: the late
// destruction must not clear the newer pointer.
TournamentPopup::~TournamentPopup() {
    if (instance == this) instance = nullptr;
}

void TournamentPopup::Build() {
    TournamentManager& m = *TournamentManager::instance;
    engine::RectTransform* panel =
        animator->panel->gameObject()->GetComponent<engine::RectTransform>();
    // Taken once, so texts, layout and buttons agree with each other for the popup's whole life,
    // and Claim later tests the same stored flag.
    finished = m.HasFinishedTournament();
    rank = m.GetRank();

    title = ui::MakeLabel("Title", panel, kTitleSize, {0, kTitleY}, {kTitleWidth, 64});
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    description =
        InkLabel("Description", panel, kDescSize, {0, kDescY}, {kPanelWidth - 50, kDescHeight});
    timerLabel = InkLabel("Timer", panel, kTimerSize, {0, kTimerY}, {kPanelWidth - 60, 34});

    std::string titleText, descText;
    if (!finished) {
        titleText = ui::Loc("tournament");
        descText = ui::Loc("tmtRunningDesc");
        // The icon's own string is preferred so that both countdowns read the same; without an
        // icon the text is worked out from the seconds left.
        SetTimer(TournamentIcon::instance != nullptr
                     ? TournamentIcon::instance->timer
                     : TournamentManager::TimerText(m.SecondsLeft()));
    } else if (rank <= kWinningRanks) {
        titleText = ui::Loc("tmtWinTitle");
        descText = ui::LocWith("tmtWinDesc", "{X}", std::to_string(rank));
    } else {
        titleText = ui::Loc("tmtLoseTitle");
        descText = ui::LocWith("tmtLoseDesc", "{X}", std::to_string(rank));
    }
    SetFittedText(title, "<b>" + titleText + "</b>", kTitleSize, kTitleWidth, 26);
    SetWrappedFittedText(description, descText, kDescSize, 16);
    timerLabel->transform()->parent()->gameObject()->SetActive(!finished);

    // Raising the centre by half of what the height loses keeps the top edge in place: running,
    // -72 + 290 = 218; finished, -32 + 250 = 218. The bottom edge moves from -362 to -282, clear
    // of the claim button, whose top is at -334 + 42 = -292.
    const float height = finished ? kListHeight - kFinishedShrink : kListHeight;
    const float y = finished ? kListY + kFinishedRaise : kListY;
    list = ui::MakeScrollList("List", panel, {0, y}, {kListWidth, height}, kRowGap);
    rows = m.BuildList(ui::Loc("you"));
    for (const auto& row : rows)
        BuildRow(row, m);
    // Has to follow the loop, since BuildRow is what records playerRow.
    ScrollToPlayer();

    // Both buttons are built in either state and exactly one is left active. ClickOnBG relies on
    // the claim button's active flag, so it has to exist in a running tournament too.
    claimButton = ui::MakeButton("Claim", panel, "Buttons/Green", "<b>" + ui::Loc("claim") + "</b>",
                                 {0, kButtonY}, {kButtonWidth, kButtonHeight}, kButtonText);
    claimButton->onClick = [this] { Claim(); };
    claimButton->gameObject()->SetActive(finished);
    closeButton = ui::MakeButton("Close", panel, "Buttons/Red", "<b>X</b>", {kCloseX, kCloseY},
                                 {kCloseSize, kCloseSize}, 34);
    closeButton->onClick = [this] {
        Play(AudioManager::Sounds::UI_Close, 0.6f);
        Close();
    };
    closeButton->gameObject()->SetActive(!finished);
    if (!finished) {
        Play(AudioManager::Sounds::UI_Popup, 0.6f);
        StartRoutine(PulseClose());
    }
}

// Adds one row at the end of the list, so the order of BuildList is the order on screen. The plate
// fills the row, while the contents hang on a fixed-width centre rectangle that the column
// constants refer to.
void TournamentPopup::BuildRow(const TournamentManager::ListRow& row, TournamentManager& m) {
    engine::RectTransform* r = list.AddRow(kRowHeight);
    r->gameObject()->SetName(row.isMainPlayer ? "PlayerRow" : "Row");
    auto* plate = r->gameObject()->AddComponent<engine::Image>();
    plate->sprite = ui::Sprite("Tournament/Row");
    Sliced(plate);
    plate->color = row.isMainPlayer ? kMainPlayerTint : kRowTint;
    plate->raycastTarget = false;
    if (row.isMainPlayer) playerRow = r;

    // Everything sits on the row's centre line; the row stretches with the list.
    engine::RectTransform* mid =
        engine::CreateRect("Mid", r, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kListWidth, kRowHeight});
    // Ranks 1 to 3 pick their picture by number, so rank 2 loads "Tournament/Medal2"; from rank 4
    // on the number itself is written.
    if (row.rank >= 1 && row.rank <= 3) {
        const std::string medal = "Tournament/Medal" + std::to_string(row.rank);
        engine::Image* icon =
            ui::MakeIcon("Medal", mid, medal.c_str(), {kRankX, 0}, {kMedalSize, kMedalSize});
        icon->preserveAspect = true;
        icon->raycastTarget = false;
    } else {
        InkLabel("Rank", mid, kRankSize, {kRankX, 0}, {56, kRowHeight})
            ->SetText("<b>" + std::to_string(row.rank) + "</b>");
    }
    // The label is placed by its centre, so half the width is added to the left edge: -140 + 79 =
    // -61. The score below does the same.
    engine::ShadowText* name =
        InkLabel("Name", mid, kNameSize, {kNameX + kNameWidth * 0.5f, 0}, {kNameWidth, kRowHeight});
    name->SetAlignment(engine::TextAlignment::MiddleLeft);
    SetFittedText(name, row.isMainPlayer ? "<b>" + row.name + "</b>" : row.name, kNameSize,
                  kNameWidth, 16);
    engine::Image* star =
        ui::MakeIcon("Star", mid, "Icons/Star", {kStarX, 0}, {kStarSize, kStarSize});
    star->raycastTarget = false;
    engine::ShadowText* score = InkLabel(
        "Score", mid, kScoreSize, {kScoreX + kScoreWidth * 0.5f, 0}, {kScoreWidth, kRowHeight});
    score->SetAlignment(engine::TextAlignment::MiddleLeft);
    SetFittedText(score, "<b>" + std::to_string(row.score) + "</b>", kScoreSize, kScoreWidth, 14);

    // The rank's reward: the first item of its tier, with its amount.
    const auto* tier = m.settings.RewardTier(row.rank);
    // A rank with no tier, or with an empty one, gets no reward icon or amount; front() on an
    // empty tier would be undefined.
    if (tier != nullptr && !tier->empty()) {
        const auto& item = tier->front();
        engine::Image* icon = ui::MakeIcon("Reward", mid, RewardIcon(item.key), {kRewardX, 0},
                                           {kRewardIcon, kRewardIcon});
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        SetFittedText(InkLabel("RewardAmount", mid, kRewardAmountSize, {kRewardAmountX, 0},
                               {kRewardAmountWidth, kRowHeight}),
                      "<b>" + item.amount + "</b>", kRewardAmountSize, kRewardAmountWidth, 12);
    }
}

// Rows lie at negative y below the top of the content, so the sign is turned to get a distance
// downwards. With rowTop 670 and a view of 580 the offset is 670 + 31 - 290 = 411. Near the top it
// comes out negative, as 67 + 31 - 290 = -192, and no limit is applied here.
void TournamentPopup::ScrollToPlayer() {
    if (playerRow == nullptr) return;
    // The player's row in the middle of the view where the list allows it.
    const float rowTop = -playerRow->anchoredPosition.y;
    const float view = list.viewport->sizeDelta.y;
    list.scroll->ScrollTo({0, rowTop + kRowHeight * 0.5f - view * 0.5f});
}

void TournamentPopup::SetTimer(const std::string& text) {
    if (timerLabel != nullptr) timerLabel->SetText(ui::Loc("endsIn") + " " + text);
}

// Draws attention to the close button of a running list: after the first second, each round rests
// for one second and then plays a short bump, until closing begins.
engine::Routine TournamentPopup::PulseClose() {
    co_await engine::WaitSeconds(1.0f);
    const engine::Curve bump = engine::Curve::PopIn();
    while (closeButton != nullptr && !closing_) {
        // The bump stops at the last frame before t reaches 1, which need not be full size, so
        // each round starts by restoring the exact scale.
        closeButton->transform()->SetLocalScale({1, 1, 1});
        co_await engine::WaitSeconds(1.0f);
        // Advancing by 3 per second makes a bump last a third of a second. A curve value of 0
        // gives scale 0.85, 0.5 gives 0.925 and 1 gives full size.
        for (float t = 0; t < 1 && !closing_; t += 3 * engine::Time::deltaTime()) {
            const float s = 0.85f + 0.15f * bump.Evaluate(t);
            closeButton->transform()->SetLocalScale({s, s, 1});
            co_await engine::NextFrame();
        }
    }
}

// Closes a running list only. While the claim button is active a stray tap would lose the way to
// the reward, and once the reward panel is up its own button does the closing.
void TournamentPopup::ClickOnBG() {
    if (claimButton != nullptr && claimButton->gameObject()->activeSelf()) return;
    if (rewardPanel != nullptr) return;
    Close();
}

void TournamentPopup::Claim() {
    if (claimed || !finished || TournamentManager::instance == nullptr) return;
    // Set before the manager is called, so that a second tap or call returns above and cannot pay
    // twice.
    claimed = true;
    // Kept in the member because ShowReward draws the cards from it and Close passes it to the
    // callback.
    granted = TournamentManager::instance->Claim();
    claimButton->gameObject()->SetActive(false);
    if (TournamentIcon::instance != nullptr)
        engine::Destroy(TournamentIcon::instance->gameObject());
    ShowReward();
}

// The reward panel is a second popup parented to this object, so it goes when this object is
// destroyed, and its button closes the list and the reward together.
void TournamentPopup::ShowReward() {
    ui::Popup p = ui::MakePopup({.name = "TournamentReward",
                                 .size = {kRewardPanelWidth, kRewardPanelHeight},
                                 .parent = gameObject()->transform()});
    rewardPanel = p.panel;
    engine::ShadowText* t = ui::MakeLabel("RewardTitle", p.panel, 44, {0, 150}, {320, 60});
    t->SetGradient(ui::TitleTop(), ui::TitleBottom());
    SetFittedText(t, "<b>" + ui::Loc("rewards") + "</b>", 44, 320, 26);
    const auto at = ui::RewardCardPositions(static_cast<int>(granted.size()), kCardSize, 14, 3);
    for (size_t i = 0; i < granted.size(); ++i) {
        ui::RewardCard c = ui::MakeRewardCard("RewardCard", p.panel, RewardIcon(granted[i].kind),
                                              "x" + std::to_string(granted[i].amount),
                                              at[i] + Vector2{0, 20}, kCardSize);
        ui::Spark(c.card->transform(), kCardSize.x);
    }
    // An empty grant still gets the panel, with a line of text instead of cards, so the player has
    // the Ok button to leave by.
    if (granted.empty()) {
        InkLabel("NoReward", p.panel, 28, {0, 20}, {kRewardPanelWidth - 60, 80})
            ->SetText(ui::Loc("tmtNoReward"));
    }
    engine::Button* ok = ui::MakeButton("Ok", p.panel, "Buttons/Green",
                                        "<b>" + ui::Loc("ok") + "</b>", {0, -140}, {200, 80}, 36);
    ok->onClick = [this] {
        Play(AudioManager::Sounds::UI_TapBtn, 0.6f);
        Close();
    };
    Play(AudioManager::Sounds::UI_Purchase, 0.6f);
    p.animator->Open(kOpenSeconds);
}

// Reached from the close button, the shade, the Ok button and Open, so repeated calls must end
// here: the guard keeps the callback to a single run.
void TournamentPopup::Close() {
    if (closing_) return;
    closing_ = true;
    // Cleared now and not on destruction, so a new popup can take the place during the closing
    // animation.
    if (instance == this) instance = nullptr;
    // The callback and the rewards are moved into locals and captured by value, so the closing
    // function does not need this object to be alive. Closed without a claim, the list of rewards
    // is empty.
    auto done = std::move(onClosed_);
    GrantedRewards paid = granted;
    ui::CloseAndDestroy(animator, gameObject(), kOpenSeconds, [done, paid] {
        if (done) done(paid);
    });
}

}  // namespace pellix
