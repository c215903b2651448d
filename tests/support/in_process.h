// Runs the converter's entry routine inside the test's own process; a run
// that stops with an error ends there too, with its message and status.
#pragma once

#include "e2e.h"

// As the command line args would, in dir; standard output is captured.
RunResult RunInProcess(const fs::path& dir, const std::vector<std::string>& args);

inline RunResult ConvertInProcess(const TempDir& dir, const std::vector<lwob::Bytes>& objects,
                                  const std::vector<std::string>& options = {}) {
  return RunInProcess(dir.Path(), LayOutObjects(dir, objects, options));
}
