/*
 * Loads and generates the board's art and hands it out: one shared BoardArt holds the sprites,
 * materials and ball mesh, and the free functions after it build particle effects and dress game
 * objects from them. Load must run before the effects, the dressing and the look-ups, because they
 * read the shared instance directly and would otherwise find null sprites or an empty material
 * list. The board lies in the x-z plane, with y serving as height to place one thing over another.
 */
#include "boardview/BoardArt.h"

#include <cmath>
#include <string>

#include "board/BallKinds.h"
#include "board/Butterfly.h"
#include "engine/core/Quaternion.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix::boardview {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::SpritePtr;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

// A packaged picture with its pixels-per-unit scaled so that `unitsAcross` pixels of the 1x
// picture make one world unit.
SpritePtr Picture(std::string_view name, float pixelsPerUnitAt1x = 100.0f) {
    // The loaded sprite's own density is kept: asked for 56, a sprite loaded at 200 pixels per
    // unit gets 56 * 200 / 100 = 112. A missing picture gives null, which Load stores as it is.
    SpritePtr loaded = engine::Resources::LoadSprite(name);
    if (!loaded) return nullptr;
    // The scale is changed on a copy, so the sprite handed out by Resources keeps its own value
    // for other users.
    auto copy = std::make_shared<engine::Sprite>(*loaded);
    copy->pixelsPerUnit = pixelsPerUnitAt1x * (loaded->pixelsPerUnit / 100.0f);
    return copy;
}

// Cuts a sprite down the middle. The pivot sits on the cut, x = 1 for the left half and 0 for the
// right, so two wings placed at one point meet there and turn about that line. A sprite at x = 10
// and 64 wide gives halves starting at 10 and 42.
SpritePtr Half(const SpritePtr& whole, bool left) {
    if (!whole) return nullptr;
    auto s = std::make_shared<engine::Sprite>(*whole);
    s->width = whole->width * 0.5f;
    // The offset is the width already halved above, so these two lines must keep their order.
    s->x = left ? whole->x : whole->x + s->width;
    s->pivot = engine::Vector2(left ? 1.0f : 0.0f, 0.5f);
    return s;
}

engine::MaterialPtr Skinned(engine::TexturePtr texture) {
    auto m = std::make_shared<engine::Material>();
    m->mainTexture = std::move(texture);
    m->color = Color::white();
    return m;
}

// Builds a ball one unit across (unit normals times 0.5), from the top pole at r = 0 down to the
// bottom one. The last vertex of each ring repeats the first one's position but has u = 1 instead
// of 0, so the texture closes without running backwards across the last segment. With 8 rings and
// 12 segments this gives 9 * 13 = 117 vertices. Both arguments are divisors and must be above
// zero.
engine::MeshPtr SphereMesh(int rings, int segments) {
    auto mesh = std::make_shared<engine::Mesh>();
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                            std::sin(phi) * std::sin(theta));
            mesh->vertices.push_back(n * 0.5f);
            mesh->normals.push_back(n);
            mesh->uv.push_back(
                engine::Vector2(static_cast<float>(s) / segments, static_cast<float>(r) / rings));
        }
    }
    std::vector<int> tris;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // a is a corner on ring r and b the one below it on the next ring. With 12 segments a
            // row is 13 long, so r = 1, s = 2 gives a = 15 and b = 28, and the triangles 15, 16,
            // 28 and 16, 29, 28.
            const int a = r * row + s, b = a + row;
            // Outside faces wound clockwise as seen from outside (the renderer's front faces).
            tris.insert(tris.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(tris), 0);
    mesh->RecalculateBounds();
    return mesh;
}

Color Lerp(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                 a.a + (b.a - a.a) * t);
}

}  // namespace

// Created on first use and kept until the process ends; it holds no art until Load is called.
BoardArt& BoardArt::Get() {
    static BoardArt art;
    return art;
}

// The order follows what depends on what: the tones come first because skins and wedge pictures
// are coloured from them, the theme colours before the road sides, and the whole butterfly before
// its halves.
void BoardArt::Load() {
    if (loaded) return;
    // Set before the work starts, so later calls return at once even if some picture did not load.
    loaded = true;
    engine::Resources::Preload({"Balls/Shadow", "Balls/InnerShadow", "Balls/Shine",
                                "Board/RockEntrance", "Board/RockExit", "Board/RockBridge",
                                "Board/SnowEntrance", "Board/SnowExit", "Board/SnowBridge",
                                "Tracks/0", "Tracks/1", "Tracks/2", "Tracks/3"});
    for (int c = 0; c < 6; ++c)
        tones[c] = BallPalette(c);
    themeClear = {Color(0.42f, 0.68f, 0.36f), Color(0.86f, 0.72f, 0.47f),
                  Color(0.84f, 0.91f, 0.97f), Color(0.12f, 0.14f, 0.3f)};

    ballMesh = SphereMesh(8, 12);
    // Pushed in colour order, so the index is the colour; BaseFor relies on that to pair each
    // material with its entry in ballBases.
    for (int c = 0; c < 6; ++c)
        ballMaterials.push_back(Skinned(BallSkin(tones[c])));
    butterflyMaterial = Skinned(PearlSkin());
    questionMaterial = Skinned(QuestionSkin());
    chainMaterial = Skinned(QuestionSkin());  // only ever a second material
    std::vector<Color> rainbow;
    // By the colour names further down, this order runs red, orange, yellow, green, blue, purple.
    // The list is used again for rainbowBase, so the skin and the flat picture share their
    // colours.
    for (int c : {0, 5, 3, 2, 1, 4})
        rainbow.push_back(tones[c].mid);
    rainbowMaterial = Skinned(StripedSkin(rainbow));
    fireMaterial = Skinned(FireSkin());
    arrowMaterial = Skinned(ElectricSkin(Color(0.18f, 0.55f, 0.94f)));
    colorBonusMaterial = Skinned(StripedSkin({Color(1, 1, 1), tones[4].light, tones[1].light}));

    for (int t = 0; t < 4; ++t) {
        auto road = std::make_shared<engine::Material>();
        SpritePtr tex = engine::Resources::LoadSprite("Tracks/" + std::to_string(t));
        // If the texture is missing the theme still gets a road material, plain white.
        if (tex) road->mainTexture = tex->texture;
        road->color = Color::white();
        road->shaded = false;
        roadMaterials[t] = road;
        auto side = std::make_shared<engine::Material>();
        // Moves the theme colour 55% towards a dark brown: theme 0's (0.42, 0.68, 0.36) becomes
        // about (0.30, 0.39, 0.22).
        side->color = Lerp(themeClear[t], Color(0.2f, 0.15f, 0.1f), 0.55f);
        side->shaded = false;
        roadSideMaterials[t] = side;
    }

    // Ball layers share a 64-pixel frame whose ball is 56 pixels across: 56 pixels are one
    // unit, so the 0.5-scaled layer object matches the 0.5-wide ball.
    static const char* const kColourNames[6] = {"Red",    "Blue",   "Green",
                                                "Yellow", "Purple", "Orange"};
    for (int c = 0; c < 6; ++c)
        ballBases[c] = Picture(std::string("Balls/") + kColourNames[c] + "Base", 56);
    butterflyBase = Picture("Balls/ButterflyBase", 56);
    // Generated pictures do not go through Picture, so the density is multiplied in here: at
    // density 2 one unit takes 112 pixels.
    const float ppu = 56.0f * static_cast<float>(engine::Resources::Density());
    questionBase = WedgeBallBase({Color(0.42f, 0.45f, 0.55f), Color(0.55f, 0.58f, 0.68f)}, ppu);
    // Both names point at one sprite, so a change made through either shows on the other.
    chainBase = questionBase;
    rainbowBase = WedgeBallBase(rainbow, ppu);
    fireBase = WedgeBallBase({Color(1.0f, 0.35f, 0.1f), Color(1.0f, 0.62f, 0.12f),
                              Color(1.0f, 0.83f, 0.24f), Color(0.93f, 0.25f, 0.12f)},
                             ppu);
    arrowBase = WedgeBallBase({tones[1].mid, tones[1].light, tones[1].mid, Color(1, 1, 1)}, ppu);
    colorBonusBase = WedgeBallBase({Color(1, 1, 1), tones[4].light, tones[1].light}, ppu);
    dropShadow = Picture("Balls/Shadow", 56);
    innerShadow = Picture("Balls/InnerShadow", 56);
    shine = Picture("Balls/Shine", 56);
    rockEntrance = Picture("Board/RockEntrance");
    rockExit = Picture("Board/RockExit");
    rockBridge = Picture("Board/RockBridge");
    snowEntrance = Picture("Board/SnowEntrance");
    snowExit = Picture("Board/SnowExit");
    snowBridge = Picture("Board/SnowBridge");
    exitMarker = Picture("Board/ExitMarker");
    aimMarker = Picture("Board/AimMarker");
    aimArrow = Picture("Board/AimArrow");
    butterfly = Picture("Board/Butterfly", 56);
    // The wings are cut from the sprite made just above; if that is null, both halves are null
    // too.
    butterflyWingL = Half(butterfly, true);
    butterflyWingR = Half(butterfly, false);
    tnt = Picture("Boosters/Tnt", 96);
    paint = Picture("Boosters/Paint", 96);
    bombModel = Picture("Boosters/Bomb", 96);
    // The interface pictures skip Picture and its world-unit scaling, as a canvas image is given
    // its size in points.
    starFull = engine::Resources::LoadSprite("Icons/Star");
    starEmpty = engine::Resources::LoadSprite("Icons/StarEmpty");
    topBar = engine::Resources::LoadSprite("Panels/TopBar");
    bottomBar = engine::Resources::LoadSprite("Panels/BottomBar");
    popup = engine::Resources::LoadSprite("Panels/Popup");
    buttonGreen = engine::Resources::LoadSprite("Buttons/Green");
    // The picture names count from 1, so index 0 loads Items/Bonus1.
    for (int i = 0; i < 3; ++i)
        bonusItems[i] = engine::Resources::LoadSprite("Items/Bonus" + std::to_string(i + 1));
    for (const BallKind& kind : AllBallKinds()) {
        if (kind.marker != nullptr) {
            marks[static_cast<size_t>(kind.type)] =
                Picture(std::string("Marks/") + kind.marker, 56);
        }
    }

    badge = BadgeSprite();
    sliderBar = SliderBarSprite();
    platformPad = PlatformPadSprite();
    shooterBase = ShooterBaseSprite();
    bow = BowSprite();
    // dot and spark are the particle pictures. The effect templates copy the pointer when they are
    // made, so one made before this point would keep a null sprite.
    dot = DotSprite();
    spark = SparkSprite();
    clock = ClockSprite();
    needle = NeedleSprite();
}

// Recognises a look by the address of its material, so it works only for the shared materials made
// in Load; a copy of one would not match. An unknown material falls back on the colour: 3 gives
// the yellow base, while -1 or 6 gives the butterfly's.
SpritePtr BoardArt::BaseFor(const engine::Material* material, int color) const {
    for (int c = 0; c < 6; ++c) {
        if (material == ballMaterials[static_cast<size_t>(c)].get()) return ballBases[c];
    }
    if (material == butterflyMaterial.get()) return butterflyBase;
    if (material == questionMaterial.get()) return questionBase;
    if (material == rainbowMaterial.get()) return rainbowBase;
    if (material == fireMaterial.get()) return fireBase;
    if (material == arrowMaterial.get()) return arrowBase;
    if (material == colorBonusMaterial.get()) return colorBonusBase;
    return color >= 0 && color < 6 ? ballBases[color] : butterflyBase;
}

SpritePtr BoardArt::MarkFor(BallType type) const {
    const auto i = static_cast<size_t>(type);
    // A negative type becomes a huge index in the cast, so this one comparison covers both ends of
    // the range.
    return i < marks.size() ? marks[i] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Effect templates

namespace {

// Common start for the effects that get an object of their own. The dot is a default that several
// callers replace with spark, and order 6 sorts these effects above the trails, which use 4.
ParticleSystem* NewSystem(engine::Transform* parent, const char* name) {
    GameObject* go = GameObject::Create(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->sprite = BoardArt::Get().dot;
    ps->sortingOrder = 6;
    return ps;
}

}  // namespace

ParticleSystem* MakeDestroyBurst(engine::Transform* parent) {
    ParticleSystem* ps = NewSystem(parent, "DestroyBurst");
    ps->duration = 0.45f;
    ps->burstCount = 16;
    ps->maxParticles = 24;
    ps->startLifetimeMin = 0.35f;
    ps->startLifetimeMax = 0.6f;
    ps->startSpeedMin = 1.2f;
    ps->startSpeedMax = 2.6f;
    ps->startSizeMin = 0.16f;
    ps->startSizeMax = 0.32f;
    ps->drag = 2.5f;
    ps->radius = 0.15f;
    ps->sizeOverLifetime = engine::Curve{{0, 1, 0, 0}, {1, 0.2f, 0, 0}};
    return ps;
}

ParticleSystem* MakeExplosion(engine::Transform* parent) {
    ParticleSystem* ps = NewSystem(parent, "ExplosionBurst");
    ps->sprite = BoardArt::Get().spark;
    ps->duration = 0.6f;
    ps->burstCount = 60;
    // Must not drop below the burst count, or there would be no room for all 60 sparks.
    ps->maxParticles = 64;
    ps->startLifetimeMin = 0.35f;
    ps->startLifetimeMax = 0.85f;
    ps->startSpeedMin = 1.0f;
    ps->startSpeedMax = 7.5f;
    ps->startSizeMin = 0.25f;
    ps->startSizeMax = 0.8f;
    ps->startRotationMax = 45.0f;
    ps->drag = 3.5f;
    ps->radius = 0.25f;
    // Alpha-blended, not additive: the blast must read on the snow theme's white ground too.
    ps->startColor = Color(1.0f, 0.93f, 0.55f, 1.0f);
    ps->endColor = Color(0.7f, 0.12f, 0.06f, 0.0f);
    ps->sizeOverLifetime = engine::Curve{{0, 0.6f, 0, 0}, {0.25f, 1.3f, 0, 0}, {1, 0.3f, 0, 0}};
    return ps;
}

ParticleSystem* MakeIntroTrail(engine::Transform* parent) {
    ParticleSystem* ps = NewSystem(parent, "IntroTrail");
    ps->looping = true;
    ps->duration = 1.0f;
    ps->burstCount = 0;
    // At 90 a second and at most 0.9 seconds of life, about 81 particles are alive at once, under
    // the cap of 96. Raising either number may call for a higher cap.
    ps->rateOverTime = 90.0f;
    ps->maxParticles = 96;
    ps->startLifetimeMin = 0.5f;
    ps->startLifetimeMax = 0.9f;
    ps->startSpeedMin = 0.1f;
    ps->startSpeedMax = 0.5f;
    ps->startSizeMin = 0.2f;
    ps->startSizeMax = 0.4f;
    ps->radius = 0.1f;
    ps->startColor = Color(1.0f, 0.84f, 0.24f, 1.0f);
    ps->endColor = Color(1.0f, 0.56f, 0.17f, 0.0f);
    ps->sprite = BoardArt::Get().spark;
    return ps;
}

ParticleSystem* MakeFireworks(engine::Transform* parent) {
    ParticleSystem* ps = NewSystem(parent, "Fireworks");
    ps->duration = 0.4f;
    ps->burstCount = 60;
    // Leaves room for two bursts of 60, so a replay can overlap the sparks of the one before.
    ps->maxParticles = 120;
    ps->startLifetimeMin = 0.7f;
    ps->startLifetimeMax = 1.2f;
    ps->startSpeedMin = 2.5f;
    ps->startSpeedMax = 4.0f;
    ps->startSizeMin = 0.12f;
    ps->startSizeMax = 0.22f;
    ps->drag = 1.2f;
    // Pulls the sparks towards negative z, which lies along the board and not down through it.
    ps->acceleration = Vector3(0, 0, -1.5f);
    ps->emitFromEdge = true;
    ps->radius = 0.05f;
    ps->startColor = Color(1.0f, 0.9f, 0.5f, 1.0f);
    ps->endColor = Color(1.0f, 0.4f, 0.7f, 0.0f);
    ps->additive = true;
    ps->sprite = BoardArt::Get().spark;
    return ps;
}

// The emitter is added to the host itself, not to a child, so it moves and is destroyed with the
// host. At 120 a second for at most 0.6 seconds about 72 particles are alive, within the cap of
// 96.
ParticleSystem* MakeFireTrail(GameObject* host) {
    auto* ps = host->AddComponent<ParticleSystem>();
    ps->sprite = BoardArt::Get().dot;
    ps->sortingOrder = 4;
    ps->looping = true;
    ps->burstCount = 0;
    ps->rateOverTime = 120.0f;
    ps->maxParticles = 96;
    ps->startLifetimeMin = 0.3f;
    ps->startLifetimeMax = 0.6f;
    ps->startSpeedMin = 0.2f;
    ps->startSpeedMax = 0.9f;
    ps->startSizeMin = 0.4f;
    ps->startSizeMax = 0.75f;
    ps->radius = 0.18f;
    ps->startColor = Color(1.0f, 0.72f, 0.15f, 0.95f);
    ps->endColor = Color(0.85f, 0.12f, 0.05f, 0.0f);
    ps->sizeOverLifetime = engine::Curve{{0, 1, 0, 0}, {1, 0.3f, 0, 0}};
    return ps;
}

ParticleSystem* MakeElectricTrail(GameObject* host, Color color) {
    auto* ps = host->AddComponent<ParticleSystem>();
    ps->sprite = BoardArt::Get().spark;
    ps->sortingOrder = 4;
    ps->looping = true;
    ps->burstCount = 0;
    ps->rateOverTime = 45.0f;
    ps->maxParticles = 48;
    ps->startLifetimeMin = 0.15f;
    ps->startLifetimeMax = 0.35f;
    ps->startSpeedMin = 0.8f;
    ps->startSpeedMax = 2.0f;
    ps->startSizeMin = 0.15f;
    ps->startSizeMax = 0.3f;
    ps->radius = 0.25f;
    ps->emitFromEdge = true;
    ps->startColor = color;
    // Blue is kept while red and green drop to 60%, so white fades out towards (0.6, 0.6, 1).
    ps->endColor = Color(color.r * 0.6f, color.g * 0.6f, color.b, 0.0f);
    return ps;
}

void DressButterfly(GameObject& visual) {
    BoardArt& art = BoardArt::Get();
    engine::Transform* t = visual.transform();
    // Over the ball, raised so it draws over the ball's gloss.
    t->SetLocalPosition(Vector3(0.0f, 1.3f, 0.0f));
    t->SetLocalScale(Vector3(0.9f, 1.0f, 0.9f));
    auto* fly = visual.AddComponent<Butterfly>();
    // Must be read before the wings are added: afterwards, a visual with no child of its own would
    // have WingL as child 0 and take it for the body. In that case the visual itself serves as the
    // body.
    fly->bodyTrans = t->childCount() > 0 ? t->GetChild(0) : t;
    for (int i = 0; i < 2; ++i) {
        GameObject* wing = GameObject::Create(i == 0 ? "WingL" : "WingR", t);
        auto* sr = wing->AddComponent<engine::SpriteRenderer>();
        sr->sprite = i == 0 ? art.butterflyWingL : art.butterflyWingR;
        sr->sortingOrder = 2;
        fly->wingTrans[i] = wing->transform();
    }
    // Started last, once the body and both wings are assigned.
    fly->Flap();
}

void DressBooster(GameObject& model, BallType kind) {
    BoardArt& art = BoardArt::Get();
    auto* sr = model.AddComponent<engine::SpriteRenderer>();
    // Paint is the fallback, so any kind other than Tnt and Bomb gets its picture.
    sr->sprite = kind == BallType::Tnt    ? art.tnt
                 : kind == BallType::Bomb ? art.bombModel
                                          : art.paint;
    sr->sortingOrder = 1;
    engine::Transform* t = model.transform();
    t->SetLocalRotation(engine::Quaternion::identity());
    t->SetLocalPosition(Vector3(0.0f, 0.7f, 0.0f));
    // The ball object is 0.5 across; the booster picture is drawn 1.3 balls wide.
    t->SetLocalScale(Vector3(1.3f, 1.0f, 1.3f));
}

// Scales each group of 8 vertices sideways about the midpoint of its first two and leaves the
// height alone. With those two at x = -0.15 and 0.15, a factor of 2.2 moves them to -0.33 and
// 0.33. The change is made in place, so a second call on the same mesh widens it again.
void WidenRoad(engine::Mesh& mesh, float factor) {
    auto& v = mesh.vertices;
    // The condition asks for a full group, so fewer than 8 vertices left at the end stay untouched
    // and an empty mesh is fine.
    for (size_t i = 0; i + 7 < v.size(); i += 8) {
        const Vector3 c = (v[i] + v[i + 1]) * 0.5f;
        for (size_t k = 0; k < 8; ++k) {
            const Vector3 d = v[i + k] - c;
            v[i + k] = Vector3(c.x + d.x * factor, v[i + k].y, c.z + d.z * factor);
        }
    }
    mesh.RecalculateBounds();
}

void PlayBoardSoundOf(AudioManager::Sounds sound, float volume) {
    // Does nothing while there is no AudioManager, so callers need no check of their own.
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}

}  // namespace pellix::boardview
