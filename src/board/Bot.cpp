#include "board/Bot.h"

#include <algorithm>
#include <cmath>

#include "balls/BallPool.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "data/SaveManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"

namespace pellix {

using engine::Vector3;

namespace {

// Costs of the extra taps, in the units of a shot's value.
constexpr float kMoveCost = 12.0f;
constexpr float kSwapCost = 6.0f;

bool Blocking(const Ball* b) {
    return b->type == BallType::Tnt || b->type == BallType::Paint ||
           b->type == BallType::Question || b->type == BallType::Butterfly;
}

bool SegmentRear(const Ball* b) {
    return b->isStill || b->isFirstRollingBack || b->isFirstRecoilingBack || b->isShot;
}

bool IsSpecialShot(BallType t) {
    return t != BallType::Normal && t != BallType::Rainbow;
}

Vector3 Flat(Vector3 v) {
    return Vector3(v.x, 0.0f, v.z);
}

// How far a ball moves along its track per second right now (the pusher's pace; segments that
// stand or roll back are rare enough to be ignored by the aim).
float TrackPace(const GameManager& gm, int p) {
    if (p < static_cast<int>(gm.pathReversing.size()) && gm.pathReversing[p]) {
        return -gm.reverseSpeed;
    }
    if (gm.pathsFrozen) return 0.0f;
    const float v = p < static_cast<int>(gm.speed.size()) ? gm.speed[p] : 0.0f;
    return gm.pathsSlowed ? v * 0.3f : v;
}

int PlayerLevel() {
    return SaveManager::playerData ? SaveManager::playerData->level : 1;
}

}  // namespace

void Bot::Update() {
    if (GameManager::instance == nullptr) return;
    Think(*GameManager::instance, engine::Time::frameCount());
}

namespace {

// A tap at this board point would land on a button of the bars (or off the screen), not on the
// board.
bool OverButtons(const GameManager& gm, Vector3 world) {
    const Vector3 px = gm.mainCamera->WorldToScreenPoint(world);
    if (px.x < 0.0f || px.y < 0.0f || px.x >= static_cast<float>(engine::Screen::width()) ||
        px.y >= static_cast<float>(engine::Screen::height())) {
        return true;
    }
    return engine::UI::RaycastScreenPoint(engine::Vector2(px.x, px.y)) != nullptr;
}

// A touch this close to a platform (or to the slider shooter) moves or swaps instead of firing;
// a little more room than the board's own test keeps rounding of the screen point out of it.
bool NearShooter(const GameManager& gm, Vector3 world) {
    const Shooter* sh = gm._Shooter;
    if (sh != nullptr && sh->isSlider) {
        return Vector3::Distance(Flat(sh->trans->position()), world) < 1.2f;
    }
    for (const ShooterPlatform* pl : gm.shooterPlatforms) {
        if (Vector3::Distance(Flat(pl->trans->position()), world) < 1.0f) return true;
    }
    return false;
}

}  // namespace

bool Bot::ShotFinger(const GameManager& gm, Vector3 standing, Vector3 finger, bool slider,
                     Vector3& out) const {
    const auto clear = [&](Vector3 at) { return !NearShooter(gm, at) && !OverButtons(gm, at); };
    if (clear(finger)) {
        out = finger;
        return true;
    }
    // A slider shooter slides under the finger: another point would be another shot.
    if (slider) return false;
    // Any point on the line from the shooter through the target fires the same shot, as a
    // player's finger would find one beside the button: nearer first, then further out.
    const Vector3 from = Flat(standing);
    const Vector3 reach = Flat(finger) - from;
    static constexpr float kScales[] = {0.8f,  0.64f, 0.51f, 0.41f, 0.33f, 0.26f,
                                        0.21f, 1.25f, 1.56f, 1.95f, 2.44f, 3.05f};
    for (const float k : kScales) {
        const Vector3 at = from + reach * k;
        if (clear(at)) {
            out = at;
            return true;
        }
    }
    return false;
}

void Bot::Tap(uint64_t frame, Vector3 world, GameManager& gm) {
    if ((input == nullptr && !hint) || gm.mainCamera == nullptr) return;
    // The last guard: a tap that would press a button (the pause button opens a popup that
    // nobody closes) is not made.
    if (OverButtons(gm, world)) {
        refusedTaps += 1;
        return;
    }
    const Vector3 s = gm.mainCamera->WorldToScreenPoint(world);
    const engine::Vector2 px(s.x, s.y);
    if (input == nullptr) {
        hint(px);
        return;
    }
    // Everything scheduled so far has been delivered: start the script afresh, so a long game
    // does not grow it.
    if (input->finished()) input->Clear();
    input->TouchDown(frame + 1, px);
    input->TouchUp(frame + 2, px);
}

const Ball* Bot::FirstHit(GameManager& gm, Vector3 from, Vector3 dir, float& travel) const {
    const float D = gm._BallPool->ballDiameter;
    const float shotSpeed = gm.SpeedValue(GameManager::Speed::Shot);
    const Ball* best = nullptr;
    float bestT = 1e9f;
    for (int p = 0; p < gm._PathCount; ++p) {
        const float pace = TrackPace(gm, p);
        for (const Ball* b : gm.ballsOnPath[p]) {
            if (b->distanceTravelled < 0.0f || b->isButterflying) continue;
            bool tunnel = false;
            if (p < static_cast<int>(gm._Tunnels.size())) {
                for (float t : gm._Tunnels[p]) {
                    if (std::fabs(b->distanceTravelled - t) < 0.5f) tunnel = true;
                }
            }
            if (tunnel) continue;
            Vector3 pos = b->position;
            const float reach = Vector3::Distance(pos, from);
            if (pace != 0.0f && !b->isShot) {
                pos = gm.PathPoint(p, b->distanceTravelled + pace * reach / shotSpeed);
            }
            const Vector3 rel = pos - from;
            const float t = Vector3::Dot(rel, dir);
            if (t < 0.0f || t - D > bestT) continue;
            const float perp2 = rel.sqrMagnitude() - t * t;
            if (perp2 >= D * D) continue;
            const float enter = t - std::sqrt(std::max(D * D - perp2, 0.0f));
            if (enter < bestT) {
                bestT = enter;
                best = b;
            }
        }
    }
    travel = bestT;
    return best;
}

float Bot::ValueOfLanding(GameManager& gm, const Ball* hit, int colour, BallType kind) const {
    if (hit == nullptr) return -50.0f;  // a miss is a wasted ball
    const int p = hit->pathId;
    const std::vector<Ball*>& chain = gm.ballsOnPath[p];
    const float L = std::max(gm._Paths[p].Length(), 1.0f);
    const float danger = hit->distanceTravelled / L;  // 0 at the entrance, 1 at the exit

    if (IsSpecialShot(kind)) {
        if (kind == BallType::Paint) return 10.0f;
        // Clearing shots do the most good near the exit.
        return 40.0f + 60.0f * danger;
    }
    if (hit->type == BallType::Tnt || hit->type == BallType::Paint) return 50.0f + 20.0f * danger;
    if (hit->isShot) return -10.0f;

    const int i = gm.IndexOnPath(hit);
    if (i < 0) return -50.0f;
    int c = colour;
    if (kind == BallType::Rainbow) {
        if (Blocking(hit)) return -5.0f;
        c = hit->color;
    }
    const float D = gm._BallPool->ballDiameter;
    // The run of colour c touching index `at`, walking both ways within its segment.
    auto runAround = [&](int at, int& bonuses) {
        bonuses = 0;
        if (at < 0 || at >= static_cast<int>(chain.size())) return 0;
        const Ball* a = chain[at];
        if (Blocking(a) || a->isShot || (a->color != c && !a->IsActiveRainbow())) return 0;
        int n = 1;
        bonuses += a->type != BallType::Normal && a->type != BallType::Chain ? 1 : 0;
        for (int k = at; k > 0; --k) {
            if (SegmentRear(chain[k])) break;
            const Ball* b = chain[k - 1];
            if (Blocking(b) || b->isShot || (b->color != c && !b->IsActiveRainbow())) break;
            if (chain[k]->distanceTravelled - b->distanceTravelled > 1.2f * D) break;
            n += 1;
            bonuses += b->type != BallType::Normal && b->type != BallType::Chain ? 1 : 0;
        }
        for (int k = at + 1; k < static_cast<int>(chain.size()); ++k) {
            const Ball* b = chain[k];
            if (SegmentRear(b) || Blocking(b) || (b->color != c && !b->IsActiveRainbow())) break;
            if (b->distanceTravelled - chain[k - 1]->distanceTravelled > 1.2f * D) break;
            n += 1;
            bonuses += b->type != BallType::Normal && b->type != BallType::Chain ? 1 : 0;
        }
        return n;
    };
    int bonuses = 0;
    int group = 0;
    float sure = 1.0f;
    if (!Blocking(hit) && hit->color == c) {
        group = runAround(i, bonuses) + 1;
    } else {
        // The shot lands on one side of a ball of another colour: a match only if that side's
        // neighbour has its colour, and which side it is is not sure.
        int ba = 0, bb = 0;
        const int ahead = runAround(i + 1, ba);
        const int behind = runAround(i - 1, bb);
        group = std::max(ahead, behind) + 1;
        bonuses = ahead >= behind ? ba : bb;
        sure = 0.4f;
    }
    if (group >= 3) return sure * (100.0f + 10.0f * group + 40.0f * bonuses + 40.0f * danger);
    if (group == 2) return sure * (10.0f + 10.0f * danger);
    // A lone ball makes the chain longer: least harmful far from the exit.
    return -5.0f - 20.0f * danger;
}

Vector3 Bot::SwapTapPoint(const GameManager& gm) const {
    // A tap on the platform the shooter stands on (or on the slider shooter) swaps.
    const Shooter* sh = gm._Shooter;
    if (!sh->isSlider && sh->currentPlaform >= 0 &&
        sh->currentPlaform < static_cast<int>(gm.shooterPlatforms.size())) {
        return Flat(gm.shooterPlatforms[sh->currentPlaform]->trans->position());
    }
    return Flat(sh->trans->position());
}

Bot::Plan Bot::BestPlan(GameManager& gm) {
    Plan best;
    Shooter* sh = gm._Shooter;
    if (sh == nullptr || sh->primaryBall == nullptr || gm._BallPool == nullptr) return best;
    const float D = gm._BallPool->ballDiameter;
    const float shotSpeed = gm.SpeedValue(GameManager::Speed::Shot);
    const float anchor = sh->primaryTrans != nullptr ? sh->primaryTrans->localPosition().z : 0.0f;

    struct Held {
        const Ball* ball;
        bool swap;
    };
    Held held[2] = {{sh->primaryBall, false}, {sh->secondaryBall, true}};
    const bool canSwap = PlayerLevel() > 1 && sh->secondaryBall != nullptr &&
                         sh->primaryBall->type == BallType::Normal && !sh->isSwitching &&
                         !sh->isReloading && sh->switchMode == Shooter::SwitchMode::Recreate &&
                         !OverButtons(gm, SwapTapPoint(gm));
    const int heldCount = canSwap ? 2 : 1;

    // Where the shooter can stand: its platforms, or (slider) under the target itself. A
    // platform under a button cannot be reached by a tap.
    const int platforms = sh->isSlider ? 1 : std::max(gm.shooterCount, 1);
    bool reachable[8];
    for (int pl = 0; pl < 8; ++pl) {
        reachable[pl] = pl < static_cast<int>(gm.shooterPlatforms.size()) &&
                        (pl == sh->currentPlaform ||
                         !OverButtons(gm, Flat(gm.shooterPlatforms[pl]->trans->position())));
    }

    auto consider = [&](const Held& h, int platform, Vector3 standing, Vector3 finger) {
        Vector3 dir = Flat(finger - standing);
        if (dir.sqrMagnitude() < 1e-8f) return;
        dir = dir.normalized();
        const Vector3 launch = Flat(standing) + dir * anchor;
        Vector3 flight = dir;
        if (h.ball->type == BallType::Normal) {
            scratch_.chain = &gm;
            scratch_.type = BallType::Normal;
            scratch_.color = h.ball->color;
            scratch_.position = launch;
            scratch_.shotDirection = dir;
            gm._AM.gm = &gm;
            gm._AM.AutoAim(&scratch_);
            flight = Flat(scratch_.shotDirection).normalized();
        }
        float travel = 0.0f;
        const Ball* hit = FirstHit(gm, launch, flight, travel);
        if (hit != nullptr && travel > shotSpeed * gm.destroyBallAfter) hit = nullptr;
        float value = ValueOfLanding(gm, hit, h.ball->color, h.ball->type);
        if (h.swap) value -= kSwapCost;
        if (!sh->isSlider && platform != sh->currentPlaform) value -= kMoveCost;
        if (value > best.value) {
            Vector3 free;
            if (!ShotFinger(gm, standing, finger, sh->isSlider, free)) return;
            best.valid = true;
            best.value = value;
            best.finger = free;
            best.platform = sh->isSlider ? -1 : platform;
            best.swap = h.swap;
            best.match = value >= 100.0f * 0.4f && hit != nullptr;
        }
    };

    for (int hi = 0; hi < heldCount; ++hi) {
        const Held& h = held[hi];
        const bool special = IsSpecialShot(h.ball->type);
        for (int p = 0; p < gm._PathCount; ++p) {
            const std::vector<Ball*>& chain = gm.ballsOnPath[p];
            const int n = static_cast<int>(chain.size());
            const float pace = TrackPace(gm, p);
            for (int i = 0; i < n; ++i) {
                const Ball* T = chain[i];
                if (T->distanceTravelled <= 0.0f || T->isButterflying || T->isShot) continue;
                if (special) {
                    // Clearing shots go for the few balls nearest the exit.
                    if (i < n - 4) continue;
                } else if (h.ball->type == BallType::Normal) {
                    // One aim per run of the held colour (its middle ball), plus the balls next to
                    // such runs; every other ball cannot give this shot a group.
                    const bool mine = T->color == h.ball->color && !Blocking(T);
                    const bool nearMine = (i > 0 && chain[i - 1]->color == h.ball->color) ||
                                          (i + 1 < n && chain[i + 1]->color == h.ball->color);
                    if (!mine && !nearMine && T->type != BallType::Tnt &&
                        T->type != BallType::Paint) {
                        continue;
                    }
                    if (mine && i > 0 && i + 1 < n && chain[i - 1]->color == T->color &&
                        chain[i + 1]->color == T->color && (i % 2) == 1) {
                        continue;
                    }
                }
                for (int pl = 0; pl < platforms; ++pl) {
                    if (!sh->isSlider && pl < 8 && !reachable[pl]) continue;
                    Vector3 standing;
                    if (sh->isSlider) {
                        standing = sh->trans->position();
                    } else if (pl < static_cast<int>(gm.shooterPlatforms.size())) {
                        standing = gm.shooterPlatforms[pl]->trans->position();
                    } else {
                        standing = sh->trans->position();
                    }
                    // Lead the target by the chain's travel during the flight.
                    const float reach = Vector3::Distance(Flat(standing), T->position);
                    Vector3 aim = T->position;
                    if (pace != 0.0f) {
                        aim = gm.PathPoint(p, T->distanceTravelled + pace * reach / shotSpeed);
                    }
                    if (sh->isSlider) {
                        // Touching the target slides the shooter under it.
                        const Vector3 origin = gm.shooterPlatforms[0]->trans->position();
                        Vector3 on = GameManager::NearestPointOnLine(origin, gm.vectorSlider, aim);
                        const Vector3 off = on - origin;
                        if (off.magnitude() > gm.maxSliderDistance) {
                            on = origin + off.normalized() * gm.maxSliderDistance;
                        }
                        standing = on;
                    }
                    consider(h, pl, standing, aim);
                }
            }
        }
    }
    (void)D;
    return best;
}

void Bot::Think(GameManager& gm, uint64_t frame) {
    if (!seeded_) {
        rng_.seed(seed);
        seeded_ = true;
    }
    if (frame < nextFrame_) return;
    if (gm.gameWon || gm.gameLost || gm.gamePaused || gm.gameIntro || gm.isShooterTuto) return;
    Shooter* sh = gm._Shooter;
    if (sh == nullptr || sh->primaryBall == nullptr || gm.mainCamera == nullptr) return;
    const float dt = std::max(engine::Time::deltaTime(), 1e-4f);
    const uint64_t pause = static_cast<uint64_t>(std::max(thinkSeconds / dt, 1.0f));
    nextFrame_ = frame + 3 + pause;

    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (randomShotChance > 0.0f && unit(rng_) < randomShotChance) {
        // A random point around the board, as a careless player would tap: careless with the
        // aim, not with the buttons, so points over the bars (pause, bonuses) are drawn again.
        const Vector3 c = sh->trans->position();
        for (int attempt = 0; attempt < 8; ++attempt) {
            const float angle = unit(rng_) * 6.2831853f;
            const float r = 1.5f + unit(rng_) * 12.0f;
            const Vector3 at(c.x + std::cos(angle) * r, 0.0f, c.z + std::sin(angle) * r);
            if (OverButtons(gm, at)) continue;
            Tap(frame, at, gm);
            randomShots += 1;
            shotsPlanned += 1;
            return;
        }
    }

    const Plan plan = BestPlan(gm);
    if (!plan.valid) {
        // Nothing to aim at: fire straight ahead of the shooter, away from the exits, or to a
        // side when a button covers that line.
        const Vector3 c = Flat(sh->trans->position());
        const Vector3 aims[] = {{0, 0, 6}, {6, 0, 0}, {-6, 0, 0}, {0, 0, -6}};
        for (const Vector3& a : aims) {
            Vector3 finger;
            if (!ShotFinger(gm, c, c + a, sh->isSlider, finger)) continue;
            Tap(frame, finger, gm);
            shotsPlanned += 1;
            return;
        }
        return;
    }
    if (plan.platform >= 0 && plan.platform != sh->currentPlaform &&
        plan.platform < static_cast<int>(gm.shooterPlatforms.size())) {
        Tap(frame, Flat(gm.shooterPlatforms[plan.platform]->trans->position()), gm);
        platformMoves += 1;
        nextFrame_ = frame + 4;
        return;
    }
    if (plan.swap) {
        Tap(frame, SwapTapPoint(gm), gm);
        swaps += 1;
        // The swap animation runs 1/6 s; the bot looks again once it is over.
        nextFrame_ = frame + 4 + static_cast<uint64_t>(0.2f / dt);
        return;
    }
    // The plan's finger is already clear of the buttons (see ShotFinger).
    Tap(frame, plan.finger, gm);
    shotsPlanned += 1;
    if (plan.match) matchingShots += 1;
}

}  // namespace pellix
