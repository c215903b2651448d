// The ways a run ends.
#include "core/core.h"

#include <cstdio>
#include <cstdlib>

#include "core/platform.h"

// Runs last, after the script is closed and the frame buffers freed.
void (*FatalErrorHook)() = nullptr;

void FatalError(const char* message) {
  printf("%s\n", message);
  // Cleared after closing so that nothing later closes it again.
  if (State.Script) {
    fclose(State.Script);
    State.Script = nullptr;
  }
  FreeFrameBuffers();
  WaitForKey();
  if (FatalErrorHook) FatalErrorHook();
  exit(FatalStatus);
}

// Returns 0 at once unless PauseAtExit is set.
int WaitForKey() {
  if (!State.PauseAtExit) return 0;
  printf("\n<<Press any key to exit>>\n");
  fflush(stdout);
  return ReadKeyPress();
}

void PrintWarningSummary() {
  if (State.WarningCount == 0) {
    printf("\nSuccess!\n");
    return;
  }
  printf("\n%d WARNING", State.WarningCount);
  // Three warnings print "3 WARNINGS!", one prints "1 WARNING!".
  printf(State.WarningCount > 1 ? "S!\n" : "!\n");
}

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}
