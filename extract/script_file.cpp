// The conversion script that turns the objects back into the model, and the
// command that runs it.
#include <algorithm>
#include <cstdio>

#include "core/core.h"
#include "core/platform.h"
#include "extract.h"
#include "script/script.h"

std::string ObjectName(const std::string& mesh, int frame) {
  char number[16];
  snprintf(number, sizeof number, "_%04d.lwo", frame);
  return mesh + number;
}

// A line that begins with ';' or '#' would be read as a comment or a
// directive.
static std::string ObjectLine(const std::string& mesh, int frame) {
  std::string name = ObjectName(mesh, frame);
  return name[0] == ';' || name[0] == '#' ? "./" + name : name;
}

std::string ScriptName(const std::string& mesh) {
  return mesh + ".mfs";
}

static void CheckNames(const std::string& mesh, int frameCount, Warnings& warnings) {
  std::optional<ScriptNames> names = DeriveScriptNames(ScriptName(mesh));
  if (!names || names->MeshName != mesh || HasControlCharacter(mesh))
    warnings.push_back("WARNING - The converter cannot take the mesh name back from the script's name " +
                       ScriptName(mesh) + " (it holds \".mfs\" or a control character)");
  // Frame numbers only grow, and the last line with them.
  if (ObjectLine(mesh, frameCount - 1).size() > MaxLineLength)
    warnings.push_back("WARNING - With this mesh name object lines pass " + std::to_string(MaxLineLength) +
                       " characters, which the converter cannot read");
}

std::string BuildScript(const std::string& mesh, const Model& model, const ClassFacts& facts, Warnings& warnings) {
  CheckNames(mesh, model.FrameCount, warnings);
  std::string script = "MDLFAB\n";
  script += "; Written by mdlfab-extract. Object paths are relative to the directory mdlfab runs in.\n";
  if (!facts.Package.empty()) script += "#PACKAGE " + facts.Package + "\n";
  if (!facts.Parent.empty()) script += "#EXPANDS " + facts.Parent + "\n";
  if (!facts.Lod.empty()) script += "#LOD " + facts.Lod + "\n";
  if (!facts.Origin.empty()) script += "#ORIGIN " + facts.Origin + "\n";
  if (!facts.Import.empty()) script += "#IMPORT " + facts.Import + "\n";
  const VertexFormat& format = *model.Format;
  if (facts.ScaleText && !std::equal(facts.ScaleText->begin(), facts.ScaleText->end(), format.MeshScale))
    script += "#MESHSCALE " + (*facts.ScaleText)[0] + " " + (*facts.ScaleText)[1] + " " + (*facts.ScaleText)[2] + "\n";
  for (const auto& [slot, keys] : facts.TextureOptions) script += "#TEXTURE " + std::to_string(slot) + " " + keys + "\n";
  for (const std::string& line : facts.ExecLines) script += "#EXEC " + line + "\n";
  for (const std::string& line : facts.Properties) script += "#PROPERTY " + line + "\n";
  size_t next = 0;
  auto putSequences = [&](int frame) {
    for (; next < facts.Sequences.size() && facts.Sequences[next].StartFrame == frame; next++) {
      const ScriptSequence& sequence = facts.Sequences[next];
      script += "#ANIM " + sequence.Name + "\n";
      if (!sequence.Rate.empty()) script += "#FPS " + sequence.Rate + "\n";
      if (!sequence.Group.empty()) script += "#GROUP " + sequence.Group + "\n";
      for (const std::string& notify : sequence.Notifies) script += "#NOTIFY " + notify + "\n";
    }
  };
  for (int frame = 0; frame < model.FrameCount; frame++) {
    putSequences(frame);
    script += ObjectLine(mesh, frame) + "\n";
  }
  putSequences(model.FrameCount);
  return script;
}

std::string ConvertBackCommand(const std::string& mesh, const VertexFormat& format) {
  // An argument that begins with '-' would be read as an option.
  std::string script = ScriptName(mesh);
  if (script[0] == '-') script = "./" + script;
  return std::string("mdlfab ") + (*format.Option ? std::string(format.Option) + " " : "") + QuoteForShell(script);
}
