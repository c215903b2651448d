// Reading a file whole, and writing one whole or not at all, on every
// system: through a scratch file beside it, so that an existing file is
// replaced only by a complete one.
#include <cerrno>

#include "core/core.h"
#include "core/platform.h"

OutputFile::~OutputFile() {
  Discard();
}

bool OutputFile::Open() {
  Discard();
  const std::string target = OutputTarget(path_);
  if (!CanReplace(target)) return false;
  InterruptsDeferred deferred;
  stream_ = CreateScratchFile(target, scratch_);
  if (!stream_) {
    scratch_.clear();
    return false;
  }
  HoldScratchFile(scratch_);
  return true;
}

bool OutputFile::Close(bool written) {
  FILE* stream = stream_;
  stream_ = nullptr;
  if (stream && CloseWrittenFile(stream, written)) return true;
  Discard();
  return false;
}

bool OutputFile::Replace() {
  if (!scratch_.empty() && MoveOnto(scratch_, OutputTarget(path_))) {
    ReleaseScratchFile(scratch_);
    scratch_.clear();
    return true;
  }
  Discard();
  return false;
}

// Keeps the reason of the failure that led here, for LastError.
void OutputFile::Discard() {
  const int error = errno;
  if (stream_) fclose(stream_);
  stream_ = nullptr;
  if (!scratch_.empty()) {
    RemoveFile(scratch_);
    ReleaseScratchFile(scratch_);
  }
  scratch_.clear();
  errno = error;
}

void WriteWholeFile(const std::string& path, const std::function<bool(FILE*)>& write) {
  OutputFile file(path);
  if (!file.Open()) FatalError(path + ": cannot be written: " + LastError());
  if (!file.Close(write(file.Stream())) || !file.Replace()) FatalError(path + ": cannot be written: " + LastError());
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
