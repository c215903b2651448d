// Reading one object file and walking its chunks.
#include <memory>
#include <new>

#include "core/bytes.h"
#include "core/core.h"
#include "core/platform.h"
#include "lwo/formats.h"

// The object format of a file's form type; LWO3 is refused by name, since
// saving as LWO2 is the way out.
static const ObjectFormat& FormatOf(const uint8_t* formType) {
  for (const ObjectFormat* format : {&LwobFormat, &Lwo2Format})
    if (memcmp(formType, format->FormType, 4) == 0) return *format;
  if (memcmp(formType, "LWO3", 4) == 0)
    FatalError("LoadFile: Invalid LWO - LWO3 objects are not supported, save as LWO2!\n");
  FatalError("LoadFile: Invalid LWO - Not a Lightwave object!\n");
}

bool NextChunk(ChunkWalk& walk, Chunk& chunk) {
  const int64_t cursor = walk.Cursor;
  if (cursor >= walk.FormEnd) return false;
  if (cursor + 8 > walk.FileLength) FatalError("LoadFile: Invalid LWO - Truncated file!\n");
  if (cursor + 8 > walk.FormEnd) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");
  const int32_t size = static_cast<int32_t>(SwapLong(walk.Block + cursor + 4));
  if (size < 0) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");
  if (cursor + 8 + size > walk.FileLength) FatalError("LoadFile: Invalid LWO - Truncated file!\n");
  if (cursor + 8 + size > walk.FormEnd) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");

  memcpy(chunk.Id, walk.Block + cursor, 4);
  chunk.Id[4] = '\0';
  chunk.Data = walk.Block + cursor + 8;
  chunk.Size = size;
  if (State.DebugOutput) printf("Chunk %s - %d bytes - ", chunk.Id, size);
  walk.Cursor = cursor + 8 + PadToEven(size);
  return true;
}

void TraceChunk(bool handled) {
  if (State.DebugOutput) printf(handled ? "OK\n" : "IGNORING\n");
}

LoadedObject LoadObject(const uint8_t* block, int64_t length, const LoadSettings& settings, SurfaceTable& surfaces) {
  if (length < 4 || memcmp(block, "FORM", 4) != 0) FatalError("LoadFile: Invalid LWO - No FORM ID at start of file!\n");
  if (length < 12) FatalError("LoadFile: Invalid LWO - Truncated file!\n");
  const ObjectFormat& format = FormatOf(block + 8);
  const int32_t formSize = static_cast<int32_t>(SwapLong(block + 4));
  if (formSize < 0) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");

  LoadedObject object;
  ObjectLoad load{object, surfaces, settings};
  ChunkWalk walk{block, length, 8 + PadToEven(formSize), 12};
  format.Read(walk, load);
  if (object.OverflowingPoints > 0) {
    printf("    WARNING - Vertex overflow -- model too large!\n");
    State.WarningCount++;
  }
  return object;
}

LoadedObject LoadFile(const char* path, const LoadSettings& settings, SurfaceTable& surfaces) {
  // Scripts written on Windows name objects with backslashes.
  FILE* file = OpenWindowsPath(path);
  if (!file) FatalError("LoadFile: Error opening LWO!\n");

  int64_t length = GetFileLength(file);
  std::unique_ptr<uint8_t[]> block(length >= 0 ? new (std::nothrow) uint8_t[length] : nullptr);
  if (length >= 0 && !block) {
    fclose(file);
    FatalError("LoadFile: out of memory!\n");
  }
  bool complete = length >= 0 && fread(block.get(), 1, length, file) == static_cast<size_t>(length);
  fclose(file);
  if (!complete) FatalError("LoadFile: Error reading LWO!\n");
  return LoadObject(block.get(), length, settings, surfaces);
}
