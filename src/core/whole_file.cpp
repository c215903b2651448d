// Writing a file whole or not at all, on every system: through a scratch
// file beside it, so that an existing file is replaced only by a complete one.
#include "core/platform.h"

bool WriteWholeFile(const std::string& path, const std::function<bool(FILE*)>& write, std::string& error) {
  std::string scratch;
  FILE* file = CreateScratchFile(path, scratch);
  if (!file) {
    error = path + ": cannot be written: " + LastError();
    return false;
  }
  const bool filled = write(file);
  if (CloseWrittenFile(file, filled) && MoveOnto(scratch, path)) return true;
  error = path + ": cannot be written: " + LastError();
  RemoveFile(scratch);
  return false;
}
