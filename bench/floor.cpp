// The floor under a conversion: only the input and output that the job
// cannot do without. Reads every object file that a script names whole, into
// a buffer that it does not clear, through the same calls as mdlfab, and
// writes as many bytes as mdlfab writes, to files of the same kinds in the
// same directory and in the same pieces, each through a scratch file renamed
// onto its name at the end: the data file once, the aniv file a frame at a
// time, its header rewritten at the end, and the class file.
// Usage: floor <script> <data file bytes> <frame bytes> <class file bytes>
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

static bool Write(FILE* file, const std::vector<uint8_t>& bytes, size_t size) {
  return size == 0 || fwrite(bytes.data(), 1, size, file) == size;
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
  OutputFile dataFile(data.string()), anivFile(aniv.string()), classFile("floor.uc");
  char line[256];
  int frames = 0;
  bool written = true;
  while (written && fgets(line, sizeof line, lines)) {
    std::string path(line);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.empty() || path[0] == ';' || path[0] == '#' || path == "MDLFAB") continue;
    if (!ReadObject(path)) return 1;
    written = frames++ == 0 ? dataFile.Open() && dataFile.Close(Write(dataFile.Stream(), zeros, dataBytes)) &&
                                  anivFile.Open() && Write(anivFile.Stream(), zeros, 4 + frameBytes)
                            : Write(anivFile.Stream(), zeros, frameBytes);
  }
  fclose(lines);
  written = written && fseek(anivFile.Stream(), 0, SEEK_SET) == 0 && anivFile.Close(Write(anivFile.Stream(), zeros, 4)) &&
            classFile.Open() && classFile.Close(Write(classFile.Stream(), zeros, classBytes)) && dataFile.Replace() &&
            anivFile.Replace() && classFile.Replace();
  return written ? 0 : 1;
}
