#pragma once
// Where a recorded route goes: back into the data file of the scene being played, through the
// field registry (DataLoader::WriteBackComponent keeps the old file as .bak and replaces the file
// atomically). The game calls this once after making its loader; the loader must outlive every
// scene played after it.
#include <functional>
#include <string>

namespace engine {
class DataLoader;
}

namespace hopfill {

/// A route that cannot be written back (the file or its backup cannot be written) is kept in
/// "recovered-routes/SCENE-OBJECT-TIME.json" in the save folder, and the error line the recorded
/// player logs names that file. `saved`, when given, hears one line per route written back
/// ("Blue: recorded route saved into scenes/game13.json"), for the designer's terminal.
void InstallRouteWriteBack(engine::DataLoader& loader,
                           std::function<void(const std::string&)> saved = nullptr);

/// How many recorded routes could not be written back so far (each kept in a recovery file):
/// a run that lost one to a recovery file ends with a failure status.
[[nodiscard]] int FailedRouteWriteBacks();

}  // namespace hopfill
