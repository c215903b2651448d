// Reading a file whole, and writing one whole or not at all, on every
// system: through a scratch file beside it, so that an existing file is
// replaced only by a complete one.
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/core.h"
#include "core/platform.h"

// Writes the pieces of an OutputFile's Append, in order, on a thread of its
// own.
class OutputFile::Writer {
 public:
  // thread_ is declared last, so the mutex, queue and flags exist before Run starts.
  explicit Writer(FILE* file) : file_(file), thread_(&Writer::Run, this) {}
  // Run returns only once the queue is empty, so destruction still writes every queued piece, but
  // its failure is not reported.
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  bool Add(const uint8_t* bytes, size_t size) {
    std::unique_lock<std::mutex> lock(mutex_);
    // At most MaxWaiting pieces wait, plus one being written, which bounds memory. After a failed
    // write each Add returns false and drops its bytes.
    changed_.wait(lock, [this] { return pieces_.size() < MaxWaiting || failed_; });
    if (failed_) return false;
    // The room of a piece written is used again.
    std::vector<uint8_t> piece;
    if (!spare_.empty()) {
      piece = std::move(spare_.back());
      spare_.pop_back();
    }
    piece.assign(bytes, bytes + size);
    pieces_.push_back(std::move(piece));
    changed_.notify_all();
    return true;
  }

  bool Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits for the piece being written too, not just the queue; a failure ends the wait early.
    changed_.wait(lock, [this] { return (pieces_.empty() && !writing_) || failed_; });
    return !failed_;
  }

 private:
  static constexpr size_t MaxWaiting = 4;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !pieces_.empty(); });
      if (pieces_.empty()) return;
      std::vector<uint8_t> piece = std::move(pieces_.front());
      pieces_.pop_front();
      writing_ = true;
      // The lock is released during fwrite so that Add can queue the next piece meanwhile.
      lock.unlock();
      const bool written = piece.empty() || fwrite(piece.data(), 1, piece.size(), file_) == piece.size();
      lock.lock();
      writing_ = false;
      failed_ = failed_ || !written;
      spare_.push_back(std::move(piece));
      changed_.notify_all();
    }
  }

  FILE* file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> pieces_;
  std::vector<std::vector<uint8_t>> spare_;
  bool writing_ = false, failed_ = false, stopping_ = false;
  std::thread thread_;
};

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
  Discard();
}

FILE* OutputFile::Stream() {
  // Draining first makes direct writes to the stream follow every appended byte in order.
  Drain();
  return stream_;
}

bool OutputFile::Append(const uint8_t* bytes, size_t size) {
  if (!stream_) return false;
  // The writer is made on the first Append and destroyed by each Drain, so a later Append starts a
  // new one.
  if (!writer_) writer_ = std::make_unique<Writer>(stream_);
  return writer_->Add(bytes, size);
}

bool OutputFile::Drain() {
  const bool written = !writer_ || writer_->Drain();
  writer_.reset();
  return written;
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
  // A failed background write makes the whole file count as not written. stream_ is cleared before
  // the close so that Discard cannot close it a second time.
  written = Drain() && written;
  FILE* stream = stream_;
  stream_ = nullptr;
  if (stream && CloseWrittenFile(stream, written)) return true;
  Discard();
  return false;
}

bool OutputFile::Replace() {
  // Only a Close that succeeded leaves scratch_ set; otherwise, or if the move fails, the scratch
  // file is removed.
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
  // fclose and RemoveFile may change errno.
  const int error = errno;
  writer_.reset();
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
  // The callback's result goes into Close, so a false return leaves any existing file as it was.
  if (!file.Close(write(file.Stream())) || !file.Replace()) FatalError(path + ": cannot be written: " + LastError());
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  FILE* file = OpenInputFile(path.c_str());
  if (!file) return std::nullopt;
  const int64_t length = GetFileLength(file);
  std::string bytes(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // A negative length gives nothing; an empty file gives an empty string without a read, and a
  // short read gives nothing.
  const bool read = length >= 0 && (bytes.empty() || fread(bytes.data(), 1, bytes.size(), file) == bytes.size());
  fclose(file);
  if (!read) return std::nullopt;
  return bytes;
}
