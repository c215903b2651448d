/*
 * Runs test programs and handles their files: TempDir makes and removes a scratch directory,
 * RunProgram forks the program with its standard streams on pipes, and the helpers read, write and
 * search PATH. RunProgram feeds input from one thread and drains standard error from another while
 * the caller drains standard output, so a full pipe stalls neither side; it reaps the child only
 * after all three are done.
 */
#include "tool_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

TempDir::TempDir() {
  // mkdtemp fills in the XXXXXX in place, so the name is read back from pattern.
  std::string pattern = (fs::temp_directory_path() / "mdlfab-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may take write permission away; give it back so removal works.
  for (auto& entry : fs::recursive_directory_iterator(path_, ignored))
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

static std::string Drain(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  close(fd);
  return text;
}

RunResult RunProgram(const std::string& program, const fs::path& dir, const std::vector<std::string>& args,
                     const std::string& input, int user, unsigned timeout) {
  // A program that exits without reading its input must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // An ignored signal stays ignored across exec, so the child restores the default.
    signal(SIGPIPE, SIG_DFL);
    // 126: the program cannot be run as that user here (the caller may skip).
    if (user >= 0 && (setgid(user) != 0 || setuid(user) != 0 || access(program.c_str(), X_OK) != 0)) _exit(126);
    if (chdir(dir.c_str()) != 0) _exit(user >= 0 ? 126 : 127);
    // A timeout of 0 sets no alarm.
    alarm(timeout);  // outlives exec; its signal ends the program
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Drain sees end of file on out and err only once no write end is left open, so the parent drops
  // the child's ends.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::thread feeder([&] {
    size_t done = 0;
    while (done < input.size()) {
      ssize_t put = write(in[1], input.data() + done, input.size() - done);
      if (put <= 0) break;
      done += put;
    }
    // Closing gives the program end of file; a failed write, as when the program has exited, ends
    // feeding early.
    close(in[1]);
  });
  RunResult result;
  std::thread errReader([&] { result.Err = Drain(err[0]); });
  result.Out = Drain(out[0]);
  errReader.join();
  feeder.join();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.PeakKiB = usage.ru_maxrss;
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WriteFile(const fs::path& path, const lwob::Bytes& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string FindProgram(const std::string& name) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "";
  // start runs up to the size so an empty last entry is tried too: PATH "/bin:" tries /bin/name,
  // then name in the current directory.
  for (size_t start = 0, end; start <= dirs.size(); start = end + 1) {
    end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}
