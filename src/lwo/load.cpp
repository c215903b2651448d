// Reading one object file and walking its chunks.
#include <cstring>
#include <memory>
#include <new>

#include "core/bytes.h"
#include "core/core.h"
#include "core/platform.h"
#include "lwo/formats.h"
#include "lwo/lwo.h"

// The object format of a file's form type; LWO3 is refused by name, since
// saving as LWO2 is the way out.
static const ObjectFormat& FormatOf(const uint8_t* formType) {
  for (const ObjectFormat* format : {&LwobFormat, &Lwo2Format})
    if (memcmp(formType, format->FormType, 4) == 0) return *format;
  if (memcmp(formType, "LWO3", 4) == 0)
    FatalError("LoadFile: Invalid LWO - LWO3 objects are not supported, save as LWO2!\n");
  FatalError("LoadFile: Invalid LWO - Not a Lightwave object!\n");
}

// Walks the chunks of a whole file block. Every size is checked against the
// form and the file before anything is read by it.
static void WalkChunks(const uint8_t* block, int64_t fileLength) {
  if (fileLength < 4 || memcmp(block, "FORM", 4) != 0)
    FatalError("LoadFile: Invalid LWO - No FORM ID at start of file!\n");
  if (fileLength < 12) FatalError("LoadFile: Invalid LWO - Truncated file!\n");
  const ObjectFormat& format = FormatOf(block + 8);
  int32_t formSize = static_cast<int32_t>(SwapLong(block + 4));
  if (formSize < 0) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");

  const int64_t formEnd = 8 + PadToEven(formSize);
  if (format.Start) format.Start();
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
    format.ReadChunk(id, block + cursor + 8, size);
    cursor += 8 + PadToEven(size);
  }
  format.Finish();
}

void LoadFile(const char* path) {
  // Scripts written on Windows name objects with backslashes.
  FILE* file = OpenWindowsPath(path);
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

  WalkChunks(block.get(), length);
  if (State.Object.OverflowingPoints > 0) {
    printf("    WARNING - Vertex overflow -- model too large!\n");
    State.WarningCount++;
  }
}

void FreeObjectBuffers() {
  State.Object = LoadedObject{};
}
