// Fuzzes the extractor's reading of a model and its class file, and the
// objects and script it builds from them: each input holds a data file, an
// aniv file and a class file, laid out as the preview target's.
#include <cstdint>

#include "extract.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModelBytes files;
  std::string classText;
  SplitPreviewInput(data, size, files, classText);
  Model model;
  try {
    model = ParseModel(files);
  } catch (const RunError&) {
    return 0;
  }
  Warnings warnings;
  const ClassFacts facts = ReadClassFacts(classText, "m", model.FrameCount, warnings);
  ChooseFormatByScale(model, facts);
  CheckModel(files, model, facts, warnings);
  const std::vector<ObjectSurface> surfaces = PlanSurfaces(model, facts, warnings);
  for (bool cache : {false, true}) BuildScript(facts.Mesh, model, facts, cache, warnings);
  BuildCache(model, facts);
  // The first frame's object and a later one's: the others differ from the
  // later one only in their vertices, and a model may have 65535 frames.
  BuildObject(model, surfaces, 0);
  BuildObject(model, surfaces, model.FrameCount - 1);
  ConvertBackCommand(facts.Mesh, *model.Format);
  return 0;
}
