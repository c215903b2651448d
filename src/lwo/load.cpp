// Reading one object file and walking its chunks.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/bytes.h"
#include "core/core.h"
#include "core/platform.h"
#include "lwo/lwo.h"

// Scripts written on Windows name objects with backslashes; such a path is
// tried once more with them read as '/'.
static FILE* OpenObjectFile(const char* path) {
  FILE* file = OpenInputFile(path);
  if (file || !strchr(path, '\\')) return file;
  std::string slashed(path);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  return OpenInputFile(slashed.c_str());
}

// Hands one chunk to its reader. Surfaces and texture mapping come from the
// base frame alone.
static void DispatchChunk(const char* id, const uint8_t* data, int32_t size) {
  struct Reader {
    const char* Id;
    void (*Grab)(const uint8_t*, int32_t);
    bool BaseFrameOnly;
  };
  static const Reader readers[] = {
      {"PNTS", GrabPoints, false},
      {"POLS", GrabPoly, false},
      {"SRFS", GrabSurfaceTable, true},
      {"UVCV", GrabUVCV, true},
      {"UVIM", GrabUVIM, true},
  };
  for (const Reader& reader : readers) {
    if (strcmp(id, reader.Id) != 0) continue;
    if (reader.BaseFrameOnly && !State.BaseFrame) break;
    if (State.DebugOutput) printf("OK\n");
    reader.Grab(data, size);
    return;
  }
  if (State.DebugOutput) printf("IGNORING\n");
}

static int CountOverflowingPoints() {
  int count = 0;
  for (const ObjectPoint& point : *State.Object.Points)
    count += std::fabs(point.X) > 128.0f || std::fabs(point.Y) > 128.0f || std::fabs(point.Z) > 128.0f;
  return count;
}

// Walks the chunks of a whole file block. Every size is checked against the
// form and the file before anything is read by it.
static int WalkChunks(const uint8_t* block, int64_t fileLength) {
  if (fileLength < 4 || memcmp(block, "FORM", 4) != 0)
    FatalError("LoadFile: Invalid LWO - No FORM ID at start of file!\n");
  if (fileLength < 12) FatalError("LoadFile: Invalid LWO - Truncated file!\n");
  if (memcmp(block + 8, "LWOB", 4) != 0) FatalError("LoadFile: Invalid LWO - Not a Lightwave object!\n");
  int32_t formSize = static_cast<int32_t>(SwapLong(block + 4));
  if (formSize < 0) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");

  const int64_t formEnd = 8 + PadToEven(formSize);
  int overflowing = 0;
  for (int64_t cursor = 12; cursor < formEnd;) {
    if (cursor + 8 > fileLength) FatalError("LoadFile: Invalid LWO - Truncated file!\n");
    if (cursor + 8 > formEnd) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");
    int32_t size = static_cast<int32_t>(SwapLong(block + cursor + 4));
    if (size < 0) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");
    if (cursor + 8 + size > fileLength) FatalError("LoadFile: Invalid LWO - Truncated file!\n");
    if (cursor + 8 + size > formEnd) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");

    char id[5] = {};
    memcpy(id, block + cursor, 4);
    if (State.DebugOutput) printf("Chunk %s - %d bytes - ", id, size);
    DispatchChunk(id, block + cursor + 8, size);
    if (strcmp(id, "PNTS") == 0) overflowing += CountOverflowingPoints();
    cursor += 8 + PadToEven(size);
  }
  return overflowing;
}

void LoadFile(const char* path) {
  FILE* file = OpenObjectFile(path);
  if (!file) FatalError("LoadFile: Error opening LWO!\n");
  State.Object = LoadedObject{};

  int64_t length = GetFileLength(file);
  std::unique_ptr<uint8_t[]> block(length >= 0 ? new (std::nothrow) uint8_t[length] : nullptr);
  if (length >= 0 && !block) {
    fclose(file);
    FatalError("LoadFile: out of memory!\n");
  }
  bool complete = length >= 0 && fread(block.get(), 1, length, file) == static_cast<size_t>(length);
  fclose(file);
  if (!complete) FatalError("LoadFile: Error reading LWO!\n");

  const int overflowing = WalkChunks(block.get(), length);
  ApplyUVRecords();
  if (overflowing > 0) {
    printf("    WARNING - Vertex overflow -- model too large!\n");
    State.WarningCount++;
  }
}

void FreeObjectBuffers() {
  State.Object = LoadedObject{};
}
