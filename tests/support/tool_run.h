// Runs a built executable in a directory of its own and captures what it did;
// reads and writes the files such runs work on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "lwob_writer.h"

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

struct RunResult {
  std::string Out;  // standard output, byte for byte
  std::string Err;
  int Status;       // exit status, or -1 when the process did not exit
  long PeakKiB;     // peak resident memory
};

// Runs program with args in dir; input is fed to its standard input. With
// user set (a user id), the program runs as that user; status 126 says it
// could not be started so. With timeout set, the program is killed after
// that many seconds (status -1).
RunResult RunProgram(const std::string& program, const fs::path& dir, const std::vector<std::string>& args,
                     const std::string& input = "", int user = -1, unsigned timeout = 0);

// A program on the PATH, or an empty string.
std::string FindProgram(const std::string& name);

void WriteFile(const fs::path& path, const std::string& text);
void WriteFile(const fs::path& path, const lwob::Bytes& bytes);
std::string ReadFile(const fs::path& path);
