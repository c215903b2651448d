// The conversion script's rules, which the converter reads by and the
// extractor writes by: its magic, its lines, its names and the grammar of
// its directives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "classfile/class_file.h"

// A script begins with these six characters.
constexpr char ScriptMagic[] = "MDLFAB";
// A script's path holds it; the mesh name ends before it.
constexpr char ScriptExtension[] = ".mfs";

// A script line holds at most this many characters; the rest of a longer
// one is read as the next line.
constexpr int MaxLineLength = 254;

// The sequences a script may open.
constexpr int MaxSequences = 128;

// Names that a run takes from its script path.
struct ScriptNames {
  std::string DataPath;
  std::string AnivPath;
  std::string MeshName;
};

// None when the path's last component holds no ".mfs".
std::optional<ScriptNames> DeriveScriptNames(std::string_view scriptPath);

// The argument of a '#' line whose keyword follows the '#' directly: the
// text after the one character that follows the keyword. Null when the line
// is no such directive.
const char* DirectiveArgument(const char* line, const char* keyword);

// #FPS: the leading decimal number, kept as a 32-bit float.
float ReadRate(const char* text);

// A name for the class file's package or parent class: an ASCII letter or
// '_', then letters, digits or '_', at most 63 characters.
bool IsClassName(std::string_view text);

// #LOD: "off", or a style of 0 to 255 and an optional frame of 0 to 65535 in
// decimal digits, apart by blanks or tabs; none when text is neither.
std::optional<LodSetting> ReadLod(std::string_view text);
