// Which frames a page holds when every frame's vertices would take too much.
#include <gtest/gtest.h>

#include "core/core.h"
#include "preview.h"

// Limit is compared against 6 units per vertex of every kept frame. Ten one-vertex frames need 60
// and fit; eleven need 66, so every second frame is kept. With sequences starting at 3 and 7 among
// 20 frames, step 2 would keep 10 + 2 frames, 72 units, while step 3 keeps 0, 3 ... 18 plus 7, 8
// frames and 48 units. A start past the last frame adds nothing.
TEST(PageFrames, EveryNthFrameAndEachSequencesFirst) {
  struct Case {
    const char* What;
    int Frames, Vertices;
    std::vector<long> Starts;
    uint64_t Limit;
    std::vector<int> Kept;
    int Step;
  };
  const Case cases[] = {
      {"all that fit", 10, 1, {}, 60, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
      {"one frame more: every second", 11, 1, {}, 60, {0, 2, 4, 6, 8, 10}, 2},
      {"sequences' first frames as well", 20, 1, {3, 7}, 60, {0, 3, 6, 7, 9, 12, 15, 18}, 3},
      {"a start beyond the frames is none", 11, 1, {30}, 60, {0, 2, 4, 6, 8, 10}, 2},
      {"no vertices take no room", 5, 0, {}, 0, {0, 1, 2, 3, 4}, 1},
      {"two vertices a frame", 4, 2, {}, 36, {0, 2}, 2},
  };
  for (const Case& c : cases) {
    std::vector<ClassSequence> sequences;
    for (long start : c.Starts) sequences.push_back({"S", start, 1, std::nullopt});
    const PageFrames page = ChoosePageFrames(c.Frames, c.Vertices, sequences, c.Limit);
    EXPECT_EQ(page.Frames, c.Kept) << c.What;
    EXPECT_EQ(page.Step, c.Step) << c.What;
    // Whatever the step, the kept frames must fit within the limit.
    EXPECT_LE(page.Frames.size() * 6 * c.Vertices, c.Limit) << c.What;
  }
}

// Frame 0 and the four sequence starts make 5 frames, 30 units against a limit of 12. No step can
// drop them, so ChoosePageFrames must throw RunError with exactly this message.
TEST(PageFrames, TooManySequencesStopTheRun) {
  std::vector<ClassSequence> sequences;
  for (long start : {1, 3, 5, 7}) sequences.push_back({"S", start, 1, std::nullopt});
  try {
    ChoosePageFrames(10, 1, sequences, 12);
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Message,
              "the sequences' first frames alone, 5 of them, take more than 64 MiB of vertices; a page cannot hold them");
  }
}
