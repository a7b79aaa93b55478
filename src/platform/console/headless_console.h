#pragma once
// The console of scripts and tests: keys from a KV_KEYS script, nothing drawn, and
// snapshots of the screen kept in memory and appended to a log file when one is set.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console/clock.h"
#include "platform/console/key_script.h"

namespace kv {

struct HeadlessSnapshot {
  bool graphics = false;
  std::vector<std::string> rows;  // text: 25 rows of 80 UTF-8 characters
  std::string pngName;            // graphics with a log: the picture's file name
};

struct HeadlessOptions {
  std::string keys;         // KV_KEYS
  std::string screenLog;    // KV_SCREEN_LOG; empty for none
  bool plainToStdout = true;
};

class HeadlessConsole final : public Console {
 public:
  // `clock` times the wait: steps. Throws std::invalid_argument for a bad script.
  HeadlessConsole(const HeadlessOptions& options, Clock& clock);

  void WritePlainLine(std::string_view utf8) override;
  // Nothing is drawn headless, so standard output gets the plain lines alone; the
  // clear is kept in PlainClears for tests to see where it came.
  void ClearPlainScreen() override { plainClears_.push_back(plainLines_.size()); }
  void Present(const TextScreen& text, const GraphicsScreen& graphics) override;
  bool GraphicsAvailable() override { return graphicsAvailable_; }
  InputEvent Poll() override;
  InputEvent Wait() override;
  void Snapshot(const TextScreen& text, const GraphicsScreen& graphics) override;
  void Shutdown(const TextScreen& text) override;
  std::vector<std::pair<std::string, std::string>> InheritedSettings() override;

  void SetGraphicsAvailable(bool available) { graphicsAvailable_ = available; }
  // The screens the program draws on, for the snapshot taken when the script ends
  // before anything was presented.
  void AttachScreens(const TextScreen& text, const GraphicsScreen& graphics) {
    lastText_ = &text;
    lastGraphics_ = &graphics;
  }
  void AddKeys(std::string_view tokens);
  const std::vector<std::string>& PlainLines() const { return plainLines_; }
  void WriteErrorLine(std::string_view utf8) override;
  // Lines written for standard error so far.
  const std::vector<std::string>& ErrorLines() const { return errorLines_; }
  // What a terminal would be left showing once the program has ended: the plain
  // lines since the last clear, then the rows of the text screen when a mode was set,
  // without trailing blanks and the blank rows at the bottom.
  std::vector<std::string> LinesLeftShown(const TextScreen& text) const;
  // One entry a clear of the plain screen: how many plain lines had come before it.
  const std::vector<std::size_t>& PlainClears() const { return plainClears_; }
  const std::vector<HeadlessSnapshot>& Snapshots() const { return snapshots_; }

 private:
  // Takes the snap and finished wait steps at the head of the script; true when an
  // input step is next.
  bool ReachInput();
  void SnapshotOfLastScreens();
  double ClockTime();
  void AppendToLog(const HeadlessSnapshot& shot, const GraphicsScreen* graphics);
  std::string NextPngName() const;

  Clock& clock_;
  std::deque<ScriptStep> steps_;
  // The wait at the head of the script: when the clock was last looked at, and how
  // long it has run. Elapsed time is summed poll by poll, since a time-of-day
  // difference never reaches a whole day.
  std::optional<double> waitSeen_;
  double waited_ = 0;
  std::string screenLog_;
  bool plainToStdout_;
  bool graphicsAvailable_ = true;
  const TextScreen* lastText_ = nullptr;
  const GraphicsScreen* lastGraphics_ = nullptr;
  std::vector<std::string> plainLines_;
  std::vector<std::string> errorLines_;
  std::vector<std::size_t> plainClears_;
  std::vector<HeadlessSnapshot> snapshots_;
  bool endSnapshotTaken_ = false;
  bool shutDown_ = false;
};

// Rows of the text screen, 25 of 80 UTF-8 characters.
std::vector<std::string> ScreenRows(const TextScreen& text);

// Writes the graphics screen as an 8-bit palette PNG with its 256 colours; throws
// std::runtime_error naming the file when it cannot be written.
void WriteGraphicsPng(const GraphicsScreen& graphics, const std::string& path);

}  // namespace kv
