// The picture kvdos gif draws in a terminal that answers the query at start as a
// test tells it: a pseudo-terminal of the test's own plays the terminal, so the kitty
// path, a small sixel palette and a silent terminal can be tried, which the real
// terminals at hand (xterm, tmux) cannot all be.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "support/tool_paths.h"

namespace {

struct Session {
  std::string output;  // every byte kvdos wrote to the terminal
  int status = -1;
};

// Runs kvdos gif on the logo in a pseudo-terminal of 80 x 25 cells of 10 x 20
// pixels with `environment` ("NAME=value") as its only settings besides TERM; the
// answer goes back once the query's DA1 has come, unless it is empty (a silent
// terminal). A key ends the program once it has drawn its picture.
Session RunKvdosGif(const std::string& term, const std::vector<std::string>& environment, const std::string& answer) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  size.ws_xpixel = 800;
  size.ws_ypixel = 500;
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    const std::string& kvdos = kv::test::kKvdosTool;
    const std::string gif = std::string(KV_SOURCE_DIR) + "/release/files/TOBREK.GIF";
    std::vector<std::string> env = {"TERM=" + term, "PATH=/usr/bin:/bin"};
    if (const char* asan = std::getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + asan);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const char* argv[] = {kvdos.c_str(), "gif", gif.c_str(), nullptr};
    ::execve(argv[0], const_cast<char**>(argv), envp.data());
    ::_exit(127);
  }
  Session session;
  if (child < 0) return session;
  bool answered = false;
  bool keySent = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    pollfd wait{terminal, POLLIN, 0};
    if (::poll(&wait, 1, 50) > 0) {
      char buffer[65536];
      const ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got <= 0) break;  // the program has ended
      session.output.append(buffer, static_cast<std::size_t>(got));
    }
    if (!answered && session.output.find("\x1b[c") != std::string::npos) {
      answered = true;
      if (!answer.empty() && ::write(terminal, answer.data(), answer.size()) < 0) break;
    }
    // The picture has gone out once the colours are reset after it.
    if (answered && !keySent && session.output.find("\x1b[0m", session.output.find("\x1b[c")) != std::string::npos) {
      keySent = ::write(terminal, "q", 1) == 1;
    }
  }
  int waitStatus = 0;
  if (::waitpid(child, &waitStatus, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &waitStatus, 0);
  }
  ::close(terminal);
  session.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  return session;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

enum class Picture { kKitty, kSixel, kSymbols240, kSymbolsDirect };

Picture PictureIn(const std::string& output, std::size_t* sixelRegisters) {
  *sixelRegisters = 0;
  if (output.find("\x1b_Ga=T") != std::string::npos) return Picture::kKitty;
  std::smatch introducer;
  if (std::regex_search(output, introducer, std::regex("\x1bP[0-9;]*q"))) {
    const std::size_t start = static_cast<std::size_t>(introducer.position());
    const std::string body = output.substr(start, output.find("\x1b\\", start) - start);
    static const std::regex definition("#[0-9]+;2;");
    *sixelRegisters = static_cast<std::size_t>(
        std::distance(std::sregex_iterator(body.begin(), body.end(), definition), std::sregex_iterator()));
    return Picture::kSixel;
  }
  return Count(output, "38;2;") > 0 ? Picture::kSymbolsDirect : Picture::kSymbols240;
}

TEST(PictureAnswers, ThePictureFollowsTheAnswersAndTheEnvironmentWhereThereAreNone) {
  const struct {
    const char* name;
    const char* term;
    std::vector<std::string> environment;
    std::string answer;
    Picture picture;
    std::size_t maxRegisters;  // for sixels: at most this many colours
  } cases[] = {
      {"a kitty", "xterm-256color", {}, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", Picture::kKitty, 0},
      {"sixels in 16 registers", "xterm", {}, "\x1b[?1;0;16S\x1b[?63;4;22c", Picture::kSixel, 16},
      {"sixels in 1024 registers", "xterm", {}, "\x1b[?1;0;1024S\x1b[?63;4;22c", Picture::kSixel, 256},
      {"silent, TERM_PROGRAM names a sixel terminal", "xterm-256color", {"TERM_PROGRAM=WezTerm"}, "",
       Picture::kSixel, 256},
      {"an answer without pictures wins over TERM_PROGRAM", "xterm-256color", {"TERM_PROGRAM=WezTerm"},
       "\x1b[?1;2c", Picture::kSymbols240, 0},
      {"silent, COLORTERM", "xterm-256color", {"COLORTERM=truecolor"}, "", Picture::kSymbolsDirect, 0},
      {"silent", "xterm-256color", {}, "", Picture::kSymbols240, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Session session = RunKvdosGif(test.term, test.environment, test.answer);
    EXPECT_EQ(session.status, 0) << session.output.size() << " bytes written";
    std::size_t registers = 0;
    EXPECT_EQ(PictureIn(session.output, &registers), test.picture) << session.output.size() << " bytes written";
    if (test.picture == Picture::kSixel) {
      EXPECT_GT(registers, test.maxRegisters / 2);
      EXPECT_LE(registers, test.maxRegisters);
    }
    EXPECT_EQ(Count(session.output, "\x1b[c"), 1u) << "not asked once";
  }
}

}  // namespace
