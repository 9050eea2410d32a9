#pragma once
// A loaded scene: its name and its root objects (children belong to their root's scene).
#include <string>
#include <vector>

namespace pellix::engine {

class GameObject;
namespace detail {
class World;
}

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // Root objects in sibling order (pending-destroy ones included until freed).
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    // The scene of objects kept across loads.
    bool isDontDestroyOnLoad() const { return keepAcrossLoads_; }

private:
    friend class detail::World;
    friend class Transform;
    std::string name_;
    std::vector<GameObject*> roots_;
    bool keepAcrossLoads_ = false;
};

}  // namespace pellix::engine
