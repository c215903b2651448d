#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <set>

#include "preview_support.h"

// A cube of side 2h about the origin, its triangles wound clockwise seen from
// outside (their corner cross product points outward), turned about Z.
static std::vector<ModelVertex> TurnedCube(int h, double degrees) {
  double a = degrees * 3.14159265358979323846 / 180;
  std::vector<ModelVertex> vertices;
  for (int i = 0; i < 8; i++) {
    double x = (i & 1 ? h : -h), y = (i & 2 ? h : -h), z = (i & 4 ? h : -h);
    vertices.push_back({int(std::lround(x * std::cos(a) - y * std::sin(a))),
                        int(std::lround(x * std::sin(a) + y * std::cos(a))), int(z)});
  }
  return vertices;
}

static std::vector<ModelTriangle> CubeTriangles() {
  const std::vector<ModelVertex> corners = TurnedCube(1, 0);
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  std::vector<ModelTriangle> triangles;
  for (const auto& face : faces) {
    for (const auto& t : {std::array<int, 3>{face[0], face[1], face[2]}, std::array<int, 3>{face[0], face[2], face[3]}}) {
      ModelVertex a = corners[t[0]], b = corners[t[1]], c = corners[t[2]];
      std::array<int, 3> u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      std::array<int, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      int outward = n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]);
      triangles.push_back(outward > 0 ? ModelTriangle{uint16_t(t[0]), uint16_t(t[1]), uint16_t(t[2])}
                                      : ModelTriangle{uint16_t(t[0]), uint16_t(t[2]), uint16_t(t[1])});
    }
  }
  return triangles;
}

TEST(Preview, TurnedCubeSeenFromAbove) {
  TempDir dir;
  const double angles[] = {0, 30, 60, 90};
  std::vector<std::vector<ModelVertex>> frames;
  for (double angle : angles) frames.push_back(TurnedCube(1000, angle));
  WriteModel(dir, CubeTriangles(), frames);
  RunResult run = RunPreview(dir, {"--view", "top", "--size", "128", "--columns", "4", "m"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "m: 4 frames, 8 vertices, 12 triangles; 4 tiles in 512x146 pixels: m_preview.png\n");
  Picture picture = ReadPng(dir / "m_preview.png");
  ASSERT_EQ(picture.Width, 512);
  ASSERT_EQ(picture.Height, 146);  // one row: 128-pixel tiles and an 18-pixel label band

  // All tiles share the scale that fits the widest frame (30 and 60 degrees)
  // into 86% of the tile; a square turned by a spans cos a + sin a.
  const double widest = std::cos(std::numbers::pi / 6) + std::sin(std::numbers::pi / 6);
  for (int i = 0; i < 4; i++) {
    double a = angles[i] * std::numbers::pi / 180;
    double expected = 128 * 0.86 * (std::fabs(std::cos(a)) + std::fabs(std::sin(a))) / widest;
    Box box = Silhouette(picture, 128 * i, 0, 128);
    ASSERT_FALSE(box.Empty()) << "tile " << i;
    EXPECT_NEAR(box.Width(), expected, 2.0) << "tile " << i;
    EXPECT_NEAR(box.Height(), expected, 2.0) << "tile " << i;
    EXPECT_NEAR((box.Left + box.Right) / 2.0, 63.5, 1.0) << "tile " << i;
    EXPECT_NEAR((box.Top + box.Bottom) / 2.0, 63.5, 1.0) << "tile " << i;
    for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}})
      EXPECT_EQ(picture.At(128 * i + x, y), Background) << "tile " << i << " corner " << x << "," << y;
  }
}

// One triangle in the plane y = 0, seen by the front view, which looks along
// +Y: with corners (0,0,0), (0,0,h), (h,0,0) it turns its back to the camera.
TEST(Preview, AttributeBytesDecideWhatIsDrawn) {
  struct Case {
    const char* Name;
    bool Facing;
    uint8_t Attributes;
    bool Drawn;
  };
  const Case cases[] = {
      {"one-sided, facing", true, 0, true},
      {"one-sided, from behind", false, 0, false},
      {"two-sided, from behind", false, 1, true},
      {"translucent, from behind", false, 2, true},
      {"masked, from behind", false, 3, true},
      {"placeholder, facing", true, 8, false},
      {"two-sided placeholder", false, 9, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<ModelVertex> vertices = {{0, 0, 0}, {0, 0, 1000}, {1000, 0, 0}};
    ModelTriangle triangle = c.Facing ? ModelTriangle{0, 2, 1, c.Attributes} : ModelTriangle{0, 1, 2, c.Attributes};
    WriteModel(dir, {triangle}, {vertices});
    RunResult run = RunPreview(dir, {"-v", "front", "m"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    Picture picture = ReadPng(dir / "m_preview.png");
    ASSERT_EQ(picture.Width, 128) << c.Name;
    EXPECT_EQ(!Silhouette(picture, 0, 0, 128).Empty(), c.Drawn) << c.Name;
  }
}

// The texture that the class file names for a slot, found beside the model
// files, on a square seen whole from the front; unlit, so that its texels
// show as they are.
TEST(Preview, TexturesFromTheClassFile) {
  constexpr uint8_t TwoSidedUnlit = 1 | 16, MaskedUnlit = 3 | 16;
  const Rgb flat = {230, 159, 0};  // slot 0's colour without a texture
  const std::string pcxCutShort = QuarterPcx().substr(0, QuarterPcx().size() - 100);
  struct Case {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Files;  // beside the model; "png": the PNG quarters
    uint8_t Attributes;
    std::vector<std::string> Options;
    std::string Line;                      // printed before the summary
    std::array<std::optional<Rgb>, 4> Seen;  // none: the background
  };
  const Case cases[] = {
      {"a PCX image, its name in another case, before a PNG one",
       {{"QUADS.PCX", QuarterPcx()}, {"Quads.png", "png"}},
       TwoSidedUnlit, {}, "",
       {QuarterColours[0], QuarterColours[1], QuarterColours[2], QuarterColours[3]}},
      {"masked: palette index 0 is left out", {{"Quads.pcx", QuarterPcx(true)}}, MaskedUnlit, {}, "",
       {std::nullopt, QuarterColours[1], QuarterColours[2], QuarterColours[3]}},
      {"masked: a PNG image's alpha below 128 is left out", {{"quads.png", "png"}}, MaskedUnlit, {}, "",
       {std::nullopt, QuarterColours[1], QuarterColours[2], QuarterColours[3]}},
      {"no image", {{"Quads.txt", "x"}}, TwoSidedUnlit, {},
       "Quads: no texture in .\n",
       {flat, flat, flat, flat}},
      {"a damaged image", {{"Quads.pcx", pcxCutShort}, {"Quads.png", "png"}}, TwoSidedUnlit, {},
       "Slot 0: Quads.pcx is left out: its palette is cut short; it keeps its flat colour\n",
       {flat, flat, flat, flat}},
      {"--flat", {{"Quads.pcx", QuarterPcx()}}, TwoSidedUnlit, {"--flat"}, "", {flat, flat, flat, flat}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteModel(dir, SquareTriangles(c.Attributes), {Square(1000)});
    WriteFile(dir / "m.uc", QuadsClassFile);
    for (const auto& [name, bytes] : c.Files) {
      if (bytes == "png")
        WriteQuarterPng(dir / name);
      else
        WriteFile(dir / name, bytes);
    }
    std::vector<std::string> args = c.Options;
    args.insert(args.end(), {"-v", "front", "-s", "256", "m"});
    RunResult run = RunPreview(dir, args);
    ASSERT_EQ(run.Status, 0) << c.What << run.Err;
    EXPECT_EQ(run.Out, c.Line + "m: 1 frames, 4 vertices, 2 triangles; 1 tiles in 256x292 pixels: m_preview.png\n")
        << c.What;
    Picture picture = ReadPng(dir / "m_preview.png");
    for (size_t i = 0; i < 4; i++) {
      const auto [x, y] = QuarterMiddles[i];
      EXPECT_EQ(picture.At(x, y), c.Seen[i].value_or(Background)) << c.What << ", quarter " << i;
    }
  }
}

// A model is named by its prefix, by either model file, or by its class
// file, whose import line's DATAFILE names the model files beside it: the
// same sheet every way, and a missing texture named with its folder.
TEST(Preview, ModelNamedEveryWay) {
  TempDir dir;
  fs::create_directories(dir / "Models");
  WriteModel(dir, SquareTriangles(1 | 16), {Square(1000)}, "Models/good");
  WriteFile(dir / "Models/Actor.uc", std::string(QuadsClassFile) +
                                         "#exec MESH IMPORT MESH=m ANIVFILE=Models\\good_a.3d DATAFILE=Models\\good_d.3d\n");
  const std::string sheet = "Models/good: 1 frames, 4 vertices, 2 triangles; 1 tiles in 128x146 pixels: Models/good_preview.png\n";
  for (const char* argument : {"Models/good", "Models/good_d.3d", "Models/good_a.3d"}) {
    RunResult run = RunPreview(dir, {argument});
    EXPECT_EQ(run.Out, sheet) << argument << run.Err;
  }
  RunResult run = RunPreview(dir, {"Models/Actor.uc"});
  EXPECT_EQ(run.Out, "Quads: no texture in Models\n" + sheet) << run.Err;
  WriteFile(dir / "Models/none.uc", "class none expands Actor;\n");
  run = RunPreview(dir, {"Models/none.uc"});
  EXPECT_EQ(run.Err, "mdlfab-preview: Models/none.uc: its import line names no data file\n");
  EXPECT_EQ(run.Status, 255);
}

TEST(Preview, SequencesFromClassFileGetTheirTiles) {
  TempDir dir;
  std::vector<std::vector<ModelVertex>> frames;
  for (int i = 0; i < 100; i++) frames.push_back(TurnedCube(1000, i));
  WriteModel(dir, CubeTriangles(), frames);
  WriteFile(dir / "m.uc",
            "#forceexec MESH SEQUENCE MESH=m                SEQ=All              STARTFRAME=0   NUMFRAMES=100\r\n"
            "#forceexec MESH SEQUENCE MESH=m                SEQ=Still            STARTFRAME=0   NUMFRAMES=1\r\n"
            "#forceexec MESH SEQUENCE MESH=m                SEQ=Turn             STARTFRAME=33  NUMFRAMES=67\r\n"
            "#forceexec MESH SEQUENCE MESH=m                SEQ=Broken           STARTFRAME=x\r\n"
            "#forceexec MESH SEQUENCE MESH=m                SEQ=Beyond           STARTFRAME=100 NUMFRAMES=0\r\n");
  // Every 10th frame, and frame 33 where Turn starts: 11 tiles.
  RunResult run = RunPreview(dir, {"-e", "10", "-s", "32", "-o", "sheet.png", "m"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "m: 100 frames, 8 vertices, 12 triangles; 11 tiles in 128x123 pixels: sheet.png\n");
  // Without -e, frames are thinned to at most 64 tiles: every 2nd, and 33.
  run = RunPreview(dir, {"-s", "16", "m"});
  EXPECT_EQ(run.Out, "m: 100 frames, 8 vertices, 12 triangles; 51 tiles in 128x175 pixels: m_preview.png\n");
}

// Class files of other tools: #exec as well as #forceexec, any case, any
// spacing; All and Still in any case are no sequences of their own. The one
// beside the model files comes before the one in the current directory.
TEST(Preview, SequencesFromOtherToolsClassFiles) {
  TempDir dir;
  fs::create_directory(dir / "out");
  std::vector<std::vector<ModelVertex>> frames;
  for (int i = 0; i < 40; i++) frames.push_back(TurnedCube(1000, i));
  WriteFile(dir / "out/m_d.3d", DataFile(CubeTriangles(), 8));
  WriteFile(dir / "out/m_a.3d", AnivFile(frames));
  WriteFile(dir / "out/m.uc",
            "#exec MESH SEQUENCE MESH=m SEQ=all STARTFRAME=0 NUMFRAMES=40\n"
            "  #EXEC\tmesh  Sequence mesh=m seq=STILL startframe=0 numframes=1\n"
            "#Exec MESH SEQUENCE MESH=m SEQ=Walk STARTFRAME=5 NUMFRAMES=10 RATE=15\n"
            "#forceexec mesh sequence MESH=m SEQ=Run Fast   StartFrame=17   NUMFRAMES=3\n"
            "#execute MESH SEQUENCE MESH=m SEQ=Not STARTFRAME=21 NUMFRAMES=1\n"
            "// #exec MESH SEQUENCE MESH=m SEQ=Comment STARTFRAME=22 NUMFRAMES=1\n");
  WriteFile(dir / "m.uc", "#exec MESH SEQUENCE MESH=m SEQ=Here STARTFRAME=23 NUMFRAMES=1\n");
  // Every 10th frame, and 5 and 17 where Walk and "Run Fast" start.
  RunResult run = RunPreview(dir, {"-e", "10", "-s", "16", "out/m"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "out/m: 40 frames, 8 vertices, 12 triangles; 6 tiles in 48x50 pixels: out/m_preview.png\n");
  // Without one beside the model files, the current directory's is read: 23.
  fs::remove(dir / "out/m.uc");
  run = RunPreview(dir, {"-e", "10", "-s", "16", "out/m"});
  EXPECT_EQ(run.Out, "out/m: 40 frames, 8 vertices, 12 triangles; 5 tiles in 48x50 pixels: out/m_preview.png\n");
}

// The cube as object points: output X is the object's X times -256, output
// Y its Z times 256 and output Z its Y times 256.
static std::vector<lwob::Point> ObjectPoints(const std::vector<ModelVertex>& vertices) {
  std::vector<lwob::Point> points;
  for (const ModelVertex& v : vertices) points.push_back({-v[0] / 256.0f, v[2] / 256.0f, v[1] / 256.0f});
  return points;
}

TEST(Preview, BothVertexFormatsDrawAlike) {
  std::vector<lwob::Triangle> triangles;
  for (const ModelTriangle& t : CubeTriangles()) triangles.push_back({t.A, t.B, t.C, 0});
  Picture pictures[2];
  for (int packed = 0; packed < 2; packed++) {
    TempDir dir;
    std::string script = "MDLFAB\n";
    for (int i = 0; i < 4; i++) {
      std::string name = "f" + std::to_string(i) + ".lwo";
      WriteFile(dir / name, lwob::Writer().Points(ObjectPoints(TurnedCube(3000, 20 * i))).Triangles(triangles).Build());
      script += name + "\n";
    }
    WriteFile(dir / "m.mfs", script);
    std::vector<std::string> args = {"m.mfs"};
    if (packed) args.push_back("-p");
    ASSERT_EQ(RunProgram(MDLFAB_PATH, dir.Path(), args).Status, 0);
    EXPECT_EQ(fs::file_size(dir / "m_a.3d"), 4u + 4 * 8 * (packed ? 4 : 8));
    RunResult run = RunPreview(dir, {"-c", "4", "m"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    pictures[packed] = ReadPng(dir / "m_preview.png");
  }
  ASSERT_EQ(pictures[0].Width, pictures[1].Width);
  ASSERT_EQ(pictures[0].Height, pictures[1].Height);
  for (int i = 0; i < 4; i++) {
    Box wide = Silhouette(pictures[0], 128 * i, 0, 128), packed = Silhouette(pictures[1], 128 * i, 0, 128);
    ASSERT_FALSE(wide.Empty());
    EXPECT_NEAR(packed.Left, wide.Left, 1) << "tile " << i;
    EXPECT_NEAR(packed.Right, wide.Right, 1) << "tile " << i;
    EXPECT_NEAR(packed.Top, wide.Top, 1) << "tile " << i;
    EXPECT_NEAR(packed.Bottom, wide.Bottom, 1) << "tile " << i;
  }
}

// Packed models of another tool, from the shared real samples.
TEST(Preview, RealPackedSamples) {
  const fs::path samples = MDLFAB_REALDATA;
  if (!fs::exists(samples / "box_d.3d")) GTEST_SKIP() << "the shared real samples (" MDLFAB_REALDATA ") are not here";
  TempDir dir;
  for (const char* name : {"box_d.3d", "box_a.3d", "mar_rifle_d.3d", "mar_rifle_a.3d"})
    fs::copy_file(samples / name, dir / name);

  // The box spans 5 x 6 x 2 packed units: 160 x 192 x 128 in 16-bit ones,
  // so seen from the front it is 1.25 times as wide as it is high.
  RunResult run = RunPreview(dir, {"-v", "front", "-e", "30", "-s", "256", "box"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "box: 30 frames, 8 vertices, 12 triangles; 1 tiles in 256x292 pixels: box_preview.png\n");
  Box box = Silhouette(ReadPng(dir / "box_preview.png"), 0, 0, 256);
  EXPECT_NEAR(double(box.Width()) / box.Height(), 1.25, 0.03) << box.Width() << "x" << box.Height();

  run = RunPreview(dir, {"-c", "6", "-s", "64", "mar_rifle"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "mar_rifle: 30 frames, 421 vertices, 572 triangles; 30 tiles in 384x365 pixels: mar_rifle_preview.png\n");
  // The rifle stands along Z, three times as tall as it is deep; every
  // frame fills its tile's height.
  Picture rifle = ReadPng(dir / "mar_rifle_preview.png");
  for (int i = 0; i < 30; i++) {
    Box tile = Silhouette(rifle, 64 * (i % 6), 73 * (i / 6), 64);
    EXPECT_NEAR(tile.Height(), 0.86 * 64, 2) << "tile " << i;
    EXPECT_LT(tile.Width(), tile.Height() / 2) << "tile " << i;
  }
}

// The shared LWO3 cube, converted with the skin of the image that it names
// in LightWave's content folder: the preview draws it with that skin.
TEST(Preview, RealCubeInItsSkin) {
  const fs::path cube = fs::path(MDLFAB_REALDATA) / "lwo3/onthez_Cube06-UVTextureMapStandard.lwo";
  if (!fs::exists(cube)) GTEST_SKIP() << "the shared real samples (" MDLFAB_REALDATA ") are not here";
  TempDir dir;
  WriteFile(dir / "cube.mfs", "MDLFAB\n#SKINS\n" + cube.string() + "\n");
  RunResult run = RunProgram(MDLFAB_PATH, dir.Path(), {"-t", "cube.mfs"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Skin UV_Grid.pcx - 1024x1024 from "), std::string::npos) << run.Out;
  const std::string skin = ReadFile(dir / "UV_Grid.pcx");
  ASSERT_GT(skin.size(), 128u);
  EXPECT_EQ(skin.substr(8, 4), std::string("\xFF\x03\xFF\x03", 4));
  run = RunPreview(dir, {"--html", "cube"});
  EXPECT_EQ(run.Out, "cube: 1 frames, 8 vertices, 12 triangles; a page of 1 frames and 1 textures: cube_view.html\n");
  run = RunPreview(dir, {"cube"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The grid's many colours, where flat shading gives three.
  const Picture sheet = ReadPng(dir / "cube_preview.png");
  std::set<std::array<uint8_t, 3>> colours;
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) colours.insert(sheet.At(x, y));
  EXPECT_GT(colours.size(), 100u);
}

TEST(Preview, DamagedFilesAndBadOptionsWriteNothing) {
  std::vector<ModelVertex> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::string data = DataFile({{0, 1, 2}}, 3);
  std::string aniv = AnivFile({three, three});
  struct Case {
    std::string Data, Aniv;  // "-": no such file
    std::vector<std::string> Args;
    std::string Error;
  };
  const Case cases[] = {
      {"-", aniv, {"m"}, "m_d.3d: cannot be opened"},
      {"-", aniv, {"--html", "m"}, "m_d.3d: cannot be opened"},
      {data, "-", {"m"}, "m_a.3d: cannot be opened"},
      {data.substr(0, 47), aniv, {"m"}, "m_d.3d: too short for its 48-byte header"},
      {data.substr(0, 60), aniv, {"m"}, "m_d.3d: 60 bytes, but its 1 triangles need 64"},
      {data + "x", aniv, {"m"}, "m_d.3d: 65 bytes, but its 1 triangles need 64"},
      {DataFile({{0, 1, 3}}, 3), aniv, {"m"}, "m_d.3d: triangle 0 uses vertex 3 of 3"},
      {data, "\x01", {"m"}, "m_a.3d: too short for its 4-byte header"},
      {data, Le16({2, 16}) + aniv.substr(AnivHeaderBytes), {"m"}, "m_a.3d: frame size 16 is not 8 x 3 or 4 x 3 vertices"},
      {data, Le16({1, 0}) + aniv.substr(AnivHeaderBytes), {"m"}, "m_a.3d: frame size 0 is not 8 x 3 or 4 x 3 vertices"},
      {data, Le16({0, 24}), {"m"}, "m_a.3d: holds no frames"},
      {data, aniv.substr(0, aniv.size() - 1), {"m"}, "m_a.3d: 51 bytes, but its 2 frames need 52"},
      {data, aniv, {}, "give one model prefix (see --help)"},
      {data, aniv, {"m", "n"}, "give one model prefix (see --help)"},
      {data, aniv, {"-x", "m"}, "unknown option -x (see --help)"},
      {data, aniv, {"m", "--size"}, "option --size needs a value (see --help)"},
      {data, aniv, {"-s", "8", "m"}, "--size takes a number from 16 to 1024, not '8'"},
      {data, aniv, {"-e", "2x", "m"}, "--every takes a number from 1 to 65535, not '2x'"},
      {data, aniv, {"-v", "diagonal", "m"}, "--view takes front, side, top or three-quarter, not 'diagonal'"},
      {data, aniv, {"--html", "-s", "64", "m"}, "option --size is for the sheet, not --html (see --help)"},
      {data, aniv, {"--flat", "m", "--html"}, "option --flat is for the sheet, not --html (see --help)"},
      {data, aniv, {"-s", "1024", "-c", "1", "-e", "1", "m"}, ""},  // fits
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.Data != "-") WriteFile(dir / "m_d.3d", c.Data);
    if (c.Aniv != "-") WriteFile(dir / "m_a.3d", c.Aniv);
    RunResult run = RunPreview(dir, c.Args);
    if (c.Error.empty()) {
      EXPECT_EQ(run.Status, 0) << run.Err;
      continue;
    }
    EXPECT_EQ(run.Err, "mdlfab-preview: " + c.Error + "\n");
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Status, 255);
    EXPECT_FALSE(fs::exists(dir / "m_preview.png")) << c.Error;
    EXPECT_FALSE(fs::exists(dir / "m_view.html")) << c.Error;
  }
}

TEST(Preview, DirectoryIsNoModelFile) {
  TempDir dir;
  fs::create_directory(dir / "m_d.3d");
  WriteFile(dir / "m_a.3d", AnivFile({}));
  RunResult run = RunPreview(dir, {"m"});
  EXPECT_EQ(run.Err, "mdlfab-preview: m_d.3d: cannot be opened\n");
  EXPECT_EQ(run.Status, 255);
}

// Only regular files are read: a FIFO or a device as a model file ends the
// run as a missing one does, and as a class file is passed over.
TEST(Preview, FifosAndDevicesAreNoModelFiles) {
  const std::pair<std::string, std::string> cases[] = {
      {"fifo", "mdlfab-preview: m_a.3d: cannot be opened\n"},
      {"zero", "mdlfab-preview: m_a.3d: cannot be opened\n"},
  };
  for (const auto& [kind, error] : cases) {
    TempDir dir;
    WriteModel(dir, {}, {{{0, 0, 0}}});
    fs::remove(dir / "m_a.3d");
    if (kind == "fifo")
      ASSERT_EQ(mkfifo((dir / "m_a.3d").c_str(), 0600), 0);
    else
      fs::create_symlink("/dev/zero", dir / "m_a.3d");
    RunResult run = RunProgram(MDLFAB_PREVIEW_PATH, dir.Path(), {"m"}, "", -1, 10);
    EXPECT_EQ(run.Err, error) << kind;
    EXPECT_EQ(run.Status, 255) << kind;
  }
  TempDir dir;
  WriteModel(dir, {}, {{{0, 0, 0}}});
  ASSERT_EQ(mkfifo((dir / "m.uc").c_str(), 0600), 0);
  RunResult run = RunProgram(MDLFAB_PREVIEW_PATH, dir.Path(), {"m"}, "", -1, 10);
  EXPECT_EQ(run.Status, 0) << run.Err;
}

TEST(Preview, OversizedSheetIsRefused) {
  TempDir dir;
  std::vector<std::vector<ModelVertex>> frames(200, {{0, 0, 0}});
  WriteModel(dir, {}, frames);
  RunResult run = RunPreview(dir, {"-e", "1", "-s", "1024", "m"});
  EXPECT_EQ(run.Err, "mdlfab-preview: a sheet of 200 tiles would be 15360x16352 pixels; draw fewer frames "
                     "(--every) or smaller tiles (--size)\n");
  EXPECT_EQ(run.Status, 255);
}

// The sheet is written to a scratch file and renamed onto the output path;
// when that fails, no scratch file is left behind.
TEST(Preview, FailedWriteLeavesNothing) {
  TempDir dir;
  WriteModel(dir, {}, {{{0, 0, 0}}});
  fs::create_directory(dir / "sheet.png");
  RunResult run = RunPreview(dir, {"-o", "sheet.png", "m"});
  EXPECT_EQ(run.Err, "mdlfab-preview: sheet.png: cannot be written: Is a directory\n");
  EXPECT_EQ(run.Status, 255);
  EXPECT_TRUE(fs::is_empty(dir / "sheet.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 3);  // the two model files and sheet.png
  run = RunPreview(dir, {"-o", "missing/sheet.png", "m"});
  EXPECT_TRUE(run.Err.starts_with("mdlfab-preview: missing/sheet.png: cannot be written: ")) << run.Err;
}

TEST(Preview, HelpPrintsUsage) {
  TempDir dir;
  RunResult run = RunPreview(dir, {"--help"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Out.starts_with("Usage: mdlfab-preview [options] <prefix>\n"));
}
