// The closing reports: the class file and the console's surface table and
// bounding box.
#pragma once

#include <optional>
#include <string>

#include "model/model.h"

// The import line's level-of-detail keys.
struct LodSetting {
  bool Off = false;  // MLOD=0
  int Style = 0;     // LODSTYLE
  std::optional<int> Frame;  // LODFRAME
};

// What a script may set in the class file.
struct ClassSettings {
  std::string Package = "Tavrin";
  std::string Parent = "Decoration";
  std::optional<LodSetting> Lod;
};

// Writes <meshName>.uc for a model of numFrames frames in the vertex format.
void WriteClassFile(const std::string& meshName, int numFrames, const VertexFormat& format,
                    const ClassSettings& settings);

// Warns when the LOD frame lies at or beyond the model's last frame.
void CheckLodFrame(const ClassSettings& settings, int numFrames);
double GetCollisionHeight();
double GetCollisionRadius();

void PrintSurfaceTable();
void PrintBoundingBox();

// printf's "%0<width>.<decimals>f", rounding halves of the exact value away
// from zero. Used for every number printed with decimals.
std::string FormatFixed(double value, int decimals, size_t width = 0);
// printf's "%g" with the same rounding and a three-digit exponent.
std::string FormatGeneral(double value);
