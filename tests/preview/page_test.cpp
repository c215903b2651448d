// The page that mdlfab-preview --html writes, opened in headless Chromium,
// which draws WebGL in software. These tests need the browser and fail
// without it.
#include <gtest/gtest.h>

#include "browser.h"
#include "preview_support.h"

#define REQUIRE_BROWSER() \
  ASSERT_FALSE(FindBrowser().empty()) << "chromium is not installed; scripts/deps.sh test installs it"

// The bundled example, converted in dir, and its page.
static void WriteExamplePage(const TempDir& dir) {
  ASSERT_EQ(RunProgram(MDLFAB_MAKE_EXAMPLE, dir.Path(), {"."}).Status, 0);
  fs::copy_file(MDLFAB_EXAMPLE_SCRIPT, dir / "Gem.mfs");
  ASSERT_EQ(RunProgram(MDLFAB_PATH, dir.Path(), {"Gem.mfs"}).Status, 0);
  RunResult run = RunPreview(dir, {"--html", "Gem"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Gem: 15 frames, 8 vertices, 12 triangles; a page of 15 frames and 2 textures: Gem_view.html\n");
}

// The text of one of the page's <div> elements, as the browser left it.
static std::string Text(const PageLoad& load, const std::string& tag) {
  const size_t at = load.Run.Out.find(tag);
  if (at == std::string::npos) return "(no " + tag + ")";
  const size_t text = at + tag.size();
  return load.Run.Out.substr(text, load.Run.Out.find("</", text) - text);
}
static std::string Note(const PageLoad& load) {
  return Text(load, "<div id=\"note\" role=\"status\">");
}

TEST(Page, ExampleIsReadyInEveryView) {
  REQUIRE_BROWSER();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteExamplePage(dir));
  // Nothing is fetched when it opens: no other file, no network.
  const std::string page = ReadFile(dir / "Gem_view.html");
  for (const char* fetch : {"src=", "href=", "url(", "@import", "http:", "https:", "fetch(", "XMLHttpRequest"})
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  for (const char* view : {"front", "side", "top", "three-quarter"}) {
    PageLoad load = LoadPage(dir / "Gem_view.html", std::string("seq=Spin&frame=5&view=") + view);
    EXPECT_EQ(DataAttribute(load.Body, "state"), "ready") << view << "\n" << load.Run.Out.substr(0, 2000);
    EXPECT_EQ(DataAttribute(load.Body, "frame"), "6") << view;  // Spin starts at frame 1
    EXPECT_EQ(DataAttribute(load.Body, "sequence"), "Spin") << view;
    EXPECT_EQ(DataAttribute(load.Body, "view"), view);
    EXPECT_EQ(load.Console, std::vector<std::string>{}) << view;
  }
  // The README's picture of the page, left in the test's directory.
  EXPECT_EQ(ScreenshotPage(dir / "Gem_view.html", "seq=Spin&frame=3&wire=1", 640, "Gem_view.png", WithControls).Status,
            0);
}

// The pixels that are the model's in one picture and the background in the
// other, and the model's pixels in the first.
struct Overlap {
  int Differing = 0, Model = 0;
};
static Overlap CompareSilhouettes(const Picture& tile, int top, const Picture& shot, int size) {
  Overlap overlap;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      const bool inTile = tile.At(x, top + y) != Background, inShot = shot.At(x, y) != Background;
      overlap.Model += inTile;
      overlap.Differing += inTile != inShot;
    }
  return overlap;
}

TEST(Page, ScreenshotMatchesTheSheetsTile) {
  REQUIRE_BROWSER();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteExamplePage(dir));
  constexpr int Size = 256, Frame = 11, Cell = Size + 36;  // a tile and its label band
  for (const char* view : {"front", "side", "top"}) {
    ASSERT_EQ(RunPreview(dir, {"-v", view, "-s", "256", "-e", "1", "-c", "1", "-o", "sheet.png", "Gem"}).Status, 0);
    ASSERT_EQ(ScreenshotPage(dir / "Gem_view.html", "frame=11&view=" + std::string(view), Size, dir / "shot.png").Status, 0);
    const Picture sheet = ReadPng(dir / "sheet.png"), shot = ReadPng(dir / "shot.png");
    ASSERT_EQ(shot.Width, Size) << view;
    ASSERT_EQ(shot.Height, Size) << view;
    const Overlap overlap = CompareSilhouettes(sheet, Frame * Cell, shot, Size);
    EXPECT_GT(overlap.Model, Size * Size / 10) << view;
    EXPECT_LE(overlap.Differing * 10, overlap.Model) << view << ": " << overlap.Differing << " of " << overlap.Model;
  }
}

// Where the sheet shows a texture's colours, so does the page; masked texels
// are left out of both, and without textures both show the flat colour.
TEST(Page, TexturedModelShowsTheTexturesColours) {
  REQUIRE_BROWSER();
  TempDir dir;
  WriteModel(dir, SquareTriangles(3 | 16), {Square(1000)});  // masked, unlit
  WriteFile(dir / "m.uc", QuadsClassFile);
  WriteFile(dir / "Quads.pcx", QuarterPcx(true));
  ASSERT_EQ(RunPreview(dir, {"-v", "front", "-s", "256", "m"}).Status, 0);
  RunResult run = RunPreview(dir, {"--html", "-v", "front", "m"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const Picture sheet = ReadPng(dir / "m_preview.png");
  ASSERT_EQ(ScreenshotPage(dir / "m_view.html", "", 256, dir / "shot.png").Status, 0);
  ASSERT_EQ(ScreenshotPage(dir / "m_view.html", "tex=0", 256, dir / "flat.png").Status, 0);
  const Picture shot = ReadPng(dir / "shot.png"), flat = ReadPng(dir / "flat.png");
  ASSERT_EQ(shot.Width, 256);
  for (size_t i = 0; i < 4; i++) {
    const auto [x, y] = QuarterMiddles[i];
    const Rgb expected = i == 0 ? Background : QuarterColours[i];
    EXPECT_EQ(sheet.At(x, y), expected) << "sheet, quarter " << i;
    EXPECT_EQ(shot.At(x, y), expected) << "page, quarter " << i;
    EXPECT_EQ(flat.At(x, y), (Rgb{230, 159, 0})) << "page without textures, quarter " << i;
  }
}

// The fragment gives the state that the page starts in; what it cannot
// take is left at its default, and the page says so.
TEST(Page, FragmentGivesTheStartingState) {
  REQUIRE_BROWSER();
  TempDir dir;
  std::vector<std::vector<ModelVertex>> frames(6, Square(1000));
  WriteModel(dir, SquareTriangles(1), frames);
  WriteFile(dir / "m.uc",
            "#exec MESH SEQUENCE MESH=m SEQ=All STARTFRAME=0 NUMFRAMES=6\n"
            "#exec MESH SEQUENCE MESH=m SEQ=Walk STARTFRAME=2 NUMFRAMES=2 RATE=5\n"
            "#exec MESH SEQUENCE MESH=m SEQ=Walk STARTFRAME=4 NUMFRAMES=1\n"
            "#exec MESH SEQUENCE MESH=m SEQ=Gap STARTFRAME=5 NUMFRAMES=0\n"
            "#exec MESH SEQUENCE MESH=m SEQ=Run Fast STARTFRAME=5 NUMFRAMES=1\n");
  ASSERT_EQ(RunPreview(dir, {"--html", "m"}).Status, 0);
  ASSERT_EQ(RunPreview(dir, {"--html", "-v", "side", "-w", "-o", "side.html", "m"}).Status, 0);
  struct Case {
    std::string Page, Fragment;
    std::string Frame, Sequence, View, Play, Wire, Tex, Note, Label;
  };
  const Case cases[] = {
      {"m_view.html", "", "0", "All", "three-quarter", "0", "0", "1", "", "Frame 0 of 6 (model frame 0)"},
      {"side.html", "", "0", "All", "side", "0", "1", "1", "", ""},
      {"m_view.html", "seq=Walk", "2", "Walk", "three-quarter", "0", "0", "1", "", ""},
      {"m_view.html", "seq=Walk&frame=1", "3", "Walk", "three-quarter", "0", "0", "1", "",
       "Frame 1 of 2 (model frame 3)"},
      {"m_view.html", "frame=1&seq=Walk", "3", "Walk", "three-quarter", "0", "0", "1", "", ""},
      {"m_view.html", "seq=Walk&frame=5", "2", "Walk", "three-quarter", "0", "0", "1",
       "Left at the default: frame=5 is not a frame of Walk, 0 to 1.", ""},
      {"m_view.html", "seq=Gap", "5", "Gap", "three-quarter", "0", "0", "1", "", "Frame 0 of 0 (model frame 5)"},
      {"m_view.html", "seq=Run+Fast", "5", "Run Fast", "three-quarter", "0", "0", "1", "", ""},
      {"m_view.html", "seq=Still&view=top&wire=1&tex=0", "0", "Still", "top", "0", "1", "0", "", ""},
      {"side.html", "frame=6&view=back&play=2&seq=Jump&wire=0&zoom=2", "0", "All", "side", "0", "0", "1",
       "Left at the default: frame=6 is not a frame of All, 0 to 5; view=back is not front, side, top or "
       "three-quarter; play=2 is not 0 or 1; seq=Jump names no sequence; zoom is no setting of the page.", ""},
  };
  for (const Case& c : cases) {
    PageLoad load = LoadPage(dir / c.Page, c.Fragment);
    const std::string what = c.Page + "#" + c.Fragment;
    EXPECT_EQ(DataAttribute(load.Body, "state"), "ready") << what;
    EXPECT_EQ(DataAttribute(load.Body, "frame"), c.Frame) << what;
    EXPECT_EQ(DataAttribute(load.Body, "sequence"), c.Sequence) << what;
    EXPECT_EQ(DataAttribute(load.Body, "view"), c.View) << what;
    EXPECT_EQ(DataAttribute(load.Body, "play"), c.Play) << what;
    EXPECT_EQ(DataAttribute(load.Body, "wire"), c.Wire) << what;
    EXPECT_EQ(DataAttribute(load.Body, "tex"), c.Tex) << what;
    EXPECT_EQ(Note(load), c.Note) << what;
    if (!c.Label.empty()) {
      EXPECT_EQ(Text(load, "<span id=\"frame-number\">"), c.Label) << what;
    }
  }
  // Playing a sequence from a frame outside it starts at its first frame.
  PageLoad playing = LoadPage(dir / "m_view.html", "seq=Walk&frame=0&play=1");
  EXPECT_EQ(DataAttribute(playing.Body, "play"), "1");
  const std::string frame = DataAttribute(playing.Body, "frame");
  EXPECT_TRUE(frame == "2" || frame == "3") << frame;
}

// A page whose data cannot be read says so, in the page and in its body.
TEST(Page, DamagedPageShowsItsError) {
  REQUIRE_BROWSER();
  TempDir dir;
  WriteModel(dir, SquareTriangles(1), {Square(1000)});
  ASSERT_EQ(RunPreview(dir, {"--html", "m"}).Status, 0);
  std::string page = ReadFile(dir / "m_view.html");
  const std::string block = "id=\"frames\">";
  page.insert(page.find(block) + block.size(), "%");
  WriteFile(dir / "m_view.html", page);
  PageLoad load = LoadPage(dir / "m_view.html", "");
  EXPECT_EQ(DataAttribute(load.Body, "state"), "error");
  const std::string message = Text(load, "<div id=\"message\" role=\"alert\">");
  EXPECT_NE(message.find("atob"), std::string::npos) << message;
}

// Frames whose vertices would take more than 64 MiB: the page holds every
// other frame and each sequence's first, and shows a frame left out as the
// one before it.
TEST(Page, LargeModelHoldsEveryOtherFrame) {
  REQUIRE_BROWSER();
  TempDir dir;
  constexpr int Frames = 700, Vertices = 16383;  // 6 bytes a vertex: 682 frames fit
  WriteFile(dir / "m_d.3d", DataFile({{0, 1, 2, 1}}, Vertices));
  std::string aniv = Le16({Frames, Vertices * 4});
  aniv.resize(4 + static_cast<size_t>(Frames) * Vertices * 4, '\0');
  for (int frame = 0; frame < Frames; frame++) aniv[4 + (static_cast<size_t>(frame) * Vertices + 1) * 4] = 100;
  WriteFile(dir / "m_a.3d", aniv);
  WriteFile(dir / "m.uc", "#exec MESH SEQUENCE MESH=m SEQ=Late STARTFRAME=301 NUMFRAMES=399\n");
  RunResult run = RunPreview(dir, {"--html", "m"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string note =
      "The page holds every 2nd frame and each sequence's first, 351 of 700: the vertices of every frame would take "
      "more than 64 MiB";
  EXPECT_EQ(run.Out, note + "\nm: 700 frames, 16383 vertices, 1 triangles; a page of 351 frames and 0 textures: "
                            "m_view.html\n");
  for (const auto& [asked, shown] : {std::pair{"5", "4"}, {"301", "301"}}) {
    PageLoad load = LoadPage(dir / "m_view.html", std::string("frame=") + asked);
    EXPECT_EQ(DataAttribute(load.Body, "state"), "ready") << asked;
    EXPECT_EQ(DataAttribute(load.Body, "frame"), shown) << asked;
    EXPECT_EQ(Note(load), note + ".");
  }
}
