// The gallery: one screen showing every UI piece the game is built from, for visual review.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GalleryMode.h"
#include "engine/render/Camera.h"
#include "engine/render/Resources.h"
#include "engine/resources/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Curve.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "ui/Counter.h"
#include "ui/Popup.h"
#include "ui/RewardCard.h"
#include "ui/ScrollList.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix::app {

using namespace pellix::engine;

namespace {

// Layout of the page, canvas units.
constexpr float kPageHeight = 1300;
// The board art above ends at 818 + 32 + 29 = 879, so the kit starts just below it. Its lowest
// piece, the list frame, ends at 884 + 282 + 124 = 1290, which leaves 10 units of the 1300-unit
// page. Growing the kit means raising kPageHeight too.
constexpr float kKitTop = 884;

// A curve drawn as a line over 0-1 in its rectangle (values may overshoot the box).
class CurvePlot : public Graphic {
public:
    Curve curve;
    // The values at the bottom and top edges of the box. With these defaults 0 sits at 0.2 / 1.6 =
    // 12.5% of the height and 1 at 75%, which leaves room for overshoot. They must differ, because
    // Draw divides by their difference.
    float minValue = -0.2f, maxValue = 1.4f;
    Color lineColor{1.0f, 0.78f, 0.25f, 1};

    // Paints from back to front: the box, the two guides, then the curve as a ribbon of quads. The
    // inherited color fills the box and lineColor is for the curve; both have their alpha
    // multiplied by the alpha passed in.
    void Draw(UIDrawContext& ctx, const Affine2D& m, float alpha) override {
        const RectTransform* rt = rectTransform();
        if (!rt || !ctx.renderer) return;
        const UIRect r = rt->rect();
        Color bg = color;
        bg.a *= alpha;
        DrawUIQuad(ctx, m, nullptr, r.xMin(), r.yMin(), r.xMax(), r.yMax(), 0, 1, 1, 0, bg, bg);
        auto yOf = [&](float v) {
            return r.yMin() + (v - minValue) / (maxValue - minValue) * r.height;
        };
        // Guides at 0 and 1.
        Color guide{1, 1, 1, 0.25f * alpha};
        for (float v : {0.0f, 1.0f}) {
            const float y = yOf(v);
            DrawUIQuad(ctx, m, nullptr, r.xMin(), y - 0.5f, r.xMax(), y + 0.5f, 0, 1, 1, 0, guide,
                       guide);
        }
        const int n = 64;
        auto& verts = ctx.vertices;
        // The vertex list belongs to the draw context, so whatever it held is cleared first. The
        // loop then adds 64 segments of 6 vertices, 384 in all.
        verts.clear();
        Color c = lineColor;
        c.a *= alpha;
        const float half = 1.4f;
        Vector2 prev{r.xMin(), yOf(curve.Evaluate(0))};
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / n;
            const Vector2 p{r.xMin() + t * r.width, yOf(curve.Evaluate(t))};
            // Direction of this segment in the rectangle's own units. While the rectangle has some
            // width, p lies to the right of prev, so the difference is not a zero vector.
            Vector2 d = (p - prev).normalized();
            const Vector2 nrm{-d.y * half, d.x * half};
            const Vector2 q[4] = {prev + nrm, p + nrm, p - nrm, prev - nrm};
            Vector2 px[4];
            // The corners are offset before the transform is applied, so the line's thickness
            // scales with the element.
            for (int k = 0; k < 4; ++k)
                px[k] = ctx.ToPixel(m.Apply(q[k]));
            // Splits the quad into two triangles that share the diagonal from corner 0 to corner
            // 2.
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order)
                verts.push_back({px[k].x, px[k].y, c.r, c.g, c.b, c.a, 0, 0});
            prev = p;
        }
        ctx.renderer->DrawTriangles(nullptr, verts.data(), int(verts.size()), nullptr, 0);
    }
};

// An element pinned to the top edge of `parent`, `top` units down, centred at x.
RectTransform* TopRect(const char* name, Transform* parent, float x, float top, Vector2 size) {
    // Anchor and pivot are both the top centre, and y grows upwards, so the distance down is
    // negated: top 70 puts the element's upper edge 70 units below the parent's.
    return CreateRect(name, parent, {0.5f, 1}, {0.5f, 1}, {x, -top}, size, {0.5f, 1});
}

// Returns the Text so that callers can go on to change its font or gradient. The text is aligned
// inside a w by h box that is itself centred at x.
Text* Label(Transform* parent, const std::string& text, float size, float x, float top, float w,
            float h, TextAlignment align = TextAlignment::MiddleCenter,
            Color color = Color::white()) {
    RectTransform* rt = TopRect("Label", parent, x, top, {w, h});
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    return t;
}

void SectionTitle(Transform* parent, const std::string& text, float top) {
    // The box is 430 wide and centred, so left-aligned titles all start 215 units left of the
    // middle.
    Label(parent, "<b>" + text + "</b>", 15, 0, top, 430, 20, TextAlignment::MiddleLeft,
          Color(0.75f, 0.85f, 1.0f, 0.9f));
}

// The game's UI kit: a popup frame with its backdrop, kit buttons (one held), counters, reward
// cards, and a scroll list whose rows are cut at its edges.
void BuildKitSection(Transform* root, float top) {
    // Vertical positions on the page are offsets from `top`, so the whole section moves with that
    // one value. The pieces stand in two columns centred at -112 and 112, with the reward cards
    // across both.
    SectionTitle(root, "UI KIT", top);

    // A popup from the builder, as a layer inside a box of the page, fully open.
    RectTransform* popupBox = TopRect("KitPopupBox", root, -112, top + 22, {216, 132});
    // The popup takes the box as its parent instead of the whole page. The box is 20 units wider
    // and 10 taller than the size asked for here.
    ui::Popup popup = ui::MakePopup({.name = "KitPopup", .size = {196, 122}, .parent = popupBox});
    ShadowText* heading = ui::MakeLabel("Heading", popup.panel, 26, {0, 28}, {170, 40});
    heading->SetText("<b>Level 12</b>");
    heading->SetGradient(ui::TitleTop(), ui::TitleBottom());
    ui::MakeButton("Continue", popup.panel, "Buttons/Green", "Continue", {0, -22}, {132, 44}, 19);
    popup.animator->Open(1.0f / 3.0f);

    // Counters.
    const char* icons[3] = {"Icons/Coin", "Icons/Heart", "Icons/Star"};
    const char* values[3] = {"12 345", "5", "36"};
    for (int i = 0; i < 3; ++i) {
        // Slots are 38 high and 44 apart, which leaves gaps of 6. The last one ends at 26 + 88 +
        // 38 = 152, above the cards that start at 164.
        RectTransform* slot = TopRect("CounterSlot", root, 112, top + 26 + 44.0f * i, {170, 38});
        ui::MakeCounter("Counter", slot, icons[i], {0, 0}, {150, 38})->SetText(values[i]);
    }

    // Reward cards, laid out by the kit.
    RectTransform* cards = TopRect("RewardCards", root, 0, top + 164, {440, 108});
    const char* rewardIcons[4] = {"Icons/Coin", "Icons/Heart", "Boosters/Tnt", "Items/Bonus1"};
    const char* amounts[4] = {"x250", "+1", "x2", "x3"};
    // Gives the positions that the loop reads by card index, so the count and card size here must
    // agree with the loop and with the size given to MakeRewardCard.
    const auto at = ui::RewardCardPositions(4, {92, 104}, 14, 4);
    for (int i = 0; i < 4; ++i) {
        ui::MakeRewardCard("Reward", cards, rewardIcons[i], amounts[i], at[i], {92, 104});
    }

    // A scroll list scrolled part-way: the first and last rows in view are cut by its mask.
    RectTransform* frame = TopRect("ListFrame", root, -112, top + 282, {216, 124});
    frame->gameObject()->AddComponent<Image>()->color = Color(0.06f, 0.04f, 0.16f, 0.55f);
    // Eight rows of 34 units need at least 272, well over the 112 units of list height, so there
    // is something to scroll and to cut off.
    ui::ScrollList list = ui::MakeScrollList("KitList", frame, {0, 0}, {204, 112}, 6);
    for (int i = 0; i < 8; ++i) {
        RectTransform* row = list.AddRow(34);
        Image* band = row->gameObject()->AddComponent<Image>();
        band->color = i % 2 == 0 ? Color(1, 0.96f, 0.88f, 0.95f) : Color(0.86f, 0.8f, 1, 0.95f);
        // The three counter icons repeat down the list: row 4 has i = 3 and gets the coin again.
        ui::MakeIcon("Icon", row, icons[i % 3], {-78, 0}, {28, 28});
        ShadowText* label = ui::MakeLabel("Row", row, 18, {18, 0}, {150, 30}, ui::Ink());
        // The text uses the ink colour on pale bands, so its shadow layer is turned into a faint
        // white.
        label->shadow->color = Color(1, 1, 1, 0.6f);
        label->SetText("Row " + std::to_string(i + 1));
    }
    // Moves the content up by 57 units, past the 34 units of the first row and into the second, so
    // the list's upper edge falls inside a row and not between two.
    list.content->anchoredPosition = {0, 57};

    // Kit buttons: as they rest and as they look held.
    const char* sprites[2] = {"Buttons/Blue", "Buttons/Orange"};
    const char* captions[2] = {"Shop", "Held"};
    for (int i = 0; i < 2; ++i) {
        RectTransform* slot = TopRect("KitButtonSlot", root, 112, top + 290 + 58.0f * i, {170, 52});
        Button* b =
            ui::MakeButton(captions[i], slot, sprites[i], captions[i], {0, 0}, {150, 50}, 24);
        // The second button is frozen in its pressed look: it gets the pressed tint at once and is
        // scaled from 150 by 50 down to 142.5 by 47.5.
        if (i == 1) {
            b->targetGraphic = b->GetComponent<Image>();
            b->targetGraphic->stateTint = b->pressedTint;
            b->transform()->SetLocalScale({0.95f, 0.95f, 1});
            // Switched off so that the pointer cannot change the pose. A button that is off has a
            // disabled tint, so the next line makes that tint equal to the pressed one and the
            // look stays the same.
            b->interactable = false;
            b->disabledTint = b->pressedTint;
        }
    }
}

}  // namespace

// Sections stand at fixed distances from the top of the page and are not measured from one
// another, so making one taller means moving those below it by hand.
void BuildGalleryScene() {
    // Everything the gallery shows, decoded up front on several threads.
    std::vector<std::string> pictures = {
        "Backgrounds/0", "Buttons/Green",     "Buttons/Blue", "Buttons/Orange",  "Buttons/Red",
        "Icons/Coin",    "Icons/Heart",       "Icons/Star",   "Icons/StarEmpty", "Items/Bonus1",
        "Items/Bonus2",  "Items/Bonus3",      "Boosters/Tnt", "Boosters/Paint",  "Boosters/Bomb",
        "Balls/Shadow",  "Balls/InnerShadow", "Balls/Shine",  "Panels/Popup",    "Panels/Card",
        "Panels/Counter"};
    // Adds names such as "Balls/RedBase". The balls section builds the same names from its own
    // colour list, so a new colour belongs in both.
    for (const char* c : {"Red", "Blue", "Green", "Yellow", "Purple", "Orange"}) {
        pictures.push_back(std::string("Balls/") + c + "Base");
    }
    Resources::Preload(pictures);
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->transform()->SetPosition({0, 10, 0});
    Camera* cam = camGo->AddComponent<Camera>();
    // Shows behind the page when the backdrop picture cannot be loaded, since the backdrop image
    // is then left out.
    cam->backgroundColor = Color::FromBytes(0x1d, 0x2b, 0x53);

    // Taller than the game's canvases: the page holds every piece, the kit's below the rest.
    Canvas* canvas = CreateCanvas("GalleryCanvas", kPageHeight);
    Transform* root = canvas->transform();

    // Backdrop: the first theme's background, dimmed so the widgets read well.
    if (SpritePtr bg = Resources::LoadSprite("Backgrounds/0")) {
        Image* img = CreateStretched("Background", root)->gameObject()->AddComponent<Image>();
        img->sprite = bg;
        img->color = Color(0.45f, 0.5f, 0.65f, 1);
        // The backdrop covers the whole page, so it is kept out of pointer hits.
        img->raycastTarget = false;
    }

    // Title: gradient main layer over a shadow layer.
    {
        RectTransform* holder = TopRect("Title", root, 0, 10, {440, 56});
        ShadowText* title = ShadowText::Create(holder, "TitleText", 42, Color::white(),
                                               Color(0.08f, 0.05f, 0.2f, 0.6f), {0, -4});
        title->SetText("<b>Pellix Gallery</b>");
        title->SetGradient(Color::FromBytes(0xff, 0xf1, 0x7a), Color::FromBytes(0xff, 0x8a, 0x1e));
    }

    // Fonts.
    SectionTitle(root, "FONTS", 70);
    Label(root, "Display regular 26: Level 12", 26, 0, 92, 440, 34, TextAlignment::MiddleLeft);
    Label(root, "<b>Display bold 26: 12 345 coins</b>", 26, 0, 126, 440, 34,
          TextAlignment::MiddleLeft);
    {
        // Label has no font parameter, so the font is set on the Text it returns.
        Text* t = Label(root, "Round family: Tap to continue", 24, 0, 160, 440, 32,
                        TextAlignment::MiddleLeft);
        t->font = "Round";
    }
    // The box is 56 high, enough for two lines at size 21, and the text is aligned to the top so
    // that the wrapped line falls below the first.
    Label(root,
          "<b>Bold</b>, <color=#FFD24A>gold</color>, <size=18>small</size>, "
          "<link=\"terms\"><color=#6EC1FF>a "
          "link</color></link> and a wrapped second line of text.",
          21, 0, 194, 440, 56, TextAlignment::UpperLeft);
    // Greek, Cyrillic and accented Latin letters in one string show whether the font and its
    // fallbacks cover them.
    Label(root, "Ελληνικά · Русский · Čeština · Türkçe", 22, 0, 252, 440, 30,
          TextAlignment::MiddleLeft);
    {
        Text* t =
            Label(root, "<b>GRADIENT +250</b>", 30, 0, 282, 440, 38, TextAlignment::MiddleLeft);
        t->gradient = true;
        t->gradientTop = Color::FromBytes(0xb8, 0xff, 0x6a);
        t->gradientBottom = Color::FromBytes(0x1f, 0xa8, 0x4a);
    }

    // Buttons.
    SectionTitle(root, "BUTTONS", 324);
    {
        const char* names[4] = {"Buttons/Green", "Buttons/Blue", "Buttons/Orange", "Buttons/Red"};
        const char* labels[4] = {"Play", "Shop", "Retry", "Quit"};
        for (int i = 0; i < 4; ++i) {
            // Centres at -165, -55, 55 and 165 keep the row symmetrical, and slots 104 wide leave
            // gaps of 6.
            RectTransform* slot = TopRect("ButtonSlot", root, -165 + 110 * i, 346, {104, 50});
            Button* b = CreateButton(labels[i], slot, Resources::LoadSprite(names[i]), labels[i],
                                     {0, 0}, {104, 48}, 22);
            // The last button shows the disabled look.
            if (i == 3) b->interactable = false;
        }
    }

    // Icons and items.
    SectionTitle(root, "ICONS AND ITEMS", 402);
    {
        const char* names[10] = {
            "Icons/Coin",   "Icons/Heart",  "Icons/Star",   "Icons/StarEmpty", "Items/Bonus1",
            "Items/Bonus2", "Items/Bonus3", "Boosters/Tnt", "Boosters/Paint",  "Boosters/Bomb"};
        for (int i = 0; i < 10; ++i) {
            // The centres run from -198 to 198 in steps of 44, so the ten icons are symmetrical
            // about the middle with gaps of 4.
            RectTransform* slot = TopRect("Icon", root, -198 + 44 * i, 424, {40, 40});
            Image* img = slot->gameObject()->AddComponent<Image>();
            img->sprite = Resources::LoadSprite(names[i]);
            // Keeps pictures that are not square from being stretched to the 40 by 40 slot.
            img->preserveAspect = true;
        }
    }

    // Balls with their layers.
    SectionTitle(root, "BALLS", 470);
    {
        const char* colours[6] = {"Red", "Blue", "Green", "Yellow", "Purple", "Orange"};
        for (int i = 0; i < 6; ++i) {
            RectTransform* slot = TopRect("Ball", root, -175 + 70 * i, 492, {56, 56});
            // The order is the stacking order: the drop shadow is created first and lies at the
            // bottom, the shine is created last and lies on top.
            for (std::string layer :
                 {std::string("Balls/Shadow"), std::string("Balls/") + colours[i] + "Base",
                  std::string("Balls/InnerShadow"), std::string("Balls/Shine")}) {
                // Stretched to the slot, so the four layers share the same 56 by 56 box and stay
                // aligned.
                Image* img = CreateStretched("Layer", slot)->gameObject()->AddComponent<Image>();
                img->sprite = Resources::LoadSprite(layer);
            }
        }
    }

    // Fills.
    SectionTitle(root, "FILLS AND OPACITY", 556);
    {
        RectTransform* bar = TopRect("Bar", root, -90, 582, {250, 26});
        Image* back = bar->gameObject()->AddComponent<Image>();
        back->color = Color(0, 0, 0, 0.35f);
        Image* fill = CreateStretched("Fill", bar)->gameObject()->AddComponent<Image>();
        fill->type = Image::Type::Filled;
        fill->fillAmount = 0.65f;
        fill->color = Color::FromBytes(0x5c, 0xd6, 0x5a);
        // The percentage is plain text and does not follow fillAmount, so the two have to be
        // changed together.
        Label(bar, "<b>65%</b>", 16, 0, 0, 250, 26);
        const float amounts[3] = {0.25f, 0.6f, 0.9f};
        for (int i = 0; i < 3; ++i) {
            RectTransform* slot = TopRect("Radial", root, 70 + 52 * i, 574, {44, 44});
            Image* ring = slot->gameObject()->AddComponent<Image>();
            // The empty star at half opacity shows the whole shape, and the filled star cut by
            // fillAmount lies over it, so the missing part of the turn stays visible.
            ring->sprite = Resources::LoadSprite("Icons/StarEmpty");
            ring->color = Color(1, 1, 1, 0.5f);
            Image* rad = CreateStretched("Fill", slot)->gameObject()->AddComponent<Image>();
            rad->sprite = Resources::LoadSprite("Icons/Star");
            rad->type = Image::Type::Filled;
            rad->fillMethod = Image::FillMethod::Radial360;
            // The sweep starts at the top, so an amount of 0.25 shows a quarter of the star from
            // there.
            rad->fillOrigin = Image::Origin360Top;
            rad->fillAmount = amounts[i];
        }
        // Canvas groups multiply down the tree: 100%, 60%, 60% × 50%.
        const float alphas[3] = {1, 0.6f, 0.5f};
        Transform* parent = root;
        for (int i = 0; i < 3; ++i) {
            // The first group hangs from the page, and each later one is a child of the group
            // before it, 140 units to the right of its parent's centre. That puts the centres at
            // -150, -10 and 130.
            RectTransform* g = i == 0 ? TopRect("Group", parent, -150, 622, {130, 30})
                                      : CreateRect("Group", parent, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                   {140, 0}, {130, 30});
            g->gameObject()->AddComponent<CanvasGroup>()->alpha = alphas[i];
            Image* img = g->gameObject()->AddComponent<Image>();
            img->sprite = Resources::LoadSprite("Buttons/Blue");
            // These are the opacities that result and not the ones set: the third group has 0.5 of
            // its own, and 1 × 0.6 × 0.5 gives 30%.
            static const char* text[3] = {"<b>100%</b>", "<b>60%</b>", "<b>30%</b>"};
            Label(g, text[i], 16, 0, 0, 130, 30);
            // This nesting is what makes the opacities multiply; with the page as parent the third
            // group would show at 50%.
            parent = g;
        }
    }

    // Curves.
    SectionTitle(root, "CURVES", 664);
    {
        struct Named {
            const char* name;
            Curve curve;
        };
        const Named curves[10] = {
            {"linear", Curve::Linear()},       {"smoothInOut", Curve::SmoothInOut()},
            {"smoothOut", Curve::SmoothOut()}, {"easeOutBack", Curve::EaseOutBack()},
            {"popIn", Curve::PopIn()},         {"bump", Curve::Bump()},
            {"bumpBack", Curve::BumpBack()},   {"gaussian", Curve::Gaussian()},
            {"wiggle", Curve::Wiggle()},       {"smash", Curve::Smash()}};
        for (int i = 0; i < 10; ++i) {
            // Five plots to a row: i = 7 gives column 2 and row 1, so x = -176 + 176 = 0 and top =
            // 684 + 58 = 742. The captions of the second row end at 742 + 38 + 15 = 795, just
            // above the next title at 798.
            const int col = i % 5, row = i / 5;
            RectTransform* slot = TopRect("Curve", root, -176 + 88 * col, 684 + 58 * row, {80, 38});
            CurvePlot* plot = slot->gameObject()->AddComponent<CurvePlot>();
            plot->curve = curves[i].curve;
            plot->color = Color(0, 0, 0, 0.35f);
            // Compares the text and not the pointers. The range of this curve is symmetrical,
            // which puts the guide for 0 at mid-height and leaves as much room below it as above.
            if (std::string(curves[i].name) == "wiggle") {
                plot->minValue = -1.3f;
                plot->maxValue = 1.3f;
            }
            // Starts 38 units down, right under the plot, and is as wide as the 88-unit column
            // step, a little wider than the plot.
            Label(slot, curves[i].name, 11, 0, 38, 88, 15, TextAlignment::MiddleCenter,
                  Color(1, 1, 1, 0.85f));
        }
    }

    // Board art: whatever the art build made in these folders, so new pictures show up here.
    SectionTitle(root, "BOARD ART", 798);
    {
        std::vector<std::string> names;
        for (const char* folder : {"Board", "Marks", "Tracks"}) {
            std::vector<std::string> found;
            for (const std::string& file : Assets::List(std::string("art/") + folder)) {
                // The length test rules out a file called just ".png", which would leave an empty
                // name. "@2x.png" files are passed over so that a picture with a denser copy is
                // not listed twice.
                if (file.size() > 4 && file.ends_with(".png") && !file.ends_with("@2x.png")) {
                    found.push_back(std::string(folder) + "/" + file.substr(0, file.size() - 4));
                }
            }
            // Sorted within its folder before being added, so the order on the page does not
            // depend on the order of the listing, while the folders keep the order given above.
            std::sort(found.begin(), found.end());
            names.insert(names.end(), found.begin(), found.end());
        }
        names.push_back("Balls/ButterflyBase");
        for (const char* bg : {"Backgrounds/1", "Backgrounds/2", "Backgrounds/3"})
            names.push_back(bg);
        // A second preload, because these names are known only after the folders have been listed.
        Resources::Preload(names);
        const int perRow = 14;
        int shown = 0;
        for (const std::string& name : names) {
            SpritePtr sprite = Resources::LoadSprite(name);
            // Shows at most two rows of 14, 28 pictures. A name without a sprite leaves no hole,
            // since `shown` counts the pictures placed and not the names tried. The names added
            // last get whatever cells the folders leave.
            if (!sprite || shown >= 2 * perRow) continue;
            // For example the 15th picture has shown = 14, so it goes to column 0 of row 1, at x =
            // -201.5 and top = 850.
            const int col = shown % perRow, row = shown / perRow;
            RectTransform* slot =
                TopRect("Art", root, -201.5f + 31 * col, 818 + 32 * row, {29, 29});
            Image* img = slot->gameObject()->AddComponent<Image>();
            img->sprite = sprite;
            img->preserveAspect = true;
            ++shown;
        }
    }

    BuildKitSection(root, kKitTop);
}

}  // namespace pellix::app
