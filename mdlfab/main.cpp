#include "core/platform.h"
#include "run/run.h"

int main(int argc, char** argv) {
  StartProcess(argc, argv);
  return RunMain(argc, argv);
}
