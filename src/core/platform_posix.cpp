#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>

#include "core/core.h"
#include "core/platform.h"

// Opened without waiting, so that a FIFO without a writer cannot hold the run
// up; then only a regular file is kept.
FILE* OpenInputFile(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

// A backslash may be part of a file name here, so the path is tried as it
// stands first.
FILE* OpenWindowsPath(const char* path) {
  FILE* file = OpenInputFile(path);
  if (file || !strchr(path, '\\')) return file;
  std::string slashed(path);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  return OpenInputFile(slashed.c_str());
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* directory = opendir(path.c_str());
  if (!directory) return names;
  while (const dirent* entry = readdir(directory))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  closedir(directory);
  return names;
}

FILE* OpenOutputFile(const char* path, const char* mode) {
  return fopen(path, mode);
}

int64_t GetFileLength(FILE* file) {
  off_t position = ftello(file);
  if (position < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
  off_t length = ftello(file);
  if (fseeko(file, position, SEEK_SET) != 0) return -1;
  return length;
}

bool SeekFile(FILE* file, int64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

static int ReadOneByte() {
  unsigned char byte;
  ssize_t got;
  do {
    got = read(STDIN_FILENO, &byte, 1);
  } while (got < 0 && errno == EINTR);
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

FILE* CreateScratchFile(const std::string& path, std::string& scratchPath) {
  scratchPath = path + ".XXXXXX";
  int fd = mkstemp(scratchPath.data());
  if (fd < 0) return nullptr;
  // mkstemp makes the file private; the finished file gets the usual mode.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(scratchPath.c_str());
  }
  return file;
}

std::string OutputTarget(const std::string& path) {
  std::string target = path;
  // As many links as the system itself follows.
  for (int links = 0; links < 40; links++) {
    char buffer[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), buffer, sizeof buffer);
    if (length < 0 || length == sizeof buffer) break;
    std::string next(buffer, length);
    const size_t slash = target.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = target.substr(0, slash + 1) + next;
    target = next;
  }
  return target;
}

// Only a regular file is replaced: a device or a FIFO under the name would
// be replaced itself, not written to.
bool CanReplace(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat info;
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  if (!regular) errno = EINVAL;
  return regular;
}

namespace {

// The scratch files held, changed only while the signals that remove them
// are blocked, so that the handler never sees the list half changed.
std::list<std::string> HeldScratchFiles;

// How deep the blocks of interrupts are nested, and the signal mask from
// before the outermost; the run's own thread alone blocks them.
int BlockDepth = 0;
sigset_t SavedMask;

}  // namespace

InterruptsDeferred::InterruptsDeferred() {
  if (BlockDepth++ > 0) return;
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, signal);
  sigprocmask(SIG_BLOCK, &interrupts, &SavedMask);
}

InterruptsDeferred::~InterruptsDeferred() {
  if (--BlockDepth == 0) sigprocmask(SIG_SETMASK, &SavedMask, nullptr);
}

namespace {

void RemoveAndExit(int) {
  for (const std::string& path : HeldScratchFiles) unlink(path.c_str());
  _exit(FatalStatus);
}

}  // namespace

void StartProcess(int&, char**&) {
  struct sigaction action = {};
  action.sa_handler = RemoveAndExit;
  sigfillset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void HoldScratchFile(const std::string& path) {
  std::string held = path;
  InterruptsDeferred deferred;
  HeldScratchFiles.push_back(std::move(held));
}

void ReleaseScratchFile(const std::string& path) {
  InterruptsDeferred deferred;
  HeldScratchFiles.remove(path);
}

bool MoveOnto(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

bool MakeDirectory(const std::string& path) {
  struct stat info;
  if (mkdir(path.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

// Single quotes take everything as it stands but a single quote, which is
// closed, escaped and reopened.
std::string QuoteForShell(const std::string& argument) {
  const bool plain = !argument.empty() && argument.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                                       "0123456789_-+./,:=@%") == std::string::npos;
  if (plain) return argument;
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string LastError() {
  return strerror(errno);
}
