// The sequences that the sheet marks.
#include "preview.h"

std::vector<ClassSequence> MarkedSequences(ClassFile file, int frameCount) {
  std::erase_if(file.Sequences, [frameCount](const ClassSequence& sequence) { return sequence.StartFrame >= frameCount; });
  return std::move(file.Sequences);
}
