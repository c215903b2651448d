// Windows: paths are UTF-8 inside the tool and UTF-16 to the system, so that
// names with letters outside ASCII open; standard input and output carry
// bytes untranslated, as on POSIX systems.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/platform.h"

static std::wstring Wide(const char* text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return L"";
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(length - 1);
  return wide;
}

static std::string Narrow(const wchar_t* text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return "";
  std::string narrow(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(length - 1);
  return narrow;
}

namespace {

// The scratch files held; the console's handler runs on a thread of its
// own, so the list is guarded.
std::list<std::string> HeldScratchFiles;
std::recursive_mutex HeldLock;

BOOL WINAPI RemoveAndExit(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  HeldLock.lock();
  for (const std::string& path : HeldScratchFiles) _wunlink(Wide(path.c_str()).c_str());
  ExitProcess(FatalStatus);
}

}  // namespace

static UINT SavedOutputCodePage;

static void RestoreOutputCodePage() {
  SetConsoleOutputCP(SavedOutputCodePage);
}

void StartProcess(int& argc, char**& argv) {
  SetConsoleCtrlHandler(RemoveAndExit, TRUE);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  // The report is UTF-8, as the paths in it are; a console shows it so
  // while the tool runs.
  DWORD mode;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    SavedOutputCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    atexit(RestoreOutputCodePage);
  }
  // The arguments as the system gives them, in UTF-16, and kept for the
  // whole run.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return;
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  for (int i = 0; i < count; i++) arguments.push_back(Narrow(wide[i]));
  LocalFree(wide);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

// Only a regular file is kept, judged by the opened handle and not by the
// name: CON, NUL and COM1 are devices, with any extension.
FILE* OpenInputFile(const char* path) {
  FILE* file = _wfopen(Wide(path).c_str(), L"rb");
  if (!file) return nullptr;
  struct _stat64 info;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (GetFileType(handle) != FILE_TYPE_DISK || _fstat64(_fileno(file), &info) != 0 || !(info.st_mode & _S_IFREG)) {
    fclose(file);
    return nullptr;
  }
  return file;
}

// '\' and '/' both separate directories here.
FILE* OpenWindowsPath(const char* path) {
  return OpenInputFile(path);
}

FILE* OpenOutputFile(const char* path, const char* mode) {
  return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

int64_t GetFileLength(FILE* file) {
  int64_t position = _ftelli64(file);
  if (position < 0 || _fseeki64(file, 0, SEEK_END) != 0) return -1;
  int64_t length = _ftelli64(file);
  if (_fseeki64(file, position, SEEK_SET) != 0) return -1;
  return length;
}

bool SeekFile(FILE* file, int64_t offset) {
  return _fseeki64(file, offset, SEEK_SET) == 0;
}

int ReadKeyPress() {
  DWORD mode;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    int key = _getch();
    // A key such as an arrow comes as two codes; only the first counts.
    if (key == 0 || key == 0xE0) _getch();
    return key & 0xFF;
  }
  unsigned char byte;
  return _read(_fileno(stdin), &byte, 1) == 1 ? byte : 0;
}

FILE* CreateScratchFile(const std::string& path, std::string& scratchPath) {
  for (unsigned attempt = 0; attempt < 100; attempt++) {
    scratchPath = path + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(attempt);
    // Made only when no file has the name, so that none is taken over.
    int fd = _wopen(Wide(scratchPath.c_str()).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return nullptr;
    FILE* file = _fdopen(fd, "wb");
    if (!file) {
      _close(fd);
      _wunlink(Wide(scratchPath.c_str()).c_str());
    }
    return file;
  }
  return nullptr;
}

// Symbolic links are left to the system, which writes through them.
std::string OutputTarget(const std::string& path) {
  return path;
}

// Only a regular file is replaced: CON or NUL is no file to put one in
// place of.
bool CanReplace(const std::string& path) {
  const int fd = _wopen(Wide(path.c_str()).c_str(), _O_WRONLY | _O_BINARY);
  if (fd < 0) return errno == ENOENT;
  const bool regular = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
  _close(fd);
  if (!regular) errno = EINVAL;
  return regular;
}


InterruptsDeferred::InterruptsDeferred() {
  HeldLock.lock();
}

InterruptsDeferred::~InterruptsDeferred() {
  HeldLock.unlock();
}

void HoldScratchFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(HeldLock);
  HeldScratchFiles.push_back(path);
}

void ReleaseScratchFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(HeldLock);
  HeldScratchFiles.remove(path);
}

bool MoveOnto(const std::string& from, const std::string& to) {
  if (MoveFileExW(Wide(from.c_str()).c_str(), Wide(to.c_str()).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  // Told as the C library tells its failures, for LastError.
  DWORD error = GetLastError();
  errno = error == ERROR_ACCESS_DENIED ? EACCES
          : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
                                                                          : EIO;
  return false;
}

bool RemoveFile(const std::string& path) {
  return _wunlink(Wide(path.c_str()).c_str()) == 0;
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide((path + "\\*").c_str()).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool MakeDirectory(const std::string& path) {
  const std::wstring wide = Wide(path.c_str());
  if (_wmkdir(wide.c_str()) == 0) return true;
  if (errno != EEXIST) return false;
  struct _stat64 info;
  if (_wstat64(wide.c_str(), &info) == 0 && (info.st_mode & _S_IFDIR)) return true;
  errno = ENOTDIR;
  return false;
}

// Double quotes serve both cmd and PowerShell; a name on Windows holds no
// double quote.
std::string QuoteForShell(const std::string& argument) {
  const bool plain = !argument.empty() && argument.find_first_of(" \t&|<>^%;,#'\"()@$`!=") == std::string::npos;
  return plain ? argument : "\"" + argument + "\"";
}

std::string LastError() {
  return strerror(errno);
}
