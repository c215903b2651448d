/*
 * Checks the script module by tables of cases. It covers the names derived from a script path, how
 * a leading decimal number is read as a rate or a scale, and how each "#KEYWORD" line changes a
 * ScriptSettings, adds a warning to a Report or throws a RunError with a message. The fixtures
 * apply lines one at a time to the same Script and Warnings, so order matters within a test: #FPS,
 * #GROUP and #NOTIFY act on the sequence that the latest #ANIM opened. DirectiveTakes, tested on
 * its own, tells whether an argument would be accepted exactly as written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "script/script.h"

// Data and animation paths keep everything before the first ".mfs" and add "_d.3d" or "_a.3d". The
// mesh name is the last component before ".mfs", and either slash separates components:
// "C:\\work\\robot.mfs" gives mesh "robot".
TEST(ScriptNames, DerivedFromPath) {
  struct Case {
    const char* Path;
    const char* Data;
    const char* Aniv;
    const char* Mesh;
  };
  const Case cases[] = {
      {"robot.mfs", "robot_d.3d", "robot_a.3d", "robot"},
      {"robot.mfs.txt", "robot_d.3d", "robot_a.3d", "robot"},
      {"C:\\work\\robot.mfs", "C:\\work\\robot_d.3d", "C:\\work\\robot_a.3d", "robot"},
      {"work/robot.mfs", "work/robot_d.3d", "work/robot_a.3d", "robot"},
      {"a.mfs/b.mfs", "a_d.3d", "a_a.3d", "b"},  // the prefix ends at the first ".mfs"
      {".mfs", "_d.3d", "_a.3d", ""},
  };
  for (const Case& c : cases) {
    // ASSERT ends the test on the first refused path, so the dereferences below never touch an
    // empty optional.
    std::optional<ScriptNames> names = DeriveScriptNames(c.Path);
    ASSERT_TRUE(names) << c.Path;
    EXPECT_EQ(names->DataPath(), c.Data) << c.Path;
    EXPECT_EQ(names->AnivPath(), c.Aniv) << c.Path;
    EXPECT_EQ(names->MeshName, c.Mesh) << c.Path;
  }
}

// ".mfs" is matched case-sensitively and must occur in the last component, so "dir.mfs/robot" is
// refused even though its directory has the extension.
TEST(ScriptNames, RefusedWithoutExtensionInLastComponent) {
  for (const char* path : {"robot.MFS", "robot", "dir.mfs/robot", "dir.mfs\\robot.txt"})
    EXPECT_FALSE(DeriveScriptNames(path)) << path;
}

// A 300-character directory and a 400-character mesh must come through whole, with no cut at a
// fixed length.
TEST(ScriptNames, LongPathsHaveNoLimit) {
  std::string mesh(400, 'm');
  std::optional<ScriptNames> names = DeriveScriptNames(std::string(300, 'd') + "/" + mesh + ".mfs");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->MeshName, mesh);
}

// Leading blanks and tabs are skipped, then an optional sign, digits with an optional fraction,
// and an exponent only when digits follow it ("3e+" reads 3). Trailing text is ignored; text with
// no digits, "inf", "nan" and "0x10" read 0.
TEST(Rate, ReadsLeadingDecimalNumber) {
  struct Case {
    const char* Text;
    float Rate;
  };
  const Case cases[] = {
      {"15", 15.0f},     {"12.5 frames", 12.5f}, {"  \t7.5", 7.5f}, {"-3", -3.0f},   {"+.5", 0.5f},
      {"5.", 5.0f},      {"1e3", 1000.0f},       {"2E-2x", 0.02f},  {"3e", 3.0f},    {"3e+", 3.0f},
      {"fast", 0.0f},    {"", 0.0f},             {".", 0.0f},       {"-", 0.0f},     {"0x10", 0.0f},
      {"inf", 0.0f},     {"nan", 0.0f},          {"29.97", 29.97f},
  };
  // Floats are compared exactly, so "29.97" must parse to the same float as the literal 29.97f.
  for (const Case& c : cases) EXPECT_EQ(ReadRate(c.Text), c.Rate) << '"' << c.Text << '"';
}

class Directives : public testing::Test {
 protected:
  void Apply(const char* line, long numFrames = 0) { ApplyDirective(line, {numFrames, false, false, "m", 8191}, Script, Warnings); }
  // Accumulates across every Apply call in one test; each TEST_F starts from a fresh fixture.
  ScriptSettings Script;
  Report Warnings;
};

TEST_F(Directives, AnimOpensSequenceAtCurrentFrame) {
  // The character right after "#ANIM" is skipped and the rest kept as is, so "#ANIMATE x" names
  // "TE x" and "#ANIM  Run  " names " Run  ". The lowercase and unknown keywords only warn.
  for (const char* line : {"#ANIM Walk", "#ANIM", "#ANIMATE x", "#ANIM  Run  ", "#anim skipped", "#other"})
    Apply(line, 3);
  const std::vector<ClassSequence>& sequences = Script.Sequences;
  ASSERT_EQ(sequences.size(), 4u);
  EXPECT_EQ(sequences[0].Name, "Walk");
  EXPECT_EQ(sequences[1].Name, "");
  EXPECT_EQ(sequences[2].Name, "TE x");
  EXPECT_EQ(sequences[3].Name, " Run  ");
  for (const ClassSequence& sequence : sequences) EXPECT_EQ(sequence.StartFrame, 3);
  EXPECT_EQ(Warnings.WarningCount(), 2);  // #anim and #other
}

TEST_F(Directives, FpsSetsLastSequenceRate) {
  for (const char* line : {"#ANIM Walk", "#FPS 15", "#ANIM Run", "#FPS 12.5 frames", "#FPS 30", "#ANIM Idle", "#FPS"})
    Apply(line);  // #FPS 30 replaces #FPS 12.5
  const std::vector<ClassSequence>& sequences = Script.Sequences;
  EXPECT_EQ(sequences[0].Rate, 15.0f);
  EXPECT_EQ(sequences[1].Rate, 30.0f);
  EXPECT_EQ(sequences[2].Rate, 0.0f);
  Apply("#FPSx12");  // any character after the keyword is skipped
  EXPECT_EQ(sequences[2].Rate, 12.0f);
  EXPECT_EQ(Warnings.WarningCount(), 1);  // the #FPS without a rate
}

TEST_F(Directives, ClassFileSettingsLaterLinesReplaceEarlier) {
  // #PACKAGE trims surrounding blanks and tabs, and #LOD 1 replaces the whole earlier setting,
  // frame included. The lowercase "#package" is not applied.
  for (const char* line : {"#PACKAGE First", "#PACKAGE\t MyGame_2 \t", "#EXPANDS Pawn", "#EXPANDSxActor",
                           "#SCALE 0.5", "#SCALE 2.54 \t", "#LOD 3 12", "#LOD 1", "#package Lower"})
    Apply(line);
  EXPECT_EQ(Script.Package, "MyGame_2");
  EXPECT_EQ(Script.Parent, "Actor");  // the character after the keyword is skipped
  EXPECT_EQ(Script.Scale, 2.54);
  ASSERT_TRUE(Script.Lod);
  EXPECT_FALSE(Script.Lod->Off);
  EXPECT_EQ(Script.Lod->Style, 1);
  EXPECT_FALSE(Script.Lod->Frame);
  Apply("#LOD off ");
  EXPECT_TRUE(Script.Lod->Off);
  // None of these keywords opens a sequence.
  EXPECT_TRUE(Script.Sequences.empty());
}

TEST(DirectiveArguments, ClassNames) {
  // A class name starts with an ASCII letter or underscore, continues with letters, digits or
  // underscores, and has at most 63 characters.
  for (const char* name : {"A", "_", "Tavrin", "My_Game2", "_9"}) EXPECT_TRUE(IsClassName(name)) << name;
  EXPECT_TRUE(IsClassName(std::string(63, 'x')));
  EXPECT_FALSE(IsClassName(std::string(64, 'x')));
  for (const char* name : {"", "9Lives", "My Game", "Game.Pkg", "Spiel\xC3\xA4", "A-B", "x\t"})
    EXPECT_FALSE(IsClassName(name)) << name;
}

// Accepted forms are "off" exactly, or a style of 0..255 in plain digits (leading zeros allowed,
// no sign), optionally followed by whitespace and a frame of 0..65535. Values out of range,
// including the 20-digit one, are refused.
TEST_F(Directives, LodSettings) {
  struct Case {
    const char* Text;
    bool Valid, Off = false;
    int Style = 0;
    // -1 stands for no frame, so it can be compared through value_or.
    int Frame = -1;  // -1: none
  };
  const Case cases[] = {
      {"off", true, true, 0, -1},      {"0", true, false, 0, -1},      {"255", true, false, 255, -1},
      {"7 65535", true, false, 7, 65535}, {"007\t \t12", true, false, 7, 12},
      {"256", false},  {"1 65536", false}, {"-1", false},  {"+1", false},    {"1 2 3", false},
      {"Off", false},  {"off 1", false},   {"", false},    {"1.5", false},   {"99999999999999999999", false},
      {"1 x", false},
  };
  for (const Case& c : cases) {
    // The same check is made with mesh name "m" before applying. Each valid case replaces the
    // previous Lod, so every row's expectations hold on their own.
    ASSERT_EQ(DirectiveTakes("LOD", c.Text, "m"), c.Valid) << c.Text;
    if (!c.Valid) continue;
    Apply(("#LOD " + std::string(c.Text)).c_str());
    const std::optional<LodSetting>& lod = Script.Lod;
    EXPECT_EQ(lod->Off, c.Off) << c.Text;
    EXPECT_EQ(lod->Style, c.Style) << c.Text;
    EXPECT_EQ(lod->Frame.value_or(-1), c.Frame) << c.Text;
  }
}

TEST(DirectiveArguments, ScaleReadsLikeARateInDoublePrecision) {
  // ReadDecimal reads the same syntax as ReadRate but into a double; an overflowing exponent
  // yields HUGE_VAL.
  EXPECT_EQ(ReadDecimal("0.1"), 0.1);  // not 0.1f
  EXPECT_EQ(ReadDecimal(" 1e-300 m"), 1e-300);
  EXPECT_EQ(ReadDecimal("1e400"), HUGE_VAL);
  EXPECT_EQ(ReadRate("0.1"), 0.1f);
}

// The directives of the class file's other lines: each valid argument's
// value, and each bad one's message.
class ClassDirectives : public Directives {
 protected:
  // The message that the line stops the run with, or "" when it does not.
  std::string Stop(const std::string& line) {
    // Only RunError is caught; any other exception leaves Stop and fails the test.
    try {
      Apply(line.c_str());
    } catch (const RunError& error) {
      return error.Message;
    }
    return "";
  }
};

TEST_F(ClassDirectives, ArgumentsAndTheirMessages) {
  struct Case {
    const char* Line;
    const char* Message;  // "" for a valid line
  };
  const std::string origin = "Invalid origin in script!\n", import = "Invalid import options in script!\n",
                    scale = "Invalid mesh scale in script!\n", texture = "Invalid texture options in script!\n",
                    exec = "Invalid exec line in script!\n", property = "Invalid property in script!\n",
                    group = "Invalid group in script!\n", notify = "Invalid notify in script!\n";
  // Origins are three or six plain decimals with an optional minus sign, digits on both sides of
  // any point, and no exponent. Notify times must lie in 0..1, and texture indices in 0..15
  // without leading zeros.
  const std::pair<const char*, std::string> cases[] = {
      {"#ORIGIN 0 0 0", ""}, {"#ORIGIN\t-1.5 2 3.25 0 64 0 ", ""}, {"#ORIGIN 0 0", origin},
      {"#ORIGIN 0 0 0 0", origin}, {"#ORIGIN 1e3 0 0", origin}, {"#ORIGIN +5 0 0", origin}, {"#ORIGIN .5 0 0", origin},
      {"#ORIGIN 5. 0 0", origin}, {"#ORIGIN 0 0 01234567890123456789012345678901", origin},
      {"#ANIM Fire", ""}, {"#GROUP Attack", ""}, {"#GROUP 9Lives", group}, {"#GROUP Two Words", group},
      {"#NOTIFY 0.5 PlaySound", ""}, {"#NOTIFY 1 Fire", ""}, {"#NOTIFY 1.5 Fire", notify}, {"#NOTIFY -0.1 Fire", notify},
      {"#NOTIFY 0.5", notify}, {"#NOTIFY 0.5 Fire Now", notify}, {"#NOTIFY .5 Fire", notify},
      {"#IMPORT UNMIRROR=1", ""}, {"#IMPORT X=0 Y=0\tZ=0", import}, {"#IMPORT X=0  Y=0", import},
      {"#IMPORT lodframe=2", import}, {"#IMPORT =1", import}, {"#IMPORT X=", import}, {"#IMPORT X-Y=1", import},
      {"#MESHSCALE 0.1 0.1 0.2", ""}, {"#MESHSCALE 0.1 0 0.2", scale}, {"#MESHSCALE 0.1 -1 0.2", scale},
      {"#MESHSCALE 0.1 0.1", scale},
      {"#TEXTURE 0 FLAGS=2", ""}, {"#TEXTURE 15\tLODSET=2 FLAGS=2", ""}, {"#TEXTURE 16 FLAGS=2", texture},
      {"#TEXTURE 001 FLAGS=2", texture}, {"#TEXTURE 1FLAGS=2", texture}, {"#TEXTURE 1 Group=Skins", texture},
      {"#TEXTURE x FLAGS=2", texture},
      {"#EXEC MESH ORIGIN MESH=Twin YAW=64", ""}, {"#EXEC TEXTURE IMPORT NAME=mSkin2 FILE=a.pcx", ""},
      {"#EXEC OBJ LOAD FILE=Sounds.uax", ""}, {"#EXEC mesh origin mesh=M YAW=64", exec},
      {"#EXEC MESHMAP SCALE MESHMAP=m X=1", exec}, {"#EXEC TEXTURE IMPORT NAME=mTex12 FILE=a.pcx", exec},
      {"#EXEC tab\there", exec}, {"#EXEC \xC3\xA4", exec},
      {"#PROPERTY DrawScale=0.5", ""}, {"#PROPERTY  drawtype =DT_Sprite", property}, {"#PROPERTY", property},
      {"#PROPERTY CollisionRadius=+00001.000000", property},
  };
  for (const auto& [line, message] : cases) EXPECT_EQ(Stop(line), message) << line;
  // A refused line leaves the settings as they were, so the last valid #ORIGIN survives the
  // invalid ones that follow it. Values are kept as the strings written.
  EXPECT_EQ(Script.Origin, (std::array<std::string, 6>{"-1.5", "2", "3.25", "0", "64", "0"}));
  EXPECT_EQ(Script.Sequences.back().Group, "Attack");
  ASSERT_EQ(Script.Notifies.size(), 2u);
  EXPECT_EQ(Script.Notifies[0].Sequence, "Fire");
  EXPECT_EQ(Script.Notifies[1].Time, "1");
  EXPECT_EQ(Script.ImportOptions, "UNMIRROR=1");
  EXPECT_EQ(Script.MeshScale, (std::array<std::string, 3>{"0.1", "0.1", "0.2"}));
  EXPECT_EQ(Script.TextureOptions, (std::map<int, std::string>{{0, "FLAGS=2"}, {15, "LODSET=2 FLAGS=2"}}));
  EXPECT_EQ(Script.ExecLines.size(), 3u);
  EXPECT_EQ(Script.Properties, (std::vector<std::string>{"DrawScale=0.5"}));
}

TEST_F(ClassDirectives, LaterLinesReplaceOrAddUp) {
  // #ORIGIN, #IMPORT, #MESHSCALE and #TEXTURE of one index replace; #NOTIFY, #EXEC and #PROPERTY
  // append. #GROUP sets the group of the latest #ANIM.
  for (const char* line : {"#ORIGIN 1 2 3", "#ORIGIN 4 5 6", "#IMPORT A=1", "#IMPORT B=2", "#MESHSCALE 1 1 1",
                           "#MESHSCALE 2 2 2", "#TEXTURE 3 A=1", "#TEXTURE 3 B=2", "#ANIM Walk", "#GROUP A",
                           "#GROUP B", "#ANIM Run", "#NOTIFY 0 F", "#NOTIFY 1 G", "#EXEC A", "#EXEC B",
                           "#PROPERTY A=1", "#PROPERTY A=2"})
    Apply(line);
  // A three-number origin fills the last three entries with "0".
  EXPECT_EQ(Script.Origin, (std::array<std::string, 6>{"4", "5", "6", "0", "0", "0"}));
  EXPECT_EQ(Script.ImportOptions, "B=2");
  EXPECT_EQ(Script.MeshScale, (std::array<std::string, 3>{"2", "2", "2"}));
  EXPECT_EQ(Script.TextureOptions, (std::map<int, std::string>{{3, "B=2"}}));
  EXPECT_EQ(Script.Sequences[0].Group, "B");
  EXPECT_EQ(Script.Sequences[1].Group, "");
  ASSERT_EQ(Script.Notifies.size(), 2u);
  // Sequence records the enclosing #ANIM ("Run"), not the name given in the #NOTIFY line.
  EXPECT_EQ(Script.Notifies[1].Sequence, "Run");
  EXPECT_EQ(Script.ExecLines, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Script.Properties, (std::vector<std::string>{"A=1", "A=2"}));
}

TEST_F(ClassDirectives, GroupAndNotifyFollowAnAnimLine) {
  // The fixture is fresh, so no #ANIM has been applied; the position error is reported even though
  // "9Lives" is also invalid.
  EXPECT_EQ(Stop("#GROUP 9Lives"), "#GROUP must follow an #ANIM line!\n");  // before the argument
  EXPECT_EQ(Stop("#NOTIFY x"), "#NOTIFY must follow an #ANIM line!\n");
}

TEST_F(ClassDirectives, AtMost1024LinesOfAKind) {
  Apply("#ANIM Fire");
  for (const char* directive : {"#NOTIFY 0.5 Fire", "#EXEC A", "#PROPERTY A=1"}) {
    // Each kind is counted separately: MaxRepeatedLines lines are accepted, and the next one
    // throws a message naming the keyword.
    for (int i = 0; i < MaxRepeatedLines; i++) ASSERT_EQ(Stop(directive), "") << directive << " " << i;
    // The keyword runs up to the first space, for example "#NOTIFY".
    const std::string keyword = std::string(directive).substr(0, std::string(directive).find(' '));
    EXPECT_EQ(Stop(directive), "Too many " + keyword + " lines in script!\n");
  }
  // The argument is checked first.
  EXPECT_EQ(Stop("#EXEC"), "Invalid exec line in script!\n");
}

// What the extractor asks before it writes a line: whether the directive
// reads the argument back as it stands, in a line the converter reads whole.
TEST(DirectiveArguments, TakenAsWritten) {
  struct Case {
    const char* Keyword;
    std::string Argument;
    bool Taken;
  };
  // Leading blanks, control characters and overlong names are refused. For EXEC the answer depends
  // on the mesh name passed as the third argument.
  const Case cases[] = {
      {"PACKAGE", "MyGame", true},       {"PACKAGE", " MyGame", false},  // the blank would be dropped
      {"ANIM", " Run  ", true},          {"ANIM", "a\tb", false},         {"ANIM", "a\x01", false},
      {"ANIM", std::string(248, 'x'), true},  {"ANIM", std::string(249, 'x'), false},
      {"NOTIFY", "0.5 Fire", true},      {"NOTIFY", "2 Fire", false},    {"GROUP", "", false},
      {"EXEC", "MESH ORIGIN MESH=m YAW=64", false},  {"EXEC", "MESH ORIGIN MESH=twin YAW=64", true},
      {"MESHSCALE", "0.1 0.1 0.2", true},  {"TEXTURE", "3 FLAGS=2", true}, {"IMPORT", "MESH=x", false},
      {"UNKNOWN", "x", false},
  };
  // Every case is checked against mesh name "m".
  for (const Case& c : cases) EXPECT_EQ(DirectiveTakes(c.Keyword, c.Argument, "m"), c.Taken) << c.Keyword << " " << c.Argument;
}
