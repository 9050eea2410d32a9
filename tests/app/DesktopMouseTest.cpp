// The desktop mouse on real levels: the aim follows a hovering pointer without firing, and on a
// slider level the shooter travels along its bar towards the pointer instead of jumping.
#include <gtest/gtest.h>

#include <cmath>

#include "app/HeadlessPlay.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

using engine::Vector2;
using engine::Vector3;

struct Hovered {
    bool built = false;
    int shots = 0;
    float largestStep = 0.0f;  // of the shooter between two frames, world units
    float facing = -1.0f;      // cosine between the shooter's facing and the pointer, at the end
    Vector3 shooter;           // where it stands at the end
};

// Plays `level` with the bot idle; from 5 s of game time the mouse hovers over `target` (a
// board point) for `seconds`.
Hovered Hover(int level, Vector3 target, float seconds) {
    Hovered out;
    HeadlessOptions o;
    o.level = level;
    o.maxSeconds = 5.0f + seconds;
    engine::ScriptedInputBackend* input = nullptr;
    o.onStart = [&](GameManager&, Bot& bot) {
        bot.SetEnabled(false);
        input = bot.input;
    };
    float t = 0.0f;
    bool seen = false;
    Vector3 last;
    o.afterFrame = [&](GameManager& gm) {
        t += o.dt;
        Shooter* sh = gm._Shooter;
        if (sh == nullptr || gm.mainCamera == nullptr || input == nullptr) return true;
        const Vector3 at = sh->trans->position();
        if (t >= 5.0f) {
            if (seen) out.largestStep = std::max(out.largestStep, Vector3::Distance(at, last));
            const Vector3 s = gm.mainCamera->WorldToScreenPoint(target);
            input->Hover(engine::Time::frameCount() + 1, Vector2(s.x, s.y));
            seen = true;
        }
        last = at;
        Vector3 to = target - at;
        to.y = 0.0f;
        Vector3 f = sh->trans->forward();
        f.y = 0.0f;
        if (to.magnitude() > 1e-4f && f.magnitude() > 1e-4f)
            out.facing = Vector3::Dot(to.normalized(), f.normalized());
        out.shooter = at;
        out.shots = gm._GameData.ballShot;
        return true;
    };
    out.built = PlayLevelHeadless(o).built;
    return out;
}

class DesktopMouse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DesignerData::LoadGameSettings(DesignerData::DataDir(), settings_).ok);
        StaticData::InstallGameSettings(&settings_);
    }
    void TearDown() override { StaticData::ResetForTests(); }
    GameSettings settings_;
};

TEST_F(DesktopMouse, TheAimFollowsAHoveringPointerAndNeverFires) {
    // Level 2 has a centre platform: two pointers on either side of it.
    for (const Vector3 target : {Vector3(-3.0f, 0.0f, 3.0f), Vector3(3.0f, 0.0f, -2.0f)}) {
        SCOPED_TRACE(::testing::Message() << target.x << ", " << target.z);
        const Hovered h = Hover(2, target, 1.0f);
        ASSERT_TRUE(h.built);
        EXPECT_EQ(h.shots, 0) << "hovering never fires";
        EXPECT_GT(h.facing, 0.99f) << "the shooter faces the pointer";
    }
}

TEST_F(DesktopMouse, OnASliderTheShooterTravelsTowardsThePointerWithoutJumping) {
    const LevelData& level = settings_.levels[3];  // level 4 stands on a slider
    ASSERT_TRUE(level.shooterIsSlider);
    // A pointer well off to one side of the bar's centre, beyond its end.
    const Vector3 target(level.shooter1.x + 30.0f, 0.0f, level.shooter1.y + 2.0f);
    const Hovered h = Hover(4, target, 2.0f);
    ASSERT_TRUE(h.built);
    EXPECT_EQ(h.shots, 0);
    EXPECT_LE(h.largestStep, 14.0f / 60.0f + 1e-3f) << "no jump under the pointer";
    EXPECT_GT(h.shooter.x, level.shooter1.x + 0.5f) << "it moved towards the pointer";
}

}  // namespace
}  // namespace pellix
