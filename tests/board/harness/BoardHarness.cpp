/*
 * Builds a board from a level fixture inside a freshly reset engine and drives it frame by frame.
 * The constructor fills the process-wide state the board reads (preferences, screen, input
 * backend, settings, save data, random seed) before it loads the scene, and the destructor takes
 * most of it down again, so two harnesses must not be alive at once. Step runs engine frames and,
 * while checking is on, passes each one through CheckInvariants. Broken rules are stored rather
 * than failing the test, which has to look at failures() itself.
 */
#include "board/harness/BoardHarness.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "balls/BallPool.h"
#include "board/BoardScene.h"
#include "board/LevelBuilder.h"
#include "board/Shooter.h"
#include "boardview/BoardPopupsInstaller.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "settings/StaticData.h"

namespace pellix::testing_board {

using engine::Vector3;

// The four points are evenly spaced, so x advances equally from point to point: with length 80
// they sit at about 0, 26.7, 53.3 and 80.
LevelData StraightLevel(float length, int balls) {
    LevelData level;
    level.pathCount = 1;
    level.path1 = {
        {0.0f, 5.0f}, {length / 3.0f, 5.0f}, {2.0f * length / 3.0f, 5.0f}, {length, 5.0f}};
    // Half-way along the track and seven units below it: with length 80 the shooter stands at x =
    // 40, z = -2.
    level.shooter1 = {length * 0.5f, -2.0f};
    level.shooterCount = 1;
    level.ballsCount = balls;
    level.colorCount = 4;
    level.minConsecutive = 2;
    level.maxConsecutive = 4;
    level.fastSpeedPercent = 0.3f;
    level.normalSpeedPercent = 0.8f;
    level.maxSimultaneousBonus = 2;
    level.bacgrkoundId = 1;
    return level;
}

LevelData TwoTrackLevel(int balls) {
    LevelData level;
    level.pathCount = 2;
    level.path1 = {{-5.0f, 7.0f}, {0.0f, 9.0f},  {4.0f, 6.0f},  {4.0f, 2.0f},
                   {4.0f, -2.0f}, {-4.0f, 4.0f}, {-5.0f, -5.0f}};
    // Each point is the negation of the point with the same index in path1, so the second track is
    // the first turned by half a turn about the origin. The two shooters mirror each other the
    // same way; changing one side alone breaks the symmetry.
    level.path2 = {{5.0f, -7.0f}, {0.0f, -9.0f}, {-4.0f, -6.0f}, {-4.0f, -2.0f},
                   {-4.0f, 2.0f}, {4.0f, -4.0f}, {5.0f, 5.0f}};
    level.crosses1 = {3.0f, 12.0f};
    level.crosses2 = {4.0f, 11.0f};
    level.shooter1 = {-1.5f, 0.0f};
    level.shooter2 = {1.5f, 0.0f};
    level.shooterCount = 2;
    level.ballsCount = balls;
    level.colorCount = 4;
    level.minConsecutive = 1;
    level.maxConsecutive = 3;
    level.fastSpeedPercent = 0.25f;
    level.normalSpeedPercent = 0.75f;
    level.maxSimultaneousBonus = 2;
    level.chainBallPercent = 10;
    level.questionBallPercent = 10;
    level.bacgrkoundId = 2;
    return level;
}

BoardHarness::BoardHarness(LevelData level, HarnessOptions opts) : options(std::move(opts)) {
    // Resets come before any install: what an earlier test left is dropped, and nothing set below
    // is wiped again.
    engine::Engine::Reset();
    SaveManager::ResetForTests();
    StaticData::ResetForTests();
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    // The backend is borrowed from this object, so the destructor has to detach it.
    engine::Input::SetBackend(&input_);

    settings.levelOfTutorialButterly = options.levelOfTutorialButterly;
    // The fixture is the record of the player's level; the table is long enough for the lookup
    // to take record n for level n.
    const int records = std::max(options.playerLevel + 1, 2);
    // Playing level 5 gives six copies of the fixture, indices 0 to 5, so any lookup up to the
    // player's level finds the same board. The table never has fewer than two records.
    settings.levels.assign(static_cast<size_t>(records), level);
    // Static data is given the address of a member, one reason why the harness must stay where it
    // is and is not copyable.
    StaticData::InstallGameSettings(&settings);
    StaticData::usingBooster1 = options.usingBooster1;
    StaticData::usingBooster2 = options.usingBooster2;

    PlayerData pd;
    pd.level = options.playerLevel;
    pd.difficulty = options.difficulty;
    SaveManager::playerData = pd;

    services_.remote = options.remote;
    services_.rest = options.services;

    // Seeded right before the scene is set up, so random draws made while the board is built
    // already follow the seed.
    engine::Random::InitState(options.seed);
    // The board as the game shows it: its popups open.
    InstallBoardPopups();
    BoardScene::Register({&services_, options.presenter});
    engine::SceneManager::LoadScene(BoardScene::kName);
    // The intro flag is first read after one frame has run. These steps are checked like any
    // others, so failures() may hold reports from the intro before the test's own first step. The
    // wait ends after 2000 frames even if the intro is still running.
    if (options.skipIntro && GameManager::instance != nullptr) {
        Step();
        StepUntil([this] { return !gm().gameIntro; }, 2000);
    }
}

BoardHarness::~BoardHarness() {
    // The engine goes first, while the settings, services and input backend that the scene was
    // given are still alive; members are destroyed only after this body.
    engine::Engine::Reset();
    engine::Input::SetBackend(nullptr);
    StaticData::ResetForTests();
    SaveManager::ResetForTests();
    engine::Preferences::Reset();
}

// Like the accessors around it, this dereferences without a check, so it needs a loaded board
// scene.
BallPool& BoardHarness::pool() const {
    return *gm()._BallPool;
}
Shooter& BoardHarness::shooter() const {
    return *gm()._Shooter;
}
LevelBuilder& BoardHarness::builder() const {
    return *engine::GameObject::Find("LevelBuilder")->GetComponent<LevelBuilder>();
}
uint64_t BoardHarness::frame() const {
    return engine::Time::frameCount();
}

void BoardHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine::Engine::Frame(options.dt);
        if (checkEachFrame_ && GameManager::instance != nullptr) {
            std::string problem = CheckInvariants();
            // One entry is the whole report of one frame and may span several lines. After five
            // entries later frames are still checked but no longer recorded, which keeps a lasting
            // fault from flooding the list.
            if (!problem.empty() && failures_.size() < 5) failures_.push_back(problem);
        }
    }
}

engine::Vector2 BoardHarness::ScreenOf(Vector3 world) const {
    const Vector3 s = gm().mainCamera->WorldToScreenPoint(world);
    return engine::Vector2(s.x, s.y);
}

// The result is a copy, so a test can keep it and compare it with the distances after further
// steps.
std::vector<float> BoardHarness::Distances(int p) const {
    std::vector<float> out;
    for (const Ball* b : gm().ballsOnPath[p])
        out.push_back(b->distanceTravelled);
    return out;
}

std::string BoardHarness::CheckInvariants() const {
    const GameManager& g = gm();
    std::ostringstream out;
    // Reports are gathered instead of returning at the first one, so a single call shows every
    // rule broken in that frame.
    auto fail = [&](const std::string& what) {
        out << "frame " << frame() << " (seed " << options.seed << "): " << what << "\n";
    };
    // A board that is not built yet has nothing to compare and counts as consistent.
    if (!g.boardBuilt) return {};
    const Shooter* shooter = g._Shooter;
    // Every ball in exactly one place.
    for (const auto& owned : g._BallPool->poolBalls) {
        const Ball* b = owned.get();
        // Adds up the places that claim this ball: pool, shooter slots, flight list and chains. A
        // ball taken from the pool and then dropped gives 0, one both in flight and on a chain
        // gives 2, and both are reported.
        int places = b->inPool ? 1 : 0;
        if (shooter != nullptr) {
            places += shooter->primaryBall == b ? 1 : 0;
            places += shooter->secondaryBall == b ? 1 : 0;
        }
        // Counting, rather than just finding, also catches a ball entered twice in the same list.
        places += static_cast<int>(std::count(g.ballsBeingShot.begin(), g.ballsBeingShot.end(), b));
        int onChains = 0;
        for (const auto& chain : g.ballsOnPath) {
            onChains += static_cast<int>(std::count(chain.begin(), chain.end(), b));
        }
        places += onChains;
        if (places != 1)
            fail("ball " + std::to_string(b->id) + " is in " + std::to_string(places) + " places");
        // The flag must be set exactly when the ball sits once on the chains; a ball held by the
        // shooter or in flight must have it clear.
        if ((onChains == 1) != b->onPath)
            fail("ball " + std::to_string(b->id) + " onPath flag disagrees");
    }
    for (size_t p = 0; p < g.ballsOnPath.size(); ++p) {
        const auto& chain = g.ballsOnPath[p];
        // The count is kept apart from the list, so any code that adds or removes a ball must
        // update both.
        if (g.ballsOnPathCount[p] != static_cast<int>(chain.size())) {
            fail("ballsOnPathCount[" + std::to_string(p) +
                 "] = " + std::to_string(g.ballsOnPathCount[p]) + " but the chain has " +
                 std::to_string(chain.size()));
        }
        // Distance rises strictly with the index, so index 0 is the rearmost ball. The comparison
        // is negated so that equal distances fail as well: 12.0 followed by 12.0 is reported, and
        // so is a NaN.
        for (size_t i = 0; i < chain.size(); ++i) {
            if (chain[i]->pathId != static_cast<int>(p)) fail("ball on the wrong track");
            // A shot still turning into its slot has no place in the order yet.
            if (i > 0 && !chain[i]->isShot && !chain[i - 1]->isShot &&
                !(chain[i]->distanceTravelled > chain[i - 1]->distanceTravelled)) {
                fail("track " + std::to_string(p) + " index " + std::to_string(i) + " at " +
                     std::to_string(chain[i]->distanceTravelled) + " is not ahead of " +
                     std::to_string(chain[i - 1]->distanceTravelled));
            }
        }
    }
    if (g.ballsBeingShotCount != static_cast<int>(g.ballsBeingShot.size())) {
        fail("ballsBeingShotCount disagrees with the list");
    }
    if (!g.gameWon) {
        // Recounts the colours from the chains to compare with the manager's running tallies. This
        // applies only until the game is won.
        std::vector<int> counted(g.countPerColors.size(), 0);
        for (const auto& chain : g.ballsOnPath) {
            for (const Ball* b : chain) {
                // These types stay out of the tallies even when their colour field holds a valid
                // index.
                const bool colourless = b->color < 0 || b->type == BallType::Butterfly ||
                                        b->type == BallType::Tnt || b->type == BallType::Paint;
                // A shot is counted once it has taken its slot.
                if (colourless || b->IsActiveRainbow() || b->isShot) continue;
                // Must come before the increment, which would otherwise write past the end of the
                // vector.
                if (b->color >= static_cast<int>(counted.size())) {
                    fail("colour index out of range");
                    continue;
                }
                counted[b->color] += 1;
            }
        }
        for (size_t c = 0; c < counted.size(); ++c) {
            if (counted[c] != g.countPerColors[c]) {
                fail("colour " + std::to_string(c) + " counted " +
                     std::to_string(g.countPerColors[c]) + " but " + std::to_string(counted[c]) +
                     " on the tracks");
            }
            // A colour is listed exactly when the recount finds it on a track. The recount is used
            // here, not the tally, so a wrong tally does not hide or cause a second report.
            const bool listed = std::find(g.colorsOnPaths.begin(), g.colorsOnPaths.end(),
                                          static_cast<int>(c)) != g.colorsOnPaths.end();
            if (listed != (counted[c] > 0))
                fail("colorsOnPaths disagrees for colour " + std::to_string(c));
        }
    }
    return out.str();
}

}  // namespace pellix::testing_board
