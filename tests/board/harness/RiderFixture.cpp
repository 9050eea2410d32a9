/*
 * Assembles a small puppet model by hand: one body part, four clips of one track each and two
 * transitions. The kick and roll clip names come from Shooter's own lookups, so requests made by
 * those names find them, while transitions refer to clips by position.
 */
#include "board/harness/RiderFixture.h"

#include <memory>
#include <string>

#include "board/Shooter.h"

namespace pellix::testing_board {

using engine::anim::Channel;
using engine::anim::Clip;
using engine::anim::Rig;
using engine::anim::Track;
using engine::anim::Transition;

namespace {

// Two keys make a ramp from 0 at the start to `to` at the clip's end. Part -1 is no index into the
// parts list: the track acts on the model as a whole.
Clip MakeClip(std::string name, float length, bool loop, Channel channel, float to) {
    Clip clip;
    clip.name = std::move(name);
    clip.length = length;
    clip.loop = loop;
    Track track;
    track.part = -1;
    track.channel = channel;
    track.times = {0.0f, length};
    track.values = {0.0f, to};
    clip.tracks.push_back(std::move(track));
    return clip;
}

}  // namespace

engine::anim::PuppetModelPtr RiderFixture(int animal) {
    const std::string name = Shooter::AnimalName(animal);
    Rig rig;
    rig.animal = name;
    rig.origin = {200.0f, 370.0f};
    engine::anim::Part body;
    body.name = "body";
    body.pivot = {200.0f, 260.0f};
    rig.parts.push_back(body);
    rig.clips.push_back(MakeClip(name + " Idle", 1.6f, true, Channel::Rot, 4.0f));
    rig.clips.push_back(MakeClip(Shooter::KickFor(animal).clip, 0.5f, false, Channel::X, 40.0f));
    rig.clips.push_back(MakeClip(name + " Success", 1.0f, true, Channel::Y, -20.0f));
    rig.clips.push_back(MakeClip(Shooter::RollFor(animal).clip, 0.8f, true, Channel::Rot, 360.0f));
    // Targets are positions in push order: 0 is Idle and 2 is Success, so inserting a clip earlier
    // would redirect both transitions.
    Transition idle;
    idle.from = -1;
    idle.to = 0;
    idle.flag = "Idle";
    idle.blend = 0.2f;
    Transition celebrate;
    celebrate.from = -1;
    celebrate.to = 2;
    celebrate.flag = "Celebrate";
    rig.transitions = {idle, celebrate};
    rig.entry = 0;
    auto model = std::make_shared<engine::anim::PuppetModel>();
    model->rig = std::move(rig);
    model->textures.resize(1);
    return model;
}

}  // namespace pellix::testing_board
