// mdlfab-extract: models back to objects and a script, and through mdlfab
// again to the same files.
#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "cache_writer.h"
#include "e2e.h"
#include "lwo2_writer.h"

using lwob::Writer;

static std::vector<std::string> With(std::vector<std::string> options, const std::string& last) {
  options.push_back(last);
  return options;
}

// A class file without its collision size, which the converter takes from
// the coordinates before they are packed.
static std::string WithoutCollision(std::string text) {
  for (const char* key : {"\tCollisionHeight=", "\tCollisionRadius="}) {
    size_t start = text.find(key);
    if (start != std::string::npos) text.erase(start, text.find('\n', start) + 1 - start);
  }
  return text;
}

// Extracts the model <mesh> of dir into dir/back and converts it there with
// the options; the model files, and the class file when asked, must come
// back byte for byte, but for the collision size of a packed model. Returns
// the extraction's run.
static RunResult ExpectRoundTrip(const TempDir& dir, const std::string& mesh, const std::vector<std::string>& options,
                                 bool sameClassFile = true, const std::vector<std::string>& extractOptions = {}) {
  std::vector<std::string> extractArgs = extractOptions;
  extractArgs.insert(extractArgs.end(), {"-o", "back", mesh});
  RunResult extract = RunExtract(dir.Path(), extractArgs);
  EXPECT_EQ(extract.Status, 0) << extract.Out << extract.Err;
  EXPECT_EQ(extract.Err, "");
  RunResult back = RunMdlfab(dir / "back", With(options, mesh + ".mfs"));
  EXPECT_EQ(back.Status, 0) << back.Out;
  for (const std::string& file : {mesh + "_d.3d", mesh + "_a.3d"})
    EXPECT_EQ(ReadFile(dir / ("back/" + file)), ReadFile(dir / file)) << file;
  const bool packed = std::find(options.begin(), options.end(), "-p") != options.end();
  auto classFile = [&](const fs::path& path) { return packed ? WithoutCollision(ReadFile(path)) : ReadFile(path); };
  if (sameClassFile) {
    EXPECT_EQ(classFile(dir / ("back/" + mesh + ".uc")), classFile(dir / (mesh + ".uc")));
  }
  return extract;
}

static const std::vector<std::vector<std::string>> BothFormats = {{}, {"-p"}};

TEST(Extract, BundledExampleComesBack) {
  for (const auto& options : BothFormats) {
    TempDir dir;
    ASSERT_EQ(RunProgram(MDLFAB_MAKE_EXAMPLE, dir.Path(), {"."}).Status, 0);
    fs::copy_file(MDLFAB_EXAMPLE_SCRIPT, dir / "Gem.mfs");
    ASSERT_EQ(RunMdlfab(dir, With(options, "Gem.mfs")).Status, 0);
    RunResult run = ExpectRoundTrip(dir, "Gem", options);
    const std::string format = options.empty() ? "high-precision" : "packed";
    EXPECT_EQ(run.Out, "Gem: 15 frames, 8 vertices, 12 triangles in the " + format +
                           " format; 2 surfaces, 3 sequences\n"
                           "Wrote Gem_0000.lwo to Gem_0014.lwo and Gem.mfs in back\n"
                           "To convert it back, run in back: mdlfab " +
                           (options.empty() ? "" : "-p ") + "Gem.mfs\n");
  }
}

// With --cache the first frame comes back as an object and every later one
// in an MDD cache, which #CACHE lines read a sequence's run at a time; the
// cache's times follow the rates of the sequences.
// A model whose surfaces share slots and whose plain colours went into a
// colour skin: its slots come back as surfaces, its skins as images.
TEST(Extract, SharedSlotsAndColourSkinComeBack) {
  std::vector<std::string> names, images;
  std::vector<lwob::Triangle> triangles;
  std::vector<lwob::UVRecord> records;
  Writer object;
  for (int i = 0; i < 20; i++) {
    names.push_back("S" + std::to_string(i) + (i % 3 ? "" : "_DD"));
    images.push_back(i % 4 ? "NULL" : "Wood.bmp");
    triangles.push_back({0, 1, 2, static_cast<int16_t>(i + 1)});
    records.push_back({i, {0, 0.5f, 1}, {0.25f, 1, 0}});
  }
  object.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Surfaces(names).Triangles(triangles).UVCV(records).UVIM(images);
  for (int i = 0; i < 20; i++)
    object.Surface(names[i], lwob::SubChunk("COLR", {static_cast<uint8_t>(i % 5 * 50), 80, 90, 0}));
  for (const auto& options : BothFormats) {
    TempDir dir;
    WriteFile(dir / "a.lwo", object.Build());
    WriteFile(dir / "m.mfs", Script({"#COLORSKIN Paint", "a.lwo"}));
    RunResult run = RunMdlfab(dir, With(options, "m.mfs"));
    ASSERT_EQ(run.Status, 0) << run.Out;
    ASSERT_NE(run.Out.find("20 surfaces share 4 skin slots"), std::string::npos) << run.Out;
    ExpectRoundTrip(dir, "m", options);
  }
}

TEST(Extract, CacheComesBack) {
  for (const auto& options : BothFormats) {
    TempDir dir;
    ASSERT_EQ(RunProgram(MDLFAB_MAKE_EXAMPLE, dir.Path(), {"."}).Status, 0);
    fs::copy_file(MDLFAB_EXAMPLE_SCRIPT, dir / "Gem.mfs");
    ASSERT_EQ(RunMdlfab(dir, With(options, "Gem.mfs")).Status, 0);
    RunResult run = ExpectRoundTrip(dir, "Gem", options, true, {"--cache"});
    EXPECT_NE(run.Out.find("Wrote Gem.lwo, Gem.mdd and Gem.mfs in back\n"), std::string::npos) << run.Out;
    const std::string script = ReadFile(dir / "back/Gem.mfs");
    EXPECT_NE(script.find("#ANIM Idle\nGem.lwo\n#ANIM Spin\n#FPS 15\n#CACHE Gem.mdd 0 7\n#ANIM Pulse\n#FPS 12.5\n"
                          "#CACHE Gem.mdd 8 13\n"),
              std::string::npos)
        << script;
    // 14 frames of 8 points; the times step by 1/15 through Spin, whose
    // last frame is model frame 8, and by 1/12.5 from there.
    const std::string mdd = ReadFile(dir / "back/Gem.mdd");
    ASSERT_EQ(mdd.size(), 8u + 14 * 4 + 14 * 8 * 12);
    auto time = [&](int k) {
      uint32_t bits = 0;
      for (int i = 0; i < 4; i++) bits = bits << 8 | static_cast<uint8_t>(mdd[8 + 4 * k + i]);
      return std::bit_cast<float>(bits);
    };
    double expected = 0;
    for (int k = 1; k < 14; k++) {
      expected += k <= 8 ? 1 / 15.0 : 1 / 12.5;
      EXPECT_EQ(time(k), static_cast<float>(expected)) << k;
    }
  }
  // A model made from a cache, with a sequence of no frames among them.
  {
    TempDir dir;
    WriteFile(dir / "a.lwo", Tetrahedron());
    WriteFile(dir / "c.pc2", cache::Pc2({{{1, 2, 3}, {0.5f, 0, 0}, {0, -1, 0}, {0, 0, 2}},
                                          {{-1, 2, 3}, {0.5f, 1, 0}, {0, -1, 4}, {0, 0.25f, 2}},
                                          {{3, 2, 1}, {0.5f, 0, 7}, {2, -1, 0}, {0, 1, 2}}}));
    WriteFile(dir / "m.mfs", Script({"a.lwo", "#ANIM Walk", "#FPS 7", "#CACHE c.pc2 AXES=YUP", "#ANIM Gap", "#ANIM Run",
                                     "#CACHE c.pc2 0 1"}));
    ASSERT_EQ(RunMdlfab(dir, {"m.mfs"}).Status, 0);
    ExpectRoundTrip(dir, "m", {}, true, {"--cache"});
    EXPECT_NE(ReadFile(dir / "back/m.mfs").find("m.lwo\n#ANIM Walk\n#FPS 7\n#CACHE m.mdd 0 2\n#ANIM Gap\n#ANIM Run\n"
                                               "#CACHE m.mdd 3 4\n"),
              std::string::npos)
        << ReadFile(dir / "back/m.mfs");
  }
  // A model of one frame needs no cache.
  TempDir dir;
  WriteFile(dir / "a.lwo", Tetrahedron());
  WriteFile(dir / "one.mfs", Script({"a.lwo"}));
  ASSERT_EQ(RunMdlfab(dir, {"one.mfs"}).Status, 0);
  RunResult run = ExpectRoundTrip(dir, "one", {}, true, {"--cache"});
  EXPECT_NE(run.Out.find("Wrote one.lwo and one.mfs in back\n"), std::string::npos) << run.Out;
}

// Surfaces with every attribute tag, texture bytes 0 and 255, sequences of
// every shape with rates, and the class's settings.
static std::vector<lwob::Bytes> TaggedFrames() {
  const std::vector<lwob::Point> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}};
  const std::vector<lwob::Triangle> triangles = {{0, 1, 2, 1}, {0, 3, 1, 1}, {0, 2, 3, 2}, {1, 4, 2, 3}, {1, 5, 3, 4}};
  std::vector<lwob::Bytes> frames = {
      Writer()
          .Surfaces({"Hull_DD_MD", "Glass_LU_NS", "Decal_CL_UL_FL", "Chrome_RF_PH", "Plain"})
          .Points(points)
          .Triangles(triangles)
          .UVCV({{0, {0, 1, 0.5f}, {0, 1, 0.25f}},
                 {1, {1, 0, 0.999f}, {1, 0, 0.5f}},
                 {2, {0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}},
                 {3, {0.01f, 0.99f, 0.5f}, {0.5f, 0.01f, 0.99f}},
                 {4, {1, 1, 1}, {1, 1, 1}}})
          .UVIM({"C:\\Art\\Hull.pcx", "Glass Pane.pcx", "NULL", "Chrome.bmp", "NULL"})
          .Build()};
  for (int i = 1; i < 4; i++) {
    std::vector<lwob::Point> moved = points;
    for (lwob::Point& p : moved) p = {p.X * (1 + i * 0.5f), p.Y - i * 0.125f, p.Z + i * 3.3f};
    frames.push_back(Writer().Points(moved).Triangles(triangles).Build());
  }
  return frames;
}

static const std::vector<std::string> TaggedScript = {
    "#PACKAGE MyGame",
    "#EXPANDS Pawn",
    "#LOD 2 1",
    "#ANIM  Lead blank",
    "#FPS 0.1",
    "a.lwo",
    "#ANIM A name longer than sixteen ",
    "#FPS 1e39",
    "#ANIM All",
    "b.lwo",
    "#ANIM Still",
    "#FPS 33.333333333",
    "#ANIM Zero",
    "c.lwo",
    "d.lwo",
    "#ANIM End",
    "#FPS 7",
};

// Quads, a concave polygon and a map on two surfaces of an LWO2 object,
// split by -t.
static std::vector<lwob::Bytes> SplitFrames() {
  std::vector<lwob::Bytes> frames;
  for (float lift : {0.0f, 0.75f}) {
    lwob::Lwo2Writer object;
    object.Tags({"Body_DD", "Visor_LU"})
        .Layer(0)
        .Points({{0, 0, lift}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 1}, {3, 0, 0}, {3, 3, 0}, {1.5f, 1, 0}});
    if (lift == 0)
      object.VertexMap("Paint", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}, {4, 0.5f, 0.5f}, {5, 0.25f, 0.75f},
                                 {6, 0.75f, 0.25f}, {7, 0.5f, 0.9f}});
    object.Polygons({{0, 1, 2, 3}, {1, 5, 6, 7}, {0, 4, 1}}).PolygonTags({{0, 0}, {1, 1}, {2, 1}});
    if (lift == 0)
      object.StillClip(1, "Images/Body.tga")
          .Surface("Body_DD", lwob::Block({.Clip = 1, .Map = "Paint"}))
          .Surface("Visor_LU", lwob::Block({.Clip = 0, .Map = "Paint"}));
    frames.push_back(object.Build());
  }
  return frames;
}

// Converts the tagged frames by the script, then round-trips the model,
// which must come back without a warning; returns the script extracted.
static std::string TaggedScriptBack(const std::vector<std::string>& script, const std::vector<std::string>& options) {
  TempDir dir;
  LayOutObjects(dir, TaggedFrames(), options);
  WriteFile(dir / "s.mfs", Script(script));
  EXPECT_EQ(RunMdlfab(dir, With(options, "s.mfs")).Status, 0);
  RunResult run = ExpectRoundTrip(dir, "s", options);
  EXPECT_EQ(run.Out.find("WARNING"), std::string::npos) << run.Out;
  return ReadFile(dir / "back/s.mfs");
}

TEST(Extract, SurfacesSequencesAndSplitPolygonsComeBack) {
  for (const auto& options : BothFormats) {
    EXPECT_EQ(TaggedScriptBack(TaggedScript, options),
              "MDLFAB\n; Written by mdlfab-extract. Object paths are relative to the directory mdlfab runs in.\n"
              "#PACKAGE MyGame\n#EXPANDS Pawn\n#LOD 2 1\n"
              "#ANIM  Lead blank\n#FPS 0.1\ns_0000.lwo\n"
              "#ANIM A name longer than sixteen \n#FPS 1e39\n#ANIM All\ns_0001.lwo\n"
              "#ANIM Still\n#FPS 33.3333\n#ANIM Zero\ns_0002.lwo\ns_0003.lwo\n"
              "#ANIM End\n#FPS 7\n");

    TempDir split;
    const std::vector<std::string> splitting = With(options, "-t");
    LayOutObjects(split, SplitFrames(), splitting);
    WriteFile(split / "s.mfs", Script({"#LOD off", "a.lwo", "b.lwo"}));
    ASSERT_EQ(RunMdlfab(split, With(splitting, "s.mfs")).Status, 0);
    ExpectRoundTrip(split, "s", splitting);
  }
}

// Every directive of the class file's import lines, in the order the
// extractor writes them. The class file cannot tell which of two sequences
// of one name a notify belongs to: the first that does not come before the
// previous notify's, or else the last.
static const std::vector<std::string> ImportScript = {
    "#PACKAGE MyGame",
    "#EXPANDS Decoration",
    "#ORIGIN -12.5 0 3 0 64 255",
    "#IMPORT UNMIRROR=1 lodset=2",
    "#MESHSCALE 0.5 0.25 1.0",
    "#TEXTURE 0 FLAGS=2 LODSET=2",
    "#TEXTURE 3 MIPS=OFF",
    "#EXEC MESH IMPORT MESH=sL ANIVFILE=Models\\s_a.3d DATAFILE=Models\\s_d.3d UNMIRROR=1",
    "#EXEC TEXTURE IMPORT NAME=Spare FILE=Models\\Spare Skin.pcx GROUP=Skins",
    "#PROPERTY DrawScale=0.5",
    "#PROPERTY Skin=Texture'MyGame.Spare'",
    "#ANIM Fire",
    "#FPS 10",
    "#GROUP Attack",
    "#NOTIFY 0.5 PlayFiring",
    "#NOTIFY 0 Click",
    "a.lwo",
    "b.lwo",
    "#ANIM Idle",
    "#GROUP Waiting",
    "#NOTIFY 1 Done",
    "c.lwo",
    "#ANIM Fire",
    "#NOTIFY 0.75 Again",
    "d.lwo",
};

TEST(Extract, EveryImportLineComesBack) {
  for (const auto& options : BothFormats) {
    std::string script = "MDLFAB\n; Written by mdlfab-extract. Object paths are relative to the directory mdlfab runs in.\n";
    for (const std::string& line : ImportScript) {
      const std::string object = line.ends_with(".lwo") ? "s_000" + std::to_string(line[0] - 'a') + ".lwo" : line;
      script += object + "\n";
    }
    EXPECT_EQ(TaggedScriptBack(ImportScript, options), script);
  }
}

// Without its class file a model's files still come back; the class file
// cannot, as the sequences went with it.
TEST(Extract, ModelWithoutClassFileComesBack) {
  for (const auto& options : BothFormats) {
    TempDir dir;
    ASSERT_EQ(ConvertObjects(dir, TaggedFrames(), options).Status, 0);
    fs::remove(dir / "s.uc");
    RunResult run = ExpectRoundTrip(dir, "s", options, false);
    EXPECT_TRUE(run.Out.starts_with("s: 4 frames, 6 vertices, 5 triangles in the " +
                                    std::string(options.empty() ? "high-precision" : "packed") +
                                    " format; 4 surfaces, no class file\n"))
        << run.Out;
  }
}

// Each of the 256 texture bytes, as U and as V, comes back through the
// object's coordinates and the converter's rounding of them.
TEST(Extract, EveryTextureByteComesBack) {
  for (const auto& options : BothFormats) {
    TempDir dir;
    std::vector<ModelTriangle> triangles;
    for (int j = 0; j < 86; j++) {
      ModelTriangle& t = triangles.emplace_back(ModelTriangle{0, 1, 2});
      for (int k = 0; k < 3; k++) {
        t.UV[2 * k] = static_cast<uint8_t>(3 * j + k);
        t.UV[2 * k + 1] = static_cast<uint8_t>(255 - (3 * j + k));
      }
    }
    WriteFile(dir / "m_d.3d", DataFile(triangles, 3));
    WriteFile(dir / "m_a.3d", AnivFile({{{0, 0, 0}, {256, 0, 0}, {0, 256, 0}}}, !options.empty()));
    ExpectRoundTrip(dir, "m", options, false);
  }
}

// A model without vertices has a frame size of 0 in both formats; its class
// file's scale tells which.
TEST(Extract, FormatOfAModelWithoutVerticesComesFromItsScale) {
  for (const auto& options : BothFormats) {
    TempDir dir;
    ASSERT_EQ(ConvertObjects(dir, {Writer().Points({}).Triangles({}).Build()}, options).Status, 0);
    RunResult run = ExpectRoundTrip(dir, "s", options);
    EXPECT_TRUE(run.Out.ends_with("mdlfab " + std::string(options.empty() ? "" : "-p ") + "s.mfs\n")) << run.Out;
  }
}

// A class file written by hand or by another tool: keywords in any case,
// an origin and import keys, the mesh's own map, a texture imported twice,
// sequences out of order and apart, and another scale.
TEST(Extract, ClassFileOfAnotherToolIsReadAsTheEngineReadsIt) {
  TempDir dir;
  ASSERT_EQ(ConvertObjects(dir, {Tetrahedron(), Tetrahedron(2), Tetrahedron(3), Tetrahedron(4)}).Status, 0);
  WriteFile(dir / "s.uc",
            "class s extends Actor;\r\n"
            "#exec MESH IMPORT MESH=s ANIVFILE=MODELS\\s_a.3d DATAFILE=MODELS\\s_d.3d X=0 Y=0 Z=0\r\n"
            "#exec MESH ORIGIN MESH=s X=0 Y=0 Z=0\r\n"
            "  #EXEC mesh sequence mesh=s seq=all startframe=0 numframes=4\r\n"
            "#exec MESH SEQUENCE MESH=s SEQ=Walk STARTFRAME=2 NUMFRAMES=2 RATE=0.333333\r\n"
            "#exec MESH SEQUENCE MESH=s SEQ=Idle STARTFRAME=0 NUMFRAMES=1\r\n"
            "#exec MESHMAP NEW MESHMAP=s MESH=s\r\n"
            "#exec MESHMAP SCALE MESHMAP=s X=0.1 Y=0.1 Z=0.2\r\n"
            "#exec TEXTURE IMPORT NAME=Jtex1 FILE=Textures\\first.pcx GROUP=Skins\r\n"
            "#exec TEXTURE IMPORT NAME=Jtex1 FILE=Textures\\Skin Two.bmp GROUP=Skins\r\n"
            "#forceexec MeshMap SetTexture MESHMAP=s NUM=1 TEXTURE=jtex1\r\n"
            "defaultproperties\r\n{\r\n    DrawType=DT_Mesh\r\n    Mesh=LodMesh'MyPkg.s'\r\n}\r\n");
  RunResult run = RunExtract(dir.Path(), {"s"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "s: 4 frames, 4 vertices, 4 triangles in the high-precision format; 2 surfaces, 2 sequences\n"
            "WARNING - Texture Jtex1 of slot 1 comes back as sTex1\n"
            "WARNING - Sequences overlap, leave gaps or do not start in frame order: each comes back running from "
            "its start to the next one's\n"
            "WARNING - Class-file lines that the converter does not write are left out: MESHMAP NEW\n"
            "Wrote s_0000.lwo to s_0003.lwo and s.mfs in s_lwo\n"
            "To convert it back, run in s_lwo: mdlfab s.mfs\n");
  // The origin (its angles 0), the import line's other keys and the scale
  // come back.
  EXPECT_EQ(ReadFile(dir / "s_lwo/s.mfs"),
            "MDLFAB\n; Written by mdlfab-extract. Object paths are relative to the directory mdlfab runs in.\n"
            "#PACKAGE MyPkg\n#EXPANDS Actor\n#ORIGIN 0 0 0 0 0 0\n#IMPORT X=0 Y=0 Z=0\n#MESHSCALE 0.1 0.1 0.2\n"
            "#ANIM Idle\ns_0000.lwo\ns_0001.lwo\n#ANIM Walk\n#FPS 0.333333\ns_0002.lwo\ns_0003.lwo\n");
  ASSERT_EQ(RunMdlfab(dir / "s_lwo", {"s.mfs"}).Status, 0);
  const std::string back = ReadFile(dir / "s_lwo/s.uc");
  EXPECT_NE(back.find(" ANIVFILE=Models\\s_a.3d DATAFILE=Models\\s_d.3d X=0 Y=0 Z=0\r\n"
                      "#forceexec MESH ORIGIN MESH=s X=0 Y=0 Z=0 PITCH=0 YAW=0 ROLL=0\r\n"),
            std::string::npos)
      << back;
  EXPECT_NE(back.find("MESHMAP SCALE MESHMAP=s X=0.1 Y=0.1 Z=0.2\r\n"), std::string::npos) << back;
  EXPECT_NE(back.find("NUM=1  TEXTURE=sTex1\r\n"), std::string::npos) << back;
  EXPECT_NE(back.find("FILE=Models\\Skin Two.pcx GROUP=Skins\r\n"), std::string::npos) << back;
  EXPECT_NE(back.find("SEQ=Walk             STARTFRAME=2   NUMFRAMES=2   RATE=0.333333\r\n"), std::string::npos)
      << back;
}

// Bytes that the converter computes itself, and what an object cannot
// carry: each kind is told once, and the rest still comes back.
TEST(Extract, WhatCannotComeBackIsToldOncePerKind) {
  TempDir dir;
  std::vector<ModelTriangle> triangles = {
      {0, 1, 2, 0x21, 0, {10, 20, 30, 40, 50, 60}},
      {0, 2, 3, 0x05, 0, {1, 2, 3, 4, 5, 6}},     // slot 0 with another attribute byte
      {1, 2, 3, 0x00, 20, {7, 8, 9, 10, 11, 12}},  // texture number above 15
      {1, 1, 3, 0x00, 1, {7, 8, 9, 10, 11, 12}},   // point 1 twice with other coordinates
      {1, 1, 3, 0x00, 1, {7, 8, 7, 8, 11, 12}},    // point 1 twice, the same coordinates
  };
  std::string data = DataFile(triangles, 4);
  data[10] = 7;            // a header byte
  data[TriangleAt(1, OrdinalByte)] = 99;  // the second triangle's ordinal
  data[TriangleAt(4, PadByte)] = 1;  // the last one's pad
  std::vector<ModelVertex> frame = {{0, 0, 0}, {256, 0, 0}, {0, 256, 0}, {0, 0, 256}};
  std::string aniv = AnivFile({frame, frame});
  aniv[VertexAt(1) + 6] = 1;  // the second vertex's pad word
  WriteFile(dir / "m_d.3d", data);
  WriteFile(dir / "m_a.3d", aniv);
  WriteFile(dir / "m.uc",
            "#exec MESH IMPORT MESH=m ANIVFILE=Models\\m_a.3d DATAFILE=Models\\m_d.3d\r\n"
            "#exec MESHMAP SCALE MESHMAP=m X=0.00390625 Y=0.00390625 Z=0.00390625\r\n"
            "#exec TEXTURE IMPORT NAME=a FILE=Models\\Skins/Hull.pcx\r\n"
            "#exec TEXTURE IMPORT NAME=b FILE=Models\\C:Hull.pcx\r\n"
            "#exec MESHMAP SETTEXTURE MESHMAP=m NUM=0 TEXTURE=a\r\n"
            "#exec MESHMAP SETTEXTURE MESHMAP=m NUM=1 TEXTURE=b\r\n"
            "#exec MESHMAP SETTEXTURE MESHMAP=m NUM=16 TEXTURE=a\r\n"
            "#exec MESH SEQUENCE MESH=m SEQ=Bad STARTFRAME=0 NUMFRAMES=2 RATE=-3\r\n"
            "defaultproperties\r\n{\r\n\tMesh=m.m\r\n}\r\n");
  RunResult run = RunExtract(dir.Path(), {"m"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "m: 2 frames, 4 vertices, 5 triangles in the high-precision format; 16 surfaces, 1 sequence\n"
            "WARNING - Texture a of slot 0 comes back as mTex0\n"
            "WARNING - Texture b of slot 1 comes back as mTex1\n"
            "WARNING - Texture names holding '/', ':' or '.' cannot come back through an object: 'Skins/Hull', "
            "'C:Hull'\n"
            "WARNING - What a script cannot give back is left out: the texture of slot 16, rate of sequence 'Bad'\n"
            "WARNING - The data file's header bytes 4 to 47 are not the converter's; they come back as its own\n"
            "WARNING - 2 triangles have an ordinal (byte 7) or pad (byte 15) that the converter computes otherwise; "
            "they come back as its own\n"
            "WARNING - 1 vertex record has a pad word that is not 0; it comes back as 0\n"
            "WARNING - Triangles of texture slot 0 have different attribute bytes; each slot's come back with its "
            "first triangle's\n"
            "WARNING - 1 triangle has a texture number above 15; they come back with 15\n"
            "WARNING - 1 triangle names one point twice with different texture coordinates; both corners come back "
            "with the same\n"
            "Wrote m_0000.lwo to m_0001.lwo and m.mfs in m_lwo\n"
            "To convert it back, run in m_lwo: mdlfab m.mfs\n");

  // What does come back: corners, texture bytes and numbers, the first
  // attribute byte of each slot, the vertices.
  ASSERT_EQ(RunMdlfab(dir / "m_lwo", {"m.mfs"}).Status, 0);
  std::vector<DataTriangle> back = DataTriangles(ReadFile(dir / "m_lwo/m_d.3d"));
  ASSERT_EQ(back.size(), triangles.size());
  for (size_t j = 0; j < triangles.size(); j++) {
    const ModelTriangle& t = triangles[j];
    EXPECT_EQ(back[j].Corners, (std::array<uint16_t, 3>{t.A, t.B, t.C})) << j;
    EXPECT_EQ(back[j].Rest[0], j < 2 ? 0x21 : 0) << j;
    EXPECT_EQ(back[j].Rest[1], static_cast<int>(j)) << j;
    EXPECT_EQ(back[j].Rest[8], std::min<int>(t.Texture, 15)) << j;
    if (j != 3) {
      EXPECT_EQ(std::vector<int>(back[j].Rest.begin() + 2, back[j].Rest.begin() + 8),
                std::vector<int>(t.UV.begin(), t.UV.end()))
          << j;
    }
  }
  aniv[VertexAt(1) + 6] = 0;
  EXPECT_EQ(ReadFile(dir / "m_lwo/m_a.3d"), aniv);
}

// Mesh names that a script or a shell would read otherwise: an object line
// that begins with '#', and a script name that needs quoting or would pass
// for an option.
TEST(Extract, NamesAScriptOrShellWouldMisreadComeBack) {
  struct Case {
    std::string Mesh, Prefix, Posix, Windows;
  };
  const Case cases[] = {
      {"#hash", "#hash", "'#hash.mfs'", "\"#hash.mfs\""},
      {"my gem", "my gem", "'my gem.mfs'", "\"my gem.mfs\""},
      {"-dash", "./-dash", "./-dash.mfs", "./-dash.mfs"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.lwo", Tetrahedron());
    WriteFile(dir / (c.Mesh + ".mfs"), Script({"a.lwo"}));
    ASSERT_EQ(RunMdlfab(dir, {"./" + c.Mesh + ".mfs"}).Status, 0) << c.Mesh;
    RunResult run = RunExtract(dir.Path(), {"-o", "back", c.Prefix});
    ASSERT_EQ(run.Status, 0) << c.Mesh << run.Out << run.Err;
    EXPECT_TRUE(run.Out.ends_with("run in back: mdlfab " + (WindowsTool() ? c.Windows : c.Posix) + "\n")) << run.Out;
    const std::string object = (c.Mesh[0] == '#' ? "./" : "") + c.Mesh + "_0000.lwo\n";
    EXPECT_TRUE(ReadFile(dir / ("back/" + c.Mesh + ".mfs")).ends_with(object)) << c.Mesh;
    run = RunMdlfab(dir / "back", {"./" + c.Mesh + ".mfs"});
    ASSERT_EQ(run.Status, 0) << c.Mesh << run.Out;
    for (const std::string& file : {c.Mesh + "_d.3d", c.Mesh + "_a.3d", c.Mesh + ".uc"})
      EXPECT_EQ(ReadFile(dir / ("back/" + file)), ReadFile(dir / file)) << file;
  }
}

TEST(Extract, DamagedInputsAndBadOptionsEndCleanly) {
  const std::vector<ModelVertex> three = {{0, 0, 0}, {256, 0, 0}, {0, 256, 0}};
  const std::string data = DataFile({{0, 1, 2}}, 3);
  const std::string aniv = AnivFile({three, three});
  struct Case {
    std::string Data, Aniv;  // "-": no such file
    std::vector<std::string> Args;
    std::string Error;
  };
  const Case cases[] = {
      {"-", aniv, {"m"}, "m_d.3d: cannot be opened"},
      {data, aniv.substr(0, 30), {"m"}, "m_a.3d: 30 bytes, but its 2 frames need 52"},
      {DataFile({{0, 1, 3}}, 3), aniv, {"m"}, "m_d.3d: triangle 0 uses vertex 3 of 3"},
      {data, Le16({0, 24}), {"m"}, "m_a.3d: holds no frames"},
      {data, aniv, {}, "give one model prefix (see --help)"},
      {data, aniv, {"-x", "m"}, "unknown option -x (see --help)"},
      {data, aniv, {"m", "-o"}, "option -o needs a value (see --help)"},
      {data, aniv, {"-o", "m_d.3d", "m"}, "m_d.3d: cannot be made: Not a directory"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.Data != "-") WriteFile(dir / "m_d.3d", c.Data);
    if (c.Aniv != "-") WriteFile(dir / "m_a.3d", c.Aniv);
    RunResult run = RunExtract(dir.Path(), c.Args);
    EXPECT_EQ(run.Status, 255) << c.Error;
    // Standard error is a text stream: CR LF ends a line on Windows.
    EXPECT_EQ(run.Err, "mdlfab-extract: " + c.Error + (WindowsTool() ? "\r\n" : "\n"));
    EXPECT_FALSE(fs::exists(dir / "m_lwo")) << c.Error;
  }

  // A file that cannot be written ends the run; what was written before it
  // is whole, and no scratch file is left.
  TempDir dir;
  WriteFile(dir / "m_d.3d", data);
  WriteFile(dir / "m_a.3d", aniv);
  fs::create_directories(dir / "m_lwo/m_0001.lwo");
  RunResult run = RunExtract(dir.Path(), {"m"});
  EXPECT_EQ(run.Status, 255);
  EXPECT_TRUE(run.Err.starts_with("mdlfab-extract: m_lwo/m_0001.lwo: cannot be written: ")) << run.Err;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "m_lwo")) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"m_0000.lwo", "m_0001.lwo"}));
  WriteFile(dir / "m_lwo/m.mfs", Script({"m_0000.lwo"}));
  EXPECT_EQ(RunMdlfab(dir / "m_lwo", {"m.mfs"}).Status, 0);
}

TEST(Extract, HelpPrintsUsage) {
  TempDir dir;
  RunResult run = RunExtract(dir.Path(), {"--help"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Out.starts_with("Usage: mdlfab-extract [options] <prefix>\n")) << run.Out;
}

// The class file that came with a real packed model: its origin, import
// keys, scale and texture keys come back as directives; its own map's
// MESHMAP NEW and the keys of the texture's first import cannot.
TEST(Extract, RealClassFileOfAnotherToolComesBack) {
  fs::path classFile = RealData("mar_rifle.uc");
  SKIP_WITHOUT_REAL_DATA(classFile);
  TempDir dir;
  for (const char* file : {"mar_rifle_d.3d", "mar_rifle_a.3d", "mar_rifle.uc"}) fs::copy_file(RealData(file), dir / file);
  RunResult run = RunExtract(dir.Path(), {"mar_rifle"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The mesh is mar, which names the script and the objects, so that the
  // class and the mesh keep their names; the texture takes the converter's.
  EXPECT_NE(run.Out.find("\nModel files will be named after the mesh: mar_d.3d, mar_a.3d\n"
                         "WARNING - Texture Jtex1 of slot 1 comes back as marTex1\n"
                         "WARNING - Class-file lines that the converter does not write are left out: MESHMAP NEW\n"
                         "WARNING - What a script cannot give back is left out: the texture key PALETTE=Jtex1 of slot "
                         "1, keys FLAGS=2 of another import of the texture of slot 1\n"),
            std::string::npos)
      << run.Out;
  EXPECT_TRUE(run.Out.ends_with("Wrote mar_0000.lwo to mar_0029.lwo and mar.mfs in mar_rifle_lwo\n"
                                "To convert it back, run in mar_rifle_lwo: mdlfab -p mar.mfs\n"));
  EXPECT_TRUE(ReadFile(dir / "mar_rifle_lwo/mar.mfs")
                  .starts_with("MDLFAB\n; Written by mdlfab-extract. Object paths are relative to the directory mdlfab "
                               "runs in.\n#EXPANDS Actor\n#ORIGIN 0 0 0 0 0 0\n#IMPORT X=0 Y=0 Z=0\n"
                               "#MESHSCALE 0.1 0.1 0.2\nmar_0000.lwo\n"));
  ASSERT_EQ(RunMdlfab(dir / "mar_rifle_lwo", {"-p", "mar.mfs"}).Status, 0);
  const std::string back = ReadFile(dir / "mar_rifle_lwo/mar.uc");
  for (const char* line : {"class mar expands Actor;\r\n",
                           "#forceexec MESH IMPORT MESH=mar ANIVFILE=Models\\mar_a.3d DATAFILE=Models\\mar_d.3d X=0 Y=0 Z=0\r\n"
                           "#forceexec MESH ORIGIN MESH=mar X=0 Y=0 Z=0 PITCH=0 YAW=0 ROLL=0\r\n",
                           "MESHMAP SCALE MESHMAP=mar X=0.1 Y=0.1 Z=0.2\r\n",
                           "TEXTURE IMPORT NAME=marTex1  FILE=Models\\texture1.pcx GROUP=Skins\r\n"})
    EXPECT_NE(back.find(line), std::string::npos) << line << back;
  EXPECT_EQ(ReadFile(dir / "mar_rifle_lwo/mar_a.3d"), ReadFile(dir / "mar_rifle_a.3d"));
}

// A class of another name than its mesh comes back named after the mesh; a
// texture key that names another slot's texture names it by its new name,
// and one that names a texture the reconverted file does not import is left
// out, while one carried by an #EXEC line stays.
TEST(Extract, TextureKeysFollowTheirTexturesNames) {
  TempDir dir;
  WriteFile(dir / "a.lwo", Writer()
                               .Surfaces({"Skin", "Glass"})
                               .Points(CentredSquare)
                               .Triangles({{0, 1, 2, 1}, {0, 2, 3, 2}})
                               .UVCV({{0, {0, 1, 1}, {0, 0, 1}}, {1, {0, 1, 0}, {0, 1, 1}}})
                               .UVIM({"Skin.pcx", "Glass.pcx"})
                               .Build());
  WriteFile(dir / "m.mfs", Script({"a.lwo"}));
  ASSERT_EQ(RunMdlfab(dir, {"m.mfs"}).Status, 0);
  std::string text = ReadFile(dir / "m.uc");
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("class m expands", "class Prop expands");
  replace("NAME=mTex0  FILE=Models\\Skin.pcx GROUP=Skins", "NAME=Front FILE=Models\\Skin.pcx GROUP=Skins DETAIL=bACK");
  replace("NAME=mTex1  FILE=Models\\Glass.pcx GROUP=Skins",
          "NAME=Back FILE=Models\\Glass.pcx GROUP=Skins PALETTE=front ALPHA=Pal MASK=Gone");
  replace("TEXTURE=mTex0", "TEXTURE=Front");
  replace("TEXTURE=mTex1", "TEXTURE=Back");
  replace("\r\ndefaultproperties", "#exec TEXTURE IMPORT NAME=Pal FILE=p.pcx\r\n"
                                    "#exec TEXTURE IMPORT NAME=Gone FILE=g.pcx\r\n\r\ndefaultproperties");
  // An #EXEC line with a tab cannot come back.
  replace("#exec TEXTURE IMPORT NAME=Gone FILE=g.pcx", "#exec TEXTURE IMPORT NAME=Gone FILE=g.pcx\tLODSET=2");
  WriteFile(dir / "m.uc", text);
  RunResult run = RunExtract(dir.Path(), {"m"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("WARNING - Class Prop comes back as m\n"
                         "WARNING - Texture Front of slot 0 comes back as mTex0\n"
                         "WARNING - Texture Back of slot 1 comes back as mTex1\n"),
            std::string::npos)
      << run.Out;
  const std::string script = ReadFile(dir / "m_lwo/m.mfs");
  EXPECT_NE(script.find("#TEXTURE 0 DETAIL=mTex1\n#TEXTURE 1 PALETTE=mTex0 ALPHA=Pal\n"), std::string::npos) << script;
  EXPECT_NE(run.Out.find("texture key MASK=Gone of slot 1"), std::string::npos) << run.Out;
}

// Real packed models of another tool: their objects convert back to the same
// vertex words and triangles, but for the bytes the converter computes; and
// Debian's assimp reads the objects' points where the model has them.
TEST(Extract, RealModelsOfAnotherToolComeBack) {
  const std::string assimp = FindProgram("assimp");
  for (const char* mesh : {"box", "mar_rifle"}) {
    fs::path data = RealData(std::string(mesh) + "_d.3d");
    SKIP_WITHOUT_REAL_DATA(data);
    TempDir dir;
    fs::copy_file(data, dir / (std::string(mesh) + "_d.3d"));
    fs::copy_file(RealData(std::string(mesh) + "_a.3d"), dir / (std::string(mesh) + "_a.3d"));
    RunResult run = RunExtract(dir.Path(), {mesh});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("\nWARNING - The data file's header bytes 4 to 47 are not the converter's"), std::string::npos)
        << run.Out;
    EXPECT_TRUE(run.Out.ends_with("mdlfab -p " + std::string(mesh) + ".mfs\n")) << run.Out;
    const fs::path folder = dir / (std::string(mesh) + "_lwo");
    ASSERT_EQ(RunMdlfab(folder, {"-p", std::string(mesh) + ".mfs"}).Status, 0);

    const std::string aniv = ReadFile(dir / (std::string(mesh) + "_a.3d"));
    EXPECT_EQ(ReadFile(folder / (std::string(mesh) + "_a.3d")), aniv) << mesh;
    std::vector<DataTriangle> before = DataTriangles(ReadFile(dir / (std::string(mesh) + "_d.3d")));
    std::vector<DataTriangle> after = DataTriangles(ReadFile(folder / (std::string(mesh) + "_d.3d")));
    ASSERT_EQ(after.size(), before.size());
    for (size_t j = 0; j < before.size(); j++) {
      EXPECT_EQ(after[j].Corners, before[j].Corners) << mesh << " " << j;
      for (size_t i : {0, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(after[j].Rest[i], before[j].Rest[i]) << mesh << " " << j;
    }

    if (assimp.empty()) continue;
    const size_t vertices = (LittleWord(aniv, 2)) / 4;
    for (int frame : {0, 29}) {
      const std::string object = std::string(mesh) + "_00" + std::to_string(frame / 10) + std::to_string(frame % 10) + ".lwo";
      ASSERT_EQ(RunProgram(assimp, folder, {"export", object, "out.obj"}).Status, 0) << object;
      std::set<std::array<double, 3>> read, expected;
      for (const auto& p : ReadObj(folder / "out.obj").Positions) read.insert(p);
      // Object x is -X, y is Z and z is Y in units of 256; assimp gives (x, y, -z).
      for (size_t i = 0; i < vertices; i++) {
        auto [x, y, z] = Unpacked(LittleLong(aniv, VertexAt(frame * vertices + i, PackedVertexBytes)));
        expected.insert({-x * 32 / 256.0, z * 64 / 256.0, -y * 32 / 256.0});
      }
      EXPECT_EQ(read, expected) << object;
    }
  }
}

// Sequence names that hold blanks, or end in them, come back with their
// notifications: the name "Fire X=1", and "rail  " whose blanks its padded
// sequence line would lose but its notify line keeps.
TEST(Extract, NotifiesOfNamesWithBlanksComeBack) {
  TempDir dir;
  WriteFile(dir / "a.lwo", Tetrahedron());
  WriteFile(dir / "m.mfs", Script({"#ANIM Fire X=1", "#NOTIFY 0.5 Boom", "a.lwo", "#ANIMTrail  ", "#NOTIFY 0.25 Puff",
                                   "a.lwo", "#ANIM rail", "a.lwo"}));
  ASSERT_EQ(RunMdlfab(dir, {"m.mfs"}).Status, 0);
  RunResult extract = ExpectRoundTrip(dir, "m", {});
  EXPECT_EQ(extract.Out.find("WARNING - What a script"), std::string::npos) << extract.Out;
}
