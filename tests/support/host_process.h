#pragma once
// Running a built program as a user would, with its own folder and settings, and
// capturing what it prints.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/host_files.h"

extern char** environ;

namespace kv::test {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// A program started and not yet waited for.
struct StartedProcess {
  pid_t pid = -1;
  std::string outName;
  std::string errName;
};

// Starts `argv` in `cwd` with the environment of the test less every KV_ setting, plus
// `settings`; standard input is empty.
inline StartedProcess StartProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                                   const std::map<std::string, std::string>& settings = {}) {
  std::map<std::string, std::string> env;
  for (char** item = environ; *item != nullptr; ++item) {
    const std::string entry = *item;
    const auto equals = entry.find('=');
    if (equals == std::string::npos || entry.rfind("KV_", 0) == 0) continue;
    env[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [name, value] : settings) env[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);

  std::vector<char*> args, envp;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  for (const std::string& entry : envText) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  // The system's temporary folder (TMPDIR), as every other test folder.
  const std::string tmp = std::filesystem::temp_directory_path().string();
  StartedProcess started;
  started.outName = tmp + "/kvtest-out-XXXXXX";
  started.errName = tmp + "/kvtest-err-XXXXXX";
  const int outFd = ::mkstemp(started.outName.data());
  const int errFd = ::mkstemp(started.errName.data());
  started.pid = ::fork();
  if (started.pid == 0) {
    const int nullFd = ::open("/dev/null", O_RDONLY);
    ::dup2(nullFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(outFd);
  ::close(errFd);
  return started;
}

// Waits for a started program to end: its status and what it printed.
inline ProcessResult WaitForProcess(const StartedProcess& started) {
  int waitStatus = 0;
  ::waitpid(started.pid, &waitStatus, 0);
  ProcessResult result;
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  result.out = ReadFile(started.outName);
  result.err = ReadFile(started.errName);
  ::unlink(started.outName.c_str());
  ::unlink(started.errName.c_str());
  return result;
}

// Runs `argv` as StartProcess starts it, and waits for it.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                                const std::map<std::string, std::string>& settings = {}) {
  return WaitForProcess(StartProcess(argv, cwd, settings));
}

}  // namespace kv::test
