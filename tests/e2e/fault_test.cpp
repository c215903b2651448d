#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "e2e.h"
#include "lwo2_writer.h"

using lwob::Bytes;
using lwob::Writer;

static const std::string Start = Banner + "Parsing script s.mfs...\n";

// Without write permission on a directory: root is not refused, so the run
// drops to the unprivileged user "nobody" when the tests run as root.
TEST(Faults, DirectoriesWithoutWritePermission) {
  SKIP_FOR_WINDOWS_BUILD("runs the tool as another user");
  const int nobody = 65534;
  int user = geteuid() == 0 ? nobody : -1;
  struct Case {
    std::string Cwd;     // where mdlfab runs
    std::string Script;  // the script's path from there
    std::string Object;  // and the object's
    std::string Message;
  };
  const Case cases[] = {
      {"", "locked/s.mfs", "a.lwo",
       "Error writing data file - either the file is write-protected or the disk is full!\n"},
      {"locked", "../open/s.mfs", "../a.lwo",
       "Can't open .UC file for writing - either the file is write-protected or the disk is full!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms::all);
    fs::create_directory(dir / "locked");
    WriteFile(dir / "a.lwo", Tetrahedron());
    WriteFile(dir / "locked/s.mfs", Script({c.Object}));
    WriteFile(dir / "open/s.mfs", Script({c.Object}));
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    RunResult run = RunProgram(MDLFAB_PATH, dir / c.Cwd, {c.Script}, "", user);
    if (run.Status == 126) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_TRUE(run.Out.ends_with(c.Message + "\n")) << run.Out;
    EXPECT_EQ(run.Status, 255);
    EXPECT_EQ(run.Err, "");
    // Neither leaves a model file.
    EXPECT_FALSE(fs::exists(dir / "locked/s_d.3d"));
    EXPECT_EQ(FilesIn(dir / "open"), (std::vector<std::string>{"s.mfs"}));
  }
}

// The object is there for the first frames and gone when the script names
// it again: a thread deletes it as soon as the first frame's scratch files
// exist.
TEST(Faults, ObjectThatDisappearsBetweenFrames) {
  TempDir dir;
  WriteFile(dir / "a.lwo", Tetrahedron());
  WriteFile(dir / "s.mfs", Script(std::vector<std::string>(60000, "a.lwo")));
  std::thread remover([&] {
    for (int i = 0; i < 20000 && FilesIn(dir.Path()).size() < 4; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fs::remove(dir / "a.lwo");
  });
  RunResult run = RunMdlfab(dir, {"s.mfs"});
  remover.join();
  // Every line but the last one converted a frame.
  size_t frames = 0;
  for (size_t at = 0; (at = run.Out.find("Converting a.lwo", at)) != std::string::npos; at++) frames++;
  ASSERT_GE(frames, 2u) << run.Out;
  frames--;
  EXPECT_TRUE(run.Out.ends_with("Converting a.lwo as frame " + std::to_string(frames) +
                                "...\nLoadFile: Error opening LWO!\n\n"))
      << run.Out.substr(run.Out.size() - 200);
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"s.mfs"}));
}

// Only regular files are read: a FIFO without a writer, or a device, ends
// the run as a missing file does, and holds nothing up.
TEST(Faults, FifosAndDevicesAreNoFiles) {
  SKIP_FOR_WINDOWS_BUILD("makes FIFOs and links to devices");
  struct Case {
    std::string Script, Object;  // what s.mfs and a.lwo are: "fifo", "zero", "null" or "file"
    std::string Out;
  };
  const Case cases[] = {
      {"fifo", "file", "Can't open scriptfile!\n\n"},
      {"null", "file", "Can't open scriptfile!\n\n"},
      {"file", "fifo", "Parsing script s.mfs...\nConverting a.lwo as frame 0...\nLoadFile: Error opening LWO!\n\n"},
      {"file", "zero", "Parsing script s.mfs...\nConverting a.lwo as frame 0...\nLoadFile: Error opening LWO!\n\n"},
  };
  const Bytes tetrahedron = Tetrahedron();
  for (const Case& c : cases) {
    TempDir dir;
    auto make = [&](const std::string& kind, const std::string& name, const std::string& content) {
      if (kind == "fifo") {
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
      } else if (kind == "file") {
        WriteFile(dir / name, content);
      } else {
        fs::create_symlink("/dev/" + kind, dir / name);
      }
    };
    make(c.Script, "s.mfs", Script({"a.lwo"}));
    make(c.Object, "a.lwo", std::string(tetrahedron.begin(), tetrahedron.end()));
    RunResult run = RunProgram(MDLFAB_PATH, dir.Path(), {"s.mfs"}, "", -1, 10);
    EXPECT_EQ(run.Out, Banner + c.Out) << c.Script << " " << c.Object;
    EXPECT_EQ(run.Status, 255);
  }
}

TEST(Faults, ObjectThatIsADirectoryWritesNothing) {
  TempDir dir;
  WriteFile(dir / "a.lwo", Tetrahedron());
  fs::create_directory(dir / "b.lwo");
  WriteFile(dir / "s.mfs", Script({"a.lwo", "a.lwo", "a.lwo", "a.lwo", "b.lwo"}));
  RunResult run = RunMdlfab(dir, {"s.mfs"});
  EXPECT_TRUE(run.Out.ends_with("Converting b.lwo as frame 4...\nLoadFile: Error opening LWO!\n\n"));
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.lwo", "b.lwo", "s.mfs"}));
}

// The three files of a good run, and a check that they are there as they
// were, with nothing beside them.
struct GoodModel {
  explicit GoodModel(const TempDir& dir) : Dir(dir.Path()) {
    WriteFile(Dir / "a.lwo", Tetrahedron());
    WriteFile(Dir / "b.lwo", Tetrahedron(2));
    WriteFile(Dir / "s.mfs", Script({"a.lwo", "b.lwo", "a.lwo"}));
    EXPECT_EQ(RunMdlfab(dir, {"s.mfs"}).Status, 0);
    for (const char* name : Outputs) Before.push_back(ReadFile(Dir / name));
    Files = FilesIn(Dir);
  }
  void ExpectUnchanged(const std::string& after) const {
    for (size_t i = 0; i < std::size(Outputs); i++)
      EXPECT_EQ(ReadFile(Dir / Outputs[i]), Before[i]) << Outputs[i] << " after " << after;
    std::vector<std::string> files = FilesIn(Dir);
    std::erase_if(files, [](const std::string& name) { return name.ends_with(".lwo") || name.ends_with(".mfs"); });
    EXPECT_EQ(files, (std::vector<std::string>{"s.uc", "s_a.3d", "s_d.3d"})) << "after " << after;
  }
  static constexpr const char* Outputs[] = {"s_d.3d", "s_a.3d", "s.uc"};
  fs::path Dir;
  std::vector<std::string> Before, Files;
};

// A run that stops leaves every file it would have written as it was.
TEST(Faults, FailedRunKeepsTheOldModel) {
  TempDir dir;
  GoodModel model(dir);
  Bytes damaged = Tetrahedron();
  damaged.resize(damaged.size() - 3);
  WriteFile(dir / "damaged.lwo", damaged);
  WriteFile(dir / "other.lwo", Writer().Points({{0, 0, 0}}).Triangles({}).Build());
  const std::vector<std::string> failing = {
      "mdlfab\na.lwo\n",        Script({"missing.lwo"}),           Script({"damaged.lwo"}),
      Script({"#ANIM \x01", "a.lwo"}), Script({"#FPS 3"}),            Script({"a.lwo", "b.lwo", "missing.lwo"}),
      Script({"a.lwo", "other.lwo"}), Script({"a.lwo", "b.lwo", "#EXPANDS 9"})};
  for (const std::string& text : failing) {
    WriteFile(dir / "s.mfs", text);
    RunMdlfab(dir, {"s.mfs"});
    model.ExpectUnchanged(text);
  }
}

// The class file that cannot be written is the last thing to fail: the
// run, as an unprivileged user, may write the model files' folder but not
// the one it runs in.
TEST(Faults, ClassFileThatCannotBeWrittenKeepsTheOldModel) {
  SKIP_FOR_WINDOWS_BUILD("runs the tool as another user");
  const int nobody = 65534;
  const int user = geteuid() == 0 ? nobody : -1;
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::all);
  fs::create_directory(dir / "run");
  fs::permissions(dir / "run", fs::perms::all);
  WriteFile(dir / "a.lwo", Tetrahedron());
  WriteFile(dir / "b.lwo", Tetrahedron(2));
  WriteFile(dir / "s.mfs", Script({"../a.lwo", "../b.lwo"}));
  RunResult run = RunProgram(MDLFAB_PATH, dir / "run", {"../s.mfs"}, "", user);
  if (run.Status == 126) GTEST_SKIP() << "cannot run as an unprivileged user here";
  ASSERT_EQ(run.Status, 0) << run.Out;
  const std::string classFile = ReadFile(dir / "run/s.uc"), data = ReadFile(dir / "s_d.3d"),
                    aniv = ReadFile(dir / "s_a.3d");
  const std::vector<std::string> files = FilesIn(dir.Path());
  WriteFile(dir / "s.mfs", Script({"../b.lwo", "../a.lwo", "../a.lwo"}));  // another model, were it written
  fs::permissions(dir / "run", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  run = RunProgram(MDLFAB_PATH, dir / "run", {"../s.mfs"}, "", user);
  EXPECT_TRUE(run.Out.ends_with(
      "Can't open .UC file for writing - either the file is write-protected or the disk is full!\n\n"));
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(ReadFile(dir / "run/s.uc"), classFile);
  EXPECT_EQ(ReadFile(dir / "s_d.3d"), data);
  EXPECT_EQ(ReadFile(dir / "s_a.3d"), aniv);
  EXPECT_EQ(FilesIn(dir / "run"), (std::vector<std::string>{"s.uc"}));
  EXPECT_EQ(FilesIn(dir.Path()), files);
}

// An interrupt ends the run at once, with status 255 and nothing printed
// for it, and removes its scratch files.
TEST(Faults, InterruptKeepsTheOldModel) {
  SKIP_FOR_WINDOWS_BUILD("sends a Linux signal");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    GoodModel model(dir);
    WriteFile(dir / "s.mfs", Script(std::vector<std::string>(200000, "b.lwo")));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.Path().c_str()) != 0 || !freopen("/dev/null", "w", stdout)) _exit(127);
      execl(MDLFAB_PATH, MDLFAB_PATH, "s.mfs", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Once the run has made its scratch files.
    for (int i = 0; i < 20000 && FilesIn(dir.Path()).size() < model.Files.size() + 2; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << signal;
    EXPECT_EQ(WEXITSTATUS(status), 255) << signal;
    model.ExpectUnchanged("signal " + std::to_string(signal));
  }
}

TEST(Faults, TwoRunsInOneDirectoryAtOnce) {
  std::vector<lwob::Point> pointsA(500), pointsB(500);
  for (size_t i = 0; i < 500; i++) {
    pointsA[i] = {float(i) / 8, 1, -2};
    pointsB[i] = {-3, float(i) / 16, 5};
  }
  Bytes a = Writer().Points(pointsA).Triangles({{0, 1, 2, 0}}).Build();
  Bytes b = Writer().Points(pointsB).Triangles({{2, 1, 0, 0}, {3, 4, 5, 0}}).Build();
  auto layOut = [&](const fs::path& where) {
    WriteFile(where / "a.lwo", a);
    WriteFile(where / "b.lwo", b);
    WriteFile(where / "a.mfs", Script(std::vector<std::string>(400, "a.lwo")));
    WriteFile(where / "b.mfs", Script(std::vector<std::string>(300, "b.lwo")));
  };
  TempDir alone, together;
  layOut(alone.Path());
  layOut(together.Path());
  ASSERT_EQ(RunMdlfab(alone, {"a.mfs"}).Status, 0);
  ASSERT_EQ(RunMdlfab(alone, {"b.mfs"}).Status, 0);

  RunResult runA, runB;
  std::thread first([&] { runA = RunMdlfab(together, {"a.mfs"}); });
  runB = RunMdlfab(together, {"b.mfs"});
  first.join();
  EXPECT_EQ(runA.Status, 0);
  EXPECT_EQ(runB.Status, 0);
  for (const char* name : {"a_d.3d", "a_a.3d", "a.uc", "b_d.3d", "b_a.3d", "b.uc"})
    EXPECT_EQ(ReadFile(together / name), ReadFile(alone / name)) << name;
}

// Running out of memory where no message of its own is given ends a run
// with one line and status 255, not an abort: the converter on a first
// object of eight million surface tags, the extractor on a class file of
// thirty million lines, each with its address space held to 250 MB.
TEST(Faults, OutOfMemoryIsToldInOneLine) {
  SKIP_FOR_WINDOWS_BUILD("limits the address space with ulimit");
#ifdef MDLFAB_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  TempDir dir;
  Bytes tags;
  for (int i = 0; i < 8'000'000; i++) tags.insert(tags.end(), {'a', 0});
  WriteFile(dir / "a.lwo", lwob::Lwo2Writer().Chunk("TAGS", tags).Build());
  WriteFile(dir / "s.mfs", Script({"a.lwo"}));
  auto limited = [&](const std::string& command) {
    return RunProgram("/bin/sh", dir.Path(), {"-c", "ulimit -v 250000; exec " + command});
  };
  RunResult run = limited(std::string(MDLFAB_PATH) + " s.mfs");
  EXPECT_EQ(run.Out, Start + "Converting a.lwo as frame 0...\nOut of memory!\n\n");
  EXPECT_EQ(run.Status, 255);

  WriteFile(dir / "t.lwo", Tetrahedron());
  WriteFile(dir / "t.mfs", Script({"t.lwo"}));
  ASSERT_EQ(RunMdlfab(dir, {"t.mfs"}).Status, 0);
  WriteFile(dir / "t.uc", std::string(30'000'000, '\n'));
  run = limited(std::string(MDLFAB_EXTRACT_PATH) + " t");
  EXPECT_EQ(run.Err, "mdlfab-extract: Out of memory!\n");
  EXPECT_EQ(run.Status, 255);
}

// An output that is a symbolic link is replaced through it: the link stays,
// and its target holds the new model.
TEST(Faults, OutputThatIsALinkIsReplacedThroughItsTarget) {
  SKIP_FOR_WINDOWS_BUILD("makes symbolic links");
  TempDir dir;
  fs::create_directory(dir / "models");
  WriteFile(dir / "models/real_d.3d", "old");
  fs::create_symlink("models/real_d.3d", dir / "s_d.3d");
  WriteFile(dir / "a.lwo", Tetrahedron());
  WriteFile(dir / "s.mfs", Script({"a.lwo"}));
  ASSERT_EQ(RunMdlfab(dir, {"s.mfs"}).Status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "s_d.3d"));
  EXPECT_EQ(ReadFile(dir / "models/real_d.3d").size(), DataFileBytes(4));
  EXPECT_EQ(FilesIn(dir / "models"), (std::vector<std::string>{"real_d.3d"}));
}
