#include "board/ParticleManager.h"

#include <string>

#include "board/GameManager.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

void ParticleManager::LaunchGameIntro(std::function<void()> callback) {
    StartRoutine(GameIntro(std::move(callback)));
}

engine::Routine ParticleManager::GameIntro(std::function<void()> callback) {
    const int tracks = static_cast<int>(gm->_Paths.size());
    std::vector<engine::GameObject*> trails;
    std::vector<bool> stopped(tracks, false);
    for (int p = 0; p < tracks; ++p) {
        trails.push_back(
            engine::GameObject::Create("IntroTrail_" + std::to_string(p), transform()));
    }
    float d = 0.0f;
    int stoppedCount = 0;
    int served = 0;
    while (stoppedCount < tracks) {
        d += trailSpeed * engine::Time::deltaTime();
        const int p = served % tracks;
        served += 1;
        const engine::VertexPath& path = gm->_Paths[p];
        if (d < path.Length() - 0.3f) {
            const auto q = path.GetPointAtDistance(d);
            trails[p]->transform()->SetPosition(engine::Vector3(q.x, q.y, q.z) + padding);
        } else if (!stopped[p]) {
            stopped[p] = true;
            stoppedCount += 1;
        }
        if (stoppedCount < tracks) co_await engine::NextFrame();
    }
    if (callback) callback();
    co_await engine::WaitSeconds(2.0f);
    for (engine::GameObject* t : trails)
        engine::Destroy(t);
}

}  // namespace pellix
