// The conversion script's rules, which the converter reads by and the
// extractor writes by: its magic, its lines, its names and the grammar of
// its directives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The #NOTIFY, #EXEC and #PROPERTY lines that a script may hold of each.
constexpr int MaxRepeatedLines = 1024;

// The words of text, apart by blanks and tabs.
std::vector<std::string_view> Words(std::string_view text);

// A number of #ORIGIN, #MESHSCALE and #NOTIFY: an optional '-', digits, and
// an optional '.' with digits; at most 31 characters.
bool IsScriptNumber(std::string_view text);

// A text of #EXEC and #PROPERTY: printable ASCII, at least one character.
bool IsScriptText(std::string_view text);

// The keys of #IMPORT and #TEXTURE: words KEY=value apart by single blanks,
// each KEY of ASCII letters, digits or '_', each value printable characters
// other than a blank. Their KEYs, or none when text is not such keys.
std::optional<std::vector<std::string_view>> ReadKeys(std::string_view text);

// Whether an #EXEC text would say what the converter writes for the mesh
// itself: one of its commands whose later words name the mesh, or for a
// texture import the name of one of the mesh's textures.
bool IsMeshOwnCommand(std::string_view text, std::string_view mesh);

// The key that a #PROPERTY text sets: before its first '=', without the
// blanks and tabs at either end.
std::string_view PropertyKey(std::string_view text);
