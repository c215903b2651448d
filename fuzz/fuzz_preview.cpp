// Fuzzes the preview's model reader: each input holds a data file, an aniv
// file and a class file, split as PreviewInput lays them out.
#include <cstdint>

#include "fuzz_support.h"
#include "preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModelBytes files;
  std::string classText;
  SplitPreviewInput(data, size, files, classText);
  try {
    const Model model = ParseModel(files);
    MarkedSequences(ReadClassFile(classText, "m"), model.FrameCount);
  } catch (const RunError&) {
  }
  return 0;
}
