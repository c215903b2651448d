// Runs the converter's entry routine inside the test's own process, for
// runs that end normally: a fatal error would end the test process, so
// fatal paths stay with the end-to-end tests.
#pragma once

#include "e2e.h"

// As the command line args would, in dir; standard output is captured.
RunResult RunInProcess(const fs::path& dir, const std::vector<std::string>& args);

inline RunResult ConvertInProcess(const TempDir& dir, const std::vector<lwob::Bytes>& objects,
                                  const std::vector<std::string>& options = {}) {
  return RunInProcess(dir.Path(), LayOutObjects(dir, objects, options));
}
