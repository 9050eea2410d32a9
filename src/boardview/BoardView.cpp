#include "boardview/BoardView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/BoardScene.h"
#include "board/Butterfly.h"
#include "board/GameManager.h"
#include "board/InGameTextManager.h"
#include "board/LevelBuilder.h"
#include "board/ParticleManager.h"
#include "board/ScoreManager.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "boardview/BoardArt.h"
#include "boardview/ClockPopup.h"
#include "boardview/FinalPointUI.h"
#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/loc/Localization.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "services/gdpr/ui/GDPRManager.h"

namespace pellix::boardview {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::RectTransform;
using engine::SpriteRenderer;
using engine::Vector2;
using engine::Vector3;

namespace {

// The stock labels are sized for a 20-unit label; the badges here hold a 26-unit one.
constexpr float kStockFontScale = 26.0f / 20.0f;
constexpr float kFillSpeed = 300.0f;  // canvas units per second

// Drawing order of a ball (mesh, rim, gloss) on the ground and when raised over a bridge or
// flying as a shot: gates and bridges sit between the two.
constexpr int kBallOrder = 0;
constexpr int kRaisedBallOrder = 5;
constexpr float kRaisedHeight = 1.0f;
constexpr int kBridgeOrder = 4;
constexpr float kKickSeconds = 0.2f;
constexpr float kMarkerScale = 0.5f;

std::string Term(std::string_view term) {
    engine::Localization& loc = engine::Localization::Get();
    if (loc.HasTerm(term)) return loc.Text(term);
    // The score keeper names its terms in upper camel case; the table in lower camel case.
    std::string lower(term);
    if (!lower.empty()) lower[0] = static_cast<char>(std::tolower(lower[0]));
    return loc.HasTerm(lower) ? loc.Text(lower) : std::string(term);
}

// "Chain x2" with a localised first word.
void AppendInt(std::string& out, int v) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

}  // namespace

namespace {

// The windowed board's side of the board scene: its art before the build, the consent popup the
// intro waits for, and the final-point labels on the view's canvas.
class ViewPresenter final : public BoardPresenter {
public:
    void BeforeBuild(LevelBuilder& b) override { BoardView::BeforeBuild(b); }
    bool ConsentShowing() override { return Nimbrel::GDPRManager::showingGDPR; }
    bool ShowFinalPoint(Vector3 world, int points, float fontSize, Color top,
                        Color bottom) override {
        BoardView* view = BoardView::instance;
        if (view == nullptr) return false;
        if (view->labelsRect != nullptr) {
            FinalPointUI::Show(view->labelsRect, points, fontSize, view->CanvasPointOf(world), top,
                               bottom);
        }
        return true;
    }
};

}  // namespace

void BoardView::RegisterScene(BoardServices* services) {
    static ViewPresenter presenter;
    const BoardSetup setup{services, &presenter};
    engine::SceneManager::RegisterScene(BoardScene::kName, [setup](engine::Scene& scene) {
        BoardScene::Build(scene, setup);
        if (GameManager::instance != nullptr && GameManager::instance->boardBuilt) {
            GameObject* go = GameObject::Find("LevelBuilder");
            if (go != nullptr) {
                if (auto* b = go->GetComponent<LevelBuilder>()) Attach(*b);
            }
        }
    });
}

void BoardView::BeforeBuild(LevelBuilder& b) {
    BoardArt& art = BoardArt::Get();
    art.Load();
    b.rockEntraceSprite = art.rockEntrance;
    b.rockExitSprite = art.rockExit;
    b.rockBridgeSprite = art.rockBridge;
    b.snowEntraceSprite = art.snowEntrance;
    b.snowExitSprite = art.snowExit;
    b.snowBridgeSprite = art.snowBridge;
    b.sliderBarSprite = art.sliderBar;
    b.pathMaterials.clear();
    for (int theme = 0; theme < 4; ++theme)
        b.pathMaterials.push_back(art.roadMaterials[theme]);

    BallPool* pool = b.ballPool;
    // Balls are drawn as pictures (shadow, rolling base, rim, gloss) on their shadow object; the
    // mesh renderer stays as the simulation's handle on the ball's material and visibility.
    pool->ballMesh = nullptr;
    pool->ballMaterials = art.ballMaterials;
    pool->butterflyBallMaterial = art.butterflyMaterial;
    pool->dropShadowSprite = art.dropShadow;
    pool->shineSprite = art.shine;
    pool->largeInnerShadowSprite = art.innerShadow;

    GameManager* gm = b.gm;
    gm->ballColors.clear();
    gm->ballInnerShadowColors.clear();
    for (int c = 0; c < 6; ++c) {
        gm->ballColors.push_back(art.tones[c].mid);
        gm->ballInnerShadowColors.push_back(art.tones[c].dark);
    }

    BonusManager* bonus = b.bonusManager;
    bonus->questionMat = art.questionMaterial;
    bonus->chainMat = art.chainMaterial;
    bonus->rainbowMat = art.rainbowMaterial;
    bonus->fireballMat = art.fireMaterial;
    bonus->arrowMat = art.arrowMaterial;
    bonus->colorBonusMat = art.colorBonusMaterial;

    if (gm->particleManager != nullptr) {
        ParticleManager* pm = gm->particleManager;
        pm->destroyTemplate = [](engine::Transform* parent) { return MakeDestroyBurst(parent); };
        pm->explosionTemplate = [](engine::Transform* parent) { return MakeExplosion(parent); };
        pm->trailTemplate = [](engine::Transform* parent) { return MakeIntroTrail(parent); };
        pm->fireworksTemplate = [](engine::Transform* parent) { return MakeFireworks(parent); };
    }
}

BoardView* BoardView::Attach(LevelBuilder& b) {
    GameObject* go = GameObject::Create("BoardView");
    auto* view = go->AddComponent<BoardView>();
    view->gm = b.gm;
    view->builder = &b;
    instance = view;
    view->DressBoard();
    view->BuildBars();
    return view;
}

void BoardView::OnDestroy() {
    if (instance == this) instance = nullptr;
}

Vector2 BoardView::CanvasPointOf(Vector3 world) const {
    if (gm == nullptr || gm->mainCamera == nullptr || canvas == nullptr) return {0, 0};
    const Vector3 s = gm->mainCamera->WorldToScreenPoint(world);
    return canvas->ScreenToCanvas(Vector2(s.x, s.y));
}

// ---------------------------------------------------------------------------------------------
// Dressing the built board

void BoardView::DressBoard() {
    BoardArt& art = BoardArt::Get();
    LevelBuilder& b = *builder;
    const int theme = std::clamp(b.theme, 0, 3);

    if (gm->mainCamera != nullptr) gm->mainCamera->backgroundColor = art.themeClear[theme];

    // Roads: the builder's strip, widened to carry the balls, with the theme's texture repeated
    // along each track.
    for (size_t i = 0; i < b.pathMeshesGO.size(); ++i) {
        auto* mr = b.pathMeshesGO[i]->GetComponent<engine::MeshRenderer>();
        if (mr == nullptr || i >= b.pathMeshes.size() || !b.pathMeshes[i]) continue;
        WidenRoad(*b.pathMeshes[i], kRoadWidthFactor);
        auto material = std::make_shared<engine::Material>(*art.roadMaterials[theme]);
        const float length = i < gm->_Paths.size() ? gm->_Paths[i].Length() : 10.0f;
        material->textureScale = Vector2(1.0f, length / kRoadTileLength);
        mr->materials.assign(3, art.roadSideMaterials[theme]);
        mr->materials[0] = material;
        mr->sortingOrder = -10;
        ground_.push_back(mr);
    }

    // Gates: the entrance stands over the chain's start, the exit pit lies under its end.
    for (SpriteRenderer* sr : b.entranceSR) {
        sr->sortingOrder = kBridgeOrder;
        sr->flipY = true;
        sr->transform()->SetLocalScale(Vector3(0.9f, 1.0f, 0.9f));
    }
    for (SpriteRenderer* sr : b.exitSR) {
        ground_.push_back(sr);
        sr->sortingOrder = -8;
        sr->transform()->SetLocalScale(Vector3(0.95f, 1.0f, 0.95f));
    }
    // Bridges: the picture's upper track runs left to right, the builder turns the object along
    // the upper track, so the picture sits on a child turned a quarter.
    for (SpriteRenderer* sr : b.bridgesSR) {
        GameObject* pic = GameObject::Create("BridgePicture", sr->transform());
        pic->transform()->SetLocalRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        pic->transform()->SetLocalPosition(Vector3::zero());
        // Along the upper track a little longer than the crossing, across wider than the road.
        pic->transform()->SetLocalScale(Vector3(1.1f, 1.0f, 1.45f));
        auto* child = pic->AddComponent<SpriteRenderer>();
        child->sprite = sr->sprite;
        child->sortingOrder = kBridgeOrder;
        sr->SetEnabled(false);
    }
    for (engine::Transform* marker : b.groundMarkers) {
        auto* sr = marker->gameObject()->AddComponent<SpriteRenderer>();
        sr->sprite = art.exitMarker;
        ground_.push_back(sr);
        sr->flipY = true;
        sr->sortingOrder = -9;
        sr->color = Color(1, 1, 1, 0.9f);
        marker->SetLocalScale(Vector3(0.55f, 1.0f, 0.55f));
    }

    // Platforms and the slider bar.
    for (ShooterPlatform* p : gm->shooterPlatforms) {
        if (p->lineSR != nullptr) {
            p->lineSR->sortingOrder = -7;
            ground_.push_back(p->lineSR);
        }
        if (p->aimSR != nullptr) {
            GameObject* pad = GameObject::Create("Pad", p->trans);
            pad->transform()->SetLocalPosition(Vector3(0.0f, -0.05f, 0.0f));
            auto* padSR = pad->AddComponent<SpriteRenderer>();
            padSR->sprite = art.platformPad;
            padSR->sortingOrder = -7;
            ground_.push_back(padSR);
            p->aimSR->sprite = art.aimMarker;
            p->aimSR->sortingOrder = -6;
            p->aimSR->transform()->SetLocalScale(Vector3(2.0f, 1.0f, 2.0f));
        }
    }

    // The shooter: a stone base, the bow and the aim arrow.
    if (Shooter* s = gm->_Shooter) {
        GameObject* base = GameObject::Create("Base", s->trans);
        base->transform()->SetLocalPosition(Vector3(0.0f, -0.3f, 0.05f));
        auto* baseSR = base->AddComponent<SpriteRenderer>();
        baseSR->sprite = art.shooterBase;
        baseSR->sortingOrder = -5;
        if (s->bowObject != nullptr) {
            auto* bowSR = s->bowObject->AddComponent<SpriteRenderer>();
            bowSR->sprite = art.bow;
            bowSR->sortingOrder = -4;
            s->bowObject->transform()->SetLocalPosition(Vector3(0.0f, -0.2f, 0.28f));
        }
        if (s->arrowSpriteRenderer != nullptr) {
            s->arrowSpriteRenderer->sprite = art.aimArrow;
            s->arrowSpriteRenderer->sortingOrder = -5;
            s->arrowSpriteRenderer->transform()->SetLocalPosition(Vector3(0.0f, -0.25f, 1.35f));
            s->arrowSpriteRenderer->transform()->SetLocalScale(Vector3(0.8f, 1.0f, 0.75f));
        }
    }

    if (b.bgImage != nullptr) {
        b.bgImage->sortingOrder = -100;
        ground_.push_back(b.bgImage);
    }
    FitBackground();
}

void BoardView::FitBackground() {
    // The background covers the whole view whatever the picture's density and aspect.
    LevelBuilder& b = *builder;
    if (b.bgImage == nullptr || !b.bgImage->sprite || gm->mainCamera == nullptr) return;
    const Vector2 size = b.bgImage->sprite->size();
    const float hh = gm->mainCamera->orthographicSize;
    const float hw = hh * gm->mainCamera->aspect();
    const float k = std::max(2.0f * hh * 1.05f / size.y, 2.0f * hw * 1.05f / size.x);
    const Vector3 c = gm->mainCamera->position();
    b.bgImage->transform()->SetLocalScale(Vector3(k, 1.0f, k));
    b.bgImage->transform()->SetPosition(Vector3(c.x, b.bgImage->transform()->position().y, c.z));
}

void BoardView::BakeGround() {
    bakedWidth_ = engine::Screen::width();
    bakedHeight_ = engine::Screen::height();
    engine::Camera* cam = gm->mainCamera;
    if (cam == nullptr || bakedWidth_ <= 0 || bakedHeight_ <= 0 || ground_.empty()) return;
    // A hardware renderer draws the ground's pictures each frame at no cost worth saving, and
    // keeps them only as device copies, which a CPU-side bake could not read.
    if (engine::Renderer::ScreenDrawsFromDevice()) {
        for (engine::Component* c : ground_)
            c->SetEnabled(true);
        if (baked_ != nullptr) baked_->SetEnabled(false);
        return;
    }
    auto target = engine::Renderer::CreateOffscreen(bakedWidth_, bakedHeight_);
    if (!target) return;
    // Draw only the ground: everything else is switched off for the one frame, canvases too.
    std::vector<engine::Component*> off;
    off.reserve(engine::Renderable::All().size());
    for (engine::Renderable* r : engine::Renderable::All()) {
        auto* c = const_cast<engine::Component*>(r->RenderComponent());
        const bool ground = std::find(ground_.begin(), ground_.end(), c) != ground_.end();
        if (ground) {
            c->SetEnabled(true);
        } else if (c->enabled()) {
            c->SetEnabled(false);
            off.push_back(c);
        }
    }
    std::vector<engine::Canvas*> canvases;
    for (engine::Canvas* cv : engine::Canvas::All()) {
        if (cv->enabled()) {
            cv->SetEnabled(false);
            canvases.push_back(cv);
        }
    }
    engine::SceneRenderer::RenderFrame(*target);
    for (engine::Component* c : off)
        c->SetEnabled(true);
    for (engine::Canvas* cv : canvases)
        cv->SetEnabled(true);
    for (engine::Component* c : ground_)
        c->SetEnabled(false);

    const std::vector<uint8_t> pixels = target->ReadPixels();
    target.reset();  // its resampled pictures go before the baked copy is made
    auto texture = engine::Texture::FromPixels(bakedWidth_, bakedHeight_, pixels.data());
    const float viewHeight = 2.0f * cam->orthographicSize;
    auto sprite = engine::Sprite::Create(texture, static_cast<float>(bakedHeight_) / viewHeight);
    if (baked_ == nullptr) {
        GameObject* go = GameObject::Create("BakedGround");
        baked_ = go->AddComponent<SpriteRenderer>();
        baked_->sortingOrder = -200;
    }
    baked_->sprite = sprite;
    const Vector3 c = cam->position();
    baked_->transform()->SetPosition(Vector3(c.x, -20.0f, c.z));
}

void BoardView::DressBallLayers(Ball& ball) {
    if (looks_.size() <= static_cast<size_t>(ball.id))
        looks_.resize(static_cast<size_t>(ball.id) + 1);
    BallLook& look = looks_[static_cast<size_t>(ball.id)];
    GameObject* base = GameObject::Create("Base", ball.shadowTrans);
    // Drawn after the drop shadow and before the rim and gloss layers (made earlier).
    look.base = base->AddComponent<SpriteRenderer>();
    look.base->sortingOrder = kBallOrder;
    look.base->SetEnabled(false);
    for (int i = 0; i < 3; ++i) {
        SpriteRenderer* sr = ball.shadowRenderers[i];
        if (sr == nullptr) continue;
        // The shadow lies on the ground under everything, offset away from the light.
        sr->sortingOrder = i == 0 ? -3 : kBallOrder + i;
        if (i == 0) sr->transform()->SetLocalPosition(Vector3(0.09f, 0.0f, -0.12f));
    }
}

// ---------------------------------------------------------------------------------------------
// Every frame

void BoardView::LateUpdate() {
    if (gm == nullptr) return;
    // After the step and the routines: everything the board did this frame is in its events.
    sounds_.Read(gm->events, AudioManager::instance);
    if (!gm->boardBuilt) return;
    if (engine::Screen::width() != bakedWidth_ || engine::Screen::height() != bakedHeight_) {
        if (bakedWidth_ != 0) {
            // The window changed size: frame the board again for the new screen, and lay the
            // bars out for the new canvas width.
            builder->SetCamera();
            FitBackground();
            LayOutBars();
        }
        BakeGround();
    }
    FollowBalls();
    FollowShooter();
    FollowBonuses();
    FollowScore();
    FollowTimer();
}

void BoardView::LayOutBars() {
    builder->BuildTopUI();
    if (builder->progressBar == nullptr) return;
    const float padding = 4.0f;
    maxFillBarWidth = std::max(0.0f, builder->progressBar->sizeDelta.x - 2 * padding);
    fillWidth = std::min(fillWidth, maxFillBarWidth);
    starsPlaced_ = false;  // FollowScore places the markers on the new bar
}

void BoardView::FollowBalls() {
    BallPool* pool = gm->_BallPool;
    if (pool == nullptr) return;
    const size_t n = pool->poolBalls.size();
    if (drawn_.size() < n) drawn_.resize(std::max(n, drawn_.capacity() + 32));
    for (; dressedBalls_ < n; ++dressedBalls_)
        DressBallLayers(*pool->poolBalls[dressedBalls_]);
    if (looks_.size() < n) looks_.resize(n);
    if (ParticleManager* pm = gm->particleManager; pm != nullptr) {
        // Balls that left play this frame: marked from the events, then burst in ball order
        // (the effect pool hands out its systems in that order). The burst starts where the
        // player last saw the ball; one that came and went within a frame was never drawn.
        bool any = false;
        for (const BoardEvent& e : gm->events.Current()) {
            if (e.type != BoardEventType::BallRemoved) continue;
            if (e.ballId < 0 || static_cast<size_t>(e.ballId) >= n) continue;
            Drawn& seen = drawn_[static_cast<size_t>(e.ballId)];
            if (!seen.live) continue;
            seen.burst = e.kind == BallType::Bomb || e.kind == BallType::Tnt ? Burst::Blast
                         : e.destroyed                                       ? Burst::Colour
                                                                             : Burst::None;
            seen.burstColor = e.color;
            any = any || seen.burst != Burst::None;
        }
        for (size_t i = 0; any && i < n; ++i) {
            Drawn& seen = drawn_[i];
            if (seen.burst == Burst::Blast) {
                // A bomb or TNT ball went off where it was.
                pm->PlayExplosionParticle(seen.pos);
            } else if (seen.burst == Burst::Colour) {
                // A ball destroyed this frame: a burst of its colour where it was.
                if (seen.burstColor >= 0 && seen.burstColor < 6) {
                    pm->PlayDestroyParticle(seen.pos, BoardArt::Get().tones[seen.burstColor].light);
                } else {
                    pm->PlayDestroyParticle(seen.pos, Color(1.0f, 0.95f, 0.8f, 1.0f));
                }
            }
            seen.burst = Burst::None;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Ball& ball = *pool->poolBalls[i];
        drawn_[i].live = !ball.inPool;
        if (ball.inPool) {
            if (looks_[i].base->enabled()) looks_[i].base->SetEnabled(false);
            continue;
        }
        const Vector3 pos = ball.trans->position();
        drawn_[i].pos = pos;
        // The shooter keeps its balls' shadow objects at twice the ball's scale; the layers
        // are scaled back so they always cover the ball exactly.
        const float shadowScale = ball.shadowTrans->localScale().x;
        const float layerScale =
            shadowScale > 0.0f ? ball.trans->localScale().x / shadowScale : 1.0f;
        engine::Transform* layer0 = ball.shadowRenderers[0]->transform();
        if (std::fabs(layer0->localScale().x - layerScale) > 1e-4f) {
            for (SpriteRenderer* sr : ball.shadowRenderers)
                sr->transform()->SetLocalScale(Vector3(layerScale, 1.0f, layerScale));
            looks_[i].base->transform()->SetLocalScale(Vector3(layerScale, 1.0f, layerScale));
        }
        const int order = pos.y > kRaisedHeight ? kRaisedBallOrder : kBallOrder;
        BallLook& look = looks_[i];
        if (ball.meshRenderer != nullptr && ball.meshRenderer->sortingOrder != order) {
            ball.meshRenderer->sortingOrder = order;
            look.base->sortingOrder = order;
            for (int k = 1; k < 3; ++k) {
                if (ball.shadowRenderers[k] != nullptr)
                    ball.shadowRenderers[k]->sortingOrder = order + k;
            }
        }
        UpdateBase(ball, look);
        if (ball.fxPS != nullptr && ball.fxPS->GetComponent<engine::ParticleSystem>() == nullptr) {
            StartFx(ball);
        }
        if (ball.butterfly != nullptr && ball.butterfly->GetComponent<Butterfly>() == nullptr) {
            DressButterfly(*ball.butterfly);
        }
        if (ball.Object3D != nullptr && ball.Object3D->GetComponent<SpriteRenderer>() == nullptr) {
            DressBooster(*ball.Object3D, ball.type);
        }
    }
}

void BoardView::UpdateBase(Ball& ball, BallLook& look) {
    engine::MeshRenderer* mr = ball.meshRenderer;
    const bool shown = mr != nullptr && mr->enabled() && ball.isVisible;
    if (look.base->enabled() != shown) look.base->SetEnabled(shown);
    if (!shown) return;
    const engine::Material* m = mr->materials.empty() ? nullptr : mr->materials[0].get();
    if (m != look.material || !look.base->sprite) {
        look.material = m;
        look.base->sprite = BoardArt::Get().BaseFor(m, ball.color);
    }
    // The base turns with the distance rolled (one turn per circumference), forwards or back
    // with the chain; the shine and rim stay put, which reads as rolling.
    const Vector3 p = ball.trans->position();
    const Vector3 d = p - look.lastPos;
    look.lastPos = p;
    const float moved = std::sqrt(d.x * d.x + d.z * d.z);
    if (moved > 0.0f && moved < 1.0f) {
        const float D = gm->_BallPool->ballDiameter;
        const float sign = ball.onPath && ball.isRecoiling ? -1.0f : 1.0f;
        look.angle = std::fmod(look.angle + sign * moved * 360.0f / (3.1415927f * D), 360.0f);
        look.base->transform()->SetLocalRotation(Quaternion::Euler(0.0f, look.angle, 0.0f));
    }
}

void BoardView::FollowShooter() {
    Shooter* s = gm->_Shooter;
    if (s == nullptr || s->bowObject == nullptr) return;
    // The kick: the bow's string snaps back and the bow springs out again over a fifth of a
    // second after every shot.
    for (const BoardEvent& e : gm->events.Current()) {
        if (e.type == BoardEventType::ShotFired) kickT_ = 0.0f;
    }
    kickT_ += engine::Time::deltaTime();
    const float t = kickT_;
    const float k =
        t < kKickSeconds ? 1.0f - 0.22f * std::sin(t / kKickSeconds * 3.1415927f) : 1.0f;
    engine::Transform* bow = s->bowObject->transform();
    if (std::fabs(bow->localScale().z - k) > 1e-4f) bow->SetLocalScale(Vector3(1.0f, 1.0f, k));
}

void BoardView::StartFx(Ball& ball) {
    const std::string& name = ball.fxPS->name();
    engine::ParticleSystem* ps = nullptr;
    if (name == "FireFX") {
        ps = MakeFireTrail(ball.fxPS);
    } else if (name == "ElectricColorFX") {
        ps = MakeElectricTrail(ball.fxPS, Color(0.86f, 0.71f, 1.0f, 1.0f));
    } else {
        ps = MakeElectricTrail(ball.fxPS, Color(0.18f, 0.55f, 0.94f, 1.0f));
    }
    ps->Play();
}

void BoardView::FollowBonuses() {
    BonusManager* bm = gm->_BonusManager;
    if (bm == nullptr) return;
    BoardArt& art = BoardArt::Get();
    for (auto& e : bm->bonusPool) {
        if (!e->isActive || e->sprite == nullptr || e->ball == nullptr) continue;
        if (e->sprite->sprite == nullptr) {
            e->sprite->sprite = art.MarkFor(e->type);
            e->trans->SetLocalScale(Vector3(kMarkerScale, 1.0f, kMarkerScale));
            e->trans->SetPosition(e->ball->trans->position());
            if (e->type == BallType::Chain || e->type == BallType::Question) {
                e->sprite->color = Color::white();
            }
        }
        const int order = e->ball->meshRenderer != nullptr ? e->ball->meshRenderer->sortingOrder + 3
                                                           : kBallOrder + 3;
        if (e->sprite->sortingOrder != order) e->sprite->sortingOrder = order;
        if ((e->type == BallType::Chain || e->type == BallType::Question) &&
            e->sprite->enabled() != e->ball->isVisible) {
            e->sprite->SetEnabled(e->ball->isVisible);
        }
    }
    if (bm->lastAnnouncement != lastAnnouncement_) {
        lastAnnouncement_ = bm->lastAnnouncement;
        if (!lastAnnouncement_.empty() && texts != nullptr && gm->mainCamera != nullptr) {
            const Vector3 c = gm->mainCamera->position();
            texts->ShowBonus(Vector3(c.x, 0.0f, c.z), Term(lastAnnouncement_));
        }
    }
    // Stock changes outside the bonus buttons (a purchase, an advert) show at once.
    bm->SetBonusTxts();
    for (int i = 0; i < 3; ++i) {
        if (bonusCounts[i] == nullptr || bonusCounts[i]->main == nullptr) continue;
        const BonusManager::StockLabel& label = bm->bonusTxts[static_cast<size_t>(i)];
        if (bonusCounts[i]->main->text != label.text) bonusCounts[i]->SetText(label.text);
        const float size = label.fontSize * kStockFontScale;
        if (bonusCounts[i]->main->fontSize != size) bonusCounts[i]->SetFontSize(size);
    }
}

std::array<float, 3> StarMarkerPositions(const std::array<int32_t, 3>& thresholds, int32_t maxScore,
                                         float width, float minGap) {
    std::array<float, 3> x{};
    for (size_t i = 0; i < 3; ++i) {
        const float share = maxScore > 0
                                ? static_cast<float>(thresholds[i]) / static_cast<float>(maxScore)
                                : 0.3f * static_cast<float>(i + 1);
        x[i] = width * std::clamp(share, 0.0f, 1.0f);
    }
    for (size_t i = 2; i > 0; --i)
        x[i - 1] = std::min(x[i - 1], x[i] - minGap);
    // A bar too short for three gaps keeps the first marker on it and spreads from there.
    const float lowest = std::min(minGap * 0.5f, width * 0.5f);
    if (x[0] < lowest) {
        x[0] = lowest;
        for (size_t i = 1; i < 3; ++i)
            x[i] = std::min(std::max(x[i], x[i - 1] + minGap), width);
    }
    return x;
}

void BoardView::FollowScore() {
    ScoreManager* sm = gm->scoreManager;
    if (sm == nullptr) return;
    const float dt = engine::Time::deltaTime();
    if (!starsPlaced_ && sm->maxScore > 0 && starsRect[0] != nullptr) {
        starsPlaced_ = true;
        const float padding = 4.0f;
        const std::array<float, 3> at = StarMarkerPositions(
            sm->starsScore, sm->maxScore, maxFillBarWidth, starsRect[0]->sizeDelta.x * 1.25f);
        for (int i = 0; i < 3; ++i)
            starsRect[i]->anchoredPosition = Vector2(padding + at[static_cast<size_t>(i)], 0.0f);
    }
    if (sm->score != lastScore_) {
        lastScore_ = sm->score;
        if (scoreText != nullptr) {
            std::string s;
            AppendInt(s, sm->score);
            scoreText->SetText(s);
        }
    }
    // The floating texts and flying stars follow what the step told, each moment once.
    gm->events.ReadSince(textsCursor_,
                         [this, sm](const BoardEvent& e) { ShowScoreMoment(*sm, e); });
    // The victory's points turn the markers they reach at once.
    while (starsShown_ < sm->currenStar && starsShown_ < 3) {
        if (starImgs[starsShown_] != nullptr)
            starImgs[starsShown_]->sprite = BoardArt::Get().starFull;
        starsShown_ += 1;
    }
    // The bar fills at a fixed speed towards its target; a lower target is reached at once.
    if (progressFill != nullptr && maxFillBarWidth > 0) {
        const float target = std::min(sm->fillBarPercent, 1.0f) * maxFillBarWidth;
        fillWidth = fillWidth + kFillSpeed * dt >= target ? target : fillWidth + kFillSpeed * dt;
        progressFill->fillAmount = fillWidth / maxFillBarWidth;
    }
}

void BoardView::ShowScoreMoment(const ScoreManager& sm, const BoardEvent& e) {
    switch (e.type) {
        case BoardEventType::PointsGained:
            // The victory's remaining-track points have labels of their own (FinalPointUI).
            if (texts != nullptr && e.value > 0 && !gm->gameWon)
                texts->ShowPoints(e.position, e.value);
            break;
        case BoardEventType::ChainStep:
        case BoardEventType::ComboStep: {
            if (texts == nullptr) break;
            std::string label =
                Term(e.type == BoardEventType::ChainStep ? sm.chainLoc : sm.comboLoc);
            label.append(" x");
            AppendInt(label, e.value);
            texts->ShowCombo(e.position, label);
            break;
        }
        case BoardEventType::Praise: {
            if (texts == nullptr) break;
            const std::string* term = &gm->victoryLoc;
            switch (static_cast<BoardPraise>(e.value)) {
                case BoardPraise::WellPlayed:
                    term = &sm.wellPlayedLoc;
                    break;
                case BoardPraise::Fantastic:
                    term = &sm.fantasticLoc;
                    break;
                case BoardPraise::Sweet:
                    term = &sm.sweetLoc;
                    break;
                case BoardPraise::Splendid:
                    term = &sm.splendidLoc;
                    break;
                case BoardPraise::Victory:
                    break;
            }
            // Praise is centred over the board whatever the match's place.
            Vector3 at = e.position;
            if (gm->mainCamera != nullptr) at.x = gm->mainCamera->position().x;
            texts->ShowPraise(at, Term(*term));
            break;
        }
        case BoardEventType::StarWon:
            // A flying star per threshold passed during play, from where its points showed.
            if (e.value == starsShown_ && starsShown_ < 3) {
                StartRoutine(FlyStar(starsShown_, e.position));
                starsShown_ += 1;
            }
            break;
        default:
            break;
    }
}

engine::Routine BoardView::FlyStar(int star, Vector3 from) {
    BoardArt& art = BoardArt::Get();
    if (canvas == nullptr || starsRect[star] == nullptr) co_return;
    engine::Image* img = engine::CreateImage("FlyingStar", canvas->transform(), art.starFull,
                                             Vector2(0, 0), Vector2(120, 120));
    auto* rect = static_cast<RectTransform*>(img->transform());
    rect->anchorMin = rect->anchorMax = Vector2(0, 0);
    rect->anchoredPosition = CanvasPointOf(from);
    PlayBoardSoundOf(AudioManager::Sounds::ButterflyRelease, 0.7f);
    for (float t = 0; t < 1.0f; t += 3.0f * engine::Time::deltaTime()) {
        const float s = bumpAC.Evaluate(t);
        rect->SetLocalScale(Vector3(s, s, 1));
        co_await engine::NextFrame();
    }
    rect->SetLocalScale(Vector3::one());
    const Vector2 start = rect->anchoredPosition;
    const Vector2 marker = starsRect[star]->CanvasPoint(Vector2(0, 0));
    const float markerSize = starsRect[star]->sizeDelta.x;
    for (float t = 0; t < 1.0f; t += engine::Time::deltaTime()) {
        const float k = wonStarAC.Evaluate(t);
        rect->anchoredPosition = start + (marker - start) * k;
        const float size = markerSize + (120.0f - markerSize) * (1.0f - t);
        rect->sizeDelta = Vector2(size, size);
        co_await engine::NextFrame();
    }
    engine::Destroy(img->gameObject());
    if (starImgs[star] != nullptr) starImgs[star]->sprite = art.starFull;
    if (gm->particleManager != nullptr) {
        // The spark of a reached star, on the board just under the marker's place.
        if (gm->mainCamera != nullptr) {
            const Vector2 px = canvas->CanvasToScreen(marker);
            Vector3 w = gm->mainCamera->ScreenToWorldPoint(Vector3(px.x, px.y, 5.0f));
            w.y = 6.0f;
            gm->particleManager->PlayDestroyParticle(w, Color(1.0f, 0.9f, 0.4f, 1.0f));
        }
    }
    PlayBoardSoundOf(AudioManager::Sounds::ButterflyReached, 0.5f);
}

void BoardView::FollowTimer() {
    if (gm->gameMode != GameMode::Timer) return;
    if (targetText != nullptr && gm->timeText != lastTime_) {
        lastTime_ = gm->timeText;
        targetText->SetText(lastTime_);
    }
    if (!clockShown_ && canvas != nullptr) {
        clockShown_ = true;
        clockPopup_ = ClockPopup::Open(*this);
    }
    if (!warningShown_ && gm->secondsLeft > 0.0f && gm->secondsLeft <= 9.0f && targetIcon) {
        warningShown_ = true;
        ClockWarning::Open(*this, targetIcon);
    }
}

}  // namespace pellix::boardview
