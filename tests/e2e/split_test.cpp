/*
 * Checks conversion of LWOB objects whose polygons are split into triangles with -t. Each test
 * builds its objects in memory, runs the converter in a fresh TempDir and checks the tail of its
 * output and its status, 255 on failure. Damaged polygon records stop the run, real objects fail
 * without -t, the 65535-triangle limit counts split triangles, and later frames must split into
 * the base frame's count.
 */
#include <gtest/gtest.h>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

TEST(Split, DamagedRecordsStopTheRun) {
  const std::string truncated = "GrabPoly: Invalid LWO - Truncated polygon!\n";
  const std::string surfaces = "GrabPols: Inconsistent number of surfaces from base frame!\n";
  // Appends each (corners, surface) pair to one buffer in argument order, through a comma fold
  // over the pack.
  auto polygons = [](auto... records) {
    Bytes out;
    (lwob::AppendPolygon(out, records.first, records.second), ...);
    return out;
  };
  using R = std::pair<std::vector<uint16_t>, int16_t>;
  // The quad's surface number is its last two bytes, so cutting five bytes also takes one corner
  // index and half of another, and keeping one byte leaves almost none of the record.
  Bytes quad = polygons(R{{0, 1, 2, 3}, 1});
  Bytes negative = polygons(R{{0, 1, 2}, -1});  // no detail count after it
  Bytes detailsMissing;
  // A detail count of two promises two detail polygons after this one, but only one follows.
  lwob::AppendPolygon(detailsMissing, {0, 1, 2}, -1, 2);
  lwob::AppendPolygon(detailsMissing, {0, 1, 2}, 1);  // one of the two
  Bytes tooHigh;
  // Surface -3 is a detail polygon with no details; read as 3, it names a third surface where only
  // A and B exist.
  lwob::AppendPolygon(tooHigh, {0, 1, 2, 3}, -3, 0);
  Bytes shortTooHigh = polygons(R{{}, 3});
  struct Case {
    Bytes Records;
    std::string Message;
  };
  const Case cases[] = {
      {Bytes(quad.begin(), quad.end() - 2), truncated},  // no surface number
      {Bytes(quad.begin(), quad.end() - 5), truncated},
      {Bytes(quad.begin(), quad.begin() + 1), truncated},
      {negative, truncated},
      {detailsMissing, truncated},
      {tooHigh, surfaces},  // the surface test takes the number as positive
      {shortTooHigh, surfaces},
  };
  // Each case gets its own directory, and its message must directly follow the frame 0 line.
  for (size_t i = 0; i < std::size(cases); i++) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, {Writer().Surfaces({"A", "B"}).Points(CentredSquare).Chunk("POLS", cases[i].Records).Build()}, {"-t"});
    EXPECT_TRUE(run.Out.ends_with("Converting a.lwo as frame 0...\n" + cases[i].Message + "\n")) << "case " << i << run.Out;
    EXPECT_EQ(run.Status, 255);
  }
  // UVCV records name polygon records, short and detail ones counted: four
  // records, and index 4 is one too many.
  Bytes records;
  lwob::AppendPolygon(records, {0, 1, 2, 3}, 1);
  lwob::AppendPolygon(records, {0, 1}, 1);
  lwob::AppendPolygon(records, {0, 1, 4}, -2, 1);
  lwob::AppendPolygon(records, {2, 3, 4}, 1);
  TempDir dir;
  // UVCV record 3 names the last polygon record and passes; record 4 names one past it and stops
  // the run.
  RunResult run = ConvertObjects(
      dir, {Writer().Surfaces({"A", "B"}).Points(CentredSquare).Chunk("POLS", records).UVCV({{3, {}, {}}, {4, {}, {}}}).Build()},
      {"-t"});
  EXPECT_TRUE(run.Out.ends_with("GrabUVCV: Too many UV pairs!\n\n")) << run.Out;
}

// Real objects with polygons of more corners need -t.
TEST(Split, RealObjectsNeedSplitting) {
  for (const char* name : {"sphere_with_mat_gloss_10pc.lwo", "ConcavePolygon.lwo", "lwo2/boxuv.lwo", "lwo2/uvtest.lwo",
                           "lwo2/concave_polygon.lwo", "lwo2/sphere_with_mat_gloss_10pc.lwo"}) {
    fs::path object = RealData(name);
    SKIP_WITHOUT_REAL_DATA(object);
    TempDir dir;
    fs::copy_file(object, dir / "a.lwo");
    WriteFile(dir / "s.mfs", Script({"a.lwo"}));
    // Without -t a polygon of more than three corners stops the run.
    RunResult plain = RunMdlfab(dir, {"s.mfs"});
    EXPECT_TRUE(plain.Out.ends_with("GrabPoly: Mesh must have only tris!\n\n")) << name;
    EXPECT_EQ(plain.Status, 255);
  }
}

TEST(Split, TriangleLimitCountsSplitTriangles) {
  Bytes quads;
  // Each quad splits into two triangles, 65534 in all; one more triangle reaches the limit of
  // 65535, two go one past it.
  for (int i = 0; i < 32767; i++) lwob::AppendPolygon(quads, {0, 1, 2, 3}, 1);
  for (int extra : {1, 2}) {
    Bytes records = quads;
    for (int i = 0; i < extra; i++) lwob::AppendPolygon(records, {0, 1, 2}, 1);
    TempDir dir;
    RunResult run = ConvertObjects(dir, {Writer().Surfaces({"S"}).Points(CentredSquare).Chunk("POLS", records).Build()}, {"-t"});
    if (extra == 1) {
      EXPECT_NE(run.Out.find("1 frames -- 5 vertices and 65535 tris per frame"), std::string::npos);
      EXPECT_EQ(fs::file_size(dir / "s_d.3d"), DataFileBytes(65535));
    } else {
      EXPECT_TRUE(run.Out.ends_with("UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n\n"));
      EXPECT_FALSE(fs::exists(dir / "s_d.3d"));
    }
  }
}

// Later frames must give the base frame's triangle count, and the count of a
// polygon does not depend on its shape.
TEST(Split, LaterFramesCountTheSameTriangles) {
  std::vector<lwob::Point> flat = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
  // Index 2 repeats point 0 and index 4 moves, so the same five-corner polygon has another shape
  // yet must give the same triangles.
  std::vector<lwob::Point> folded = {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {5, 5, 0}};
  Bytes base = Writer().Points(flat).Polygon({0, 1, 2, 3, 4}, 0).Build();
  Bytes later = Writer().Points(folded).Polygon({0, 1, 2, 3, 4}, 0).Build();
  Bytes fewer = Writer().Points(folded).Polygon({0, 1, 2, 3}, 0).Build();
  TempDir dir;
  EXPECT_EQ(ConvertObjects(dir, {base, later}, {"-t"}).Status, 0);
  // The four-corner polygon in the third frame gives fewer triangles than the base frame's
  // five-corner one.
  RunResult run = ConvertObjects(dir, {base, later, fewer}, {"-T"});
  EXPECT_TRUE(run.Out.ends_with("Model does have the same number of polys as the base model!\n\n"));
}
