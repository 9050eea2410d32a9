#pragma once
namespace pellix {

// How a level is won. Values are those of LevelData::gameModeId.
enum class GameMode : int {
    Classic = 0,
    Butterfly = 1,
    Timer = 2,
};

}  // namespace pellix
