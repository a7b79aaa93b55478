#pragma once
// A real terminal for tests that type into a program as a user does: a tmux server of
// the test's own with one pane, keys sent to it and its screen read back.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace kv::test {

// What `command` prints on standard output when the shell runs it; its standard error
// is dropped.
inline std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

inline bool TmuxInstalled() { return !Shell("command -v tmux").empty(); }

class TmuxPane {
 public:
  // The server is named `name` and the test's process id, so that test programs
  // running at once never share one; it goes with the object.
  explicit TmuxPane(const std::string& name) : tmux_("tmux -L " + name + std::to_string(::getpid()) + " ") {}
  ~TmuxPane() { Tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // A tmux command to this server, and what it prints.
  std::string Tmux(const std::string& arguments) const { return Shell(tmux_ + arguments); }

  // Runs the shell command line `command` in `folder`, in a pane of `width` x `height`
  // that stays after the command ends, so that its last screen can still be read.
  void Start(const std::string& folder, const std::string& command, int width = 100, int height = 30) const {
    Tmux("new-session -d -s kv -x " + std::to_string(width) + " -y " + std::to_string(height));
    Tmux("set-option -t kv remain-on-exit on");
    Tmux("respawn-pane -k -t kv -c '" + folder + "' '" + command + "'");
  }

  std::string Screen() const { return Tmux("capture-pane -p -t kv"); }
  // `keys` as send-keys takes them: key names, or -H and hexadecimal bytes.
  void Keys(const std::string& keys) const { Tmux("send-keys -t kv " + keys); }

  // The screen once it shows `text`, or as it was when `limit` was up. Real time: the
  // program runs in another process.
  std::string ScreenShowing(const std::string& text, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string screen = Screen();
    while (screen.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = Screen();
    }
    return screen;
  }

 private:
  std::string tmux_;
};

}  // namespace kv::test
