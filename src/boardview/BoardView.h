#pragma once
// The board as the player sees it. The simulation (GameManager and friends) makes its objects
// with transforms, flags and empty renderers; this dresses them when the scene is built (pictures,
// materials, the road look, the bars) and, every frame after the board's step, keeps the looks
// that follow the play: bonus markers and covers, shot effects, butterflies, bursts for destroyed
// balls, floating labels, the score bar and its stars, the clock of the Timer mode.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "balls/BallType.h"
#include "boardview/BoardSoundReader.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Canvas;
class Component;
class Image;
class ParticleSystem;
class RectTransform;
class ShadowText;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace pellix::engine

namespace pellix {
class BoardServices;
class Ball;
class GameManager;
class InGameTextManager;
class LevelBuilder;
class ParticleManager;
class ScoreManager;
struct BoardEvent;
}  // namespace pellix

namespace pellix::boardview {

class ClockPopup;

// Where the three star markers sit along the progress bar's fill (x from the fill's start, of
// `width`): each at its threshold's share of the full score, but never closer than `minGap` to
// the next (a marker and a quarter), so close thresholds still show three stars apart. The last one
// keeps its place (the top score is what the player aims at); the earlier ones give way towards the
// start.
std::array<float, 3> StarMarkerPositions(const std::array<int32_t, 3>& thresholds, int32_t maxScore,
                                         float width, float minGap);

class BoardView : public engine::Behaviour {
public:
    static inline BoardView* instance = nullptr;

    // Registers the "Board" scene with its looks: the board's own builder, dressed.
    // Registers the board scene with the view's presentation; `services` (kept by the caller)
    // reach every board it makes, the defaults when empty.
    static void RegisterScene(BoardServices* services = nullptr);
    // The dressing that must be in place before the builder runs (pictures it reads, the ball
    // template's assets, effect templates).
    static void BeforeBuild(LevelBuilder& builder);
    // Makes the view for the built board (after the builder has run).
    static BoardView* Attach(LevelBuilder& builder);

    GameManager* gm = nullptr;
    LevelBuilder* builder = nullptr;
    InGameTextManager* texts = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* labelsRect = nullptr;  // floating labels, drawn under the bars

    // --- The top bar ---
    engine::ShadowText* scoreText = nullptr;
    engine::ShadowText* levelText = nullptr;
    engine::Image* progressFill = nullptr;
    std::array<engine::Image*, 3> starImgs{};
    std::array<engine::RectTransform*, 3> starsRect{};
    engine::ShadowText* targetText = nullptr;
    engine::RectTransform* targetIcon = nullptr;
    float maxFillBarWidth = 0.0f;
    float fillWidth = 0.0f;  // current fill, canvas units (grows 300 per second)
    engine::Curve wonStarAC = engine::Curve::SmoothInOut();
    engine::Curve bumpAC{
        {0.0f, 0.0f, 0.0f, 4.0f}, {0.55f, 1.18f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};

    // --- The bottom bar ---
    std::array<engine::ShadowText*, 3> bonusCounts{};

    // The Timer mode's start popup while it is open (null otherwise).
    ClockPopup* clockPopup() const { return clockPopup_; }
    void ForgetClockPopup(const ClockPopup* p) {
        if (clockPopup_ == p) clockPopup_ = nullptr;
    }

    void LateUpdate() override;
    void OnDestroy() override;

    // Canvas point of a board point.
    engine::Vector2 CanvasPointOf(engine::Vector3 world) const;

private:
    void BuildBars();
    // Sizes the top bar's rows and the star bar for the canvas width, after a resize.
    void LayOutBars();
    void BuildBonusButtons(engine::RectTransform* bottom);
    void DressBoard();
    void DressBallLayers(Ball& ball);
    void FollowBalls();
    void FollowShooter();
    // The ground under the balls (background, roads, exits, markers, pads) never changes during
    // a level: it is drawn once into a screen-sized picture, re-made when the screen changes.
    void BakeGround();
    void FitBackground();
    void FollowBonuses();
    void FollowScore();
    void FollowTimer();
    void StartFx(Ball& ball);
    struct BallLook;
    void UpdateBase(Ball& ball, BallLook& look);
    engine::Routine FlyStar(int star, engine::Vector3 from);
    void ShowScoreMoment(const ScoreManager& sm, const BoardEvent& e);

    // Per ball (by id): the rolling base layer, its roll angle and the distance it was last at.
    struct BallLook {  // NOLINT
        engine::SpriteRenderer* base = nullptr;
        const engine::Material* material = nullptr;
        float angle = 0.0f;
        engine::Vector3 lastPos;
    };
    std::vector<BallLook> looks_;
    // Per ball (by id): whether it was drawn last frame and where, and the burst it is due.
    enum class Burst : uint8_t { None, Colour, Blast };
    struct Drawn {
        bool live = false;
        Burst burst = Burst::None;
        int burstColor = -1;
        engine::Vector3 pos;
    };
    std::vector<Drawn> drawn_;
    size_t dressedBalls_ = 0;
    int lastScore_ = 0;
    uint64_t textsCursor_ = 0;  // the board's events read so far by the floating texts
    int starsShown_ = 0;
    std::string lastAnnouncement_;
    std::string lastTime_;
    bool starsPlaced_ = false;
    std::vector<engine::Component*> ground_;  // the renderers the baked picture stands for
    engine::SpriteRenderer* baked_ = nullptr;
    int bakedWidth_ = 0, bakedHeight_ = 0;
    float kickT_ = 1.0f;  // seconds since the last shot left the bow
    BoardSoundReader sounds_;
    bool clockShown_ = false;
    bool warningShown_ = false;
    ClockPopup* clockPopup_ = nullptr;
};

}  // namespace pellix::boardview
