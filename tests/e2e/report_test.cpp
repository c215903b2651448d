/*
 * End-to-end tests of the report the converter prints and the Unreal class file it writes for a
 * mesh. Each test builds LightWave objects with the lwob Writer, usually through TexturedObject
 * and Spanning. Convert then writes them with a script into a fresh temporary directory, runs the
 * tool there and reads back the .uc file named after the mesh. Lines and LineStarting split that
 * file on CR LF so single lines can be compared, while console output is matched by its end or by
 * the slice between two markers. A Conversion holds the directory, run result and class text of
 * one run, so each case of a table gets its own.
 */
#include <gtest/gtest.h>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

// Two points that span the given bounds, in object units and output axes
// (output X is the object's -X, output Y its Z, output Z its Y).
static std::vector<lwob::Point> Spanning(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
  // Each point lists the object's X, Y, Z. For Spanning(-16, -12, 0, 20, 12, 24) they are (16, 0,
  // -12) and (-20, 24, 12): negated X spans -16 to 20, Z spans -12 to 12 and Y spans 0 to 24,
  // which is the report's box.
  return {{-minX, minZ, minY}, {-maxX, maxZ, maxY}};
}

// A base frame with the given surface names and UVIM entries (none: no UVIM
// chunk) whose first triangle has a texture mapping.
static Bytes TexturedObject(const std::vector<std::string>& surfaces, const std::vector<std::string>& images,
                            const std::vector<lwob::Point>& points) {
  Writer object;
  // The one triangle uses points 0, 1 and 0 again, and its fourth value 1 picks the first surface
  // in LWOB's one-based numbering; the UVCV record maps triangle index 0.
  object.Surfaces(surfaces).Points(points).Triangles({{0, 1, 0, 1}}).UVCV({{0, {0.5f, 0.5f, 0.5f}, {0, 0, 0}}});
  // With no images no UVIM chunk is written at all, not an empty one; several tests use this for
  // surfaces without a texture name.
  if (!images.empty()) object.UVIM(images);
  return object.Build();
}

// Holds one run: the temporary directory it works in, what it printed and its exit status, and the
// class file's text. Tests fill it through Convert.
struct Conversion {
  TempDir Dir;
  RunResult Run;
  std::string ClassFile;
};

// Writes the objects as o0.lwo, o1.lwo, ..., then the script, whose lines may
// name them as "#0", "#1", ...; converts and reads the class file.
static void Convert(Conversion& c, const std::string& scriptName, const std::vector<Bytes>& objects,
                    std::vector<std::string> lines, const std::string& meshName) {
  // Objects are named by their position, so the script line "#0" refers to objects[0].
  for (size_t i = 0; i < objects.size(); i++) WriteFile(c.Dir / ("o" + std::to_string(i) + ".lwo"), objects[i]);
  // Only a '#' followed by a digit is a reference, so "#ANIM Idle" passes through unchanged and
  // "#12" becomes "o12.lwo". For a lone "#", line[1] is the string's terminating null, so no digit
  // is found.
  for (std::string& line : lines)
    if (line[0] == '#' && isdigit(static_cast<unsigned char>(line[1]))) line = "o" + line.substr(1) + ".lwo";
  WriteFile(c.Dir / scriptName, Script(lines));
  // The tool runs inside the directory and is given only the script's name, so the object names in
  // the script resolve against that directory.
  c.Run = RunMdlfab(c.Dir, {scriptName});
  // Callers pass the script name without .mfs as meshName. ClassFileThatCannotBeWritten passes a
  // name that is never written and does not use ClassFile.
  c.ClassFile = ReadFile(c.Dir / (meshName + ".uc"));
}

// The lines of a class file, each of which must end with CR LF.
static std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each pass takes the text up to the next CR LF and resumes two characters later. For
  // "a\r\nb\r\n" it yields "a" and "b" and leaves start at 6, the text's size.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // A last line ending only in LF, or text with no line end, leaves start short of the size and
  // fails here. This is how the tests check that every line ends in CR LF.
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// Returns the first line with the prefix, or a sentinel naming it, so an absent line fails
// EXPECT_EQ with a readable value and absence can be asserted against that sentinel. Being a
// prefix test, "NUM=1" would also match a "NUM=10" line that came first.
static std::string LineStarting(const std::string& text, const std::string& start) {
  for (const std::string& line : Lines(text))
    if (line.starts_with(start)) return line;
  return "<no line starting " + start + ">";
}

// The script makes frame 0 the one-frame Idle sequence and frames 1 to 8 the Open sequence at 15
// per second, nine frames in all, each converted from the same object.
TEST(Report, CrateExampleByteForByte) {
  Conversion c;
  Bytes crate = TexturedObject({"Side", "Top"}, {"C:\\Skins\\CrateSide.pcx", "CrateTop.pcx"},
                               Spanning(-16, -12, 0, 20, 12, 24));
  std::vector<std::string> lines = {"#ANIM Idle", "#0", "#ANIM Open", "#FPS 15"};
  for (int i = 0; i < 8; i++) lines.push_back("#0");
  Convert(c, "Crate.mfs", {crate}, lines, "Crate");
  // Texture paths lose their directory: C:\Skins\CrateSide.pcx becomes Models\CrateSide.pcx. Here
  // the collision height is half the Z span 0 to 24, so 12, and the radius is the largest |X| or
  // |Y|, so 20.
  std::string expected =
      "//=============================================================================\r\n"
      "// Crate.\r\n"
      "//=============================================================================\r\n"
      "class Crate expands Decoration;\r\n"
      "\r\n"
      "#forceexec MESH IMPORT MESH=Crate ANIVFILE=Models\\Crate_a.3d DATAFILE=Models\\Crate_d.3d\r\n"
      "\r\n"
      "#forceexec MESH SEQUENCE MESH=Crate            SEQ=All              STARTFRAME=0   NUMFRAMES=9\r\n"
      "#forceexec MESH SEQUENCE MESH=Crate            SEQ=Still            STARTFRAME=0   NUMFRAMES=1\r\n"
      "#forceexec MESH SEQUENCE MESH=Crate            SEQ=Idle             STARTFRAME=0   NUMFRAMES=1  \r\n"
      "#forceexec MESH SEQUENCE MESH=Crate            SEQ=Open             STARTFRAME=1   NUMFRAMES=8   RATE=15\r\n"
      "\r\n"
      "#forceexec MESHMAP SCALE MESHMAP=Crate X=0.00390625 Y=0.00390625 Z=0.00390625\r\n"
      "#forceexec TEXTURE IMPORT NAME=CrateTex0  FILE=Models\\CrateSide.pcx GROUP=Skins\r\n"
      "#forceexec TEXTURE IMPORT NAME=CrateTex1  FILE=Models\\CrateTop.pcx GROUP=Skins\r\n"
      "#forceexec MESHMAP SETTEXTURE MESHMAP=Crate NUM=0  TEXTURE=CrateTex0\r\n"
      "#forceexec MESHMAP SETTEXTURE MESHMAP=Crate NUM=1  TEXTURE=CrateTex1\r\n"
      "\r\n"
      "defaultproperties\r\n"
      "{\r\n"
      "\tbStatic=False\r\n"
      "\tClass=Tavrin.Crate\r\n"
      "\tMesh=Tavrin.Crate\r\n"
      "\tDrawType=DT_Mesh\r\n"
      "\tCollisionHeight=+00012.000000\r\n"
      "\tCollisionRadius=+00020.000000\r\n"
      "}\r\n";
  EXPECT_EQ(c.ClassFile, expected);
  EXPECT_EQ(c.Run.Status, 0);
  // The report ends with the last frame, the surface table of texture names without directory or
  // extension, and the frame count. Then come the box and one warning, because Z runs from 0
  // instead of symmetrically about it.
  EXPECT_TRUE(c.Run.Out.ends_with("Converting o0.lwo as frame 8...\n" + SurfaceTableHeading +
                                  "00  CrateSide                      \n"
                                  "01  CrateTop                       \n"
                                  "\n9 frames -- 2 vertices and 1 tris per frame\n"
                                  "Bounding box - (-16.000,-12.000,0.000) - (20.000,12.000,24.000)\n"
                                  "    WARNING - Model not centered!\n"
                                  "\n1 WARNING!\n"))
      << c.Run.Out;
}

TEST(Report, SurfaceTableExample) {
  Conversion c;
  // Surface name suffixes become labels: _CL_UL lists MASKED and UNLIT, and _LU_NS lists
  // TRANSLUCENT and NO FILTERING. The texture "NULL" shows as (null).
  Bytes object = TexturedObject({"Side_CL_UL", "Top", "Misc_LU_NS"}, {"C:\\tex\\CrateSide.pcx", "CrateTop.pcx", "NULL"},
                                Spanning(-16, -12, 0, 20, 12, 24));
  Convert(c, "s.mfs", {object}, {"#0"}, "s");
  // Each row gives the texture name padded to 30 columns plus a blank, then the labels, each
  // followed by a comma and a blank.
  EXPECT_EQ(Between(c.Run.Out, SurfaceTableHeading, "\n1 frames"), SurfaceTableHeading +
                                                                        "00  CrateSide                      MASKED, UNLIT, \n"
                                                                        "01  CrateTop                       \n"
                                                                        "02  (null)                         TRANSLUCENT, NO FILTERING, \n");
  EXPECT_TRUE(c.Run.Out.ends_with("Bounding box - (-16.000,-12.000,0.000) - (20.000,12.000,24.000)\n"
                                  "    WARNING - Model not centered!\n\n1 WARNING!\n"));
  // A surface without a texture name imports none; the others keep their numbers.
  EXPECT_EQ(LineStarting(c.ClassFile, "#forceexec TEXTURE IMPORT NAME=sTex2"),
            "<no line starting #forceexec TEXTURE IMPORT NAME=sTex2>");
  EXPECT_EQ(LineStarting(c.ClassFile, "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=2"),
            "<no line starting #forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=2>");
  EXPECT_EQ(LineStarting(c.ClassFile, "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=1"),
            "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=1  TEXTURE=sTex1");
}

TEST(Report, SurfaceRowsAndLabels) {
  Conversion c;
  std::vector<std::string> surfaces = {"A_DD_LU", "B_DD_LU_CL_MD_PH_UL_FL_RF_NS", "C", "D", "E", "F",
                                       "G",       "H",                           "I", "J", "K_FL", "L"};
  // Names of 30 and 31 characters test the 30-column field: the longer one overflows it instead of
  // being cut. The empty name prints as blanks, unlike "NULL", which prints as (null).
  std::vector<std::string> images = {"A", std::string(30, 'x'), std::string(31, 'y'), "", "NULL", "F",
                                     "G", "H",                  "I",                  "J", "K.pcx", "L.pcx"};
  Convert(c, "s.mfs", {TexturedObject(surfaces, images, Spanning(-1, -1, -1, 1, 1, 1))}, {"#0"}, "s");
  std::string table = Between(c.Run.Out, SurfaceTableHeading, "\n1 frames");
  EXPECT_EQ(table, SurfaceTableHeading + "00  A                              MASKED, \n"
                                         "01  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx MASKED, MODULATED, PLACEHOLDER, UNLIT, "
                                         "FLAT SHADED, ENVIRONMENT MAPPED, NO FILTERING, \n"
                                         "02  yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy \n"
                                         "03                                 \n"
                                         "04  (null)                         \n"
                                         "05  F                              \n"
                                         "06  G                              \n"
                                         "07  H                              \n"
                                         "08  I                              \n"
                                         "09  J                              \n"
                                         "10  K                              FLAT SHADED, \n"
                                         "11  L                              \n");
  // Numbers below 10 are padded to two columns. So sTex10 and NUM=11 are followed by one blank,
  // where sTex0 and NUM=1 have two; the extension of K.pcx stays in the file name.
  EXPECT_EQ(LineStarting(c.ClassFile, "#forceexec TEXTURE IMPORT NAME=sTex10"),
            "#forceexec TEXTURE IMPORT NAME=sTex10 FILE=Models\\K.pcx GROUP=Skins");
  // An empty texture name imports nothing, as an absent one.
  EXPECT_EQ(LineStarting(c.ClassFile, "#forceexec TEXTURE IMPORT NAME=sTex3"),
            "<no line starting #forceexec TEXTURE IMPORT NAME=sTex3>");
  EXPECT_EQ(LineStarting(c.ClassFile, "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=3"),
            "<no line starting #forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=3>");
  EXPECT_EQ(LineStarting(c.ClassFile, "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=11"),
            "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=11 TEXTURE=sTex11");
  // The import line names the animation and data files after the mesh, with _a.3d and _d.3d under
  // Models.
  EXPECT_EQ(LineStarting(c.ClassFile, "#forceexec MESH IMPORT"),
            "#forceexec MESH IMPORT MESH=s ANIVFILE=Models\\s_a.3d DATAFILE=Models\\s_d.3d");
}

TEST(Report, ZeroTexForAtMostOneSurface) {
  // Each case pairs the surface names with whether the MESH IMPORT line must end in ZEROTEX=1: yes
  // for zero or one surface, no for two.
  const std::pair<std::vector<std::string>, bool> cases[] = {{{}, true}, {{"A"}, true}, {{"A", "B"}, false}};
  for (const auto& [surfaces, zeroTex] : cases) {
    Conversion c;
    std::vector<std::string> images(surfaces.size(), "Skin.pcx");
    Bytes object = TexturedObject(surfaces, images, {{0, 0, 0}, {1, 0, 0}});
    // TexturedObject's triangle names surface 1, which an object without surfaces lacks. That case
    // is replaced by one point and a triangle that repeats it.
    if (surfaces.empty()) object = Writer().Points({{0, 0, 0}}).Triangles({{0, 0, 0, 0}}).Build();
    Convert(c, "s.mfs", {object}, {"#0"}, "s");
    std::vector<std::string> lines = Lines(c.ClassFile);
    // Index 5 is the MESH IMPORT line, after the three header lines, the class line and a blank.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[5].ends_with(" ZEROTEX=1"), zeroTex) << surfaces.size();
    size_t imports = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("#forceexec TEXTURE IMPORT") || line.starts_with("#forceexec MESHMAP SETTEXTURE");
    });
    // Every surface here has a texture name, so each must give one TEXTURE IMPORT and one
    // SETTEXTURE line.
    EXPECT_EQ(imports, 2 * surfaces.size());
  }
}

TEST(Report, SequencesAndRates) {
  Conversion c;
  Bytes object = Writer().Points({{0, 0, 0}}).Triangles({}).Build();
  std::string longName = "AVeryLongSequenceName";
  // Frames fall to sequences in script order: Zero takes frame 0, Half frames 1 and 2, Fast frame
  // 3 and Back frame 4. Empty, Slow and the last sequence take none, so All counts five frames. An
  // #FPS of 0 or -5 gives no RATE, and 1e6 and 0.000015 print with three-digit exponents.
  Convert(c, "ALongerMeshNameHere.mfs", {object},
          {"#ANIM Empty", "#ANIM Zero", "#FPS 0", "#0", "#ANIM Half", "#FPS 12.5", "#0", "#0", "#ANIM Fast",
           "#FPS 1e6", "#0", "#ANIM Slow", "#FPS 0.000015", "#ANIM Back", "#FPS -5", "#0", "#ANIM " + longName,
           "#FPS 29.97"},
          "ALongerMeshNameHere");
  std::vector<std::string> lines = Lines(c.ClassFile);
  const std::string m = "#forceexec MESH SEQUENCE MESH=ALongerMeshNameHere ";
  // Mesh and sequence names are padded to 16 columns plus a blank, and longer ones overflow. A
  // named sequence pads NUMFRAMES to three columns, so one without a rate keeps two trailing
  // blanks.
  const std::vector<std::string> expected = {
      m + "SEQ=All              STARTFRAME=0   NUMFRAMES=5",
      m + "SEQ=Still            STARTFRAME=0   NUMFRAMES=1",
      m + "SEQ=Empty            STARTFRAME=0   NUMFRAMES=0  ",
      m + "SEQ=Zero             STARTFRAME=0   NUMFRAMES=1  ",
      m + "SEQ=Half             STARTFRAME=1   NUMFRAMES=2   RATE=12.5",
      m + "SEQ=Fast             STARTFRAME=3   NUMFRAMES=1   RATE=1e+006",
      m + "SEQ=Slow             STARTFRAME=4   NUMFRAMES=0   RATE=1.5e-005",
      m + "SEQ=Back             STARTFRAME=4   NUMFRAMES=1  ",
      m + "SEQ=AVeryLongSequenceName STARTFRAME=5   NUMFRAMES=0   RATE=29.97",
  };
  // Sequence lines begin at index 7, after the MESH IMPORT line and its blank, and a blank line
  // must follow the last one.
  ASSERT_GE(lines.size(), 7 + expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 7 + expected.size()), expected);
  EXPECT_EQ(lines[7 + expected.size()], "");
}

TEST(Report, CollisionSizeAndBoundingBox) {
  struct Case {
    std::vector<std::vector<lwob::Point>> Frames;  // the points of each frame
    std::string Box;                               // the bounding-box report
    std::string Height, Radius;
  };
  const std::string notCentred = "    WARNING - Model not centered!\n";
  // In every case the height is half the Z span and the radius the largest |X| or |Y|. In the
  // first case, Z from -12 to 12 gives 12, and X = 30 gives 30.
  const Case cases[] = {
      {{Spanning(-10, -20, -12, 30, 5, 12)},
       "Bounding box - (-10.000,-20.000,-12.000) - (30.000,5.000,12.000)\n" + notCentred, "+00012.000000",
       "+00030.000000"},
      {{Spanning(-5, -5, -5, 5, 5, 5)}, "Bounding box - (-5.000,-5.000,-5.000) - (5.000,5.000,5.000)\n",
       "+00005.000000", "+00005.000000"},
      // Standing on Z = 0 is off centre although X and Y are symmetric.
      {{Spanning(-5, -5, 0, 5, 5, 10)}, "Bounding box - (-5.000,-5.000,0.000) - (5.000,5.000,10.000)\n" + notCentred,
       "+00005.000000", "+00005.000000"},
      // A flat axis counts as centred wherever its plane lies.
      {{Spanning(-5, 3, -1, 5, 3, 1)}, "Bounding box - (-5.000,3.000,-1.000) - (5.000,3.000,1.000)\n",
       "+00001.000000", "+00005.000000"},
      {{{{0, 0, 0}}}, "Bounding box - (0.000,0.000,0.000) - (0.000,0.000,0.000)\n", "+00000.000000",
       "+00000.000000"},
      // One and sixteen output units; halves of the radius rounded away from zero.
      {{Spanning(-10.0078125f, -0.0625f, -0.00390625f, 0, 0.0625f, 0.00390625f)},
       "Bounding box - (-10.008,-0.063,-0.004) - (0.000,0.063,0.004)\n" + notCentred, "+00000.003906",
       "+00010.007813"},
      // A later frame that reaches further widens the bounds; one inside leaves them.
      {{Spanning(-1, -1, -1, 1, 1, 1), Spanning(-2, -1, -1, 1, 3, 1), Spanning(0, 0, 0, 0, 0, 0)},
       "Bounding box - (-2.000,-1.000,-1.000) - (1.000,3.000,1.000)\n" + notCentred, "+00001.000000",
       "+00003.000000"},
  };
  for (const Case& test : cases) {
    Conversion c;
    std::vector<Bytes> objects;
    std::vector<std::string> lines;
    for (const auto& points : test.Frames) {
      // Each object, even one with an empty triangle list, is one frame, named #0, #1 and so on in
      // order.
      objects.push_back(Writer().Points(points).Triangles({}).Build());
      lines.push_back("#" + std::to_string(objects.size() - 1));
    }
    Convert(c, "s.mfs", objects, lines, "s");
    // The slice runs from "Bounding box" up to the blank line, without its two line ends, so one
    // line end is added back before comparing.
    EXPECT_EQ(Between(c.Run.Out, "Bounding box", "\n\n") + "\n", test.Box);
    EXPECT_EQ(LineStarting(c.ClassFile, "\tCollisionHeight="), "\tCollisionHeight=" + test.Height);
    EXPECT_EQ(LineStarting(c.ClassFile, "\tCollisionRadius="), "\tCollisionRadius=" + test.Radius);
  }
}

TEST(Report, WarningSummaryCountsEveryWarning) {
  Bytes centred = TexturedObject({"S"}, {}, Spanning(-1, -1, -1, 1, 1, 1));
  Bytes offCentre = TexturedObject({"S"}, {}, Spanning(0, 0, 0, 1, 1, 1));
  // Spanning 200 units in X, this object draws a second warning on top of the off-centre one.
  Bytes overflowingOffCentre = TexturedObject({"S"}, {}, Spanning(0, 0, 0, 200, 1, 1));
  // An object line that gives no frame makes the animation a frame shorter.
  Bytes noFrame = Writer().Points({{0, 0, 0}}).Build();
  // Each noFrame line adds one warning, so two of them between centred objects count two.
  const std::pair<std::vector<Bytes>, std::string> cases[] = {
      {{centred}, "\nSuccess!\n"},
      {{offCentre}, "\n1 WARNING!\n"},
      {{overflowingOffCentre}, "\n2 WARNINGS!\n"},
      {{centred, noFrame}, "\n1 WARNING!\n"},
      {{centred, noFrame, noFrame, centred}, "\n2 WARNINGS!\n"},
  };
  for (const auto& [objects, summary] : cases) {
    Conversion c;
    std::vector<std::string> lines;
    for (size_t i = 0; i < objects.size(); i++) lines.push_back("#" + std::to_string(i));
    Convert(c, "s.mfs", objects, lines, "s");
    EXPECT_TRUE(c.Run.Out.ends_with(summary)) << c.Run.Out;
  }
}

// The class file is written before the verdict: one that cannot be written
// takes the fatal path, and the run never says "Success!".
TEST(Report, ClassFileThatCannotBeWrittenStopsRunBeforeVerdict) {
  const std::vector<std::string> ways = {"directory", "full device"};
  for (const std::string& way : ways) {
    // On Linux, /dev/full opens but its writes fail for lack of space, while a directory in the
    // file's place fails at the open. Both must lead to the same message.
    if (way == "full device" && WindowsTool()) continue;  // a link to /dev/full: Linux only
    Conversion c;
    if (way == "directory")
      fs::create_directory(c.Dir / "s.uc");
    else
      fs::create_symlink("/dev/full", c.Dir / "s.uc");
    Bytes object = TexturedObject({"S"}, {}, Spanning(-1, -1, -1, 1, 1, 1));
    // The mesh name passed here is never read back. Only the output, the status and the directory
    // listing are checked.
    Convert(c, "s.mfs", {object}, {"#0"}, "nothing");
    EXPECT_TRUE(c.Run.Out.ends_with(
        "Bounding box - (-1.000,-1.000,-1.000) - (1.000,1.000,1.000)\n"
        "Can't open .UC file for writing - either the file is write-protected or the disk is full!\n\n"))
        << way << c.Run.Out;
    EXPECT_EQ(c.Run.Out.find("Success!"), std::string::npos);
    EXPECT_EQ(c.Run.Status, 255) << way;
    // Only the inputs and the blocking s.uc remain, so the failed run leaves no animation or data
    // file behind.
    EXPECT_EQ(FilesIn(c.Dir.Path()), (std::vector<std::string>{"o0.lwo", "s.mfs", "s.uc"})) << way;
  }
  // With -w the fatal path pauses.
  Conversion paused;
  fs::create_directory(paused.Dir / "s.uc");
  WriteFile(paused.Dir / "a.lwo", TexturedObject({"S"}, {}, Spanning(-1, -1, -1, 1, 1, 1)));
  WriteFile(paused.Dir / "s.mfs", Script({"a.lwo"}));
  // With "k" supplied for the key press, the run prints the prompt after the fatal message and
  // still exits with status 255.
  RunResult run = RunMdlfab(paused.Dir, {"-w", "s.mfs"}, "k");
  EXPECT_TRUE(run.Out.ends_with("the disk is full!\n\n\n<<Press any key to exit>>\n")) << run.Out;
  EXPECT_EQ(run.Status, 255);
}

TEST(Report, ClassFileReplacesAnEarlierOne) {
  Conversion c;
  // An earlier s.uc of 5000 bytes must be replaced, not written over in place. A leftover tail of
  // x's would fail the ending check below.
  WriteFile(c.Dir / "s.uc", std::string(5000, 'x'));
  Convert(c, "s.mfs", {TexturedObject({"S"}, {}, Spanning(-1, -1, -1, 1, 1, 1))}, {"#0"}, "s");
  EXPECT_TRUE(c.ClassFile.starts_with("//====")) << c.ClassFile;
  EXPECT_TRUE(c.ClassFile.ends_with("}\r\n"));
}
