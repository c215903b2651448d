// Reading a file whole, and writing one whole or not at all, on every
// system: through a scratch file beside it, so that an existing file is
// replaced only by a complete one.
#include "core/core.h"
#include "core/platform.h"

void WriteWholeFile(const std::string& path, const std::function<bool(FILE*)>& write) {
  std::string scratch;
  FILE* file = CreateScratchFile(path, scratch);
  if (!file) FatalError(path + ": cannot be written: " + LastError());
  const bool filled = write(file);
  if (CloseWrittenFile(file, filled) && MoveOnto(scratch, path)) return;
  const std::string reason = LastError();
  RemoveFile(scratch);
  FatalError(path + ": cannot be written: " + reason);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  FILE* file = OpenInputFile(path.c_str());
  if (!file) return std::nullopt;
  const int64_t length = GetFileLength(file);
  std::string bytes(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  const bool read = length >= 0 && (bytes.empty() || fread(bytes.data(), 1, bytes.size(), file) == bytes.size());
  fclose(file);
  if (!read) return std::nullopt;
  return bytes;
}
