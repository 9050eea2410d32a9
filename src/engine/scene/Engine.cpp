/*
 * Static front for the frame loop and for loading scenes by name. The calls forward to the single
 * World from World::Get(), which holds the hooks, builders, scenes, object lists and quit flag, so
 * Engine and SceneManager keep no state of their own and see each other's changes at once. Adding
 * a frame hook returns the id that removing it needs.
 */
#include "engine/scene/Engine.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace pellix::engine {

using detail::World;

void Engine::Frame(float dt) {
    World::Get().Frame(dt);
}
bool Engine::inFrame() {
    return World::Get().inFrame;
}
void Engine::SetRenderHook(std::function<void()> hook) {
    World::Get().renderHook = std::move(hook);
}

// Ids come from a running counter rather than from the position in the list, so an id stays good
// when other hooks are erased.
int Engine::AddFrameHook(FrameStage stage, std::function<void()> hook) {
    World& w = World::Get();
    int id = w.nextHookId++;
    w.hooks.push_back({id, stage, std::move(hook)});
    return id;
}

void Engine::RemoveFrameHook(int id) {
    auto& hooks = World::Get().hooks;
    // Cleared rather than erased while a frame runs hooks by index.
    for (auto& h : hooks)
        if (h.id == id) h.fn = nullptr;
    // Outside a frame no index into the list is in use, so emptied entries can go. The test is on
    // the empty function, not the id, so entries cleared during a frame and still listed are swept
    // out too.
    if (!World::Get().inFrame)
        std::erase_if(hooks, [](const detail::FrameHookEntry& h) { return !h.fn; });
}

void Engine::RequestQuit() {
    World::Get().quit = true;
}
bool Engine::quitRequested() {
    return World::Get().quit;
}
void Engine::Reset() {
    World::Get().Reset();
}
size_t Engine::objectCount() {
    return World::Get().objects.size();
}

// The list can hold null entries, so its size is not the count: two behaviours and one null give
// 2, not 3.
size_t Engine::behaviourCount() {
    auto& list = World::Get().behaviours;
    return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](auto* b) { return b; }));
}

// Entries whose coroutine handle is empty are not counted, though they still take up a place in
// the list.
size_t Engine::routineCount() {
    auto& list = World::Get().routines;
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [](auto& e) { return bool(e.handle); }));
}

// ---------------------------------------------------------------- SceneManager

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    World::Get().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) {
    auto& b = World::Get().builders;
    return b.find(name) != b.end();
}

bool SceneManager::LoadScene(std::string_view name) {
    return World::Get().LoadScene(name);
}
Scene& SceneManager::GetActiveScene() {
    return *World::Get().activeScene;
}
Scene& SceneManager::GetDontDestroyOnLoadScene() {
    return *World::Get().keepScene;
}
bool SceneManager::isLoadPending() {
    return World::Get().hasPendingLoad;
}
int SceneManager::loadCount() {
    return World::Get().loadCount;
}

}  // namespace pellix::engine
