// The home scene's template: the layout of the three screens, the top bar and the navigation
// bar, and the idle motion that keeps the home screen alive. Layout numbers are canvas units of
// a canvas 1400 units high (as wide as the window's aspect makes it: about 630 on a tall phone,
// 790 on a 9:16 one); everything hangs from the centre or from an edge, so any window size and
// any resize keep it in place.
#include <cmath>

#include "animal/ui/AnimalFigure.h"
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
#include "life/LifeMenu.h"
#include "life/ui/LifePopupCanvas.h"
#include "menu/AnimalPicker.h"
#include "menu/MenuManager.h"
#include "menu/NavigationBar.h"
#include "menu/WidgetManager.h"
#include "ui/Counter.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::Vector2;

namespace {

// Every y in this layout counts from the canvas centre, so the top edge is +700 and the bottom
// edge -700. MenuManager's screenSizeUI is described with the same 1400; the two change together.
constexpr float kCanvasHeight = 1400;
// Top bar.
constexpr float kTopBarH = 150;
constexpr float kCounterW = 210, kCounterH = 70;
constexpr float kGearSize = 96;
// Home screen, from the centre.
constexpr float kWidgetsTop = -170;  // below the top bar
// The home column from top to bottom: the top bar ends at 550, the logo's box spans 521 to 339,
// the ball 275 to 25, the card 45 to -225, the play button -262 to -398, and the navigation bar
// starts at -530. Moving or growing one piece means checking its neighbours against these edges.
constexpr float kLogoY = 430, kLogoSize = 130;
constexpr float kHeroY = 150, kBallSize = 250, kElephantSize = 330;
// Places the ground shadow only; the figure's offset in BuildHome carries the same 50 as a
// literal, so change both or the feet leave their shadow.
constexpr float kFeetUp = 50;  // the animal's feet just behind the level card's top edge
constexpr float kCardY = -90, kCardW = 560, kCardH = 270;
// Measured from the card's centre, not the screen's. The card reaches 135 up and down, and the
// lowest row, the 50 high goal box at -100, ends at -125.
constexpr float kLevelY = 72, kStarsY = 10, kBarY = -48, kGoalY = -100;
constexpr float kBarW = 240, kBarH = 46;
// The slots mirror each other at ±218. Their outer edges at 268 stay inside the card's half width
// of 280, and their inner edges at 168 leave room for the bar, which spans -110 to 130.
constexpr float kChestX = 218, kChestW = 100, kChestH = 88;
constexpr float kPlayW = 360, kPlayH = 136;
// Navigation bar.
constexpr float kNavH = 170;
const Color kBarFill(1.0f, 0.82f, 0.2f, 1.0f);

// With the anchors on the parent's corners, sizeDelta is added to the parent's size, so zero means
// an exact fit that follows every resize. A negative sizeDelta set afterwards insets the rect, as
// the tab icons do.
void Stretch(RectTransform* r) {
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    r->anchoredPosition = {0, 0};
}

// What moves on the home screen while the player looks at it: the level card and the animal
// bob, the particles rise over the play button and the play button breathes.
class HomeIdle : public engine::Behaviour {
public:
    // Each of these pointers may stay null, and Update then skips that motion. Update writes the
    // target's rotation or scale every frame, so a value set elsewhere on the same rect is
    // overwritten.
    RectTransform* card = nullptr;
    RectTransform* animal = nullptr;
    RectTransform* play = nullptr;
    RectTransform* particles = nullptr;
    // Runs parallel to moteAge: entry i of both belongs to one particle. Update indexes both by
    // motes.size(), so they must grow together.
    std::vector<Image*> motes;
    std::vector<float> moteAge;
    float time = 0;

    void Update() override {
        const float dt = engine::Time::deltaTime();
        time += dt;
        // Swings 1.2 degrees to either side, one full swing in about 4.8 s (2π / 1.3). The
        // different rates of card, animal and button keep them from moving in step.
        if (card != nullptr) card->SetLocalEulerAngles({0, 0, 1.2f * std::sin(time * 1.3f)});
        if (animal != nullptr) {
            // Squash and stretch: the width gets the inverse of the height, so the area stays the
            // same. At the peak the height is 1.025 and the width about 0.976.
            const float s = 1.0f + 0.025f * std::sin(time * 2.4f);
            animal->SetLocalScale({1.0f / s, s, 1});
        }
        if (play != nullptr) {
            const float s = 1.0f + 0.03f * std::sin(time * 3.1f);
            play->SetLocalScale({s, s, 1});
        }
        for (size_t i = 0; i < motes.size(); ++i) {
            moteAge[i] += dt;
            constexpr float kLife = 1.8f;
            if (moteAge[i] > kLife) {
                // Subtracting the lifetime instead of resetting to zero keeps the overshoot, and
                // with it the spacing between particles: an age of 1.81 becomes 0.01.
                moteAge[i] -= kLife;
                // A new x is drawn only at rebirth, when the particle is almost fully transparent,
                // so the jump sideways isn't seen. The lines below keep this x and set only the
                // height.
                motes[i]->rectTransform()->anchoredPosition = {
                    engine::Random::Range(-150.0f, 150.0f), 0};
            }
            const float k = moteAge[i] / kLife;
            RectTransform* r = motes[i]->rectTransform();
            r->anchoredPosition = {r->anchoredPosition.x, 90.0f * k};
            // Half a sine wave over the life: invisible at birth, opaque halfway at 0.9 s,
            // invisible again at the end.
            motes[i]->color.a = std::sin(k * 3.14159f);
            // Shrinks while rising, from 1.2 at birth to 0.6 at the end.
            const float s = 0.6f + 0.6f * (1 - k);
            r->SetLocalScale({s, s, 1});
        }
    }
};

// The turn control over the animal: a horizontal drag begun on it turns the animal with the
// finger; let go, it turns back to face the viewer.
class AnimalDrag : public engine::Behaviour {
public:
    MenuManager* menu = nullptr;

    void Update() override {
        engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
        if (menu == nullptr || canvas == nullptr) return;
        // Also ends a drag whose finger vanished without an Ended or Canceled phase being seen
        // here, so the animal can't stay turned away.
        if (engine::Input::touchCount() == 0) {
            if (tracking_) Release();
            return;
        }
        const engine::Touch touch = engine::Input::GetTouch(0);
        const Vector2 p = canvas->ScreenToCanvas(touch.position);
        // A drag counts only if the topmost graphic under the finger is this very hit area, so one
        // begun on something covering the animal is ignored until the next touch. The start is
        // kept in canvas units, which makes the turn independent of the window's resolution.
        if (touch.phase == engine::TouchPhase::Began) {
            engine::Graphic* hit = engine::UI::RaycastScreenPoint(touch.position);
            tracking_ = hit != nullptr && hit->transform() == transform();
            startX_ = p.x;
            return;
        }
        if (!tracking_) return;
        // Passes the whole distance from the start, not the step since the last frame: a finger
        // that went from 300 to 340 gives 40, however many frames it took. The final position is
        // applied before the release turns the animal back.
        menu->OnAnimalScroll(p.x - startX_);
        if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled)
            Release();
    }

private:
    // Uses `menu` unchecked; Update has returned already when it is null.
    void Release() {
        tracking_ = false;
        menu->RotateAnimal(animal::AnimalFigure::kFront);
    }
    bool tracking_ = false;
    float startX_ = 0;
};

RectTransform* Screen(const char* name, engine::Transform* parent) {
    RectTransform* r = engine::CreateStretched(name, parent);
    Stretch(r);
    return r;
}

// The box is 1.4 times the font size high, so a size of 90 gets 126 units. The width is fixed at
// 600, which bounds how long a translated title may be.
engine::ShadowText* Title(const char* name, engine::Transform* parent, Vector2 at, float size) {
    engine::ShadowText* t = ui::MakeLabel(name, parent, size, at, {600, size * 1.4f});
    t->shadow->color = Color(0.3f, 0.1f, 0.4f, 0.6f);
    t->SetGradient(ui::TitleTop(), ui::TitleBottom());
    return t;
}

// Fills in the manager's counter and icon pointers. The left group hangs from the left edge and
// the right group from the right edge, so only the gap between them changes with the window's
// width.
void BuildTopBar(MenuManager* m, engine::Transform* root) {
    RectTransform* top =
        engine::CreateRect("TopBar", root, {0, 1}, {1, 1}, {0, 0}, {0, kTopBarH}, {0.5f, 1});
    Image* panel = engine::CreateImage("Panel", top, ui::Sprite("Panels/TopBar"));
    Stretch(panel->rectTransform());
    // Slicing needs a sprite with borders; one without them is simply stretched over the bar.
    if (panel->sprite && panel->sprite->border.any()) panel->type = Image::Type::Sliced;
    panel->raycastTarget = false;

    // The centre lies at 36 + 105 = 141, which puts the left edge 36 units from the canvas edge.
    // On a canvas 630 wide the box spans 36 to 246.
    RectTransform* lives = engine::CreateRect("Lives", top, {0, 0.5f}, {0, 0.5f},
                                              {36 + kCounterW * 0.5f, 6}, {kCounterW, kCounterH});
    m->livesCounter =
        ui::MakeCounter("LivesCounter", lives, "Icons/Heart", {0, 0}, {kCounterW, kCounterH});
    m->heartIcon = m->livesCounter->icon;
    m->livesCountTxt = ui::MakeLabel("Count", m->heartIcon->transform(), 34, {0, 2}, {70, 50});
    auto* heartButton = lives->gameObject()->AddComponent<engine::Button>();
    // The fully transparent image gives the button an area to hit over the whole counter, not just
    // over its icon.
    lives->gameObject()->AddComponent<Image>()->color = Color(1, 1, 1, 0);
    // Reads lifeMenu at the click, because Build adds the LifeMenu only after this bar exists.
    // OpenLifePopup may return null, and then nothing goes onto the back key's stack.
    heartButton->onClick = [m] {
        if (m->lifeMenu != nullptr) {
            if (auto* popup = m->lifeMenu->OpenLifePopup()) m->PushPopup(popup->gameObject());
        }
    };

    // Counted inwards from the right edge: margin 30, gear 96, gap 24, half the counter 105, so
    // the centre is at -255. On a canvas 630 wide the box spans 270 to 480, leaving 24 units to
    // the lives box.
    RectTransform* coins =
        engine::CreateRect("Coins", top, {1, 0.5f}, {1, 0.5f},
                           {-(30 + kGearSize + 24 + kCounterW * 0.5f), 6}, {kCounterW, kCounterH});
    m->coinsCounter =
        ui::MakeCounter("CoinsCounter", coins, "Icons/Coin", {0, 0}, {kCounterW, kCounterH});
    m->coinIcon = m->coinsCounter->icon;

    RectTransform* gearAt =
        engine::CreateRect("SettingsAt", top, {1, 0.5f}, {1, 0.5f}, {-(30 + kGearSize * 0.5f), 6},
                           {kGearSize, kGearSize});
    engine::Button* gear =
        ui::MakeButton("Settings", gearAt, "Menu/Gear", "", {0, 0}, {kGearSize, kGearSize});
    gear->onClick = [m] { m->OpenSettings(); };
}

// Creation order is drawing order here: shadow, animal, then the card that hides the feet. Both
// heroes are built whichever variant runs, and nothing here hides either of them.
void BuildHome(MenuManager* m, RectTransform* home) {
    m->homeRect = home;
    // Widgets under the top bar, in the two top corners.
    RectTransform* widgets =
        engine::CreateRect("Widgets", home, {0, 1}, {1, 1}, {0, kWidgetsTop}, {0, 420}, {0.5f, 1});
    auto* wm = widgets->gameObject()->AddComponent<WidgetManager>();
    wm->container = widgets;
    m->widgetManager = wm;

    engine::ShadowText* logo = Title("Logo", home, {0, kLogoY}, kLogoSize);
    logo->SetText("Pellix");

    // The hero: the spinning ball (simple variant) or the Elephant (animal variant).
    m->ballContainer = engine::CreateRect("BallContainer", home, {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {0, kHeroY}, {kBallSize, kBallSize});
    Image* glow = engine::CreateImage("Glow", m->ballContainer, ui::Sprite("Menu/Glow"), {0, 0},
                                      {kBallSize * 1.7f, kBallSize * 1.7f}, Color(1, 1, 1, 0.55f));
    glow->raycastTarget = false;
    Image* ballShadow = engine::CreateImage("Shadow", m->ballContainer, ui::Sprite("Balls/Shadow"),
                                            {10, -14}, {kBallSize, kBallSize});
    ballShadow->raycastTarget = false;
    Image* ball = engine::CreateImage("Ball", m->ballContainer, ui::Sprite("Balls/RedBase"), {0, 0},
                                      {kBallSize, kBallSize});
    ball->raycastTarget = false;
    // Only this layer is handed to the manager for spinning. The glow, the shadow and the shading
    // layers are siblings, so the light on the ball stays still while it turns.
    m->ball = ball->rectTransform();
    for (const char* layer : {"Balls/InnerShadow", "Balls/Shine"}) {
        engine::CreateImage("Layer", m->ballContainer, ui::Sprite(layer), {0, 0},
                            {kBallSize, kBallSize})
            ->raycastTarget = false;
    }

    // The shadow's centre is at 150 - 165 + 50 = 35, ten units below the card's top edge at 45, so
    // the card covers its lower part.
    Image* shadow = engine::CreateImage(
        "AnimalShadow", home, ui::Sprite("Menu/Glow"), {0, kHeroY - kElephantSize * 0.5f + kFeetUp},
        {kElephantSize * 0.75f, 56}, Color(0.1f, 0.05f, 0.2f, 0.35f));
    shadow->raycastTarget = false;
    m->animalShadow = shadow->rectTransform();
    // The pivot is at the bottom centre, so this y is the lower edge: the box spans -15 to 315.
    RectTransform* animalAt = engine::CreateRect("Animal", home, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                 {0, kHeroY - kElephantSize * 0.5f},
                                                 {kElephantSize, kElephantSize}, {0.5f, 0});
    // The feet just behind the level card's top edge.
    m->animalFigure = animal::AnimalFigure::Create(
        "Figure", animalAt, {0, -kElephantSize * 0.5f + 50}, {kElephantSize, kElephantSize});
    m->animalPlaceholder = animalAt;
    // The turn control: an invisible hit area over the animal.
    Image* drag = engine::CreateImage("AnimalDrag", animalAt, nullptr, {0, 0},
                                      {kElephantSize, kElephantSize}, Color(1, 1, 1, 0));
    // Unlike the decoration around it, this image keeps its raycast target, since AnimalDrag
    // accepts a touch only when the raycast returns this object.
    drag->gameObject()->AddComponent<AnimalDrag>()->menu = m;
    m->animalDrag = drag->rectTransform();

    // The level card: the level, its star slots, the star chest's progress and the pet goal.
    Image* card = ui::MakeCard("LevelCard", home, {0, kCardY}, {kCardW, kCardH});
    // The card overlaps the lowest 60 units of the turn control; without this its background would
    // swallow drags begun there.
    card->raycastTarget = false;
    RectTransform* c = card->rectTransform();
    m->levelCard = c;
    m->levelTxt = Title("Level", c, {0, kLevelY}, 66);
    for (int i = 0; i < 3; ++i) {
        // A level not yet played has won no stars: the slots stay empty.
        m->starSlots[i] = ui::MakeIcon(
            "StarSlot", c, "Icons/StarEmpty",
            {static_cast<float>(i - 1) * 62.0f, kStarsY + (i == 1 ? 8.0f : 0.0f)}, {54, 54});
        m->starSlots[i]->raycastTarget = false;
    }
    Image* barBack = engine::CreateImage("StarBar", c, ui::Sprite("Panels/Counter"), {10, kBarY},
                                         {kBarW, kBarH});
    barBack->raycastTarget = false;
    Image* fill = engine::CreateImage("Fill", barBack->transform(), nullptr, {0, 0},
                                      {kBarW - 20, kBarH - 18}, kBarFill);
    // A filled image shows a share of itself from one side without its rect changing, so the 10
    // unit margin at either end of the bar holds at every value.
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->raycastTarget = false;
    m->starBar = fill;
    m->starIcon =
        ui::MakeIcon("StarIcon", barBack->transform(), "Icons/Star", {-kBarW * 0.5f, 2}, {70, 70});
    m->starIcon->raycastTarget = false;
    m->starCountTxt =
        ui::MakeLabel("StarCount", barBack->transform(), 34, {10, 2}, {kBarW - 60, kBarH});
    m->starChestSlot = engine::CreateRect("StarChestSlot", c, {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {kChestX, kBarY + 6}, {kChestW, kChestH});
    m->petChestSlot = engine::CreateRect("PetChestSlot", c, {0.5f, 0.5f}, {0.5f, 0.5f},
                                         {-kChestX, kBarY + 6}, {kChestW, kChestH});
    // While no pet chest waits, its slot shows the animal the goal leads to.
    m->nextAnimalImg = engine::CreateImage("NextAnimal", m->petChestSlot, nullptr, {0, 4},
                                           {kChestH + 10, kChestH + 10});
    m->nextAnimalImg->preserveAspect = true;
    m->nextAnimalImg->raycastTarget = false;
    m->comingSoonMarker = ui::MakeIcon("ComingSoonMarker", m->petChestSlot, "Nav/Paw", {0, 0},
                                       {kChestH * 0.8f, kChestH * 0.8f})
                              ->rectTransform();
    m->comingSoonMarker->GetComponent<Image>()->color = Color(1, 1, 1, 0.6f);
    // Both start hidden, as the slot shows one or the other; ShowNextAnimal decides which.
    m->nextAnimalImg->gameObject()->SetActive(false);
    m->comingSoonMarker->gameObject()->SetActive(false);
    RectTransform* goal =
        engine::CreateRect("Goal", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kGoalY}, {kCardW - 60, 50});
    m->goalTxt = engine::ShadowText::Create(goal, "Text", 30, ui::Ink(), Color(0, 0, 0, 0));

    // Play, with its particles.
    m->playBtn = ui::MakeButton("Play", home, "Buttons/Green", ui::Loc("play"), {0, -330},
                                {kPlayW, kPlayH}, 64);
    m->playBtn->onClick = [m] { m->PlayBtn(); };
    if (auto* caption = m->playBtn->GetComponentInChildren<engine::ShadowText>()) {
        // The caption is already set by MakeButton; the binding is what lets Relocalize set it
        // again after a language change.
        m->BindLoc(caption, [] { return ui::Loc("play"); });
    }
    // The particles start at -255, just above the button's top edge at -262, and rise 90 units
    // from there.
    m->playParticles = engine::CreateRect("PlayParticles", home, {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {0, -255}, {320, 100});
    auto* idle = home->gameObject()->AddComponent<HomeIdle>();
    for (int i = 0; i < 7; ++i) {
        Image* mote = engine::CreateImage("Mote", m->playParticles, ui::Sprite("Menu/Glow"),
                                          {engine::Random::Range(-150.0f, 150.0f), 0}, {34, 34});
        mote->raycastTarget = false;
        idle->motes.push_back(mote);
        // Staggers the start: seven steps of 0.26 s make 1.82 s, about one lifetime of 1.8 s, so
        // the particles are spread evenly from the first frame. Another count or lifetime needs
        // another step.
        idle->moteAge.push_back(static_cast<float>(i) * 0.26f);
    }
    idle->card = c;
    // The idle stretch goes to the portrait inside the figure, so the figure's own rect and the
    // hit area beside it keep their size.
    idle->animal = m->animalFigure->portrait()->rectTransform();
    idle->play = m->playBtn->GetComponent<RectTransform>();
    // Made here but moved by Build to the canvas root once the bars exist.
    m->fxLayer = Screen("Fx", home);
}

void BuildShop(MenuManager* m, RectTransform* shop) {
    (void)m;
    engine::ShadowText* title = Title("Title", shop, {0, 440}, 90);
    m->BindLoc(title, [] { return ui::Loc("shop"); });
    Image* card = ui::MakeCard("OfflineCard", shop, {0, 40}, {540, 520});
    card->raycastTarget = false;
    ui::MakeIcon("Offline", card->transform(), "Menu/Offline", {0, 90}, {240, 180})->raycastTarget =
        false;
    engine::ShadowText* text =
        ui::MakeLabel("OfflineText", card->transform(), 36, {0, -90}, {460, 170}, ui::Ink());
    text->shadow->color = Color(0, 0, 0, 0);
    m->BindLoc(text, [] { return ui::Loc("shopOffline"); });
}

void BuildAnimals(MenuManager* m, RectTransform* animals) {
    m->animalPicker = AnimalPicker::Build(m, animals);
}

// One index runs through screens, icons, tabs and clicks: 0 shop, 1 home, 2 animals. Reordering
// one of them means reordering all, and the badge and title below also pick their tab by this
// index.
void BuildNavigation(MenuManager* m, engine::Transform* root, RectTransform* screens[3]) {
    RectTransform* bar =
        engine::CreateRect("NavigationBar", root, {0, 0}, {1, 0}, {0, 0}, {0, kNavH}, {0.5f, 0});
    Image* panel = engine::CreateImage("Panel", bar, ui::Sprite("Panels/BottomBar"));
    Stretch(panel->rectTransform());
    if (panel->sprite && panel->sprite->border.any()) panel->type = Image::Type::Sliced;
    auto* nav = bar->gameObject()->AddComponent<NavigationBar>();
    nav->bar = bar;
    nav->menuManager = m;
    m->navigationBar = nav;
    for (int i = 0; i < 3; ++i)
        nav->screens[i] = screens[i];
    RectTransform* tabRow =
        engine::CreateRect("Tabs", bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {10, 10});
    // Created before the tabs, so it is drawn beneath them.
    Image* indicator =
        engine::CreateImage("Indicator", tabRow, nullptr, {0, -70}, {90, 10}, kBarFill);
    nav->indicator = indicator->rectTransform();
    const char* icons[3] = {"Nav/Shop", "Nav/Home", "Nav/Paw"};
    for (int i = 0; i < 3; ++i) {
        engine::Button* tab = ui::MakeButton("Tab", tabRow, "Nav/Tab", "", {0, 0}, {104, 104});
        RectTransform* r = tab->GetComponent<RectTransform>();
        nav->tabs[i] = r;
        nav->borders[i] = tab->GetComponent<Image>();
        RectTransform* iconBox = engine::CreateStretched("IconBox", r);
        Stretch(iconBox);
        iconBox->sizeDelta = {-30, -30};
        Image* icon = engine::CreateImage("Icon", iconBox, ui::Sprite(icons[i]));
        Stretch(icon->rectTransform());
        icon->raycastTarget = false;
        icon->preserveAspect = true;
        nav->tabIcons[i] = icon;
        // The index is captured by value; a reference to the loop variable would dangle by the
        // time of a click.
        tab->onClick = [nav, i] { nav->ClickOnBtn(i); };
    }
    RectTransform* badge =
        engine::CreateRect("Badge", nav->tabs[0], {1, 1}, {1, 1}, {-10, -10}, {34, 34});
    badge->gameObject()->AddComponent<Image>()->sprite = ui::Sprite("Nav/Badge");
    nav->shopBadge = badge;
    nav->title = engine::CreateRect("Title", nav->tabs[1], {0.5f, 0}, {0.5f, 0}, {0, 0}, {220, 44},
                                    {0.5f, 1});
    nav->titleTxt = engine::ShadowText::Create(nav->title, "Text", 30);
    // The tabs were all created at (0, 0), so the layout has to run after the tabs, indicator and
    // title are assigned.
    nav->Layout(640);
}

}  // namespace

void MenuManager::Register() {
    engine::SceneManager::RegisterScene(kName, [](engine::Scene&) { Build(); });
}

// The manager is created before the screens so that the builders have an object to write their
// pointers into. Those pointers are therefore null while AddComponent runs, and work that needs
// the elements belongs in Setup.
void MenuManager::Build() {
    engine::Canvas* canvas = engine::CreateCanvas("MenuCanvas", kCanvasHeight, 0);
    engine::Transform* root = canvas->transform();

    Image* bg = engine::CreateImage("Background", engine::CreateStretched("Bg", root),
                                    ui::Sprite("Backgrounds/0"));
    Stretch(bg->rectTransform());
    bg->raycastTarget = false;

    engine::GameObject* managerObject = engine::GameObject::Create("MenuManager", root);
    auto* m = managerObject->AddComponent<MenuManager>();

    RectTransform* screensRoot = Screen("Screens", root);
    RectTransform* screens[3] = {Screen("ShopScreen", screensRoot),
                                 Screen("HomeScreen", screensRoot),
                                 Screen("AnimalsScreen", screensRoot)};
    BuildHome(m, screens[1]);
    BuildShop(m, screens[0]);
    BuildAnimals(m, screens[2]);
    BuildTopBar(m, root);
    BuildNavigation(m, root, screens);
    // Above everything of the scene: rewards fly over the bars too.
    m->fxLayer->SetParent(root, false);
    // The move makes the layer the root's last child, drawn over both bars; stretching again fits
    // it to its new parent.
    Stretch(m->fxLayer);

    m->lifeMenu = managerObject->AddComponent<LifeMenu>();
    // The hooks are set before Setup runs, so a change of lives or coins during set-up already
    // reaches the labels.
    m->lifeMenu->onChanged = [m] { m->Refresh(); };
    m->lifeMenu->onCoinsChanged = [m](int32_t coins) { m->SetCoinLabels(coins); };
    m->lifeMenu->createLifePopup = [] { return BuildLifePopupCanvas(); };
    // Must stay last: it relies on the element pointers, the bars and the LifeMenu all being in
    // place.
    m->Setup();
}

}  // namespace pellix
