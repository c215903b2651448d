// Skins: texture slots shared by more surfaces than the model holds, plain
// colours painted into a skin (#COLORSKIN), and skins made of the images
// that an object names (#SKINS).
#include <gtest/gtest.h>

#include <map>

#include "e2e.h"
#include "image_writer.h"
#include "lwo3_writer.h"
#include "pcx_writer.h"

using lwob::Bytes;
using lwob::Lwo2Writer;
using lwob::Writer;

namespace {

const std::vector<lwob::Point> Corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// An LWOB object of one triangle on each surface but the last `unused`
// ones, every triangle mapped by a UVCV chunk; a UVIM entry per surface
// names its image ("NULL": none), and a SURF chunk gives each listed
// surface its colour.
Bytes LwobSurfaces(const std::vector<std::string>& names, const std::vector<std::string>& images, size_t unused = 0,
                   const std::map<std::string, Rgb>& colours = {}) {
  std::vector<lwob::Triangle> triangles;
  std::vector<lwob::UVRecord> records;
  for (size_t i = 0; i + unused < names.size(); i++) {
    triangles.push_back({0, 1, 2, static_cast<int16_t>(i + 1)});
    records.push_back({static_cast<int32_t>(i), {0, 1, 0}, {0, 0, 1}});
  }
  Writer object;
  object.Points(Corners).Surfaces(names).Triangles(triangles).UVCV(records);
  if (!images.empty()) object.UVIM(images);
  for (const auto& [name, colour] : colours)
    object.Surface(name, lwob::SubChunk("COLR", {colour[0], colour[1], colour[2], 0}));
  return object.Build();
}

// The texture number and attribute byte of each triangle of a data file:
// bytes 14 and 6 of its record.
std::vector<std::pair<int, int>> Slots(const std::string& data) {
  std::vector<std::pair<int, int>> slots;
  for (const DataTriangle& t : DataTriangles(data)) slots.push_back({t.Rest[14 - AttributesByte], t.Rest[0]});
  return slots;
}

// The lines of a run's report between the surface table's rows and the
// frame count.
std::string AfterTable(const RunResult& run) {
  const size_t rows = run.Out.find("--- ------------------------------");
  const size_t start = run.Out.find('\n', rows) + 1;
  return run.Out.substr(start, run.Out.find("\n\n", start) + 1 - start);
}

}  // namespace

// Beyond 16 surfaces, surfaces of one texture name and attribute byte share
// a slot, numbered in the order of its first surface; 16 surfaces keep a
// slot each.
TEST(Slots, SurfacesShareBeyondSixteen) {
  {
    TempDir dir;
    std::vector<std::string> names, images;
    for (int i = 0; i < 17; i++) names.push_back("P" + std::to_string(i)), images.push_back("NULL");
    names.insert(names.end(), {"Q_DD", "Wood1", "Wood2", "Wood_DD"});
    images.insert(images.end(), {"NULL", "C:\\Art\\Wood.pcx", "Wood.bmp", "Wood.pcx"});
    WriteFile(dir / "a.lwo", LwobSurfaces(names, images));
    RunResult run = ConvertLines(dir, {"a.lwo"});
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(AfterTable(run),
              "00  (null)                         \n"
              "01  (null)                         2-SIDED, \n"
              "02  Wood                           \n"
              "03  Wood                           2-SIDED, \n"
              "    WARNING - 21 surfaces share 4 skin slots!\n");
    std::vector<std::pair<int, int>> expected(17, {0, 0});
    expected.insert(expected.end(), {{1, 1}, {2, 0}, {2, 0}, {3, 1}});
    EXPECT_EQ(Slots(ReadFile(dir / "s_d.3d")), expected);
    const std::string classFile = ReadFile(dir / "s.uc");
    EXPECT_NE(classFile.find("TEXTURE IMPORT NAME=sTex2  FILE=Models\\Wood.pcx"), std::string::npos) << classFile;
    EXPECT_NE(classFile.find("TEXTURE IMPORT NAME=sTex3  FILE=Models\\Wood.pcx"), std::string::npos) << classFile;
    EXPECT_EQ(classFile.find("sTex4"), std::string::npos) << classFile;
  }
  {
    TempDir dir;
    const std::vector<std::string> names(16, "P");
    WriteFile(dir / "a.lwo", LwobSurfaces(names, std::vector<std::string>(16, "NULL")));
    RunResult run = ConvertLines(dir, {"a.lwo"});
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(run.Out.find("share"), std::string::npos) << run.Out;
    for (int j = 0; j < 16; j++) EXPECT_EQ(Slots(ReadFile(dir / "s_d.3d"))[j].first, j);
  }
}

namespace {

const Rgb Red = {255, 0, 0}, Sky = {0, 128, 255};

// The colour skin of Red in block 0 and Sky in block 1.
std::string RedAndSkySkin() {
  std::vector<uint8_t> indices(128 * 128, 0);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 16; x++) indices[y * 128 + x] = x < 8 ? 1 : 2;
  return pcx::Image(128, 128, indices, {{0, 0, 0}, Red, Sky});
}

// Surfaces A (red), B (sky blue), C (red again) and E, which no triangle
// uses, in each object format.
Bytes Lwo2Painted(const std::string& type) {
  Lwo2Writer object;
  object.Tags({"A", "B", "C", "E"}).Layer(0).Points(Corners).Polygons({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
  object.PolygonTags({{0, 0}, {1, 1}, {2, 2}});
  // LWO2's colours are floats: 0.5 × 255 rounds up, and 1.2 is kept to 255.
  const std::map<std::string, std::array<double, 3>> colours = {
      {"A", {1, 0, 0}}, {"B", {0, 0.5, 1.2}}, {"C", {1, 0, -0.1}}, {"E", {0, 1, 0}}};
  for (const auto& [name, c] : colours) {
    if (type == "LWO3") {
      const lwob::Bytes material = lwob::MaterialData({{"Color", {}}}, c);
      object.Raw(lwob::Lwo3Surface(name, {lwob::Nodes({{"Standard", "Standard (1)", material}, {"Surface", "Surface", {}}},
                                                     {{"Surface", "Material", "Standard (1)"}})}));
    } else {
      lwob::Bytes colour;
      for (double component : c) lwob::PutFloat(colour, static_cast<float>(component));
      lwob::PutWord(colour, 0);  // no envelope
      object.Surface(name, lwob::SubChunk("COLR", colour));
    }
  }
  return object.Build({}, type);
}

}  // namespace

// The painted surfaces' corners point at their colour's block, equal colours
// share one, a surface that no triangle uses keeps its row, and the skin is
// written byte for byte.
TEST(ColourSkin, PaintsPlainSurfaces) {
  const std::pair<const char*, Bytes> objects[] = {
      {"LWOB", LwobSurfaces({"A", "B", "C", "E"}, {}, 1, {{"A", Red}, {"B", Sky}, {"C", Red}, {"E", {0, 255, 0}}})},
      {"LWO2", Lwo2Painted("LWO2")},
      {"LWO3", Lwo2Painted("LWO3")},
  };
  for (const auto& [format, object] : objects) {
    TempDir dir;
    WriteFile(dir / "a.lwo", object);
    RunResult run = ConvertLines(dir, {"#COLORSKIN Paint", "a.lwo"});
    ASSERT_EQ(run.Status, 0) << format << run.Out;
    EXPECT_EQ(AfterTable(run),
              "00  Paint                          \n"
              "01  (null)                         \n"
              "Colour skin Paint.pcx: 2 colours for 3 surfaces\n"
              "    WARNING - 4 surfaces share 2 skin slots!\n")
        << format;
    EXPECT_EQ(ReadFile(dir / "Paint.pcx"), RedAndSkySkin()) << format;
    // Each corner's U and V bytes: block 0's centre, 8, or block 1's, 24.
    const std::vector<DataTriangle> triangles = DataTriangles(ReadFile(dir / "s_d.3d"));
    ASSERT_EQ(triangles.size(), 3u) << format;
    for (size_t j = 0; j < 3; j++) {
      const int u = j == 1 ? 24 : 8;
      EXPECT_EQ(std::vector<int>(triangles[j].Rest.begin() + 2, triangles[j].Rest.begin() + 9),
                (std::vector<int>{u, 8, u, 8, u, 8, 0}))
          << format << " triangle " << j;
    }
    EXPECT_NE(ReadFile(dir / "s.uc").find("TEXTURE IMPORT NAME=sTex0  FILE=Models\\Paint.pcx"), std::string::npos)
        << format;
  }
}

// 255 colours fit the skin and one more does not; an object whose triangles
// take no slot has nothing to paint; bad lines stop the run.
TEST(ColourSkin, LimitsAndBadLines) {
  auto colours = [](int count) {
    std::vector<std::string> names;
    std::map<std::string, Rgb> colours;
    for (int k = 0; k < count; k++) {
      names.push_back("C" + std::to_string(k));
      colours[names.back()] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k / 2), 7};
    }
    return LwobSurfaces(names, {}, 0, colours);
  };
  {
    TempDir dir;
    WriteFile(dir / "a.lwo", colours(255));
    RunResult run = ConvertLines(dir, {"#COLORSKIN Paint", "a.lwo"});
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("Colour skin Paint.pcx: 255 colours for 255 surfaces\n"), std::string::npos) << run.Out;
    const std::optional<pcx::Decoded> skin = pcx::Decode(ReadFile(dir / "Paint.pcx"));
    ASSERT_TRUE(skin);
    // Colour 254 fills the block at column 14, row 15.
    EXPECT_EQ(skin->Indices[(15 * 8 + 3) * 128 + 14 * 8 + 3], 255);
    EXPECT_EQ(skin->Palette[255], (pcx::Colour{254, 127, 7}));
    EXPECT_EQ(skin->Indices[(15 * 8 + 3) * 128 + 15 * 8 + 3], 0);
  }
  struct Case {
    std::vector<std::string> Lines;
    Bytes Object;
    std::string Message;
  };
  const Case cases[] = {
      {{"#COLORSKIN Paint", "a.lwo"}, colours(256), "Too many colours for the colour skin!\n"},
      {{"#COLORSKIN", "a.lwo"}, colours(1), "Invalid colour skin name in script!\n"},
      {{"#COLORSKIN 9lives", "a.lwo"}, colours(1), "Invalid colour skin name in script!\n"},
      {{"#COLORSKIN Paint it", "a.lwo"}, colours(1), "Invalid colour skin name in script!\n"},
      {{"a.lwo", "#COLORSKIN Paint"}, colours(1), "#COLORSKIN must come before the first object!\n"},
      {{"#COLORSKIN wood", "a.lwo"}, LwobSurfaces({"A", "B"}, {"NULL", "C:\\Art\\Wood.pcx"}),
       "#COLORSKIN names a texture of the object!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.lwo", c.Object);
    RunResult run = ConvertLines(dir, c.Lines);
    EXPECT_EQ(run.Status, 255) << c.Lines[0];
    EXPECT_TRUE(run.Out.ends_with(c.Message + "\n")) << c.Lines[0] << run.Out;
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.lwo", "s.mfs"})) << c.Lines[0];
  }
  {
    // Without a UVCV chunk or a projection an LWOB object's triangles take
    // no slot.
    TempDir dir;
    WriteFile(dir / "a.lwo", Writer().Points(Corners).Surfaces({"A"}).Triangles({{0, 1, 2, 1}}).Build());
    RunResult run = ConvertLines(dir, {"#COLORSKIN Paint", "a.lwo"});
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(AfterTable(run),
              "00  (null)                         \n"
              "    WARNING - #COLORSKIN has no textured surface to paint!\n");
    EXPECT_FALSE(fs::exists(dir / "Paint.pcx"));
  }
}

namespace {

// A small image of few colours: texel i has colour (i × 40, 255 - i × 40, 9).
std::vector<Rgb> Ramp(int count) {
  std::vector<Rgb> texels;
  for (int i = 0; i < count; i++) texels.push_back({static_cast<uint8_t>(i * 40), static_cast<uint8_t>(255 - i * 40), 9});
  return texels;
}

// A skin's texels as colours.
std::vector<Rgb> Colours(const pcx::Decoded& skin) {
  std::vector<Rgb> texels;
  for (uint8_t index : skin.Indices) texels.push_back(skin.Palette[index]);
  return texels;
}

}  // namespace

// Every way an image is found or not, read or not, and made a skin: the
// report's lines, in slot order, and the files.
TEST(Skins, ImagesBecomeSkins) {
  TempDir dir;
  const fs::path art = dir / "content/Objects/art";
  fs::create_directories(art / "a");
  fs::create_directories(art / "b");
  fs::create_directories(dir / "content/Images");
  WriteFile(art / "beside.bmp", Bmp(4, 2, Ramp(8)));
  WriteFile(art / "odd.tga", Tga(5, 3, Ramp(15)));
  WriteFile(art / "one.bmp", Bmp(1, 1, Ramp(1)));
  WriteFile(dir / "content/Images/up.tga", Tga(2, 2, Ramp(4)));
  WriteFile(dir / "content/Images/prefixed.bmp", Bmp(2, 2, Ramp(4)));
  WriteFile(art / "broken.png", std::string("\x89PNG\r\n\x1a\nbroken"));
  const std::string copied = pcx::Image(4, 4, std::vector<uint8_t>(16, 3), {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  WriteFile(art / "copied.pcx", copied);
  // Alpha below 128 in the left column.
  std::vector<Rgba> masked;
  for (int i = 0; i < 4; i++) masked.push_back({200, 100, 50, static_cast<uint8_t>(i % 2 ? 255 : 127)});
  WriteFile(art / "masked.tga", Tga32(2, 2, masked));
  WriteFile(art / "a/twice.bmp", Bmp(2, 2, Ramp(4)));
  WriteFile(art / "b/twice.tga", Tga(2, 2, Ramp(4)));
  const std::string self = pcx::Image(3, 3, std::vector<uint8_t>(9, 1), {{0, 0, 0}, {9, 9, 9}});
  WriteFile(dir / "self.pcx", self);
  const std::vector<std::pair<std::string, std::string>> surfaces = {
      {"Beside", "beside.bmp"},
      {"Odd", "odd.tga"},
      {"One", "one.bmp"},
      {"Up", "Images\\up.tga"},
      {"Prefixed", "Content:Images\\prefixed.bmp"},
      {"Slashed", "Images/up.tga"},
      {"Missing", "C:\\Art\\missing.png"},
      {"Broken", "broken.png"},
      {"Copied", "copied.pcx"},
      {"Masked_CL", "masked.tga"},
      {"TwiceA", "a\\twice.bmp"},
      {"TwiceB", "b\\twice.tga"},
      {"Self", "self.pcx"},
  };
  std::vector<std::string> names, images;
  for (const auto& [name, image] : surfaces) names.push_back(name), images.push_back(image);
  WriteFile(art / "crate.lwo", LwobSurfaces(names, images));
  RunResult run = ConvertLines(dir, {"#SKINS", "content/Objects/art/crate.lwo"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  const std::string found = "content/Objects/art/";
  EXPECT_EQ(Between(run.Out, "Skin beside", "\n\n"),
            "Skin beside.pcx - 4x2 from " + found + "beside.bmp\n"
            "Skin odd.pcx - 4x2 from " + found + "odd.tga\n"
            "Skin one.pcx - 2x2 from " + found + "one.bmp\n"
            "Skin up.pcx - 2x2 from content/Images/up.tga\n"
            "Skin prefixed.pcx - 2x2 from content/Images/prefixed.bmp\n"
            "    WARNING - Texture name Images/up of surface Slashed is no file name - no skin written!\n"
            "    WARNING - Image C:\\Art\\missing.png of surface Missing not found - no skin written!\n"
            "    WARNING - Image " + found + "broken.png cannot be read - no skin written!\n"
            "Skin copied.pcx - 4x4 from " + found + "copied.pcx\n"
            "Skin masked.pcx - 2x2 from " + found + "masked.tga\n"
            "Skin twice.pcx - 2x2 from " + found + "a/twice.bmp\n"
            "    WARNING - Images " + found + "a/twice.bmp and " + found + "b/twice.tga both give skin twice.pcx!\n"
            "    WARNING - Image self.pcx would be replaced by its own skin - no skin written!");
  EXPECT_TRUE(run.Out.ends_with("\n6 WARNINGS!\n")) << run.Out;
  // Images of few colours keep them; odd sizes become powers of two.
  for (const auto& [skin, texels] : std::vector<std::pair<std::string, std::vector<Rgb>>>{
           {"beside.pcx", Ramp(8)}, {"up.pcx", Ramp(4)}, {"twice.pcx", Ramp(4)}, {"one.pcx", {Ramp(1)[0], Ramp(1)[0], Ramp(1)[0], Ramp(1)[0]}}}) {
    const std::optional<pcx::Decoded> decoded = pcx::Decode(ReadFile(dir / skin));
    ASSERT_TRUE(decoded) << skin;
    EXPECT_EQ(Colours(*decoded), texels) << skin;
  }
  const std::optional<pcx::Decoded> odd = pcx::Decode(ReadFile(dir / "odd.pcx"));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->Width * 100 + odd->Height, 402);
  EXPECT_EQ(ReadFile(dir / "copied.pcx"), copied);
  EXPECT_EQ(ReadFile(dir / "self.pcx"), self);
  const std::optional<pcx::Decoded> mask = pcx::Decode(ReadFile(dir / "masked.pcx"));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->Indices[0], 0);
  EXPECT_EQ(mask->Indices[2], 0);
  EXPECT_NE(mask->Indices[1], 0);
  EXPECT_EQ(mask->Palette[0], (pcx::Colour{0, 0, 0}));
  EXPECT_EQ(mask->Palette[mask->Indices[1]], (pcx::Colour{200, 100, 50}));
  for (const char* none : {"missing.pcx", "broken.pcx", "prefixed.bmp"}) EXPECT_FALSE(fs::exists(dir / none)) << none;
}

// A run that stops leaves the skins of an earlier run as they were.
TEST(Skins, FailedRunKeepsTheOldSkins) {
  TempDir dir;
  WriteFile(dir / "wood.bmp", Bmp(2, 2, Ramp(4)));
  WriteFile(dir / "Paint.pcx", std::string("old paint"));
  WriteFile(dir / "a.lwo", LwobSurfaces({"Wood", "Plain"}, {"wood.bmp", "NULL"}));
  ASSERT_EQ(ConvertLines(dir, {"#SKINS", "#COLORSKIN Paint", "a.lwo"}).Status, 0);
  const std::string wood = ReadFile(dir / "wood.pcx"), paint = ReadFile(dir / "Paint.pcx");
  EXPECT_NE(paint, "old paint");
  WriteFile(dir / "wood.pcx", std::string("old wood"));
  WriteFile(dir / "Paint.pcx", std::string("old paint"));
  RunResult run = ConvertLines(dir, {"#SKINS", "#COLORSKIN Paint", "a.lwo", "gone.lwo"});
  EXPECT_EQ(run.Status, 255) << run.Out;
  EXPECT_EQ(ReadFile(dir / "wood.pcx"), "old wood");
  EXPECT_EQ(ReadFile(dir / "Paint.pcx"), "old paint");
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"Paint.pcx", "a.lwo", "s.mfs", "s.uc", "s_a.3d", "s_d.3d",
                                                             "wood.bmp", "wood.pcx"}));
  ASSERT_EQ(ConvertLines(dir, {"#SKINS", "#COLORSKIN Paint", "a.lwo"}).Status, 0);
  EXPECT_EQ(ReadFile(dir / "wood.pcx"), wood);
  EXPECT_EQ(ReadFile(dir / "Paint.pcx"), paint);
}

TEST(Skins, LinesOfTheirOwn) {
  struct Case {
    std::vector<std::string> Lines;
    std::string Message;
  };
  const Case cases[] = {
      {{"#SKINS all", "a.lwo"}, "Invalid #SKINS line in script!\n"},
      {{"a.lwo", "#SKINS"}, "#SKINS must come before the first object!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.lwo", LwobSurfaces({"A"}, {}));
    RunResult run = ConvertLines(dir, c.Lines);
    EXPECT_EQ(run.Status, 255) << c.Lines[0];
    EXPECT_TRUE(run.Out.ends_with(c.Message + "\n")) << run.Out;
  }
  // Blanks and tabs after the keyword are fine.
  TempDir dir;
  WriteFile(dir / "a.lwo", LwobSurfaces({"A"}, {}));
  EXPECT_EQ(ConvertLines(dir, {"#SKINS \t ", "a.lwo"}).Status, 0);
}

// The shared swing set: 19 surfaces, 16 painted, in 3 slots; with -t it
// holds more points and triangles than the model does, and is reduced.
TEST(Skins, SharedSwingSet) {
  const fs::path swing = RealData("many_surfaces/swingSet.lwo");
  if (swing.empty()) GTEST_SKIP() << "the shared real samples (" MDLFAB_REALDATA ") are not here";
  TempDir dir;
  RunResult run = ConvertLines(dir, {"#SCALE 0.5", "#COLORSKIN Paint", "#SKINS", "#REDUCE 8191", swing.string()}, {"-t"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  for (const char* line : {"Reduced 62006 points to 8191 and 125742 triangles to ",
                           "Colour skin Paint.pcx: 12 colours for 16 surfaces\n",
                           "    WARNING - 19 surfaces share 3 skin slots!\n", "1 frames -- 8191 vertices and "})
    EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;
  EXPECT_EQ(run.Out.find("Vertex overflow"), std::string::npos) << run.Out;
}
