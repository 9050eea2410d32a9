// The drawers put each part where its pose says: a rotated child under a stretched parent lands
// on the expected pixels, in the world and on the UI canvas.
#include <gtest/gtest.h>

#include "engine/anim/PuppetDrawers.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIFactory.h"

namespace pellix::engine::anim {
namespace {

using engine::testing::RenderFixture;
using engine::testing::Rgba;

// A red 100 x 100 body centred on the origin with a green 100 x 20 arm reaching right from it.
PuppetModelPtr TwoParts() {
    std::string why;
    auto rig = Rig::Parse(R"({"format": 1, "animal": "Blocks", "origin": [200, 200],
        "parts": [
          {"name": "body", "pivot": [200, 200], "image": "body", "rect": [150, 150, 100, 100]},
          {"name": "arm", "parent": "body", "pivot": [200, 200], "image": "arm", "rect": [200, 190, 100, 20]}],
        "clips": []})",
                          &why);
    EXPECT_TRUE(rig) << why;
    auto model = std::make_shared<PuppetModel>();
    model->rig = std::move(*rig);
    model->textures = {Texture::Solid(100, 100, 255, 0, 0), Texture::Solid(100, 20, 0, 255, 0)};
    return model;
}

enum Seen { Red, Green, Black };

Seen Classify(Rgba p) {
    if (p.g > 200 && p.r < 50) return Green;
    if (p.r > 100 && p.g < 50) return Red;
    EXPECT_LT(p.r + p.g + p.b, 30) << "unexpected colour " << p.r << "," << p.g << "," << p.b;
    return Black;
}

struct Probe {
    int x, y;
    Seen seen;
};

struct DrawCase {
    const char* what;
    float armRot, bodyScaleX;
    bool flipX;
    std::vector<Probe> probes;  // pixels, y down
};

const std::vector<DrawCase>& Cases() {
    static const std::vector<DrawCase> cases = {
        {"rest", 0, 1, false, {{280, 200, Green}, {170, 200, Red}, {200, 280, Black}}},
        {"arm turned down",
         90,
         1,
         false,
         {{200, 280, Green}, {280, 200, Black}, {170, 170, Red}, {215, 280, Black}}},
        // The body's stretch applies after the arm's turn: the arm widens, it does not lengthen.
        {"arm turned under a stretched body",
         90,
         2,
         false,
         {{215, 280, Green}, {200, 295, Green}, {120, 200, Red}, {200, 320, Black}}},
        {"mirrored", 0, 1, true, {{120, 200, Green}, {280, 200, Black}, {230, 200, Red}}},
    };
    return cases;
}

void MakeCamera() {
    GameObject* cam = GameObject::Create("Cam");
    cam->transform()->SetPosition({0, 10, 0});
    Camera* c = cam->AddComponent<Camera>();
    c->orthographicSize = 2;  // 100 pixels per unit on a 400-pixel-high target
    c->backgroundColor = Color::black();
}

Pose PoseFor(const Rig& rig, const DrawCase& c) {
    Pose pose;
    pose.Reset(rig);
    pose.values[size_t(1 + 1) * kChannels + size_t(Channel::Rot)] = c.armRot;
    pose.values[size_t(0 + 1) * kChannels + size_t(Channel::ScaleX)] = c.bodyScaleX;
    return pose;
}

TEST_F(RenderFixture, PuppetRendererDrawsPartsUnderTheirParents) {
    const PuppetModelPtr model = TwoParts();
    for (const DrawCase& c : Cases()) {
        Engine::Reset();
        MakeTarget(400, 400);
        MakeCamera();
        auto* puppet = GameObject::Create("Puppet")->AddComponent<PuppetRenderer>();
        puppet->model = model;
        puppet->pose = PoseFor(model->rig, c);
        puppet->flipX = c.flipX;
        Draw();
        for (const Probe& p : c.probes)
            EXPECT_EQ(Classify(At(p.x, p.y)), p.seen) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST_F(RenderFixture, LitPuppetTakesTheAmbientAgainstItsReferenceLevel) {
    EXPECT_EQ(LitPuppetColor(Color::white(), Color(1.6f, 0.8f, 0, 1)), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(LitPuppetColor(Color(0.5f, 0.9f, 1, 0.5f), Color(2.6f, 2.6f, 2.6f, 1)),
              Color(0.625f, 1, 1, 0.5f));  // at most 1.25 times, never above 1

    MakeTarget(400, 400);
    MakeCamera();
    auto* puppet = GameObject::Create("Puppet")->AddComponent<PuppetRenderer>();
    puppet->model = TwoParts();
    puppet->lit = true;
    const Color saved = RenderSettings::ambientLight;
    RenderSettings::ambientLight = Color(0.8f, 0.8f, 0.8f, 1);
    Draw();
    RenderSettings::ambientLight = saved;
    EXPECT_NEAR(At(170, 200).r, 128, 2);
}

TEST_F(RenderFixture, PuppetGraphicFitsItsRectWithTheFeetAtTheBottomCentre) {
    const PuppetModelPtr model = TwoParts();
    for (bool flip : {false, true}) {
        Engine::Reset();
        UI::Reset();
        MakeTarget(400, 400);
        MakeCamera();
        Canvas* canvas = CreateCanvas("Canvas", 400);  // one canvas unit per pixel
        // 200 x 100 units at the centre: the 200 canvas pixels above the feet fill its height,
        // at half size, feet at (200, 250) on screen.
        RectTransform* rect =
            CreateRect("Pet", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        auto* g = rect->gameObject()->AddComponent<PuppetGraphic>();
        g->model = model;
        g->flipX = flip;
        Draw();
        EXPECT_EQ(Classify(At(200, 240)), Red);
        EXPECT_EQ(Classify(At(200, 220)), Black);  // the body is 50 pixels tall
        EXPECT_EQ(Classify(At(flip ? 160 : 240, 250)), Green) << flip;
        EXPECT_EQ(Classify(At(flip ? 240 : 160, 250)), Black) << flip;
    }
}

}  // namespace
}  // namespace pellix::engine::anim
