// The script's '#' lines: sequences and rates, and the settings of the
// model and its class file.
#include <cmath>

#include "convert/convert.h"

void ApplyDirective(const char* line, int numFrames, ScriptSettings& script, Report& report) {
  std::vector<ClassSequence>& sequences = script.Sequences;
  if (const char* name = DirectiveArgument(line, "ANIM")) {
    if (sequences.size() >= MaxSequences) FatalError("Too many animation sequences - at most 128 are allowed!\n");
    if (HasControlCharacter(name)) FatalError("Invalid character in #ANIM name!\n");
    sequences.push_back({name, numFrames, 0, std::nullopt});
  } else if (const char* rate = DirectiveArgument(line, "FPS")) {
    if (sequences.empty()) {
      report.Warn("WARNING - #FPS line before any #ANIM line ignored!\n");
      return;
    }
    sequences.back().Rate = ReadRate(rate);
  } else if (const char* package = DirectiveArgument(line, "PACKAGE")) {
    if (!IsClassName(TrimBlanksAndTabs(package))) FatalError("Invalid package name in script!\n");
    script.Package = TrimBlanksAndTabs(package);
  } else if (const char* parent = DirectiveArgument(line, "EXPANDS")) {
    if (!IsClassName(TrimBlanksAndTabs(parent))) FatalError("Invalid parent class name in script!\n");
    script.Parent = TrimBlanksAndTabs(parent);
  } else if (const char* scale = DirectiveArgument(line, "SCALE")) {
    // Frames of one model cannot have two scales.
    if (script.ObjectLineRead) FatalError("#SCALE must come before the first object!\n");
    const double value = ReadDecimal(scale);
    if (!(value > 0 && std::isfinite(value))) FatalError("Invalid scale in script!\n");
    script.Scale = value;
  } else if (const char* lod = DirectiveArgument(line, "LOD")) {
    std::optional<LodSetting> setting = ReadLod(TrimBlanksAndTabs(lod));
    if (!setting) FatalError("Invalid LOD setting in script!\n");
    script.Lod = setting;
  }
}
