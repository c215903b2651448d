/*
 * Runs the converter's RunMain in this process from dir, with "mdlfab" as the program name ahead
 * of args, captures standard output into the result, and returns to the former working directory
 * afterwards.
 */
#include "in_process.h"

#include <unistd.h>

#include "command.h"

RunResult RunInProcess(const fs::path& dir, const std::vector<std::string>& args) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  std::vector<std::string> words = {"mdlfab"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must stay alive and unchanged until RunMain
  // returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  testing::internal::CaptureStdout();
  RunResult run;
  run.Status = RunMain(static_cast<int>(words.size()), argv.data());
  fflush(stdout);
  run.Out = testing::internal::GetCapturedStdout();
  // An in-process run sets no peak memory figure, so PeakKiB is left at 0.
  run.PeakKiB = 0;
  fs::current_path(before);
  return run;
}
