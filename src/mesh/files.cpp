#include "mesh/mesh.h"
#include "run/run.h"

void ResetHeaders() {
  State.Data = {};
  State.Aniv = {};
}

int WriteDataFile(const char*) { return 1; }
int WriteAnivFile(const char*) { return 1; }
int AppendAnivFrame(const char*) { return 1; }
int UpdateAnivLength(const char*) { return 1; }
