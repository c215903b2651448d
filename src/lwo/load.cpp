// Reading object files, the next one ahead on a thread of its own, and
// walking their chunks.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "core/core.h"
#include "core/platform.h"
#include "lwo/formats.h"

// The object format of a file's form type.
static const ObjectFormat& FormatOf(const uint8_t* formType) {
  for (const ObjectFormat* format : {&LwobFormat, &Lwo2Format, &Lwo3Format})
    if (memcmp(formType, format->FormType, 4) == 0) return *format;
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
  if (walk.FormsByType && strcmp(chunk.Id, "FORM") == 0 && size >= 4) {
    memcpy(chunk.Id, chunk.Data, 4);
    chunk.Data += 4;
    chunk.Size -= 4;
  }
  walk.Report.Trace("Chunk %s - %d bytes - ", chunk.Id, size);
  walk.Cursor = cursor + 8 + PadToEven(size);
  return true;
}

void TraceChunk(Report& report, bool handled) {
  report.Trace(handled ? "OK\n" : "IGNORING\n");
}

LoadedObject LoadObject(const uint8_t* block, int64_t length, const ObjectRole& role, const ReadingRules& rules,
                        PointSink* sink, Report& report) {
  if (length < 4 || memcmp(block, "FORM", 4) != 0) FatalError("LoadFile: Invalid LWO - No FORM ID at start of file!\n");
  if (length < 12) FatalError("LoadFile: Invalid LWO - Truncated file!\n");
  const ObjectFormat& format = FormatOf(block + 8);
  const int32_t formSize = static_cast<int32_t>(SwapLong(block + 4));
  if (formSize < 0) FatalError("LoadFile: Invalid LWO - Bad chunk size!\n");

  LoadedObject object;
  object.Kind = format.Kind;
  ObjectLoad load{object, rules, role, sink, report};
  ChunkWalk walk{block, length, 8 + PadToEven(formSize), 12, report};
  format.Read(walk, load);
  return object;
}

namespace {

// An object file read whole, or why it was not.
struct FileBlock {
  enum { Read, NotOpened, NoMemory, NotRead } Outcome = NotOpened;
  std::unique_ptr<uint8_t[]> Bytes;
  int64_t Length = 0;
};

FileBlock ReadFileBlock(const std::string& path) {
  FileBlock block;
  // Scripts written on Windows name objects with backslashes.
  FILE* file = OpenWindowsPath(path.c_str());
  if (!file) return block;
  block.Length = GetFileLength(file);
  block.Bytes.reset(block.Length >= 0 ? new (std::nothrow) uint8_t[block.Length] : nullptr);
  if (block.Length >= 0 && !block.Bytes)
    block.Outcome = FileBlock::NoMemory;
  else if (block.Length >= 0 && fread(block.Bytes.get(), 1, block.Length, file) == static_cast<size_t>(block.Length))
    block.Outcome = FileBlock::Read;
  else
    block.Outcome = FileBlock::NotRead;
  fclose(file);
  return block;
}

}  // namespace

// Reads the object files asked for, in order, on a thread of its own, while
// the frame before them converts.
class ObjectFiles::Reader {
 public:
  ~Reader() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Request(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread(&Reader::Run, this);
    queue_.push_back({next_++, path, std::nullopt});
    changed_.notify_all();
  }

  // The block read for path, when it was asked for; those asked for before
  // it are dropped.
  std::optional<FileBlock> Take(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& entry) { return entry.Path == path; });
    if (found == queue_.end()) return std::nullopt;
    queue_.erase(queue_.begin(), found);
    changed_.wait(lock, [this] { return queue_.front().Block.has_value(); });
    std::optional<FileBlock> block = std::move(queue_.front().Block);
    queue_.pop_front();
    return block;
  }

 private:
  struct Entry {
    uint64_t Id;
    std::string Path;
    std::optional<FileBlock> Block;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      auto unread = [this] {
        return std::find_if(queue_.begin(), queue_.end(), [this](const Entry& entry) {
          return !entry.Block && entry.Id >= reading_;
        });
      };
      changed_.wait(lock, [&] { return stopping_ || unread() != queue_.end(); });
      if (stopping_) return;
      const uint64_t id = unread()->Id;
      FileBlock block;
      try {
        const std::string path = unread()->Path;
        reading_ = id + 1;
        lock.unlock();
        block = ReadFileBlock(path);
      } catch (const std::bad_alloc&) {
        // Told when the block is taken, on the run's own thread.
        block = FileBlock();
        block.Outcome = FileBlock::NoMemory;
      }
      if (!lock.owns_lock()) lock.lock();
      reading_ = id + 1;
      // It may have been dropped meanwhile.
      for (Entry& entry : queue_)
        if (entry.Id == id) entry.Block = std::move(block);
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  std::deque<Entry> queue_;
  uint64_t next_ = 0, reading_ = 0;
  bool stopping_ = false;
};

ObjectFiles::ObjectFiles() : reader_(std::make_unique<Reader>()) {}

ObjectFiles::~ObjectFiles() = default;

void ObjectFiles::Prefetch(const std::string& path) {
  reader_->Request(path);
}

LoadedObject LoadFile(ObjectFiles& files, const char* path, const ObjectRole& role, const ReadingRules& rules,
                      PointSink* sink, Report& report) {
  // A file read ahead is read a frame early. The files that this run writes
  // meanwhile, its data and aniv files, read as no object whatever they
  // hold, so only a file that could not be read then is read again now, as
  // it would have been: it may have been made since.
  std::optional<FileBlock> block = files.reader_->Take(path);
  if (!block || block->Outcome != FileBlock::Read) block = ReadFileBlock(path);
  switch (block->Outcome) {
    case FileBlock::NotOpened: FatalError("LoadFile: Error opening LWO!\n");
    case FileBlock::NoMemory: FatalError("LoadFile: out of memory!\n");
    case FileBlock::NotRead: FatalError("LoadFile: Error reading LWO!\n");
    case FileBlock::Read: break;
  }
  return LoadObject(block->Bytes.get(), block->Length, role, rules, sink, report);
}
