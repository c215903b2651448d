// The one record of run-wide state and the tables it holds: what every
// subsystem reads and fills.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

constexpr int MaxSurfaces = 16;

// Entry i belongs to the triangles whose Surface is i + 1.
struct SurfaceTable {
  uint8_t Attributes[MaxSurfaces];
  std::optional<std::string> TextureNames[MaxSurfaces];
  int32_t SurfaceCount;
};

constexpr int MaxSequences = 128;

struct SequenceTable {
  int32_t LastIndex;  // -1 when no sequence was opened
  std::string Names[MaxSequences];
  int32_t StartFrames[MaxSequences];
  float Rates[MaxSequences];  // 0 when the script gave none
};

constexpr double OutputUnit = 0.00390625;  // object units per output unit

// Output units, output axes.
struct ModelBounds {
  int32_t MinX, MinY, MinZ;
  int32_t MaxX, MaxY, MaxZ;
};

// Outside the 16-bit range, so that the first vertex sets every bound.
constexpr ModelBounds NoBounds = {9999999, 9999999, 9999999, -9999999, -9999999, -9999999};

struct RunState {
  int DebugOutput;
  int PauseAtExit;
  int WarningCount;
  // The current frame's triangle and vertex records, as the model files
  // store them.
  std::vector<uint8_t> FrameTriangles;
  std::vector<uint8_t> FrameVertices;
  SurfaceTable Surfaces;
  SequenceTable Sequences;
  ModelBounds Bounds;
  FILE* Script;  // open from set-up to the finish
};

extern RunState State;

// Empties the current frame's arrays; a second call changes nothing.
void FreeFrameBuffers();
