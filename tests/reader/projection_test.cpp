// Objects whose images LightWave projects: what the readers take from each
// format's surfaces, in runs of the converter in this process.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <sstream>

#include "in_process.h"
#include "lwo2_writer.h"

using lwob::Bytes;
using lwob::LwobTexture;
using lwob::Writer;

namespace {

// A square in the XY plane, of two triangles, (1, 2, 3) and (1, 3, 0); planar
// along Z at size 2 its corners map to the image's corners.
const std::vector<lwob::Point> Square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
const std::vector<lwob::Triangle> SquareTriangles = {{1, 2, 3, 1}, {1, 3, 0, 1}};
const std::vector<std::vector<uint32_t>> SquarePolygons = {{1, 2, 3}, {1, 3, 0}};
// Their texture bytes there.
const std::vector<std::vector<int>> SquareOnImage = {{255, 255, 255, 0, 0, 0}, {255, 255, 0, 0, 0, 255}};

// The LWOB square on one surface with the SURF chunk's sub-chunks.
Bytes LwobSquare(const Bytes& surface, const std::string& name = "Skin") {
  return Writer()
      .Surfaces({name})
      .Points(Square)
      .Triangles(SquareTriangles)
      .Surface(name, surface)
      .Build();
}

LwobTexture PlanarZ(const std::string& image = "C:\\Art\\Skin.v2.iff") {
  return {.Type = "Planar Image Map", .Image = image, .Flags = 4, .Size = lwob::Point{2, 2, 2}};
}

}  // namespace

TEST(ProjectedLwob, PlanarImageTexturesTheObject) {
  auto c = ConvertToTriangles({LwobSquare(lwob::Texture(PlanarZ()))}, {"-d"});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_EQ(c->TextureBytes(), SquareOnImage);
  // The SURF chunk is read; its image names the texture, without folders or
  // what follows the first dot.
  EXPECT_NE(c->Run.Out.find("Chunk SURF - "), std::string::npos);
  EXPECT_NE(c->Run.Out.find(" bytes - OK\n"), std::string::npos);
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  Skin                           \n");
  EXPECT_EQ(c->Run.Out.find("No texture mapping"), std::string::npos);
  EXPECT_NE(c->ClassFile().find("FILE=Models\\Skin.pcx"), std::string::npos);
  EXPECT_TRUE(c->Run.Out.ends_with("\nSuccess!\n")) << c->Run.Out;
}

TEST(ProjectedLwob, TextureSubChunksPlaceTheImage) {
  struct Case {
    const char* What;
    LwobTexture Texture;
    std::vector<std::vector<int>> Bytes;
  };
  const Case cases[] = {
      // Moved by (1, 0, 0) at size 4: u = (x - 1) / 4 + 1/2, v = 1/2 - y / 4.
      {"centre", {.Image = "a", .Flags = 4, .Size = lwob::Point{4, 4, 4}, .Centre = lwob::Point{1, 0, 0}},
       {{127, 191, 127, 63, 0, 63}, {127, 191, 0, 63, 0, 191}}},
      // Twice as tall: v = 1/2 - y / 4.
      {"size", {.Image = "a", .Flags = 4, .Size = lwob::Point{2, 4, 2}},
       {{255, 191, 255, 63, 0, 63}, {255, 191, 0, 63, 0, 191}}},
      // The lowest axis flag counts: X, where u = z / 2 + 1/2 and v = 1/2 - y / 2.
      {"flags", {.Image = "a", .Flags = 6 | 1, .Size = lwob::Point{2, 2, 2}},
       {{127, 255, 127, 0, 127, 0}, {127, 255, 127, 0, 127, 255}}},
      // Without TFLG the axis is X, without TSIZ the size 1: v = 1/2 - y runs
      // from -0.5 to 1.5, and repeats.
      {"defaults", {.Image = "a"}, {{127, 255, 127, 127, 127, 127}, {127, 255, 127, 127, 127, 255}}},
      // At size 1 across Z the square spans the image twice; clamped (TWRP 1).
      {"clamped", {.Image = "a", .Flags = 4, .Wrap = std::array<uint16_t, 2>{1, 1}}, SquareOnImage},
  };
  for (const Case& c : cases) {
    auto converted = ConvertToTriangles({LwobSquare(lwob::Texture(c.Texture))});
    EXPECT_EQ(converted->TextureBytes(), c.Bytes) << c.What;
  }
}

TEST(ProjectedLwob, ColourTextureIsTheFirstImageMapOfCTEX) {
  using lwob::SubChunk;
  const Bytes image = lwob::Texture(PlanarZ("Images/First.png"));
  struct Case {
    const char* What;
    Bytes Surface;
    std::string Row;  // the surface table's
    bool Textured;
  };
  const Case cases[] = {
      {"after a procedure", lwob::Concat({SubChunk("CTEX", lwob::String("Fractal Noise")), image}), "First", true},
      {"a second image map", lwob::Concat({image, lwob::Texture(PlanarZ("Second.png"))}), "First", true},
      {"another channel's image", lwob::Texture({.Type = "Planar Image Map"}), "(null)", false},
      {"no image", lwob::Concat({lwob::Texture({.Flags = 4}), lwob::Texture(PlanarZ("Late.png"))}), "(null)",
       false},
      {"(none)", lwob::Texture(PlanarZ("(none)")), "(null)", false},
      // A diffuse texture ends the colour one: its TIMG is not the colour's.
      {"ended by DTEX", lwob::Concat({lwob::Texture({.Flags = 4}), SubChunk("DTEX", lwob::String("Planar Image Map")),
                                      SubChunk("TIMG", lwob::String("Diffuse.png"))}),
       "(null)", false},
  };
  for (const Case& c : cases) {
    auto converted = ConvertToTriangles({LwobSquare(c.Surface)});
    ASSERT_EQ(converted->Run.Status, 0) << c.What << converted->Run.Out;
    EXPECT_EQ(SurfaceTableRows(converted->Run), "00  " + c.Row + std::string(31 - c.Row.size(), ' ') + "\n") << c.What;
    EXPECT_EQ(converted->TextureBytes() == SquareOnImage, c.Textured) << c.What;
  }
}

TEST(ProjectedLwob, SurfacesByNameAndImageNames) {
  const Bytes planar = lwob::Texture(PlanarZ("Planar.png"));
  // Two surfaces; "Lid" has no SURF chunk of its own, a SURF chunk of a
  // name that SRFS lacks is skipped, and of two of one name the first counts.
  Bytes object = Writer()
                     .Surface("Ghost", lwob::Texture(PlanarZ("Ghost.png")))
                     .Surfaces({"Skin_DD", "Lid"})
                     .Points(Square)
                     .Triangles({SquareTriangles[0], {1, 3, 0, 2}})
                     .Surface("Skin_DD", planar)
                     .Surface("Skin_DD", lwob::Texture(PlanarZ("Later.png")))
                     .UVIM({"NULL"})
                     .Build();
  auto c = ConvertToTriangles({object});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  // A UVIM entry names its surface's texture, NULL none; the projection
  // still gives coordinates. Every triangle takes its surface's byte and
  // number; the other surface's get coordinates 0.
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  (null)                         2-SIDED, \n"
                                 "01  (null)                         \n");
  EXPECT_EQ(c->Triangles[0].Rest, (std::vector<int>{1, 0, 255, 255, 255, 0, 0, 0, 0, 0}));
  EXPECT_EQ(c->Triangles[1].Rest, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 1, 0}));
  // Without the UVIM chunk the image names the texture.
  object = Writer().Surfaces({"Skin_DD"}).Points(Square).Triangles(SquareTriangles).Surface("Skin_DD", planar).Build();
  EXPECT_EQ(SurfaceTableRows(ConvertToTriangles({object})->Run), "00  Planar                         2-SIDED, \n");
}

TEST(ProjectedLwob, FrontProjectionImportsItsImageWithAWarning) {
  auto c = ConvertToTriangles({LwobSquare(lwob::Texture({.Type = "Front Projection Image Map", .Image = "Front.tga"}))});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_EQ(Between(c->Run.Out, "Converting", SurfaceTableHeading),
            "Converting a.lwo as frame 0...\n    WARNING - Surface Skin is not UV mapped - no texture coordinates!\n");
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  Front                          \n");
  EXPECT_EQ(c->TextureBytes(), (std::vector<std::vector<int>>(2, std::vector<int>(6, 0))));
  EXPECT_NE(c->ClassFile().find("FILE=Models\\Front.pcx"), std::string::npos);
  EXPECT_TRUE(c->Run.Out.ends_with("\n2 WARNINGS!\n")) << c->Run.Out;
}

// An object with texture coordinates of its own converts as before: its SURF
// chunks name no image and project none.
TEST(ProjectedLwob, ObjectWithUVCVKeepsItsCoordinates) {
  Bytes object = Writer()
                     .Surfaces({"Skin"})
                     .Points(Square)
                     .Triangles(SquareTriangles)
                     .UVCV({{0, {0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}}})
                     .Surface("Skin", lwob::Texture(PlanarZ("Planar.png")))
                     .Build();
  auto c = ConvertToTriangles({object});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_EQ(c->TextureBytes(), (std::vector<std::vector<int>>{{127, 63, 127, 63, 127, 63}, {0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  (null)                         \n");
}

TEST(ProjectedLwob, SubChunkPastItsSurfaceStopsTheRun) {
  Bytes surface = lwob::Texture(PlanarZ());
  surface.resize(surface.size() - 3);  // TFLG's data cut short
  Bytes cut = Writer().Surfaces({"Skin"}).Points(Square).Triangles(SquareTriangles).Surface("Skin", surface).Build();
  TempDir dir;
  RunResult run = ConvertInProcess(dir, {cut});
  EXPECT_TRUE(run.Out.ends_with("GrabSurface: Invalid LWO - Bad sub-chunk size!\n\n")) << run.Out;
  EXPECT_EQ(run.Status, 255);
  // Only the base frame's SURF chunks are read.
  const Bytes good = LwobSquare(lwob::Texture(PlanarZ()));
  Bytes later =
      Writer().Surfaces({"Skin"}).Points(Square).Triangles(SquareTriangles).Surface("Skin", surface).Build();
  auto c = ConvertToTriangles({good, later}, {"-d"});
  EXPECT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_NE(c->Run.Out.find("bytes - IGNORING\n"), std::string::npos);
}

TEST(ProjectedLwo2, ImageBlockPlacesTheImage) {
  using lwob::Block;
  struct Case {
    const char* What;
    lwob::ImageBlock Block;
    std::vector<std::vector<int>> Bytes;
  };
  const Case cases[] = {
      {"planar along Z", {.Projection = 0, .Size = lwob::Point{2, 2, 2}, .Axis = 2}, SquareOnImage},
      // Turned a quarter about Y, x becomes z, which planar along X takes
      // across: u = z / 4 + 1/2, v = 1/2 - y / 4.
      {"rotated", {.Projection = 0, .Size = lwob::Point{4, 4, 4}, .Rotation = lwob::Point{1.5707964f, 0, 0}, .Axis = 0},
       {{191, 191, 191, 63, 63, 63}, {191, 191, 63, 63, 63, 191}}},
      // Round Z, the points' longitudes are 1/8, 7/8, 5/8 and 3/8; the second
      // triangle's are joined across the seam, 7/8, 11/8 and 9/8; wrapped half
      // round.
      {"cylindrical", {.Projection = 1, .Axis = 2, .WrapWidth = 0.5f},
       {{111, 127, 79, 127, 47, 127}, {111, 127, 175, 127, 143, 127}}},
      // Moved to (2, 1, 0) at size 2: u = x / 2 - 1/2 from -1 to 0 lies in
      // an odd image, mirrored; v = 1 - y / 2 from 0.5 to 1.5 at the edge.
      {"wrap modes", {.Projection = 0, .Centre = lwob::Point{2, 1, 0}, .Size = lwob::Point{2, 2, 2}, .Axis = 2,
                      .Wrap = std::array<uint16_t, 2>{2, 3}},
       {{0, 255, 0, 127, 255, 127}, {0, 255, 255, 127, 255, 255}}},
  };
  for (const Case& c : cases) {
    lwob::ImageBlock block = c.Block;
    block.Clip = 1;
    Bytes object = lwob::Lwo2Writer()
                       .Tags({"Skin"})
                       .Points(Square)
                       .Polygons(SquarePolygons)
                       .PolygonTags({{0, 0}, {1, 0}})
                       .StillClip(1, "Images/Skin.png")
                       .Surface("Skin", Block(block))
                       .Build();
    auto converted = ConvertToTriangles({object});
    ASSERT_EQ(converted->Run.Status, 0) << c.What << converted->Run.Out;
    EXPECT_EQ(converted->TextureBytes(), c.Bytes) << c.What;
    EXPECT_EQ(converted->Run.Out.find("not UV mapped"), std::string::npos) << c.What;
  }
}

TEST(ProjectedLwo2, TrianglesAcrossTheEdgeAreCounted) {
  // Planar along Z at size 1 with the edge's mode: u = x + 1/2 runs from
  // -0.5 to 1.5, and both triangles are clamped.
  Bytes object = lwob::Lwo2Writer()
                     .Tags({"Skin", "Plain"})
                     .Points(Square)
                     .Polygons({SquarePolygons[0], SquarePolygons[1], {0, 1, 2}})
                     .PolygonTags({{0, 0}, {1, 0}, {2, 1}})
                     .StillClip(1, "Skin.png")
                     .Surface("Skin", lwob::Block({.Projection = 0, .Axis = 2, .Wrap = std::array<uint16_t, 2>{3, 3}}))
                     .Build();
  auto c = ConvertToTriangles({object});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_EQ(Between(c->Run.Out, "--- ---", "\n1 frames"),
            "--- ------------------------------ ---------------------------------------\n"
            "00  Skin                           \n"
            "01  (null)                         \n"
            "    WARNING - 2 triangles of surface Skin cross the edge of their texture!\n");
  EXPECT_TRUE(c->Run.Out.ends_with("\n1 WARNING!\n")) << c->Run.Out;
}

namespace {

// The points of an LWO2 file's PNTS chunks, read apart from the tool.
std::vector<lwob::Point> PointsOf(const Bytes& file) {
  auto word = [&](size_t at) { return uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]; };
  std::vector<lwob::Point> points;
  for (size_t at = 12; at + 8 <= file.size();) {
    const size_t size = word(at + 4);
    if (std::string(file.begin() + at, file.begin() + at + 4) == "PNTS")
      for (size_t p = at + 8; p + 12 <= at + 8 + size; p += 12)
        points.push_back({std::bit_cast<float>(word(p)), std::bit_cast<float>(word(p + 4)), std::bit_cast<float>(word(p + 8))});
    at += 8 + size + (size & 1);
  }
  return points;
}

// The numbers of the first "vector" block after label in osgconv's text.
std::vector<std::vector<double>> OsgArray(const std::string& text, const std::string& label) {
  std::vector<std::vector<double>> rows;
  size_t at = text.find(label);
  if (at == std::string::npos) return rows;
  at = text.find('{', text.find("vector", at)) + 1;
  const size_t end = text.find('}', at);
  std::istringstream lines(text.substr(at, end - at));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    std::vector<double> row;
    for (double value; numbers >> value;) row.push_back(value);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

}  // namespace

// The public samples of a general asset library, checked against another
// reader that projects per point: OpenSceneGraph's osgconv.
TEST(ProjectedLwo2, RealSamplesAgreeWithAnotherReader) {
  const std::string osgconv = FindProgram("osgconv");
  ASSERT_FALSE(osgconv.empty()) << "osgconv is missing: install Debian's openscenegraph (make test does)";
  struct Sample {
    const char* Name;
    lwob::Point Centre;  // of the projection, and its axis, as the file gives them
    int Axis;
    bool Round;      // cylindrical or spherical, whose axis holds poles
    bool AcrossToo;  // whether u is compared: osgconv divides a cylinder's sideways sizes too
  };
  const Sample samples[] = {
      {"earth_planar_x", {-0.55f, 0.2f, 0}, 0, false, true},
      {"earth_planar_y", {-0.55f, 0.2f, 0}, 1, false, true},
      {"earth_cylindrical_y", {-0.55f, 0.2f, 0}, 1, true, true},
      {"earth_cylindrical_z", {-0.55f, 0.2f, 0}, 2, true, false},
      {"earth_cylindrical_y_scale_111_wrap_21", {-0.55f, 0.2f, 0}, 1, true, true},
      {"earth_spherical_y", {0, 0, 0}, 1, true, true},
      {"earth_spherical_z_wrap_22", {-0.55f, 0.2f, 0}, 2, true, true},
  };
  for (const Sample& sample : samples) {
    const fs::path file = RealData(std::string("projections/") + sample.Name + ".lwo");
    SKIP_WITHOUT_REAL_DATA(file);
    const std::string text = ReadFile(file);
    const Bytes object(text.begin(), text.end());
    auto c = ConvertToTriangles({object}, {"-t"});
    ASSERT_EQ(c->Run.Status, 0) << sample.Name << c->Run.Out;
    RunResult osg = RunProgram(osgconv, c->Dir.Path(), {"a.lwo", "a.osgt"});
    ASSERT_EQ(osg.Status, 0) << osg.Err;
    const std::string scene = ReadFile(c->Dir / "a.osgt");
    const auto positions = OsgArray(scene, "VertexArray"), coordinates = OsgArray(scene, "TexCoordArrayList");
    ASSERT_EQ(positions.size(), coordinates.size()) << sample.Name;
    const std::vector<lwob::Point> points = PointsOf(object);

    // osgconv gives (x, z, y) and v upward, per polygon corner.
    auto valuesAt = [&](const lwob::Point& p) {
      std::vector<std::array<double, 2>> values;
      for (size_t i = 0; i < positions.size(); i++)
        if (std::fabs(positions[i][0] - p.X) < 1e-4 && std::fabs(positions[i][1] - p.Z) < 1e-4 &&
            std::fabs(positions[i][2] - p.Y) < 1e-4)
          values.push_back({coordinates[i][0], 1 - coordinates[i][1]});
      return values;
    };
    // Within a byte's step, modulo 1, give or take osgconv's rounding.
    auto agree = [](double ours, double theirs) {
      const double apart = std::fmod(std::fabs(ours - theirs), 1.0);
      return std::min(apart, 1 - apart) <= 1.0 / 255 + 1e-4;
    };
    size_t disagreeing = 0;
    for (const DataTriangle& t : c->Triangles) {
      bool disagrees = false;
      for (int k = 0; k < 3; k++) {
        const lwob::Point& p = points[t.Corners[k]];
        const double off[3] = {p.X - sample.Centre.X, p.Y - sample.Centre.Y, p.Z - sample.Centre.Z};
        const double across = std::hypot(off[(sample.Axis + 1) % 3], off[(sample.Axis + 2) % 3]);
        if (sample.Round && across < 0x1p-12) continue;  // a pole has no longitude
        const double u = t.Rest[2 + 2 * k] / 255.0, v = t.Rest[3 + 2 * k] / 255.0;
        bool matched = false;
        for (const auto& [theirU, theirV] : valuesAt(p))
          matched |= (!sample.AcrossToo || agree(u, theirU)) && agree(v, theirV);
        disagrees |= !matched;
      }
      disagreeing += disagrees;
    }
    // Only triangles kept to the image by the clamp may disagree, and the
    // warning counts those.
    size_t warned = 0;
    const size_t at = c->Run.Out.find("    WARNING - ");
    if (at != std::string::npos && c->Run.Out.find("cross the edge", at) != std::string::npos)
      warned = std::stoul(c->Run.Out.substr(at + 14));
    EXPECT_LE(disagreeing, warned) << sample.Name;
  }
}
