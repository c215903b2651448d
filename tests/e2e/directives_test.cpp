/*
 * Writes small LightWave objects and scripts of # directives into temporary directories, runs
 * mdlfab on them and checks the class file s.uc, the aniv file s_a.3d and the printed warnings and
 * errors. Scripted does each run: it writes a.lwo and s.mfs, passes any options before the script
 * path and keeps the result. Square is the default object, textured with two images. Every script
 * is named s, so the outputs are s.uc, s_a.3d and s_d.3d.
 */
#include <gtest/gtest.h>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

// Output of any run of s.mfs before its first line takes effect; bad directives are expected right
// after it.
static const std::string Parsing = Banner + "Parsing script s.mfs...\n";

// A textured square of two surfaces, 16 units across, standing on Z = 0
// in output axes (the object's Y).
static Bytes Square() {
  // Points span -8 to 8 in X and Z and 0 to 16 in Y, reported as the box (-8,-8,0) - (8,8,16) with
  // a not-centered warning; its two images become sTex0 and sTex1 in the class file.
  return Writer()
      .Surfaces({"Side", "Top_DD"})
      .Points({{-8, 0, -8}, {8, 0, -8}, {8, 16, 8}, {-8, 16, 8}})
      .Triangles({{0, 1, 2, 1}, {0, 2, 3, 2}})
      .UVCV({{0, {0.5f, 1, 1}, {0, 0, 1}}})
      .UVIM({"C:\\Art\\CrateSide.pcx", "C:\\Art\\CrateTop.pcx"})
      .Build();
}

// Converts a script of these lines, whose object lines name a.lwo, in a
// directory of its own.
struct Scripted {
  TempDir Dir;
  RunResult Run;
  // The object defaults to Square; options go on the command line before s.mfs.
  Scripted(const std::vector<std::string>& lines, const Bytes& object = Square(),
           const std::vector<std::string>& options = {}) {
    WriteFile(Dir / "a.lwo", object);
    WriteFile(Dir / "s.mfs", Script(lines));
    std::vector<std::string> args = options;
    args.push_back("s.mfs");
    Run = RunMdlfab(Dir, args);
  }
  std::string ClassFile() const { return ReadFile(Dir / "s.uc"); }
};

TEST(Directives, AllFourGiveAnActorClassFile) {
  // The later #PACKAGE wins, its surrounding space and tab dropped, so the package is MyGame;
  // #SCALE 0.5 halves the square.
  Scripted s({"#PACKAGE Tavrin", "#PACKAGE  MyGame\t", "#EXPANDS Pawn", "#SCALE 0.5", "#LOD 2 1", "#ANIM Idle",
              "a.lwo", "a.lwo"});
  ASSERT_EQ(s.Run.Status, 0) << s.Run.Out;
  // The meshmap scale stays 1/256 = 0.00390625 whatever #SCALE says, while the collision sizes are
  // 4, half the square's 8.
  EXPECT_EQ(s.ClassFile(),
            "//=============================================================================\r\n"
            "// s.\r\n"
            "//=============================================================================\r\n"
            "class s expands Pawn;\r\n"
            "\r\n"
            "#forceexec MESH IMPORT MESH=s ANIVFILE=Models\\s_a.3d DATAFILE=Models\\s_d.3d LODSTYLE=2 LODFRAME=1\r\n"
            "\r\n"
            "#forceexec MESH SEQUENCE MESH=s                SEQ=All              STARTFRAME=0   NUMFRAMES=2\r\n"
            "#forceexec MESH SEQUENCE MESH=s                SEQ=Still            STARTFRAME=0   NUMFRAMES=1\r\n"
            "#forceexec MESH SEQUENCE MESH=s                SEQ=Idle             STARTFRAME=0   NUMFRAMES=2  \r\n"
            "\r\n"
            "#forceexec MESHMAP SCALE MESHMAP=s X=0.00390625 Y=0.00390625 Z=0.00390625\r\n"
            "#forceexec TEXTURE IMPORT NAME=sTex0  FILE=Models\\CrateSide.pcx GROUP=Skins\r\n"
            "#forceexec TEXTURE IMPORT NAME=sTex1  FILE=Models\\CrateTop.pcx GROUP=Skins\r\n"
            "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=0  TEXTURE=sTex0\r\n"
            "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=1  TEXTURE=sTex1\r\n"
            "\r\n"
            "defaultproperties\r\n"
            "{\r\n"
            "\tbStatic=False\r\n"
            "\tClass=MyGame.s\r\n"
            "\tMesh=MyGame.s\r\n"
            "\tDrawType=DT_Mesh\r\n"
            "\tCollisionHeight=+00004.000000\r\n"
            "\tCollisionRadius=+00004.000000\r\n"
            "}\r\n");
  // The scaled model is reported in scaled units.
  EXPECT_TRUE(s.Run.Out.ends_with("Bounding box - (-4.000,-4.000,0.000) - (4.000,4.000,8.000)\n"
                                  "    WARNING - Model not centered!\n\n1 WARNING!\n"))
      << s.Run.Out;
}

TEST(Directives, LodKeysFollowZeroTex) {
  // Each #LOD line gives the keys added after ZEROTEX=1: tabs and runs of spaces may separate
  // fields, 65535 is the largest frame taken, and "off" gives MLOD=0.
  const std::pair<std::string, std::string> cases[] = {
      {"#LOD 7", " LODSTYLE=7"},
      {"#LOD\t0 \t 65535 ", " LODSTYLE=0 LODFRAME=65535"},
      {"#LOD 255 0", " LODSTYLE=255 LODFRAME=0"},
      {"#LOD off", " MLOD=0"},
  };
  const std::string import = "#forceexec MESH IMPORT MESH=s ANIVFILE=Models\\s_a.3d DATAFILE=Models\\s_d.3d ZEROTEX=1";
  // One point, no triangles and no images: the untextured object that gives the ZEROTEX=1 key.
  Bytes untextured = Writer().Points({{0, 0, 0}}).Triangles({}).Build();
  for (const auto& [line, keys] : cases) {
    Scripted s({"a.lwo", line}, untextured);
    ASSERT_EQ(s.Run.Status, 0) << s.Run.Out;
    EXPECT_NE(s.ClassFile().find("\r\n" + import + keys + "\r\n\r\n"), std::string::npos) << line;
  }
}

TEST(Directives, LodFrameBeyondTheLastFrameIsWarned) {
  // Two object lines give frames 0 and 1, so frame 2 is beyond; the warning comes after the bounds
  // and the run still returns 0.
  Scripted warned({"#LOD 1 2", "a.lwo", "a.lwo"});
  EXPECT_TRUE(warned.Run.Out.ends_with("Bounding box - (-8.000,-8.000,0.000) - (8.000,8.000,16.000)\n"
                                       "    WARNING - Model not centered!\n"
                                       "    WARNING - LOD frame 2 is beyond the last frame!\n"
                                       "\n2 WARNINGS!\n"))
      << warned.Run.Out;
  EXPECT_EQ(warned.Run.Status, 0);
  Scripted within({"#LOD 1 1", "a.lwo", "a.lwo"});
  EXPECT_EQ(within.Run.Out.find("LOD frame"), std::string::npos);
  // No frame, no class file, no warning.
  Scripted none({"#LOD 1 2"});
  EXPECT_EQ(none.Run.Out.find("LOD frame"), std::string::npos);
  EXPECT_FALSE(fs::exists(none.Dir / "s.uc"));
}

// A bad directive ends the run when its line is read; frames written before
// it stay as they are.
TEST(Directives, BadArgumentsStopTheRun) {
  // Rejected: a package name that is missing, starts with a digit, holds a space or is 64
  // characters long; a dotted parent; a scale that is zero, negative, not a number or beyond float
  // range; a LOD style above 255, a frame above 65535, a plus sign, a third field, upper case OFF
  // or no field.
  const std::pair<std::string, std::string> cases[] = {
      {"#PACKAGE", "Invalid package name in script!\n"},
      {"#PACKAGE 9Lives", "Invalid package name in script!\n"},
      {"#PACKAGE My Game", "Invalid package name in script!\n"},
      {"#PACKAGE " + std::string(64, 'P'), "Invalid package name in script!\n"},
      {"#EXPANDS Engine.Pawn", "Invalid parent class name in script!\n"},
      {"#SCALE 0", "Invalid scale in script!\n"},
      {"#SCALE -2", "Invalid scale in script!\n"},
      {"#SCALE big", "Invalid scale in script!\n"},
      {"#SCALE 1e999", "Invalid scale in script!\n"},
      {"#LOD 256", "Invalid LOD setting in script!\n"},
      {"#LOD 1 65536", "Invalid LOD setting in script!\n"},
      {"#LOD +1", "Invalid LOD setting in script!\n"},
      {"#LOD 1 2 3", "Invalid LOD setting in script!\n"},
      {"#LOD OFF", "Invalid LOD setting in script!\n"},
      {"#LOD", "Invalid LOD setting in script!\n"},
  };
  for (const auto& [line, message] : cases) {
    Scripted s({line, "a.lwo"});
    // The message follows the parsing line directly, so nothing is converted and s_d.3d is never
    // written.
    EXPECT_EQ(s.Run.Out, Parsing + message + "\n") << line;
    EXPECT_EQ(s.Run.Status, 255) << line;
    EXPECT_FALSE(fs::exists(s.Dir / "s_d.3d")) << line;
  }
  // Two frames convert before the empty #EXPANDS, yet afterwards the directory holds only the
  // object and the script.
  Scripted late({"a.lwo", "a.lwo", "#EXPANDS"});
  EXPECT_TRUE(late.Run.Out.ends_with("Converting a.lwo as frame 1...\nInvalid parent class name in script!\n\n"));
  EXPECT_EQ(FilesIn(late.Dir.Path()), (std::vector<std::string>{"a.lwo", "s.mfs"}));
}

// The position is checked first, whatever the value, and an object line
// counts whether it gives a frame or not.
TEST(Directives, ScaleMustComeBeforeTheFirstObject) {
  const std::string message = "#SCALE must come before the first object!\n\n";
  struct Case {
    std::vector<std::string> Lines;
    Bytes Object;
    std::string Ending;
  };
  // The third object has no polygon chunk and cannot be read, yet its line still counts as the
  // first object.
  const Case cases[] = {
      {{"a.lwo", "#SCALE 2"}, Square(), "Converting a.lwo as frame 0...\n" + message},
      {{"a.lwo", "#SCALE -1"}, Square(), "Converting a.lwo as frame 0...\n" + message},
      {{"a.lwo", "#SCALE 2"}, Writer().Points({{0, 0, 0}}).Build(), "Can't read a.lwo!\n" + message},
  };
  for (const Case& c : cases) {
    Scripted s(c.Lines, c.Object);
    EXPECT_TRUE(s.Run.Out.ends_with(c.Ending)) << s.Run.Out;
    EXPECT_EQ(s.Run.Status, 255);
  }
  // Before it, comments, empty lines and other directives may stand.
  Scripted fine({"; comment", "", "#ANIM Go", "#SCALE 2", "#SCALE 3", "a.lwo"});
  EXPECT_EQ(fine.Run.Status, 0) << fine.Run.Out;
}

// One exact example per vertex format: the point (1.5, -0.75, 2) scaled by
// 2.54 is (3.81, -1.905, 5.08) units, 975.36, -487.68 and 1300.48 output
// units, truncated toward zero.
TEST(Directives, ScaleMultipliesEveryFrameInBothFormats) {
  // One point, converted as two frames.
  Bytes frame = Writer().Points({{1.5f, -0.75f, 2}}).Triangles({}).Build();
  Scripted wide({"#SCALE 2.54", "a.lwo", "a.lwo"}, frame);
  ASSERT_EQ(wide.Run.Status, 0) << wide.Run.Out;
  // Output X is -x, Y is z, Z is y.
  EXPECT_EQ(ReadFile(wide.Dir / "s_a.3d"), Le16({2, 8, -975, 1300, -487, 0, -975, 1300, -487, 0}));
  // The box shows the truncated output units over 256: -975/256 = -3.809, 1300/256 = 5.078,
  // -487/256 = -1.902.
  EXPECT_NE(wide.Run.Out.find("Bounding box - (-3.809,5.078,-1.902) - (-3.809,5.078,-1.902)\n"), std::string::npos)
      << wide.Run.Out;

  Scripted packed({"#SCALE 2.54", "a.lwo"}, frame, {"-p"});
  ASSERT_EQ(packed.Run.Status, 0) << packed.Run.Out;
  // -975 / 32 = -30.47, 1300 / 32 = 40.63, -487 / 64 = -7.61.
  std::string aniv = ReadFile(packed.Dir / "s_a.3d");
  ASSERT_EQ(aniv.size(), AnivFileBytes(1, PackedVertexBytes));
  // Packed values are rounded to the nearest whole number (-30.47 to -30, 40.63 to 41, -7.61 to
  // -8), not truncated as in the 16-bit format.
  EXPECT_EQ(Unpacked(LittleLong(aniv, VertexAt(0, PackedVertexBytes))), (std::array<int, 3>{-30, 41, -8}));
  // The scale line of the class file stays: the model grows in the game.
  EXPECT_NE(packed.ClassFile().find("#forceexec MESHMAP SCALE MESHMAP=s X=0.125 Y=0.125 Z=0.25\r\n"),
            std::string::npos);
}

// 100 units are within the 16-bit range; scaled by 1.5 they are 150, which
// overflows and wraps. 300 units scaled by 0.25 are 75, which does not.
TEST(Directives, ScaledOverflowIsWarnedOnTheScaledPoints) {
  const std::string overflow = "    WARNING - Vertex overflow -- model too large!\n";
  // Y of 100 is 25600 output units, within the int16 range.
  Bytes far = Writer().Points({{0, 100, 0}, {0, -100, 0}}).Triangles({}).Build();
  Scripted plain({"a.lwo"}, far);
  EXPECT_EQ(plain.Run.Out.find(overflow), std::string::npos);
  Scripted grown({"#SCALE 1.5", "a.lwo"}, far);
  EXPECT_NE(grown.Run.Out.find("Converting a.lwo as frame 0...\n" + overflow), std::string::npos) << grown.Run.Out;
  // 150 x 256 = 38400 wraps to -27136.
  EXPECT_EQ(ReadFile(grown.Dir / "s_a.3d").substr(VertexAt(0), HighVertexBytes), Le16({0, 0, -27136, 0}));

  Bytes huge = Writer().Points({{0, 300, 0}}).Triangles({}).Build();
  // 300 x 256 = 76800 overflows when nothing scales it down.
  EXPECT_NE(Scripted({"a.lwo"}, huge).Run.Out.find(overflow), std::string::npos);
  Scripted shrunk({"#SCALE 0.25", "a.lwo"}, huge);
  EXPECT_EQ(shrunk.Run.Out.find(overflow), std::string::npos) << shrunk.Run.Out;
  // 75 x 256 = 19200.
  EXPECT_EQ(ReadFile(shrunk.Dir / "s_a.3d").substr(VertexAt(0), HighVertexBytes), Le16({0, 0, 19200, 0}));
}

// The directives of the engine's other import lines, each where the class
// file holds it.
TEST(Directives, EveryImportLineFromTheScript) {
  // With no #PACKAGE or #EXPANDS the package is Tavrin and the parent Decoration; the square is
  // unscaled, so collision sizes are 8. #FPS and #GROUP add RATE and GROUP to the sequence of the
  // #ANIM before them, and each #NOTIFY belongs to the current animation.
  Scripted s({"#ORIGIN 0 0 0 0 64 0", "#IMPORT UNMIRROR=1", "#MESHSCALE 0.5 0.5 1", "#TEXTURE 1 FLAGS=2",
              "#TEXTURE 5\tLODSET=2", "#EXEC MESH ORIGIN MESH=Twin YAW=64", "#PROPERTY DrawScale=0.5", "#ANIM Fire",
              "#FPS 15", "#GROUP Attack", "#NOTIFY 0.5 PlayFire", "a.lwo", "#ANIM Idle", "#NOTIFY 0 Breathe", "a.lwo",
              "#EXEC OBJ LOAD FILE=Sounds.uax", "#PROPERTY AmbientGlow=64"});
  ASSERT_EQ(s.Run.Status, 0) << s.Run.Out;
  // #ORIGIN's six numbers fill X Y Z PITCH YAW ROLL; #MESHSCALE replaces the 1/256 scale; #TEXTURE
  // 1 adds FLAGS=2 to sTex1's line; #EXEC lines are copied as written, in script order, after the
  // texture lines; #PROPERTY lines end defaultproperties.
  EXPECT_EQ(s.ClassFile(),
            "//=============================================================================\r\n"
            "// s.\r\n"
            "//=============================================================================\r\n"
            "class s expands Decoration;\r\n"
            "\r\n"
            "#forceexec MESH IMPORT MESH=s ANIVFILE=Models\\s_a.3d DATAFILE=Models\\s_d.3d UNMIRROR=1\r\n"
            "#forceexec MESH ORIGIN MESH=s X=0 Y=0 Z=0 PITCH=0 YAW=64 ROLL=0\r\n"
            "\r\n"
            "#forceexec MESH SEQUENCE MESH=s                SEQ=All              STARTFRAME=0   NUMFRAMES=2\r\n"
            "#forceexec MESH SEQUENCE MESH=s                SEQ=Still            STARTFRAME=0   NUMFRAMES=1\r\n"
            "#forceexec MESH SEQUENCE MESH=s                SEQ=Fire             STARTFRAME=0   NUMFRAMES=1   RATE=15 "
            "GROUP=Attack\r\n"
            "#forceexec MESH SEQUENCE MESH=s                SEQ=Idle             STARTFRAME=1   NUMFRAMES=1  \r\n"
            "#forceexec MESH NOTIFY MESH=s SEQ=Fire TIME=0.5 FUNCTION=PlayFire\r\n"
            "#forceexec MESH NOTIFY MESH=s SEQ=Idle TIME=0 FUNCTION=Breathe\r\n"
            "\r\n"
            "#forceexec MESHMAP SCALE MESHMAP=s X=0.5 Y=0.5 Z=1\r\n"
            "#forceexec TEXTURE IMPORT NAME=sTex0  FILE=Models\\CrateSide.pcx GROUP=Skins\r\n"
            "#forceexec TEXTURE IMPORT NAME=sTex1  FILE=Models\\CrateTop.pcx GROUP=Skins FLAGS=2\r\n"
            "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=0  TEXTURE=sTex0\r\n"
            "#forceexec MESHMAP SETTEXTURE MESHMAP=s NUM=1  TEXTURE=sTex1\r\n"
            "#forceexec MESH ORIGIN MESH=Twin YAW=64\r\n"
            "#forceexec OBJ LOAD FILE=Sounds.uax\r\n"
            "\r\n"
            "defaultproperties\r\n"
            "{\r\n"
            "\tbStatic=False\r\n"
            "\tClass=Tavrin.s\r\n"
            "\tMesh=Tavrin.s\r\n"
            "\tDrawType=DT_Mesh\r\n"
            "\tCollisionHeight=+00008.000000\r\n"
            "\tCollisionRadius=+00008.000000\r\n"
            "\tDrawScale=0.5\r\n"
            "\tAmbientGlow=64\r\n"
            "}\r\n");
  // A slot without an import line is warned of, after the bounds.
  EXPECT_TRUE(s.Run.Out.ends_with("    WARNING - Model not centered!\n"
                                  "    WARNING - #TEXTURE 5 names a surface without an image!\n\n2 WARNINGS!\n"))
      << s.Run.Out;
}

TEST(Directives, BadImportLineDirectivesStopTheRun) {
  // Rejected: #GROUP with no #ANIM before it, a notify time of 2 where 0 and 0.5 pass above, and
  // an #EXEC of MESH SEQUENCE; each leaves no class file.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"#GROUP Attack", "a.lwo"}, "#GROUP must follow an #ANIM line!\n"},
      {{"#ANIM Fire", "#NOTIFY 2 Fire", "a.lwo"}, "Invalid notify in script!\n"},
      {{"a.lwo", "#EXEC MESH SEQUENCE MESH=s SEQ=x"}, "Invalid exec line in script!\n"},
  };
  for (const auto& [lines, message] : cases) {
    Scripted s(lines);
    EXPECT_TRUE(s.Run.Out.ends_with(message + "\n")) << s.Run.Out;
    EXPECT_EQ(s.Run.Status, 255);
    EXPECT_FALSE(fs::exists(s.Dir / "s.uc"));
  }
  // Without these directives the class file is as it always was: no warning
  // of a texture for a run without frames either.
  Scripted none({"#TEXTURE 5 A=1"});
  EXPECT_EQ(none.Run.Out.find("#TEXTURE"), std::string::npos) << none.Run.Out;
}
