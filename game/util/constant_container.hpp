#pragma once
// Names shared by scenes and code, kept in one place so a rename is one edit.
namespace hopfill::ConstantContainer {

/// The names of the cameras a level switches between.
namespace CameraNames {
inline constexpr const char* PLAY_CAM = "PlayCam";
inline constexpr const char* WIN_CAM = "WinCam";
}  // namespace CameraNames

}  // namespace hopfill::ConstantContainer
