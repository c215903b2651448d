// The floor under a conversion from a point cache: only the reading of the
// cache and the writing of an aniv file of the same size in the same pieces.
// Reads each frame's points in one piece, and writes each frame's vertex
// records, a header first and rewritten at the end, through a scratch file
// renamed onto floor_a.3d beside the cache.
// Usage: cache_floor <MDD cache> <frame bytes in the aniv file>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/core.h"
#include "core/platform.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: cache_floor <MDD cache> <frame bytes in the aniv file>\n");
    return 2;
  }
  FILE* cache = OpenInputFile(argv[1]);
  if (!cache) return 1;
  uint8_t header[8];
  if (fread(header, 1, 8, cache) != 8) return 1;
  const uint32_t frames = SwapLong(header), points = SwapLong(header + 4);
  const size_t frameBytes = strtoul(argv[2], nullptr, 10);
  std::vector<uint8_t> read(12 * size_t{points}), written(frameBytes + 4, 0);
  OutputFile aniv((std::filesystem::path(argv[1]).parent_path() / "floor_a.3d").string());
  if (!SeekFile(cache, 8 + 4 * int64_t{frames}) || !aniv.Open() || fwrite(written.data(), 1, 4, aniv.Stream()) != 4)
    return 1;
  for (uint32_t frame = 0; frame < frames; frame++)
    if (fread(read.data(), 1, read.size(), cache) != read.size() ||
        fwrite(written.data(), 1, frameBytes, aniv.Stream()) != frameBytes)
      return 1;
  fclose(cache);
  const bool ok = fseek(aniv.Stream(), 0, SEEK_SET) == 0 && aniv.Close(fwrite(written.data(), 1, 4, aniv.Stream()) == 4) &&
                  aniv.Replace();
  return ok ? 0 : 1;
}
