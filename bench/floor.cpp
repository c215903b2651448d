// The floor under a conversion: only the input and output that the job
// cannot do without. Reads every object file that a script names whole, into
// a buffer that it does not clear, through the same calls as mdlfab, and
// writes as many bytes as mdlfab writes, to files of the same kinds in the
// same directory and in the same pieces: the data file once, the aniv file
// reopened for each frame, its header rewritten at the end, and the class
// file. Usage: floor <script> <data file bytes> <frame bytes> <class file bytes>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/platform.h"

namespace fs = std::filesystem;

static bool Write(const fs::path& path, const char* mode, const std::vector<uint8_t>& bytes, size_t size) {
  FILE* file = OpenOutputFile(path.string().c_str(), mode);
  return file && CloseWrittenFile(file, size == 0 || fwrite(bytes.data(), 1, size, file) == size);
}

static bool ReadObject(const std::string& path) {
  FILE* file = OpenInputFile(path.c_str());
  if (!file) return false;
  const int64_t length = GetFileLength(file);
  std::unique_ptr<uint8_t[]> block(length >= 0 ? new (std::nothrow) uint8_t[length] : nullptr);
  const bool read = block && fread(block.get(), 1, length, file) == static_cast<size_t>(length);
  fclose(file);
  return read;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: floor <script> <data file bytes> <frame bytes> <class file bytes>\n");
    return 2;
  }
  const fs::path script = argv[1];
  const size_t dataBytes = strtoul(argv[2], nullptr, 10), frameBytes = strtoul(argv[3], nullptr, 10),
               classBytes = strtoul(argv[4], nullptr, 10);
  const fs::path data = script.parent_path() / "floor_d.3d", aniv = script.parent_path() / "floor_a.3d";
  std::vector<uint8_t> zeros(std::max({dataBytes, frameBytes + 4, classBytes}), 0);

  FILE* lines = OpenInputFile(script.string().c_str());
  if (!lines) return 1;
  char line[256];
  int frames = 0;
  bool written = true;
  while (written && fgets(line, sizeof line, lines)) {
    std::string path(line);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.empty() || path[0] == ';' || path[0] == '#' || path == "MDLFAB") continue;
    if (!ReadObject(path)) return 1;
    written = frames++ == 0 ? Write(data, "wb", zeros, dataBytes) && Write(aniv, "wb", zeros, 4 + frameBytes)
                            : Write(aniv, "ab", zeros, frameBytes);
  }
  fclose(lines);
  written = written && Write(aniv, "r+b", zeros, 4) && Write("floor.uc", "wb", zeros, classBytes);
  return written ? 0 : 1;
}
