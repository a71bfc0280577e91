#include "game/movers/route_write_back.hpp"

#include <stdexcept>

#include "engine/io/data_loader.hpp"
#include "game/movers/recorded_player.hpp"

namespace hopfill {

void InstallRouteWriteBack(engine::DataLoader& loader) {
  RecordedPlayer::SetRouteSaver([&loader](RecordedPlayer& player) {
    const std::string file = loader.ActiveSceneFile();
    if (file.empty()) throw std::runtime_error("the scene was not read from a data file");
    loader.WriteBackComponent(player, file);
  });
}

}  // namespace hopfill
