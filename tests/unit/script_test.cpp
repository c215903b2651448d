#include <gtest/gtest.h>

#include "core/state.h"
#include "run/run.h"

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
    std::optional<ScriptNames> names = DeriveScriptNames(c.Path);
    ASSERT_TRUE(names) << c.Path;
    EXPECT_EQ(names->DataPath, c.Data) << c.Path;
    EXPECT_EQ(names->AnivPath, c.Aniv) << c.Path;
    EXPECT_EQ(names->MeshName, c.Mesh) << c.Path;
  }
}

TEST(ScriptNames, RefusedWithoutExtensionInLastComponent) {
  for (const char* path : {"robot.MFS", "robot", "dir.mfs/robot", "dir.mfs\\robot.txt"})
    EXPECT_FALSE(DeriveScriptNames(path)) << path;
}

TEST(ScriptNames, LongPathsHaveNoLimit) {
  std::string mesh(400, 'm');
  std::optional<ScriptNames> names = DeriveScriptNames(std::string(300, 'd') + "/" + mesh + ".mfs");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->MeshName, mesh);
}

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
  for (const Case& c : cases) EXPECT_EQ(ReadRate(c.Text), c.Rate) << '"' << c.Text << '"';
}

class Directives : public testing::Test {
 protected:
  void SetUp() override {
    State = RunState{};
    State.Sequences.LastIndex = -1;
  }
};

TEST_F(Directives, AnimOpensSequenceAtCurrentFrame) {
  for (const char* line : {"#ANIM Walk", "#ANIM", "#ANIMATE x", "#ANIM  Run  ", "#anim skipped", "#other"})
    ApplyDirective(line, 3);
  ASSERT_EQ(State.Sequences.LastIndex, 3);
  EXPECT_EQ(State.Sequences.Names[0], "Walk");
  EXPECT_EQ(State.Sequences.Names[1], "");
  EXPECT_EQ(State.Sequences.Names[2], "TE x");
  EXPECT_EQ(State.Sequences.Names[3], " Run  ");
  for (int i = 0; i <= 3; i++) EXPECT_EQ(State.Sequences.StartFrames[i], 3);
}

TEST_F(Directives, FpsSetsLastSequenceRate) {
  for (const char* line : {"#ANIM Walk", "#FPS 15", "#ANIM Run", "#FPS 12.5 frames", "#FPS 30", "#ANIM Idle", "#FPS"})
    ApplyDirective(line, 0);  // #FPS 30 replaces #FPS 12.5
  EXPECT_EQ(State.Sequences.Rates[0], 15.0f);
  EXPECT_EQ(State.Sequences.Rates[1], 30.0f);
  EXPECT_EQ(State.Sequences.Rates[2], 0.0f);
  ApplyDirective("#FPSx12", 0);  // any character after the keyword is skipped
  EXPECT_EQ(State.Sequences.Rates[2], 12.0f);
  EXPECT_EQ(State.WarningCount, 0);
}
