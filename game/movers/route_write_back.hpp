#pragma once
// Where a recorded route goes: back into the data file of the scene being played, through the
// field registry (DataLoader::WriteBackComponent keeps the old file as .bak and replaces the file
// atomically). The game calls this once after making its loader; the loader must outlive every
// scene played after it.
namespace engine {
class DataLoader;
}

namespace hopfill {

void InstallRouteWriteBack(engine::DataLoader& loader);

}  // namespace hopfill
