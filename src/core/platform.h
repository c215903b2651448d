// The few things the programs need from the operating system beyond
// standard C++: one file for POSIX systems, one for Windows. Paths are UTF-8
// on both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// First thing in main: standard input and output in binary mode, so that
// the bytes printed are the same on every system, and on Windows the
// arguments in UTF-8. From here on an interrupt removes the scratch files
// held (see HoldScratchFile).
void StartProcess(int& argc, char**& argv);

// Opens a regular file for binary reading, without waiting: a directory, a
// FIFO, a socket or a device does not open.
FILE* OpenInputFile(const char* path);

// Opens a path as written on Windows, where '\' separates directories as
// '/' does, for binary reading.
FILE* OpenWindowsPath(const char* path);

// Opens a file for writing in a binary mode ("wb", "ab", "r+b").
FILE* OpenOutputFile(const char* path, const char* mode);

// Flushes and closes a file written to; true only when that succeeds and
// written (the writes before) is true.
inline bool CloseWrittenFile(FILE* file, bool written) {
  written = fflush(file) == 0 && written;
  return fclose(file) == 0 && written;
}

// Length of an open file, or -1 when it cannot be learnt.
int64_t GetFileLength(FILE* file);

// Moves to an offset from the start of an open file, of any size.
bool SeekFile(FILE* file, int64_t offset);

// Reads one key press without echo and without Enter when standard input is a
// terminal, else one byte. Returns the byte, or 0 at end of input or on error.
int ReadKeyPress();

// A new file beside path, for writing, whose name is put in scratchPath; null
// when it cannot be made.
FILE* CreateScratchFile(const std::string& path, std::string& scratchPath);

// The file that writing to path replaces: path, or the target of the
// symbolic link that path is, followed to its end.
std::string OutputTarget(const std::string& path);

// Whether a file of that name, if there is one, is a regular file that
// could be opened for writing; nothing is changed.
bool CanReplace(const std::string& path);

// Scratch files that a program holds until it renames them, which an
// interrupt (SIGINT, SIGTERM or SIGHUP; on Windows Ctrl-C, Ctrl-Break or a
// closed console) removes before it ends the process with status 255,
// printing nothing. The list is the process's own, since a signal comes from
// outside every call.
void HoldScratchFile(const std::string& path);
void ReleaseScratchFile(const std::string& path);

// While one lives, an interrupt waits until it is gone: a scratch file is
// made and held, or several files are renamed, all or none.
class InterruptsDeferred {
 public:
  InterruptsDeferred();
  ~InterruptsDeferred();
  InterruptsDeferred(const InterruptsDeferred&) = delete;
  InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;
};

// Renames from onto to, replacing a file there.
bool MoveOnto(const std::string& from, const std::string& to);

bool RemoveFile(const std::string& path);

// Makes the directory unless it is there; false when it cannot be made or a
// file that is no directory has the name.
bool MakeDirectory(const std::string& path);

// The names in a directory, "." and ".." left out; none when it cannot be
// read.
std::vector<std::string> ListDirectory(const std::string& path);

// The whole of a regular file, or none when there is no such file or it
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// A file that replaces its name only whole: it is written to a scratch file
// beside its target, removed unless it is renamed onto it.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Path() const { return path_; }
  // Makes the scratch file; false when a file of the name cannot be written
  // or the scratch file cannot be made.
  bool Open();
  // The scratch file, for writes of the caller's own, once Append's have
  // all reached it.
  FILE* Stream();
  // Writes a copy of bytes after those written before, on a thread of its
  // own, so that the caller goes on meanwhile; a few such pieces wait at the
  // most. False once a write has failed.
  bool Append(const uint8_t* bytes, size_t size);
  // Flushes and closes the scratch file; true only when that succeeds and
  // written (the writes before) is true. Otherwise the scratch file is
  // removed.
  bool Close(bool written);
  // Renames the closed scratch file onto the name; false, with the scratch
  // file removed, when it cannot.
  bool Replace();

 private:
  class Writer;
  void Discard();
  // Waits for the Append's; false when one failed.
  bool Drain();
  std::string path_, scratch_;
  FILE* stream_ = nullptr;
  std::unique_ptr<Writer> writer_;
};

// Writes a file whole or not at all: write fills a scratch file beside path,
// which replaces path only when every byte reached it. Stops the run with a
// one-line reason when it cannot.
void WriteWholeFile(const std::string& path, const std::function<bool(FILE*)>& write);

// An argument as the system's usual shell takes it: as it stands when it
// holds nothing that the shell reads otherwise, else quoted.
std::string QuoteForShell(const std::string& argument);

// The reason of the last failed call, for a message.
std::string LastError();
