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
  // Frame 7 gives "<mesh>_0007.lwo"; past 9999 the number just grows, as in "_12345.lwo".
  snprintf(number, sizeof number, "_%04d.lwo", frame);
  return mesh + number;
}

std::string BaseObjectName(const std::string& mesh) {
  return mesh + ".lwo";
}

std::string CacheName(const std::string& mesh) {
  return mesh + ".mdd";
}

// A line that begins with ';' or '#' would be read as a comment or a
// directive.
static std::string ObjectLine(const std::string& name) {
  // A mesh "#x" gives "./#x_0000.lwo"; the names passed in always end in a suffix, so name[0]
  // exists.
  return name[0] == ';' || name[0] == '#' ? "./" + name : name;
}

static void CheckNames(const std::string& mesh, int frameCount, Warnings& warnings) {
  std::optional<ScriptNames> names = DeriveScriptNames(ScriptFileName(mesh));
  // Warns when the script's file name would not give this mesh back, or when the mesh holds a
  // control character.
  if (!names || names->MeshName != mesh || HasControlCharacter(mesh))
    warnings.push_back("WARNING - The converter cannot take the mesh name back from the script's name " +
                       ScriptFileName(mesh) + " (it holds \".mfs\" or a control character)");
  // Frame numbers only grow, and the last line with them.
  if (ObjectLine(ObjectName(mesh, frameCount - 1)).size() > MaxLineLength)
    warnings.push_back("WARNING - With this mesh name object lines pass " + std::to_string(MaxLineLength) +
                       " characters, which the converter cannot read");
}

std::string BuildScript(const std::string& mesh, const Model& model, const ClassFacts& facts, bool cache,
                        Warnings& warnings) {
  CheckNames(mesh, model.FrameCount, warnings);
  // The script opens with the magic line, followed by a comment line naming its writer.
  std::string script = std::string(ScriptMagic) + "\n";
  script += "; Written by mdlfab-extract. Object paths are relative to the directory mdlfab runs in.\n";
  // An empty argument writes no line, so class facts that are absent leave nothing in the script.
  auto put = [&](std::string_view keyword, std::string_view argument) {
    if (!argument.empty()) script += DirectiveLine(keyword, argument);
  };
  put("PACKAGE", facts.Package);
  put("EXPANDS", facts.Parent);
  put("LOD", facts.Lod);
  put("ORIGIN", facts.Origin);
  put("IMPORT", facts.Import);
  const VertexFormat& format = *model.Format;
  // MESHSCALE appears only when the class file's scale texts differ from the format's own,
  // compared text by text.
  if (facts.ScaleText && !std::equal(facts.ScaleText->begin(), facts.ScaleText->end(), format.MeshScale))
    put("MESHSCALE", (*facts.ScaleText)[0] + " " + (*facts.ScaleText)[1] + " " + (*facts.ScaleText)[2]);
  for (const auto& [slot, keys] : facts.TextureOptions) put("TEXTURE", std::to_string(slot) + " " + keys);
  for (const std::string& line : facts.ExecLines) put("EXEC", line);
  for (const std::string& line : facts.Properties) put("PROPERTY", line);
  size_t next = 0;
  // Writes each sequence starting at frame and moves next past it; since next only advances,
  // Sequences must be in StartFrame order, and one out of order stops every later one from being
  // written.
  auto putSequences = [&](int frame) {
    for (; next < facts.Sequences.size() && facts.Sequences[next].StartFrame == frame; next++) {
      const ScriptSequence& sequence = facts.Sequences[next];
      script += DirectiveLine("ANIM", sequence.Name);
      put("FPS", sequence.Rate);
      put("GROUP", sequence.Group);
      for (const std::string& notify : sequence.Notifies) put("NOTIFY", notify);
    }
  };
  if (!cache) {
    for (int frame = 0; frame < model.FrameCount; frame++) {
      putSequences(frame);
      script += ObjectLine(ObjectName(mesh, frame)) + "\n";
    }
    // Sequences that start at FrameCount come after the last object line.
    putSequences(model.FrameCount);
    return script;
  }
  // Cache frame k is model frame k + 1.
  putSequences(0);
  script += ObjectLine(BaseObjectName(mesh)) + "\n";
  int runStart = 1;
  // putRun covers model frames runStart to end - 1 as cache frames runStart - 1 to end - 2: with 5
  // frames and a sequence at 3, it writes CACHE 0 1, then CACHE 2 3; a sequence at frame 1 gives
  // an empty run and no line.
  auto putRun = [&](int end) {
    if (end > runStart)
      script += DirectiveLine("CACHE", QuotedWord(CacheName(mesh)) + " " + std::to_string(runStart - 1) + " " +
                                           std::to_string(end - 2));
    runStart = end;
  };
  for (int frame = 1; frame < model.FrameCount; frame++) {
    // A run of cache frames breaks wherever a sequence starts, so that sequence's ANIM lines fall
    // before its frames' CACHE line.
    if (next < facts.Sequences.size() && facts.Sequences[next].StartFrame == frame) {
      putRun(frame);
      putSequences(frame);
    }
  }
  putRun(model.FrameCount);
  putSequences(model.FrameCount);
  return script;
}

std::string ConvertBackCommand(const std::string& mesh, const VertexFormat& format) {
  // An argument that begins with '-' would be read as an option.
  std::string script = ScriptFileName(mesh);
  if (script[0] == '-') script = "./" + script;
  // An empty Option adds nothing, and the script name is quoted for the shell.
  return std::string("mdlfab ") + (*format.Option ? std::string(format.Option) + " " : "") + QuoteForShell(script);
}
