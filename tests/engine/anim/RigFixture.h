/*
 * Supplies one rig as a JSON value, which tests dump to text and pass to the rig parser or store
 * as a bundle's rig.json.
 */
#pragma once
// A small rig in the built format: a body with an arm, the five states every animal has and the
// transitions the game relies on.
#include <nlohmann/json.hpp>

namespace pellix::engine::anim::testing {

// Parses anew on each call, so a test may add parts or reorder them in its own copy without
// affecting others.
inline nlohmann::json FixtureRig() {
    // Order matters here: tests use body as part 0 and arm as part 1, index the clips directly,
    // and expect Celebrate to win over Idle because it is listed first. Idle's arm track ends at 1
    // s in a 2 s clip, so y stays at 4 from there until the loop wraps.
    return nlohmann::json::parse(R"({
      "format": 1, "animal": "Testbeast", "canvas": [400, 400], "origin": [200, 370],
      "parts": [
        {"name": "body", "parent": "", "pivot": [200, 260], "image": "body", "rect": [150, 200, 100, 100]},
        {"name": "arm", "parent": "body", "pivot": [250, 250], "image": "arm", "rect": [250, 240, 60, 20]}
      ],
      "clips": [
        {"name": "Idle", "length": 2, "loop": true, "tracks": [
          {"part": "body", "channel": "rot", "keys": [[0, 0], [1, 10], [2, 0]]},
          {"part": "arm", "channel": "y", "ease": "smooth", "keys": [[0, 0], [1, 4]]}]},
        {"name": "Fall", "length": 1, "loop": true, "tracks": [
          {"part": "arm", "channel": "rot", "keys": [[0, -30], [1, -30]]}]},
        {"name": "Land", "length": 0.5, "tracks": [
          {"part": "root", "channel": "sy", "keys": [[0, 1], [0.25, 0.5], [0.5, 0.8]]}]},
        {"name": "Success", "length": 1, "loop": true, "tracks": [
          {"part": "root", "channel": "y", "keys": [[0, 0], [0.5, -20], [1, 0]]}]},
        {"name": "Kick", "length": 0.4, "tracks": [
          {"part": "arm", "channel": "rot", "keys": [[0, 0], [0.4, 40]]}]}
      ],
      "transitions": [
        {"from": "Fall", "to": "Land", "flag": "Land", "value": true, "blend": 0.1},
        {"from": "Land", "to": "Success", "atEnd": true, "blend": 0.2},
        {"from": "*", "to": "Success", "flag": "Celebrate", "value": true, "blend": 0},
        {"from": "*", "to": "Idle", "flag": "Idle", "value": true, "blend": 0.2}
      ],
      "entry": "Idle"
    })");
}

}  // namespace pellix::engine::anim::testing
