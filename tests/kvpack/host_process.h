/*
 * Gives a test a scratch folder that lives as long as its object, whole-file reads and writes that
 * throw on failure, and a way to run a program and collect what it said. A test lays its input
 * below a TempDir, passes that folder to RunProcess as the working directory, and then looks at
 * the results with ReadFile and FilesBelow. RunProcess collects the child's output in two
 * temporary files and reads them only after the child has ended, so a long output can't block it
 * as a full pipe would.
 */
#pragma once
// Small host helpers for the tests of the release tools: a temporary folder, whole
// files, and running a built program with its own folder and settings.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace kv::test {

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X characters in place and creates the folder, so it needs a
    // writable string, and the final path is known only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which must not happen
    // in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Each object owns its folder: a copy would delete it while the other still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below `root`, as paths relative to it, sorted.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    if (!item.is_directory()) found.push_back(std::filesystem::relative(item.path(), root).string());
  std::sort(found.begin(), found.end());
  return found;
}

struct ProcessResult {
  // A child ended by SIGTERM, signal 15, gives 143.
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs `argv` in `cwd` with the environment of the test less every KV_ setting, plus
// `settings`; standard input is empty.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                                const std::map<std::string, std::string>& settings = {}) {
  std::map<std::string, std::string> env;
  for (char** item = environ; *item != nullptr; ++item) {
    const std::string entry = *item;
    const auto equals = entry.find('=');
    // KV_ settings of the developer's shell are dropped so they can't change a result. `settings`
    // is applied afterwards, so a test can still set one.
    if (equals == std::string::npos || entry.rfind("KV_", 0) == 0) continue;
    env[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [name, value] : settings) env[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);

  // These arrays point into the strings of `argv` and `envText`, so neither may change from here
  // on. They are filled before the fork, which leaves the child only plain system calls to make.
  std::vector<char*> args, envp;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  for (const std::string& entry : envText) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  char outName[] = "/tmp/kvtest-out-XXXXXX";
  char errName[] = "/tmp/kvtest-err-XXXXXX";
  const int outFd = ::mkstemp(outName);
  const int errFd = ::mkstemp(errName);
  const pid_t child = ::fork();
  if (child == 0) {
    const int nullFd = ::open("/dev/null", O_RDONLY);
    ::dup2(nullFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    // The child leaves by _exit, so it doesn't flush the test's copied buffers or run its exit
    // handlers. 126 means the folder could not be entered, 127 that the program could not be
    // started.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  int waitStatus = 0;
  ::waitpid(child, &waitStatus, 0);
  ::close(outFd);
  ::close(errFd);
  ProcessResult result;
  // The signal number is valid only if the child did not exit by itself, so that is asked first.
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  result.out = ReadFile(outName);
  result.err = ReadFile(errName);
  ::unlink(outName);
  ::unlink(errName);
  return result;
}

}  // namespace kv::test
