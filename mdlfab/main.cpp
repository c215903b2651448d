/*
 * Sets up the process with StartProcess before RunMain reads the options and returns the exit
 * status.
 */
#include "command.h"
#include "core/platform.h"

int main(int argc, char** argv) {
  StartProcess(argc, argv);
  return RunMain(argc, argv);
}
