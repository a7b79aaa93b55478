/*
 * Runs a program in a forked child and reports how long it took, what processor time and memory it
 * used and how it ended. The strings and pointer arrays are built before the fork, so the child
 * only redirects its streams and execs. The parent waits, then turns the wait status and resource
 * usage into a result; the checked variant adds the child's error output to its exception.
 */
#include "bench_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kv::bench {

namespace {

std::vector<std::string> ChildEnvironment(const ChildRun& run) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("KV_", 0) == 0) continue;
    bool replaced = false;
    // The "=" is part of the match, so setting PATH replaces PATH=... but leaves PATHEXT=...
    // alone.
    for (const auto& [name, value] : run.env) replaced = replaced || text.rfind(name + "=", 0) == 0;
    if (!replaced) env.push_back(text);
  }
  for (const auto& [name, value] : run.env) env.push_back(name + "=" + value);
  return env;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used; execve
// finds the end of each array by the closing null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string Describe(const ChildRun& run) {
  std::string text;
  for (const std::string& arg : run.argv) text += (text.empty() ? "" : " ") + arg;
  return text;
}

}  // namespace

ChildResult RunChild(const ChildRun& run) {
  std::vector<std::string> argv = run.argv;
  std::vector<std::string> env = ChildEnvironment(run);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  const std::string out = run.stdoutFile.empty() ? "/dev/null" : run.stdoutFile.string();
  const std::string err = run.stderrFile.empty() ? "/dev/null" : run.stderrFile.string();

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    if (::chdir(run.cwd.c_str()) != 0) ::_exit(126);
    // The chdir comes first, so relative output paths, like a relative argv[0], are taken from
    // run.cwd.
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int inFd = ::open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || inFd < 0) ::_exit(126);
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // A signal can interrupt the wait with EINTR while the child still runs, so only other errors
  // give up.
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("cannot wait for ") + Describe(run));
  }
  const auto end = std::chrono::steady_clock::now();

  ChildResult result;
  result.seconds = std::chrono::duration<double>(end - start).count();
  const auto cpu = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  result.cpuSeconds = cpu(usage.ru_utime) + cpu(usage.ru_stime);
  result.maxRssKb = usage.ru_maxrss;
  // A child killed by signal 9 gives 128 + 9 = 137, which RunChildOk rejects like any other
  // nonzero status.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The child branch exits with 126 when its folder or streams fail, and with 127 when execve
  // returns.
  if (result.status == 126 || result.status == 127) {
    throw std::runtime_error(Describe(run) + ": cannot start it in " + run.cwd.string());
  }
  return result;
}

ChildResult RunChildOk(const ChildRun& run) {
  const ChildResult result = RunChild(run);
  if (result.status != 0) {
    std::stringstream text;
    if (!run.stderrFile.empty()) text << std::ifstream(run.stderrFile).rdbuf();
    throw std::runtime_error(Describe(run) + " ended with status " + std::to_string(result.status) + ": " +
                             text.str());
  }
  return result;
}

// Best effort: a folder that cannot be opened is skipped silently.
void SettleDisk(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

}  // namespace kv::bench
