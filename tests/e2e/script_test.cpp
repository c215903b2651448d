#include <gtest/gtest.h>

#include "e2e.h"

using namespace std::string_literals;

// What a run prints from the banner up to the end of the frame loop.
static std::string LoopOutput(const RunResult& run) {
  return run.Out.substr(0, run.Out.find(SurfaceTableHeading));
}

static const std::string Parsing = Banner + "Parsing script s.mfs...\n";

// A run that converts no frame fails, so that a batch does not take it for done.
TEST(Script, MagicOnlyConvertsNothingAndWritesNothing) {
  TempDir dir;
  WriteFile(dir / "s.mfs", "MDLFAB\r\n");
  RunResult run = RunMdlfab(dir, {"s.mfs"});
  EXPECT_EQ(run.Out, Parsing + SurfaceTableHeading + NoTextureWarning + "\nNo files converted!\n");
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}

TEST(Script, SetUpFailures) {
  struct Case {
    std::string Name;     // script path given on the command line
    std::string Content;  // empty: no file is made
    std::string Out;
  };
  const Case cases[] = {
      {"missing", "", "Can't open scriptfile!\n\n"},
      {"missing.mfs", "", "Can't open scriptfile!\n\n"},
      {"s.MFS", "MDLFAB\n", "Parsing script s.MFS...\nScriptfile must have a .mfs extension!\n\n"},
      {"s.txt", "MDLFAB\n", "Parsing script s.txt...\nScriptfile must have a .mfs extension!\n\n"},
      {"d.mfs\\s.txt", "MDLFAB\n", "Parsing script d.mfs\\s.txt...\nScriptfile must have a .mfs extension!\n\n"},
      {"a\tb.mfs", "MDLFAB\n", "Parsing script a\tb.mfs...\nInvalid character in script name!\n\n"},
      {"s.mfs", "mdlfab\n", "Parsing script s.mfs...\nInvalid scriptfile!\n\n"},
      {"s.mfs", " MDLFAB\n", "Parsing script s.mfs...\nInvalid scriptfile!\n\n"},
      {"s.mfs", "\xEF\xBB\xBFMDLFAB\n", "Parsing script s.mfs...\nInvalid scriptfile!\n\n"},
      {"s.mfs", "MDLFA", "Parsing script s.mfs...\nInvalid scriptfile!\n\n"},
      {"s.mfs", "MDL\x1A" "AB\n", "Parsing script s.mfs...\nInvalid scriptfile!\n\n"},
      {"s.mfs", "MDLFA\r\n", "Parsing script s.mfs...\nInvalid scriptfile!\n\n"},
  };
  for (const Case& c : cases) {
    // A backslash or a tab as a plain character of a file name: Linux only.
    if (WindowsTool() && c.Name.find_first_of("\\\t") != std::string::npos) continue;
    TempDir dir;
    if (!c.Content.empty()) WriteFile(dir / c.Name, c.Content);
    RunResult run = RunMdlfab(dir, {c.Name});
    EXPECT_EQ(run.Out, Banner + c.Out) << c.Name << " " << c.Content;
    EXPECT_EQ(run.Status, 255);
  }
}

TEST(Script, DirectoryIsNoScript) {
  TempDir dir;
  fs::create_directory(dir / "d.mfs");
  RunResult run = RunMdlfab(dir, {"d.mfs"});
  EXPECT_EQ(run.Out, Banner + "Can't open scriptfile!\n\n");
  EXPECT_EQ(run.Status, 255);
}

// On Windows these names are devices, with any extension; they are judged
// by the opened handle and refused as missing files are, without reading.
TEST(Script, DeviceNamesAreNoFiles) {
  TempDir dir;
  for (const char* object : {"NUL", "nul.lwo", "CON", "COM1"}) {
    WriteFile(dir / "s.mfs", Script({object}));
    RunResult run = RunMdlfab(dir, {"s.mfs"});
    EXPECT_EQ(run.Out, Parsing + "Converting " + object + " as frame 0...\nLoadFile: Error opening LWO!\n\n") << object;
    EXPECT_EQ(run.Status, 255);
  }
  RunResult run = RunMdlfab(dir, {"nul.mfs"});
  EXPECT_EQ(run.Out, Banner + "Can't open scriptfile!\n\n");
}

TEST(Script, LineKinds) {
  struct Case {
    std::string Text;  // the whole script
    std::string Loop;  // what the frame loop prints after "Parsing"
  };
  const std::string opening = "Converting a.lwo as frame 0...\nLoadFile: Error opening LWO!\n\n";
  const Case cases[] = {
      {"MDLFAB\n;a.lwo\n\n#ANIM a.lwo\n#nothing\na.lwo", "WARNING - Unknown directive #nothing ignored!\n" + opening},
      {"MDLFAB\r\n;c\r\n\r\na.lwo\r\n", opening},
      {"MDLFAB;comment\na.lwo\n", opening},
      {"MDLFABa.lwo\n", opening},
      {"MDLFAB\na.lwo\0junk\n"s, opening},  // a NUL ends the line's text
      {"MDLFAB\n\x1A" "a.lwo\n", ""},       // Ctrl-Z ends the text
      {"MDLFAB\na\rb\n", "Converting a\rb as frame 0...\nLoadFile: Error opening LWO!\n\n"},
      {"MDLFAB\n a.lwo\n", "Converting  a.lwo as frame 0...\nLoadFile: Error opening LWO!\n\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "s.mfs", c.Text);
    RunResult run = RunMdlfab(dir, {"s.mfs"});
    EXPECT_EQ(LoopOutput(run), Parsing + c.Loop) << c.Text;
  }
}

TEST(Script, LongLinesAreReadIn254CharacterPieces) {
  TempDir dir;
  // 300 characters: a comment of 254, then an object line of 46.
  std::string tail(46, 't');
  std::string longLine = ";" + std::string(253, 'c') + tail;
  // A line of exactly 254 characters stays whole; its line end follows alone.
  std::string fullComment = ";" + std::string(253, 'c');
  WriteFile(dir / "s.mfs", Script({fullComment, longLine}));
  RunResult run = RunMdlfab(dir, {"s.mfs"});
  EXPECT_EQ(LoopOutput(run), Parsing + "Converting " + tail + " as frame 0...\nLoadFile: Error opening LWO!\n\n");
}

TEST(Script, DirectiveFailures) {
  std::vector<std::string> tooMany(129, "#ANIM s");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"#ANIM a\tb"}, "Invalid character in #ANIM name!\n\n"},
      {{"#ANIM a\x7F"}, "Invalid character in #ANIM name!\n\n"},
      {tooMany, "Too many animation sequences - at most 128 are allowed!\n\n"},
  };
  for (const auto& [lines, message] : cases) {
    TempDir dir;
    WriteFile(dir / "s.mfs", Script(lines));
    RunResult run = RunMdlfab(dir, {"s.mfs"});
    EXPECT_EQ(run.Out, Parsing + message);
    EXPECT_EQ(run.Status, 255);
  }
}

TEST(Script, FpsBeforeAnimIsWarnedAndIgnored) {
  TempDir dir;
  WriteFile(dir / "s.mfs", Script({"#FPS 15"}));
  RunResult run = RunMdlfab(dir, {"s.mfs"});
  EXPECT_EQ(LoopOutput(run), Parsing + "WARNING - #FPS line before any #ANIM line ignored!\n");
}

// Typing slips are told, each as a counted warning, and comments stay
// silent; the sequence of a bad #FPS has no rate.
TEST(Script, SlipsAreWarnedOf) {
  const std::string unknown = "WARNING - Unknown directive ";
  const std::string noRate = "WARNING - #FPS line without a rate above 0 - the sequence has none!\n";
  struct Case {
    std::vector<std::string> Lines;
    std::string Warnings;
  };
  const Case cases[] = {
      {{"#AMIN Idle"}, unknown + "#AMIN ignored!\n"},
      {{"#anim Idle"}, unknown + "#anim ignored!\n"},
      {{"#ANIM Idle", "#FSP\t15"}, unknown + "#FSP ignored!\n"},
      {{"#ANIM Idle", "#FPS fast"}, noRate},
      {{"#ANIM Idle", "#FPS"}, noRate},
      {{"#ANIM Idle", "#FPS -2"}, noRate},
      {{"# note", "#---", "#", "; comment", "#ANIM Idle", "#FPS 15"}, ""},
      {{"#FPS 0"}, "WARNING - #FPS line before any #ANIM line ignored!\n"},  // that warning only
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.lwo", Tetrahedron());
    std::vector<std::string> lines = c.Lines;
    lines.insert(lines.begin(), "a.lwo");
    WriteFile(dir / "s.mfs", Script(lines));
    RunResult run = RunMdlfab(dir, {"s.mfs"});
    EXPECT_EQ(LoopOutput(run), Parsing + "Converting a.lwo as frame 0...\n" + c.Warnings) << c.Lines.back();
    // A tetrahedron off centre and without texture gives two warnings of its own.
    const int count = 2 + (c.Warnings.empty() ? 0 : 1);
    EXPECT_TRUE(run.Out.ends_with("\n" + std::to_string(count) + " WARNINGS!\n")) << c.Lines.back();
    if (c.Warnings == noRate) {
      EXPECT_EQ(ReadFile(dir / "s.uc").find("RATE="), std::string::npos);
    }
  }
}

TEST(Script, ScaleWithTrailingTextStopsTheRun) {
  for (const char* line : {"#SCALE 1,5", "#SCALE 2 cm", "#SCALE 2x"}) {
    TempDir dir;
    WriteFile(dir / "s.mfs", Script({line}));
    EXPECT_EQ(RunMdlfab(dir, {"s.mfs"}).Out, Parsing + "Invalid scale in script!\n\n") << line;
  }
  TempDir dir;
  WriteFile(dir / "s.mfs", Script({"#SCALE 1.5 \t"}));
  EXPECT_EQ(RunMdlfab(dir, {"s.mfs"}).Status, 255);  // no frames, but read
  EXPECT_EQ(LoopOutput(RunMdlfab(dir, {"s.mfs"})), Parsing);
}

TEST(Script, ObjectPathsResolveAgainstWorkingDirectory) {
  TempDir dir;
  fs::create_directories(dir / "scripts");
  fs::create_directories(dir / "objects");
  WriteFile(dir / "objects/a.lwo", Tetrahedron());
  WriteFile(dir / " b.lwo", Tetrahedron());
  fs::create_directory(dir / "dir.lwo");
  WriteFile(dir / "scripts/s.mfs", Script({"objects\\a.lwo", " b.lwo", "dir.lwo"}));
  RunResult run = RunMdlfab(dir, {"scripts/s.mfs"});
  EXPECT_EQ(run.Out, Banner + "Parsing script scripts/s.mfs...\n"
                              "Converting objects\\a.lwo as frame 0...\n"
                              "Converting  b.lwo as frame 1...\n"
                              "Converting dir.lwo as frame 2...\n"
                              "LoadFile: Error opening LWO!\n\n");
  EXPECT_EQ(run.Status, 255);
}

// Names with letters outside ASCII, in UTF-8: the script, the directory it
// lies in and the objects it names all open, and every file is named as given.
TEST(Script, PathsOutsideAscii) {
  TempDir dir;
  fs::create_directory(dir / "Modèle");
  WriteFile(dir / "würfel_ä.lwo", Tetrahedron());
  WriteFile(dir / "Modèle/Würfel.mfs", Script({"#ANIM Dreh", "würfel_ä.lwo", "würfel_ä.lwo"}));
  RunResult run = RunMdlfab(dir, {"Modèle/Würfel.mfs"});
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_TRUE(run.Out.starts_with(Banner + "Parsing script Modèle/Würfel.mfs...\n"
                                           "Converting würfel_ä.lwo as frame 0...\n"
                                           "Converting würfel_ä.lwo as frame 1...\n"))
      << run.Out;
  EXPECT_EQ(fs::file_size(dir / "Modèle/Würfel_d.3d"), DataFileBytes(4));
  EXPECT_EQ(fs::file_size(dir / "Modèle/Würfel_a.3d"), 4u + 2 * 4 * 8);
  // The class file, named after the mesh, lies in the current directory.
  EXPECT_NE(ReadFile(dir / "Würfel.uc").find("\r\nclass Würfel expands Decoration;\r\n"), std::string::npos);
}
