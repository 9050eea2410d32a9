// The render test card: the world renderers (background, road meshes, ball sprites with their
// layers, a line, particles) under a UI bar, for screenshots of the drawing path.
#include <cmath>
#include <string>
#include <vector>

#include "app/GalleryMode.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"

namespace pellix::app {

using namespace pellix::engine;

namespace {

// A road strip 0.3 wide and 0.1 thick along the points (x-z), three sub-meshes: top, underside,
// sides, built the way the board builds its tracks.
MeshPtr RoadMesh(const std::vector<Vector3>& pts) {
    // Eight vertices are made per point: 0 and 1 for the top, 2 and 3 for the underside, and 4 to
    // 7 as copies for the two sides. The copies let the same corner carry a sideways normal, which
    // keeps the edges hard when lit.
    auto mesh = std::make_shared<Mesh>();
    // At least one point is required, since along.back() is read below, and it takes two to
    // produce any triangles.
    const int n = int(pts.size());
    const Vector3 up = Vector3::up();
    std::vector<float> along(size_t(n), 0.0f);
    for (int i = 1; i < n; ++i)
        along[size_t(i)] =
            along[size_t(i - 1)] + Vector3::Distance(pts[size_t(i)], pts[size_t(i - 1)]);
    // Points that all coincide give a length of 0; using 1 instead avoids dividing by zero further
    // down.
    const float length = along.back() > 0 ? along.back() : 1;
    // The direction at a point runs from the neighbour before it to the one after it, which
    // smooths the bends. Clamping the index makes the two ends use their single neighbour.
    for (int i = 0; i < n; ++i) {
        const Vector3 t =
            (pts[size_t(std::min(i + 1, n - 1))] - pts[size_t(std::max(i - 1, 0))]).normalized();
        // For a road heading along +z this gives +x, so `a` is the left edge and `b` the right
        // one.
        const Vector3 right = Vector3::Cross(up, t);
        const Vector3 p = pts[size_t(i)];
        const Vector3 a = p - right * 0.15f, b = p + right * 0.15f;
        for (const Vector3& v :
             {a, b, a - up * 0.1f, b - up * 0.1f, a, b, a - up * 0.1f, b - up * 0.1f})
            mesh->vertices.push_back(v);
        // The share of the road's length covered so far, from 0 to 1. It goes by distance and not
        // by point index, so a texture is not squeezed where points lie closer together.
        const float f = along[size_t(i)] / length;
        mesh->uv.insert(mesh->uv.end(),
                        {{0, f}, {1, f}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
        for (const Vector3& nn : {up, up, -up, -up, -right, right, -right, right})
            mesh->normals.push_back(nn);
    }
    const int V = 8 * n;
    std::vector<int> top, under, side;
    // Offsets from the first vertex of a point; 8 and above belong to the next point. The top quad
    // is 0, 8, 1 and 1, 8, 9.
    const int m[6] = {0, 8, 1, 1, 8, 9};
    const int s[12] = {4, 6, 14, 12, 4, 14, 5, 15, 7, 13, 15, 5};
    for (int i = 0; i + 1 < n; ++i) {
        const int v = 8 * i;
        for (int j = 0; j < 6; ++j)
            top.push_back((m[j] + v) % V);
        // Reads the top pattern backwards, which flips the winding so that the face looks down,
        // and adds 2 to reach the underside vertices: the first triangle is 11, 10, 3.
        for (int j = 0; j < 6; ++j)
            under.push_back((m[5 - j] + v + 2) % V);
        for (int j = 0; j < 12; ++j)
            side.push_back((s[j] + v) % V);
    }
    // The indices 0, 1 and 2 must match the order in which the road's materials are added: top,
    // underside, sides.
    mesh->SetSubMeshCount(3);
    mesh->SetTriangles(std::move(top), 0);
    mesh->SetTriangles(std::move(under), 1);
    mesh->SetTriangles(std::move(side), 2);
    mesh->RecalculateBounds();
    return mesh;
}

// Gives 121 points from x = -2.4 to 2.4, 0.04 apart, at height 0. Callers index into this list, so
// its length matters to them.
std::vector<Vector3> Wave(float z0, float amplitude, float phase) {
    std::vector<Vector3> pts;
    for (int i = 0; i <= 120; ++i) {
        const float x = -2.4f + 4.8f * float(i) / 120.0f;
        pts.push_back({x, 0, z0 + amplitude * std::sin(x * 1.6f + phase)});
    }
    return pts;
}

// The ball is turned before its layers are made, and the layers that must not turn have their own
// rotation set afterwards.
GameObject* Ball(Transform* parent, Vector3 pos, const std::string& colour, float angle) {
    GameObject* ball = GameObject::Create("Ball", parent);
    ball->transform()->SetPosition(pos);
    // Rolling: the ball turns about the vertical.
    ball->transform()->SetRotation(Quaternion::Euler(0, angle, 0));
    ball->transform()->SetLocalScale({0.55f, 0.55f, 0.55f});
    int order = 0;
    for (const std::string& layer :
         {std::string("Balls/Shadow"), "Balls/" + colour + "Base", std::string("Balls/InnerShadow"),
          std::string("Balls/Shine")}) {
        GameObject* go = GameObject::Create(layer, ball->transform());
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = Resources::LoadSprite(layer);
        // Layers take 10 to 13 from shadow to shine, which puts them below the particle burst at
        // 30.
        sr->sortingOrder = 10 + order++;
        sr->lit = true;
        // The shine stays upright while the ball rolls (light comes from the top-left).
        if (layer == "Balls/Shine" || layer == "Balls/Shadow")
            go->transform()->SetRotation(Quaternion::Euler(0, 0, 0));
        // The drop shadow falls down-right of the ball whichever way the ball has turned.
        if (layer == "Balls/Shadow")
            go->transform()->SetPosition(pos + Vector3{0.035f, 0, -0.045f});
    }
    return ball;
}

// A unit-diameter sphere with normals, for the shaded-mesh row.
MeshPtr Sphere() {
    // A grid of 13 rings by 17 columns. The last column repeats the positions of the first, so the
    // triangles can be indexed without wrapping round at the seam.
    auto mesh = std::make_shared<Mesh>();
    const int rings = 12, segments = 16;
    for (int r = 0; r <= rings; ++r) {
        const float phi = 3.1415927f * float(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2 * 3.1415927f * float(s) / segments;
            const Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                            std::sin(phi) * std::sin(theta));
            // The direction has length 1, so it serves as the normal as it is, and half of it
            // gives the radius of 0.5.
            mesh->vertices.push_back(n * 0.5f);
            mesh->normals.push_back(n);
        }
    }
    std::vector<int> tris;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // `b` is the vertex below `a` on the next ring: the first cell has a = 0 and b = 17,
            // giving triangles 0, 1, 17 and 1, 18, 17. In the rings at the poles one of the two
            // has no area.
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            // Clockwise seen from outside (the front-face convention).
            tris.insert(tris.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    mesh->SetTriangles(std::move(tris), 0);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

// The world part lies in the x-z plane, and y stacks it: background at -10, roads at -1, balls at
// 0, camera at 10.
void BuildTestCardScene() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->transform()->SetPosition({0, 10, 0});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = 5.85f;  // 100 pixels per unit at 1170 pixels high
    cam->backgroundColor = Color::FromBytes(0x2a, 0x3d, 0x2e);
    RenderSettings::ambientLight = Color(1, 0.97f, 0.92f, 1);

    if (SpritePtr bg = Resources::LoadSprite("Backgrounds/0")) {
        GameObject* go = GameObject::Create("Background");
        go->transform()->SetPosition({0, -10, 0});
        go->transform()->SetRotation(Quaternion::Euler(0, 0, 0));
        // Cover the view: the picture's height in world units (the same at either density).
        const float s = 2 * cam->orthographicSize / bg->size().y * 1.05f;
        // The view is 2 × 5.85 = 11.7 units high, and 5% is added to hide the picture's edges. A
        // picture 10 units high gets 1.17 × 1.05 = 1.2285, the same on x and z to keep its
        // proportions.
        go->transform()->SetLocalScale({s, 1, s});
        go->AddComponent<SpriteRenderer>()->sprite = bg;
    }

    const Color roadTop[2] = {Color::FromBytes(0xd8, 0xb8, 0x7c),
                              Color::FromBytes(0xb9, 0xd0, 0xe6)};
    const std::vector<Vector3> tracks[2] = {Wave(1.6f, 0.9f, 0), Wave(-2.0f, 0.7f, 1.3f)};
    for (int k = 0; k < 2; ++k) {
        GameObject* road = GameObject::Create("Road");
        road->transform()->SetPosition({0, -1, 0});
        auto* mr = road->AddComponent<MeshRenderer>();
        mr->mesh = RoadMesh(tracks[k]);
        // One material per sub-mesh, in the order RoadMesh fills them: top, underside, sides.
        for (Color c :
             {roadTop[k], Color::FromBytes(0x50, 0x40, 0x30), Color::FromBytes(0x70, 0x58, 0x40)}) {
            auto mat = std::make_shared<Material>();
            mat->color = c;
            mr->materials.push_back(mat);
        }
        // Edge lines either side of the road.
        for (float side : {-1.0f, 1.0f}) {
            // The edge is not a child of the road, so its points carry their own height of -0.85,
            // 0.15 above the road's top at -1.
            GameObject* edge = GameObject::Create("Edge");
            auto* lr = edge->AddComponent<LineRenderer>();
            for (size_t i = 0; i < tracks[k].size(); ++i) {
                // The same clamped neighbours as in RoadMesh, so the line keeps parallel to the
                // strip. At 0.16 from the middle it runs just outside the road's half width of
                // 0.15.
                const size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, tracks[k].size() - 1);
                const Vector3 t = (tracks[k][b] - tracks[k][a]).normalized();
                const Vector3 right = Vector3::Cross(Vector3::up(), t);
                lr->positions.push_back(tracks[k][i] + right * (0.16f * side) +
                                        Vector3{0, -0.85f, 0});
            }
            lr->startWidth = lr->endWidth = 0.04f;
            lr->startColor = lr->endColor = Color(0.25f, 0.18f, 0.1f, 0.8f);
        }
    }

    const char* colours[6] = {"Red", "Blue", "Green", "Yellow", "Purple", "Orange"};
    GameObject* balls = GameObject::Create("Balls");
    for (int k = 0; k < 2; ++k) {
        const auto& pts = tracks[k];
        for (int i = 0; i < 14; ++i) {
            // Uses points 10 to 88 of the 121, six apart, so adding balls or widening the step
            // must keep the last index below 121.
            const Vector3 p = pts[size_t(10 + i * 6)];
            // Neighbours share a colour in pairs, and the second track starts one colour further
            // on. The angle grows by 37 degrees per ball, so the turned layers can be compared
            // with the upright ones.
            Ball(balls->transform(), p, colours[(i / 2 + k) % 6], float(i * 37));
        }
    }

    // Shaded meshes: spheres lit by the scene's light.
    MeshPtr sphere = Sphere();
    for (int i = 0; i < 6; ++i) {
        GameObject* go = GameObject::Create("Sphere");
        go->transform()->SetPosition({-2.0f + 0.8f * i, 0, -4.3f});
        go->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
        auto* mr = go->AddComponent<MeshRenderer>();
        // The six spheres share one mesh, and each gets a material of its own for its colour.
        mr->mesh = sphere;
        auto mat = std::make_shared<Material>();
        const Color c[6] = {Color(0.9f, 0.2f, 0.2f),   Color(0.2f, 0.55f, 0.95f),
                            Color(0.25f, 0.8f, 0.3f),  Color(0.98f, 0.82f, 0.15f),
                            Color(0.65f, 0.3f, 0.85f), Color(0.98f, 0.55f, 0.15f)};
        mat->color = c[i];
        mr->materials.push_back(mat);
    }

    GameObject* fx = GameObject::Create("Burst");
    fx->transform()->SetPosition({1.2f, 0.5f, 0.2f});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->maxParticles = 80;
    ps->burstCount = 40;
    ps->startColor = Color(1, 0.95f, 0.55f, 1);
    ps->endColor = Color(1, 0.45f, 0.2f, 0.2f);
    ps->startSizeMin = 0.2f;
    ps->startSizeMax = 0.4f;
    ps->startSpeedMin = 0.8f;
    ps->startSpeedMax = 2.2f;
    ps->sortingOrder = 30;
    // Seeded before Play so that repeated runs scatter the burst alike and screenshots can be
    // compared.
    ps->SetSeed(7);
    ps->Play();
    // Moves the burst a quarter of a second on, so the particles have already spread when the
    // first frame is drawn.
    ps->Simulate(0.25f);

    // UI: a top bar with score and coins.
    Canvas* canvas = CreateCanvas("MainCanvas");
    // Anchored to both upper corners, so the bar follows the canvas width: the 0 in its size means
    // no extra width, and 96 is its height.
    RectTransform* bar =
        CreateRect("TopBar", canvas->transform(), {0, 1}, {1, 1}, {0, 0}, {0, 96}, {0.5f, 1});
    Image* barImg = bar->gameObject()->AddComponent<Image>();
    barImg->sprite = Resources::LoadSprite("Panels/TopBar");
    // Without the picture the bar is drawn as a plain translucent colour.
    if (!barImg->sprite) barImg->color = Color(0.1f, 0.15f, 0.3f, 0.85f);
    ShadowText* score =
        ShadowText::Create(bar, "Score", 34, Color::white(), Color(0, 0, 0, 0.45f), {0, -3});
    score->SetText("<b>12 480</b>");
    score->SetGradient(Color::FromBytes(0xff, 0xf6, 0xa0), Color::FromBytes(0xff, 0xa8, 0x2a));
    Image* coin =
        CreateImage("Coin", bar, Resources::LoadSprite("Icons/Coin"), {-170, 0}, {40, 40});
    (void)coin;
    // The coin's right edge is at -170 + 20 = -150, and the text box starts at -110 - 40 = -150,
    // so the left-aligned number follows the coin directly.
    Text* coins = CreateText("Coins", bar, "<b>250</b>", 24, {-110, 0}, {80, 40});
    coins->alignment = TextAlignment::MiddleLeft;
    CreateText("Caption", canvas->transform(), "sprites · meshes · lines · particles · text", 18,
               {0, -490}, {440, 30}, Color(1, 1, 1, 0.9f));
}

}  // namespace pellix::app
