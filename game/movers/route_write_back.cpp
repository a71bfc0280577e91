#include "game/movers/route_write_back.hpp"

#include <stdexcept>

#include "engine/io/data_loader.hpp"
#include "game/movers/recorded_player.hpp"

namespace hopfill {

void InstallRouteWriteBack(engine::DataLoader& loader) {
  RecordedPlayer::SetRouteSaver([&loader](RecordedPlayer& player) {
    const std::string file = loader.ActiveSceneFile();
    if (file.empty()) throw std::runtime_error("the scene was not read from a data file");
    // Only what recording changes: the rest of the character is the designer's as the file has
    // it, and some of it the play itself has changed (the turning part is detached at start, so
    // its path is no longer the one the file gives).
    loader.WriteBackFields({{&player, {"recordedStages", "currentStage"}}}, file);
  });
}

}  // namespace hopfill
