#pragma once
// The designers' list of local events (data/live_ops_settings.json), in evaluation order.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "liveops/LocalEvent.h"

namespace pellix {

struct LiveOpsSettings {
    static constexpr const char* kFileName = "live_ops_settings.json";

    std::vector<LocalEvent> localEvents;

    // Reads {"localEvents": [...]}. An event with a member of the wrong type, a number outside
    // its range, an unknown type name, a countdown longer than its period or a type already
    // used by an earlier event is left out, and `problems` says which event, key and range;
    // the other events are kept.
    void ReadJson(const nlohmann::ordered_json& value, std::vector<std::string>* problems);

    // Loads `file`; problems are prefixed with the file's name. A missing or unreadable file
    // leaves no events (the game runs without them) and says so.
    static LiveOpsSettings Load(const std::filesystem::path& file,
                                std::vector<std::string>* problems);

    // The event of `type`, or null.
    const LocalEvent* Find(LocalEventType type) const;
};

}  // namespace pellix
