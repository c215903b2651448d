/*
 * Opens regular files for binary reading, closes written files with a single success result, finds
 * a file's length without moving its position, and reads one key from standard input. ReadKeyPress
 * puts a terminal into non-canonical, no-echo mode for the read and then puts back the settings
 * saved before it.
 */
#include "core/platform.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

FILE* OpenInputFile(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return nullptr;
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    fclose(file);
    return nullptr;
  }
  return file;
}

bool CloseWrittenFile(FILE* file, bool written) {
  // The flush runs even when written is already false, and fclose still runs when the flush fails,
  // so the file is always closed.
  written = fflush(file) == 0 && written;
  return fclose(file) == 0 && written;
}

int64_t GetFileLength(FILE* file) {
  off_t position = ftello(file);
  if (position < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
  off_t length = ftello(file);
  // A failed return to the saved position gives -1 even though the length is known.
  if (fseeko(file, position, SEEK_SET) != 0) return -1;
  return length;
}

static int ReadOneByte() {
  unsigned char byte;
  ssize_t got;
  do {
    got = read(STDIN_FILENO, &byte, 1);
  } while (got < 0 && errno == EINTR);
  // End of input and a read error both give 0, as does a real zero byte.
  return got == 1 ? byte : 0;
}

int ReadKeyPress() {
  termios saved;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return ReadOneByte();
  termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  int key = ReadOneByte();
  // A key such as an arrow sends several bytes; only the first counts.
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return key;
}
