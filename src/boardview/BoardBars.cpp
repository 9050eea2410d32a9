// The board's bars: the top bar (level, score, progress bar with the three star markers, and the
// mode's target: butterflies left or the clock) and the bottom bar (the three in-level bonuses).
#include <algorithm>
#include <string>

#include "balls/BonusManager.h"
#include "board/Butterfly.h"
#include "board/GameManager.h"
#include "board/InGameTextManager.h"
#include "board/LevelBuilder.h"
#include "board/ScoreManager.h"
#include "boardview/BoardArt.h"
#include "boardview/BoardView.h"
#include "boardview/BonusPopup.h"
#include "data/SaveManager.h"
#include "engine/loc/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"

namespace pellix::boardview {

using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::ShadowText;
using engine::TextAlignment;
using engine::Vector2;

namespace {

constexpr float kSideMargin = 20.0f;
constexpr float kProgressHeight = 24.0f;
constexpr float kProgressBottom = 14.0f;
constexpr float kStarSize = 46.0f;
constexpr float kScoreFont = 38.0f;
constexpr float kLevelFont = 26.0f;
constexpr float kTargetFont = 40.0f;
constexpr float kBonusSize = 104.0f;
constexpr float kBonusGap = 36.0f;
constexpr float kBadge = 40.0f;

const Color kInk(0.25f, 0.13f, 0.38f, 1.0f);
const Color kBarBack(0.24f, 0.16f, 0.38f, 0.85f);
const Color kBarFill(1.0f, 0.78f, 0.2f, 1.0f);

// The cast is unchecked, so the image must have a RectTransform, as those made by CreateImage here
// do.
RectTransform* Rect(Image* img) {
    return static_cast<RectTransform*>(img->transform());
}

// The labels of both bars are made here, which gives them the same purple shadow 3 points below
// the text.
ShadowText* Label(RectTransform* parent, const char* name, float size, TextAlignment align,
                  Color color = Color::white()) {
    ShadowText* t = ShadowText::Create(parent, name, size, color, Color(0.16f, 0.06f, 0.26f, 0.6f),
                                       Vector2(0, -3));
    t->SetAlignment(align);
    return t;
}

// Puts the number into the translated text at its placeholder; only the first one found is
// replaced. A text without the placeholder is dropped whole for the English form, so level 12 then
// reads "Level 12".
std::string LevelText(int level) {
    std::string s = engine::Localization::Get().Text("level");
    const std::string key = "{CURRENT LEVEL}";
    const size_t at = s.find(key);
    const std::string n = std::to_string(level);
    if (at != std::string::npos) {
        s.replace(at, key.size(), n);
    } else {
        s = "Level " + n;
    }
    return s;
}

}  // namespace

// Moves the builder's bar containers onto a new canvas and fills them. The builder and gm must be
// set, and the builder must already have made the main container and the progress bar, which are
// used without a check.
void BoardView::BuildBars() {
    BoardArt& art = BoardArt::Get();
    LevelBuilder& b = *builder;
    // With either bar absent nothing is built, so canvas, labelsRect and texts keep the values
    // they had.
    if (b.topUIcontainer == nullptr || b.bottomUIcontainer == nullptr) return;
    canvas = engine::CreateCanvas("BoardCanvas", b.canvasReferenceHeight, 10);
    auto* root = static_cast<RectTransform*>(canvas->transform());
    // The labels over the board sit under the bars.
    RectTransform* labels = engine::CreateStretched("Labels", root);
    labelsRect = labels;
    RectTransform* top = b.topUIcontainer;
    RectTransform* bottom = b.bottomUIcontainer;
    // Attached after Labels was made, because later siblings are drawn on top.
    top->SetParent(root, false);
    bottom->SetParent(root, false);

    // --- Top bar ---
    Image* topPanel = engine::CreateImage("Panel", top, art.topBar);
    {
        RectTransform* r = Rect(topPanel);
        r->anchorMin = Vector2(0, 0);
        r->anchorMax = Vector2(1, 1);
        r->sizeDelta = Vector2(0, 0);
        // The container already holds content, so the newly made panel is moved to the front of
        // the sibling list to be drawn behind it.
        r->SetAsFirstSibling();
        topPanel->type = Image::Type::Sliced;
    }
    RectTransform* main = b.topUImainContainer;
    // Starts the content to the right of the space reserved for the pause button.
    main->anchoredPosition = Vector2(kSideMargin + kPauseButtonReserve, 0.0f);
    main->sizeDelta = Vector2(main->sizeDelta.x, top->sizeDelta.y - 20.0f);

    RectTransform* scoreRow =
        engine::CreateRect("ScoreRow", main, {0, 1}, {1, 1}, {0, -6}, {0, 56}, {0.5f, 1});
    RectTransform* left =
        engine::CreateRect("ScoreBox", scoreRow, {0, 0}, {0.6f, 1}, {0, 0}, {0, 0}, {0, 0});
    scoreText = Label(left, "Score", kScoreFont, TextAlignment::MiddleLeft);
    scoreText->SetText(engine::Localization::Get().Text("score") + " 0");
    scoreText->SetText("0");
    // The two boxes overlap between 45% and 60% of the row. The score is aligned left and the
    // level right, so each can use the shared part when its text is long.
    RectTransform* right =
        engine::CreateRect("LevelBox", scoreRow, {0.45f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0});
    levelText = Label(right, "Level", kLevelFont, TextAlignment::MiddleRight,
                      Color(1.0f, 0.95f, 0.8f, 1.0f));
    // Without player data the label shows level 1.
    levelText->SetText(LevelText(SaveManager::playerData ? SaveManager::playerData->level : 1));

    RectTransform* bar = b.progressBar;
    bar->anchoredPosition = Vector2(0, kProgressBottom);
    bar->sizeDelta = Vector2(bar->sizeDelta.x, kProgressHeight);
    Image* back = engine::CreateImage("Back", bar, nullptr, {0, 0}, {0, 0}, kBarBack);
    {
        RectTransform* r = Rect(back);
        r->anchorMin = Vector2(0, 0);
        r->anchorMax = Vector2(1, 1);
        r->sizeDelta = Vector2(0, 0);
    }
    const float padding = 4.0f;
    Image* fill = engine::CreateImage("Fill", bar, nullptr, {0, 0}, {0, 0}, kBarFill);
    {
        RectTransform* r = Rect(fill);
        r->anchorMin = Vector2(0, 0);
        r->anchorMax = Vector2(1, 1);
        // Insets the fill by 4 points on each side, as the size is relative to the stretched
        // anchors.
        r->sizeDelta = Vector2(-2 * padding, -2 * padding);
        fill->type = Image::Type::Filled;
        fill->fillMethod = Image::FillMethod::Horizontal;
        // Progress is shown through fillAmount, from 0 to 1, so the rectangle itself keeps its
        // full width.
        fill->fillAmount = 0.0f;
    }
    Image* gloss =
        engine::CreateImage("Gloss", bar, nullptr, {0, 0}, {0, 0}, Color(1, 1, 1, 0.18f));
    {
        RectTransform* r = Rect(gloss);
        r->anchorMin = Vector2(0, 0.55f);
        r->anchorMax = Vector2(1, 1);
        r->sizeDelta = Vector2(-2 * padding, -padding);
    }
    progressFill = fill;
    // The width inside the padding, which the star markers are measured along: a bar of 400 gives
    // 392.
    maxFillBarWidth = bar->sizeDelta.x - 2 * padding;
    ScoreManager* sm = gm->scoreManager;
    for (int i = 0; i < 3; ++i) {
        Image* star =
            engine::CreateImage("Star", bar, art.starEmpty, {0, 0}, {kStarSize, kStarSize});
        RectTransform* r = Rect(star);
        // Anchored to the bar's left edge, so x is a distance from there. The first places are
        // 30%, 60% and 90% of the inner width, about 118, 235 and 353 for 392.
        r->anchorMin = r->anchorMax = Vector2(0, 0.5f);
        // The marker's place is set on the first frame, once the thresholds are known.
        r->anchoredPosition = Vector2(maxFillBarWidth * (0.3f + 0.3f * i), 0);
        starImgs[i] = star;
        starsRect[i] = r;
    }
    // The real places need a maximum score; without a score manager or with a maximum of 0 the
    // provisional ones stay.
    if (sm != nullptr && sm->maxScore > 0) {
        const std::array<float, 3> at =
            StarMarkerPositions(sm->starsScore, sm->maxScore, maxFillBarWidth, kStarSize * 1.25f);
        // The positions are measured along the fill, so the padding is added to count from the
        // bar's edge.
        for (int i = 0; i < 3; ++i)
            starsRect[i]->anchoredPosition = Vector2(padding + at[static_cast<size_t>(i)], 0);
    }

    // Target container: butterflies left, or the clock.
    RectTransform* target = b.targetModeContainer;
    // If the container is absent or inactive this is skipped, and targetText and targetIcon are
    // not assigned here.
    if (target != nullptr && target->gameObject()->activeSelf()) {
        target->anchoredPosition = Vector2(-kSideMargin, -4.0f);
        Image* plate = engine::CreateImage("Plate", target, nullptr, {0, 0}, {0, 0},
                                           Color(0.2f, 0.1f, 0.32f, 0.35f));
        RectTransform* pr = Rect(plate);
        pr->anchorMin = Vector2(0, 0.12f);
        pr->anchorMax = Vector2(1, 0.88f);
        pr->sizeDelta = Vector2(0, 0);
        pr->SetAsFirstSibling();
        RectTransform* textRect = b.butterflyTargetTextRect;
        targetText = Label(textRect, "Value", kTargetFont, TextAlignment::MiddleCenter);
        // Timer mode shows the clock and any other mode the butterfly; either way targetIcon ends
        // up on the picture shown.
        if (gm->gameMode == GameMode::Timer) {
            // The clock sits where the butterfly would.
            Image* clock = engine::CreateImage("Clock", target, art.clock, {0, 0}, {64, 64});
            RectTransform* cr = Rect(clock);
            cr->anchorMin = cr->anchorMax = Vector2(0, 0.5f);
            cr->anchoredPosition = Vector2(36, 0);
            targetIcon = cr;
            textRect->anchoredPosition = Vector2(-4, 0);
            targetText->SetText(gm->timeText);
        } else {
            RectTransform* img = b.butterflyTargetImgRect;
            auto* fly = img->gameObject()->AddComponent<Butterfly>();
            for (int i = 0; i < 2; ++i) {
                Image* w = engine::CreateImage(i == 0 ? "WingL" : "WingR", img,
                                               i == 0 ? art.butterflyWingL : art.butterflyWingR,
                                               {0, 0}, {30, 60});
                RectTransform* wr = Rect(w);
                // Each wing turns about its inner edge, matching the cut made by Half, so the two
                // stay joined at the body.
                wr->pivot = Vector2(i == 0 ? 1.0f : 0.0f, 0.5f);
                wr->anchoredPosition = Vector2(0, 0);
                fly->wings[i] = wr;
            }
            // The speed is set before Flap starts the motion.
            fly->speedFlap = 10.0f;
            fly->Flap();
            targetIcon = img;
            targetText->SetText(gm->butterflyTargetText);
        }
    }

    // --- Bottom bar ---
    Image* bottomPanel = engine::CreateImage("Panel", bottom, art.bottomBar);
    {
        RectTransform* r = Rect(bottomPanel);
        r->anchorMin = Vector2(0, 0);
        r->anchorMax = Vector2(1, 1);
        r->sizeDelta = Vector2(0, 0);
        r->SetAsFirstSibling();
        bottomPanel->type = Image::Type::Sliced;
    }
    // The panel is placed first, so the buttons come later among the siblings and are drawn over
    // it.
    BuildBonusButtons(bottom);

    // Floating labels.
    engine::GameObject* textsObject = engine::GameObject::Create("InGameTextManager");
    texts = textsObject->AddComponent<InGameTextManager>();
    // Canvas and camera are handed over before Initialize is called with the label layer.
    texts->canvas = canvas;
    texts->camera = gm->mainCamera;
    texts->Initialize(labels);
    // Keeps the floating texts 10 points clear of the bars. A bottom bar 160 high gives a lower
    // limit of 170, a hidden one just 10; the upper limit is measured down from the canvas's
    // reference height.
    texts->minCanvasY = bottom->gameObject()->activeSelf() ? bottom->sizeDelta.y + 10.0f : 10.0f;
    texts->maxCanvasY = b.canvasReferenceHeight - top->sizeDelta.y - 10.0f;
}

void BoardView::BuildBonusButtons(RectTransform* bottom) {
    BoardArt& art = BoardArt::Get();
    BonusManager* bm = gm->_BonusManager;
    for (int i = 0; i < 3; ++i) {
        // Centres the row on the middle button: with 104 + 36 = 140 between centres, x is -140, 0
        // and 140.
        const float x = (static_cast<float>(i) - 1.0f) * (kBonusSize + kBonusGap);
        engine::Button* button = engine::CreateButton("Bonus", bottom, art.bonusItems[i], "",
                                                      Vector2(x, 6), {kBonusSize, kBonusSize});
        // Holds this view's pointer, so the view must live as long as the buttons can be pressed.
        button->onPressed = [this] { OnBonusBtnPressed(*gm); };
        // The manager's pointer is copied when the button is built, so a manager assigned to gm
        // later is not seen. If it was null then, a click does nothing. The index is copied too,
        // and picks triple fire, clean colour or bomb in the order of the pictures.
        button->onClick = [bm, i] {
            if (bm == nullptr) return;
            if (i == 0) bm->UseTripleFireBonus();
            if (i == 1) bm->UseCleanColorBonus();
            if (i == 2) bm->UseBombBonus();
        };
        // Sits towards the button's lower right corner, about 40 points right of its centre and 33
        // below.
        Image* badge = engine::CreateImage("Badge", button->transform(), art.badge,
                                           Vector2(kBonusSize * 0.38f, -kBonusSize * 0.32f),
                                           Vector2(kBadge + 4, kBadge + 4));
        bonusCounts[i] = Label(Rect(badge), "Count", 26, TextAlignment::MiddleCenter);
        // A plus is the starting text; the label is kept in bonusCounts so that it can be changed
        // later.
        bonusCounts[i]->SetText("<b>+</b>");
    }
}

}  // namespace pellix::boardview
