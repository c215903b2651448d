// What end-to-end tests of mdlfab share: running it and the fixed texts it prints.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model_bytes.h"
#include "tool_run.h"

inline const std::string Banner =
    "\nLWO to Unreal 3D model converter\nVersion 2.7 Wed Mar 24 16:38:24 1999\n\nHigh precision models enabled!\n\n";

inline const std::string SurfaceTableHeading =
    "\nSurface Table\n=============\nNum File                           Attributes\n"
    "--- ------------------------------ ---------------------------------------\n";

inline const std::string NoTextureWarning = "\nWARNING - No texture mapping information found!\n";

// A file of the shared real samples, or an empty path when they are not
// there (a clone on its own); tests that need one skip then.
inline fs::path RealData(const std::string& name) {
  fs::path path = fs::path(MDLFAB_REALDATA) / name;
  return fs::exists(path) ? path : fs::path();
}

#define SKIP_WITHOUT_REAL_DATA(path) \
  if ((path).empty()) GTEST_SKIP() << "the shared real samples (" MDLFAB_REALDATA ") are not here"

// What assimp writes of a model as Wavefront OBJ: positions, texture
// coordinates, and faces whose corners index them (-1: none).
struct ObjCorner {
  int Position, TexCoord;
};
struct ObjFile {
  std::vector<std::array<double, 3>> Positions;
  std::vector<std::array<double, 2>> TexCoords;
  std::vector<std::vector<ObjCorner>> Faces;
};

inline ObjFile ReadObj(const fs::path& path) {
  ObjFile obj;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "v") {
      std::array<double, 3> p{};
      words >> p[0] >> p[1] >> p[2];
      obj.Positions.push_back(p);
    } else if (kind == "vt") {
      std::array<double, 2> t{};
      words >> t[0] >> t[1];
      obj.TexCoords.push_back(t);
    } else if (kind == "f") {
      std::vector<ObjCorner> face;
      for (std::string corner; words >> corner;) {
        size_t slash = corner.find('/');
        int texCoord = slash == std::string::npos || corner[slash + 1] == '/' ? 0 : std::stoi(corner.substr(slash + 1));
        face.push_back({std::stoi(corner) - 1, texCoord - 1});
      }
      obj.Faces.push_back(face);
    }
  }
  return obj;
}

// The tool under test: the Linux build, or the Windows build run under Wine
// when MDLFAB_TOOL names its .exe. The same cases run against both.
inline const char* WindowsTool() {
  const char* tool = getenv("MDLFAB_TOOL");
  return tool && std::string_view(tool).ends_with(".exe") ? tool : nullptr;
}

// For the cases that test the Linux file system or the Linux process.
#define SKIP_FOR_WINDOWS_BUILD(why) \
  if (WindowsTool()) GTEST_SKIP() << "Linux only: " why

// Runs one of the programs under test: the Linux build's, or the Windows
// build's beside the tool's .exe under Wine.
inline RunResult RunTool(const char* linuxPath, const char* windowsName, const fs::path& dir,
                         const std::vector<std::string>& args, const std::string& input = "") {
  if (const char* exe = WindowsTool()) {
    std::vector<std::string> wineArgs = {(fs::path(exe).parent_path() / windowsName).string()};
    wineArgs.insert(wineArgs.end(), args.begin(), args.end());
    // Under load, Wine now and then fails to start a program: status 1 and
    // not a byte of output, which none of the programs ends with.
    RunResult run = RunProgram(FindProgram("wine"), dir, wineArgs, input);
    for (int retry = 0; retry < 2 && run.Status == 1 && run.Out.empty() && run.Err.empty(); retry++)
      run = RunProgram(FindProgram("wine"), dir, wineArgs, input);
    return run;
  }
  return RunProgram(linuxPath, dir, args, input);
}

// mdlfab writes nothing to standard error; anything there (a sanitizer's
// report, say) fails the test.
inline RunResult RunMdlfab(const fs::path& dir, const std::vector<std::string>& args, const std::string& input = "") {
  RunResult run = RunTool(MDLFAB_PATH, "mdlfab.exe", dir, args, input);
  EXPECT_EQ(run.Err, "");
  return run;
}

inline RunResult RunMdlfab(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "") {
  return RunMdlfab(dir.Path(), args, input);
}

inline RunResult RunExtract(const fs::path& dir, const std::vector<std::string>& args) {
  return RunTool(MDLFAB_EXTRACT_PATH, "mdlfab-extract.exe", dir, args);
}

// The names in a directory, sorted: what a run left there, scratch files
// included.
inline std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A script: the magic, then one line per entry, each ended by LF.
inline std::string Script(const std::vector<std::string>& lines) {
  std::string text = "MDLFAB\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Writes the lines as the script s.mfs in dir and converts it with the options.
inline RunResult ConvertLines(const TempDir& dir, const std::vector<std::string>& lines,
                              const std::vector<std::string>& options = {}) {
  WriteFile(dir / "s.mfs", Script(lines));
  std::vector<std::string> args = options;
  args.push_back("s.mfs");
  return RunMdlfab(dir, args);
}

// The text between the first occurrence of from and the next of to, from included.
inline std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  size_t start = text.find(from);
  if (start == std::string::npos) return "<" + from + " not found>";
  size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Lays the objects out in dir as a.lwo, b.lwo, ... with a script s.mfs that
// lists them in order; returns the arguments that convert it with the options.
inline std::vector<std::string> LayOutObjects(const TempDir& dir, const std::vector<lwob::Bytes>& objects,
                                              const std::vector<std::string>& options) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < objects.size(); i++) {
    lines.push_back(std::string(1, static_cast<char>('a' + i)) + ".lwo");
    WriteFile(dir / lines.back(), objects[i]);
  }
  WriteFile(dir / "s.mfs", Script(lines));
  std::vector<std::string> args = options;
  args.push_back("s.mfs");
  return args;
}

inline RunResult ConvertObjects(const TempDir& dir, const std::vector<lwob::Bytes>& objects,
                                const std::vector<std::string>& options = {}) {
  return RunMdlfab(dir, LayOutObjects(dir, objects, options));
}

// Surface names whose tags give count different attribute bytes: the bits
// of 0, 1, 2 ... chose among five flags. Such surfaces share no slot.
inline std::vector<std::string> SurfacesOfDistinctAttributes(int count) {
  static const char* const flags[] = {"_MD", "_PH", "_UL", "_FL", "_RF"};
  std::vector<std::string> names;
  for (int i = 0; i < count; i++) {
    std::string name = "S" + std::to_string(i);
    for (int bit = 0; bit < 5; bit++)
      if (i >> bit & 1) name += flags[bit];
    names.push_back(name);
  }
  return names;
}

// A square about the origin in the XY plane, and its centre.
inline const std::vector<lwob::Point> CentredSquare = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}};

// A small valid object: a tetrahedron of four triangles on surface 1.
inline lwob::Bytes Tetrahedron(float scale = 1.0f) {
  return lwob::Writer()
      .Surfaces({"Body"})
      .Points({{0, 0, 0}, {scale, 0, 0}, {0, scale, 0}, {0, 0, scale}})
      .Triangles({{0, 1, 2, 1}, {0, 3, 1, 1}, {0, 2, 3, 1}, {1, 3, 2, 1}})
      .Build();
}
