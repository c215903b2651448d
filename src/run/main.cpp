/*
 * Hands the command line to RunMain and returns its status.
 */
#include "run/run.h"

int main(int argc, char** argv) {
  return RunMain(argc, argv);
}
