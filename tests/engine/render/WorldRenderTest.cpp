#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIFactory.h"

namespace pellix::engine::testing {
namespace {

Camera* MakeCamera(Vector3 pos, float size, Color bg = Color::black()) {
    GameObject* go = GameObject::Create("Cam");
    go->transform()->SetPosition(pos);
    Camera* cam = go->AddComponent<Camera>();
    cam->orthographicSize = size;
    cam->backgroundColor = bg;
    return cam;
}

SpriteRenderer* MakeSprite(Vector3 pos, TexturePtr tex, int order = 0) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->SetPosition(pos);
    go->transform()->SetRotation(Quaternion::Euler(0, 0, 0));
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(std::move(tex));
    sr->sortingOrder = order;
    return sr;
}

TEST_F(RenderFixture, CameraConvertsBetweenScreenAndWorldExactly) {
    Camera* cam = MakeCamera({2, 10, -3}, 5);
    cam->SetPixelSize(500, 1000);  // 100 pixels per unit, 5 units wide
    struct Case {
        Vector3 world;
        Vector3 screen;
    };
    const Case cases[] = {
        {{2, 0, -3}, {250, 500, 10}},     // centre
        {{4.5f, 0, 2}, {500, 1000, 10}},  // top-right corner
        {{-0.5f, 0, -8}, {0, 0, 10}},     // bottom-left corner (origin of screen space)
        {{3, 4, -3}, {350, 500, 6}},      // +x is right, height only changes the depth
        {{2, 0, -2}, {250, 600, 10}},     // +z is up the screen
    };
    for (const Case& c : cases) {
        const Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_FLOAT_EQ(s.x, c.screen.x);
        EXPECT_FLOAT_EQ(s.y, c.screen.y);
        EXPECT_FLOAT_EQ(s.z, c.screen.z);
        const Vector3 back = cam->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(back.x, c.world.x, 1e-5f);
        EXPECT_NEAR(back.y, c.world.y, 1e-5f);
        EXPECT_NEAR(back.z, c.world.z, 1e-5f);
    }
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
    EXPECT_FLOAT_EQ(cam->WorldUnitsPerPixel(), 0.01f);
}

TEST_F(RenderFixture, SpriteLandsOnItsWorldPointAtHundredPixelsPerUnit) {
    MakeTarget(200, 200);
    MakeCamera({0, 10, 0}, 1);  // 100 pixels per unit
    // 10 x 10 pixels = 0.1 units, centred on world (0.5, 0, 0.5): screen (150, 150) from the
    // bottom, i.e. row 50 from the top.
    MakeSprite({0.5f, 0, 0.5f}, Texture::Solid(10, 10, 255, 0, 0));
    Draw();
    EXPECT_EQ(At(150, 50).r, 255);
    EXPECT_EQ(At(145, 45).r, 255);  // first pixel of the 10 x 10 square
    EXPECT_EQ(At(154, 54).r, 255);  // last
    EXPECT_EQ(At(144, 50).r, 0);
    EXPECT_EQ(At(155, 50).r, 0);
    EXPECT_EQ(At(150, 150).r, 0);  // not mirrored onto the lower half
}

TEST_F(RenderFixture, AlphaBlendsOverTheBackgroundAndTintMultiplies) {
    MakeTarget(100, 100);
    MakeCamera({0, 10, 0}, 0.5f, Color(0, 0, 1, 1));
    SpriteRenderer* half = MakeSprite({-0.25f, 0, 0}, Texture::Solid(50, 100, 255, 255, 255, 128));
    SpriteRenderer* tinted = MakeSprite({0.25f, 0, 0}, Texture::Solid(50, 100, 255, 255, 255));
    tinted->color = Color(1, 0.5f, 0, 1);
    (void)half;
    Draw();
    const Rgba a = At(25, 50);
    EXPECT_NEAR(a.r, 128, 2);
    EXPECT_NEAR(a.g, 128, 2);
    EXPECT_EQ(a.b, 255);
    const Rgba b = At(75, 50);
    EXPECT_EQ(b.r, 255);
    EXPECT_NEAR(b.g, 128, 2);
    EXPECT_EQ(b.b, 0);
}

TEST_F(RenderFixture, SortingOrderBeatsCreationOrderAndHeightBreaksTies) {
    MakeTarget(100, 100);
    MakeCamera({0, 10, 0}, 0.5f);
    MakeSprite({0, 0, 0}, Texture::Solid(20, 20, 255, 0, 0), 5);  // red on top by order
    MakeSprite({0, 1, 0}, Texture::Solid(20, 20, 0, 255, 0), 0);
    MakeSprite({0.3f, 0.5f, 0}, Texture::Solid(20, 20, 0, 0, 255), 1);  // blue: higher, nearer
    MakeSprite({0.3f, 0.0f, 0}, Texture::Solid(20, 20, 255, 255, 0), 1);
    Draw();
    EXPECT_EQ(At(50, 50).r, 255);
    EXPECT_EQ(At(50, 50).g, 0);
    const Rgba c = At(80, 50);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.r, 0);
}

TEST_F(RenderFixture, AmbientLightTintsOnlyLitSprites) {
    MakeTarget(100, 100);
    MakeCamera({0, 10, 0}, 0.5f);
    RenderSettings::ambientLight = Color(0.5f, 0.5f, 0.5f, 1);
    MakeSprite({-0.25f, 0, 0}, Texture::Solid(50, 100, 255, 255, 255))->lit = true;
    MakeSprite({0.25f, 0, 0}, Texture::Solid(50, 100, 255, 255, 255));
    Draw();
    RenderSettings::ambientLight = Color::white();
    EXPECT_NEAR(At(25, 50).r, 128, 2);
    EXPECT_EQ(At(75, 50).r, 255);
}

TEST_F(RenderFixture, MeshSubMeshesUseTheirOwnMaterialAndBackFacesAreSkipped) {
    MakeTarget(100, 100);
    MakeCamera({0, 10, 0}, 0.5f);
    GameObject* go = GameObject::Create("Mesh");
    auto* mr = go->AddComponent<MeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    // Left square (x -0.5..0, seen from above clockwise) and right square, one sub-mesh each,
    // plus the right square again wound the other way (its underside) in a third.
    mesh->vertices = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0, 0, 0.5f},    {0, 0, -0.5f},
                      {0, 0, -0.5f},     {0, 0, 0.5f},     {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
    mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3}, 0);
    mesh->SetTriangles(std::vector<int>{4, 5, 6, 4, 6, 7}, 1);
    mesh->SetTriangles(std::vector<int>{6, 5, 4, 7, 6, 4}, 2);
    mesh->RecalculateBounds();
    EXPECT_FLOAT_EQ(mesh->bounds().min.x, -0.5f);
    EXPECT_FLOAT_EQ(mesh->bounds().max.z, 0.5f);
    mr->mesh = mesh;
    for (Color c : {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(1, 1, 1, 1)}) {
        auto m = std::make_shared<Material>();
        m->color = c;
        m->lit = false;
        mr->materials.push_back(m);
    }
    Draw();
    EXPECT_EQ(At(25, 50).r, 255);
    EXPECT_EQ(At(25, 50).g, 0);
    EXPECT_EQ(At(75, 50).g, 255);
    EXPECT_EQ(At(75, 50).r, 0);  // the reversed copy is a back face

    // Shading: a face looking straight up keeps its material colour; one tilted away from the
    // light darkens.
    mesh->normals.assign(mesh->vertices.size(), Vector3::up());
    mesh->MarkChanged();
    Draw();
    EXPECT_EQ(At(25, 50).r, 255);
    const Vector3 away =
        (RenderSettings::lightDirection * 1.0f + Vector3::up() * 0.2f).normalized();
    for (int i = 0; i < 4; ++i)
        mesh->normals[size_t(i)] = Vector3(away.x, 0.3f, away.z).normalized();
    Draw();
    EXPECT_LT(At(25, 50).r, 200);
    EXPECT_GT(At(25, 50).r, 60);
}

TEST_F(RenderFixture, ParticlesArePooledAndExpire) {
    GameObject* go = GameObject::Create("Fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->maxParticles = 8;
    ps->burstCount = 5;
    ps->startLifetimeMin = ps->startLifetimeMax = 0.5f;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Emit(10);  // only three free slots
    EXPECT_EQ(ps->particleCount(), 8);
    ps->Stop();
    ps->Simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->looping = true;
    ps->rateOverTime = 10;
    ps->burstCount = 0;
    ps->Play();
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->particleCount(), 2);
}

TEST_F(RenderFixture, PngRoundTripKeepsPixels) {
    const uint8_t px[8] = {10, 20, 30, 255, 200, 100, 50, 128};
    const std::string path =
        ::testing::TempDir() + "/pellix_round_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(WritePng(path, 2, 1, px));
    TexturePtr t = Texture::Load(path);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Width(), 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t->Pixels()[size_t(i)], px[i]);
    std::remove(path.c_str());
    EXPECT_FALSE(Texture::Load(path));
}

}  // namespace
}  // namespace pellix::engine::testing

namespace pellix::engine::testing {
namespace {

TEST_F(RenderFixture, TurnedSpriteIsResampledAndKeepsItsOrientation) {
    MakeTarget(200, 200);
    GameObject* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 10, 0});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = 1;
    cam->backgroundColor = Color::black();
    // 40 x 40: left half red, right half blue.
    std::vector<uint8_t> px(40 * 40 * 4);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &px[size_t(y * 40 + x) * 4];
            p[0] = x < 20 ? 255 : 0;
            p[2] = x < 20 ? 0 : 255;
            p[3] = 255;
        }
    }
    GameObject* go = GameObject::Create("S");
    // A quarter turn about the vertical: the picture's right (+x) points along -z, down the
    // screen.
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    go->AddComponent<SpriteRenderer>()->sprite =
        Sprite::Create(Texture::FromPixels(40, 40, px.data()));
    Draw();
    EXPECT_EQ(At(100, 88).r, 255);   // above the centre: the left (red) half
    EXPECT_EQ(At(100, 112).b, 255);  // below: the right (blue) half
    EXPECT_EQ(renderer->SpriteCacheSize(), 1u);
    // 45 degrees: corners cut, centre line still split.
    go->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    Draw();
    EXPECT_EQ(At(100, 100 - 26).a, 255);
    EXPECT_LT(At(100 - 19, 100 - 19).r + At(100 - 19, 100 - 19).b, 40);  // outside: background
    EXPECT_EQ(renderer->SpriteCacheSize(), 2u);
}

}  // namespace
}  // namespace pellix::engine::testing

namespace pellix::engine::testing {
namespace {

TEST_F(RenderFixture, LineHasItsWorldWidthAndColoursAlongItsLength) {
    MakeTarget(200, 200);
    Camera* cam = MakeCamera({0, 10, 0}, 1);
    (void)cam;
    auto* line = GameObject::Create("L")->AddComponent<LineRenderer>();
    line->positions = {{-0.8f, 0, 0}, {0.8f, 0, 0}};
    line->startWidth = line->endWidth = 0.1f;  // 10 pixels
    line->startColor = Color(1, 0, 0, 1);
    line->endColor = Color(0, 0, 1, 1);
    Draw();
    EXPECT_GT(At(30, 100).r, 200);
    EXPECT_GT(At(170, 100).b, 200);
    EXPECT_GT(At(100, 96).r + At(100, 96).b, 200);  // inside the 10-pixel band
    EXPECT_EQ(At(100, 89).r + At(100, 89).b, 0);    // outside it
    EXPECT_EQ(At(100, 111).r + At(100, 111).b, 0);
}

// Pictures by name from a resource folder made for the test: 9-slice borders from the ".slice"
// file, names that try to leave the folder refused, unreadable files skipped.
TEST_F(RenderFixture, PicturesByNameWithSliceBordersAndBadInput) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::path(::testing::TempDir()) / ("pellix_res_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "art" / "UI");
    fs::create_directories(root / "assets" / "art" / "UI");
    // A 30 x 30 panel: 10-pixel red border, white middle.
    std::vector<uint8_t> px(30 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool edge = x < 10 || x >= 20 || y < 10 || y >= 20;
            uint8_t* p = &px[size_t(y * 30 + x) * 4];
            p[0] = 255;
            p[1] = p[2] = edge ? 0 : 255;
            p[3] = 255;
        }
    }
    ASSERT_TRUE(WritePng((root / "art" / "UI" / "Panel.png").string(), 30, 30, px.data()));
    ASSERT_TRUE(WritePng((root / "art" / "UI" / "Other.png").string(), 30, 30, px.data()));
    std::ofstream(root / "assets" / "art" / "UI" / "Panel.slice") << "10 10 10 10\n";
    std::ofstream(root / "art" / "UI" / "Broken.png") << "not a picture";
    ResourceLocator::OverrideRoots(root.string(), root.string());
    Resources::Clear();

    SpritePtr panel = Resources::LoadSprite("UI/Panel");
    ASSERT_TRUE(panel);
    EXPECT_FLOAT_EQ(panel->border.left, 10);
    EXPECT_FLOAT_EQ(panel->size().x, 0.3f);
    EXPECT_FALSE(Resources::LoadSprite("UI/Broken"));
    EXPECT_FALSE(Resources::LoadSprite("../art/UI/Panel"));
    EXPECT_FALSE(Resources::LoadSprite("UI/Missing"));
    Resources::Preload({"UI/Panel", "UI/Broken", "UI/Missing"});
    EXPECT_EQ(Resources::LoadSprite("UI/Panel"), panel);

    // After a scene change the pictures nothing holds go (and are read again when asked for);
    // held ones and registered ones, which could not be read again, stay.
    Resources::Add("Generated/Dot", Sprite::Create(Texture::Solid(2, 2, 1, 2, 3), 100));
    std::weak_ptr<Sprite> other = Resources::LoadSprite("UI/Other");
    ASSERT_FALSE(other.expired());
    Resources::ReleaseUnused();
    EXPECT_TRUE(other.expired());
    EXPECT_EQ(Resources::LoadSprite("UI/Panel"), panel);
    EXPECT_TRUE(Resources::LoadSprite("Generated/Dot"));
    EXPECT_TRUE(Resources::LoadSprite("UI/Other"));

    // Sliced to 100 x 60 pixels: the border stays 10 pixels wide, the middle stretches.
    MakeTarget(100, 60);
    Canvas* c = CreateCanvas("C", 60);
    Image* img = CreateImage("P", c->transform(), panel, {0, 0}, {100, 60});
    EXPECT_EQ(img->type, Image::Type::Sliced);
    Draw();
    EXPECT_EQ(At(5, 30).g, 0);     // left border
    EXPECT_EQ(At(12, 30).g, 255);  // middle starts after 10 pixels
    EXPECT_EQ(At(50, 5).g, 0);     // top border
    EXPECT_EQ(At(50, 30).g, 255);
    EXPECT_EQ(At(94, 30).g, 0);  // right border

    ResourceLocator::OverrideRoots("", "");
    Resources::Clear();
    fs::remove_all(root);
}

}  // namespace
}  // namespace pellix::engine::testing

namespace pellix::engine::testing {
namespace {

TEST_F(RenderFixture, MeshTexturesRepeatAcrossTileSeams) {
    MakeTarget(200, 100);
    Camera* cam = MakeCamera({0, 10, 0}, 0.5f);
    (void)cam;
    // Left half red, right half blue; the quad spans the texture 2.5 times across, so the pattern
    // is red, blue, red, blue, red in fifths of the width, and most triangles cross seams.
    std::vector<uint8_t> px(8 * 1 * 4);
    for (int x = 0; x < 8; ++x) {
        px[size_t(x) * 4] = x < 4 ? 255 : 0;
        px[size_t(x) * 4 + 2] = x < 4 ? 0 : 255;
        px[size_t(x) * 4 + 3] = 255;
    }
    auto tex = Texture::FromPixels(8, 1, px.data());
    tex->smooth = false;
    GameObject* go = GameObject::Create("Mesh");
    auto* mr = go->AddComponent<MeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-1, 0, -0.5f}, {-1, 0, 0.5f}, {1, 0, 0.5f}, {1, 0, -0.5f}};
    mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3}, 0);
    mr->mesh = mesh;
    auto mat = std::make_shared<Material>();
    mat->mainTexture = tex;
    mat->textureScale = {2.5f, 1};
    mat->lit = false;
    mr->materials.push_back(mat);
    Draw();
    const int expectRed[5] = {1, 0, 1, 0, 1};
    for (int band = 0; band < 5; ++band) {
        for (int offset : {6, 14}) {  // two points inside each band, both triangles' rows
            const int x = band * 40 + 10 + (offset == 14 ? 14 : 0);
            for (int y : {20, 80}) {
                const Rgba c = At(x, y);
                EXPECT_EQ(c.r > 128, expectRed[band] == 1)
                    << "band " << band << " x " << x << " y " << y;
                EXPECT_EQ(c.b > 128, expectRed[band] == 0)
                    << "band " << band << " x " << x << " y " << y;
            }
        }
    }
}

}  // namespace
}  // namespace pellix::engine::testing
