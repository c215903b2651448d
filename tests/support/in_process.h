// Runs the converter's entry routine inside the test's own process; a run
// that stops with an error ends there too, with its message and status.
#pragma once

#include <memory>

#include "e2e.h"

// As the command line args would, in dir; standard output is captured.
RunResult RunInProcess(const fs::path& dir, const std::vector<std::string>& args);

inline RunResult ConvertInProcess(const TempDir& dir, const std::vector<lwob::Bytes>& objects,
                                  const std::vector<std::string>& options = {}) {
  return RunInProcess(dir.Path(), LayOutObjects(dir, objects, options));
}

// A conversion in process in a directory of its own, and the triangles of
// the data file it wrote.
struct Converted {
  TempDir Dir;
  RunResult Run;
  std::vector<DataTriangle> Triangles;

  // The texture bytes U0 V0 U1 V1 U2 V2 of each triangle.
  std::vector<std::vector<int>> TextureBytes() const {
    std::vector<std::vector<int>> bytes;
    for (const DataTriangle& t : Triangles) bytes.push_back(std::vector<int>(t.Rest.begin() + 2, t.Rest.begin() + 8));
    return bytes;
  }
  std::string ClassFile() const { return ReadFile(Dir / "s.uc"); }
};

inline std::unique_ptr<Converted> ConvertToTriangles(const std::vector<lwob::Bytes>& objects,
                                                     const std::vector<std::string>& options = {}) {
  auto c = std::make_unique<Converted>();
  c->Run = ConvertInProcess(c->Dir, objects, options);
  c->Triangles = DataTriangles(ReadFile(c->Dir / "s_d.3d"));
  return c;
}

// The rows of the surface table, each with its line end.
inline std::string SurfaceTableRows(const RunResult& run) {
  return Between(run.Out, SurfaceTableHeading, "\n\n").substr(SurfaceTableHeading.size()) + "\n";
}
