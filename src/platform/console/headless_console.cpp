#include "platform/console/headless_console.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/console/graphics_screen.h"
#include "platform/console/text_screen.h"
#include "platform/host_files.h"
#include "platform/run_signals.h"
#include "platform/service_point.h"

namespace kv {

std::vector<std::string> ScreenRows(const TextScreen& text) {
  std::vector<std::string> rows;
  for (int row = 0; row < TextScreen::kRows; ++row) rows.push_back(text.RowText(row));
  return rows;
}

HeadlessConsole::HeadlessConsole(const HeadlessOptions& options, Clock& clock)
    : clock_(clock), screenLog_(options.screenLog), plainToStdout_(options.plainToStdout) {
  AddKeys(options.keys);
}

void HeadlessConsole::AddKeys(std::string_view tokens) {
  // The whole text is parsed before the first step is queued, so a bad token throws and leaves the
  // queue as it was.
  for (ScriptStep& step : ParseKeyScript(tokens)) steps_.push_back(std::move(step));
}

void HeadlessConsole::WriteErrorLine(std::string_view utf8) {
  errorLines_.emplace_back(utf8);
  if (plainToStdout_) Console::WriteErrorLine(utf8);
}

void HeadlessConsole::WritePlainLine(std::string_view utf8) {
  plainLines_.emplace_back(utf8);
  if (plainToStdout_) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

void HeadlessConsole::Present(const TextScreen& text, const GraphicsScreen& graphics) {
  lastText_ = &text;
  lastGraphics_ = &graphics;
}

double HeadlessConsole::ClockTime() {
  // Looking at the virtual clock must not move it, or the console would change the
  // timing of the program it serves.
  if (auto* virtualClock = dynamic_cast<VirtualClock*>(&clock_)) return virtualClock->Peek();
  return clock_.Now();
}

bool HeadlessConsole::ReachInput() {
  while (!steps_.empty()) {
    ScriptStep& step = steps_.front();
    if (step.kind == ScriptStep::Kind::kSnap) {
      steps_.pop_front();
      SnapshotOfLastScreens();
      continue;
    }
    if (step.kind == ScriptStep::Kind::kWait) {
      const double now = ClockTime();
      // The first look at a wait just notes the time, so it runs from when it reaches the head. On
      // the virtual clock, wait:1 ends after 19 idle polls, as 19 / 18.2 is 1.04; the excess is
      // not carried into the next wait.
      if (waitSeen_) waited_ += SecondsBetween(*waitSeen_, now);
      waitSeen_ = now;
      if (waited_ < step.seconds) return false;
      waitSeen_.reset();
      waited_ = 0;
      steps_.pop_front();
      continue;
    }
    return true;
  }
  return false;
}

InputEvent HeadlessConsole::Poll() {
  EndIfSignalled();
  if (!ReachInput()) return {};
  ScriptStep& step = steps_.front();
  InputEvent event = step.input;
  if (step.releaseAfter) {  // the press of a click: its release comes next
    step.input.kind = InputEvent::Kind::kRelease;
    step.releaseAfter = false;
  } else {
    steps_.pop_front();
  }
  return event;
}

InputEvent HeadlessConsole::Wait() {
  while (true) {
    InputEvent event = Poll();
    if (event.kind != InputEvent::Kind::kNone) return event;
    if (steps_.empty()) break;
    clock_.IdlePoll();  // a wait: step stands at the head; let its time pass
  }
  SnapshotOfLastScreens();
  endSnapshotTaken_ = true;
  std::fputs("key script ended\n", stderr);
  EndRunEarly(3, 0);
}

void HeadlessConsole::SnapshotOfLastScreens() {
  if (lastText_ && lastGraphics_) Snapshot(*lastText_, *lastGraphics_);
}

void HeadlessConsole::Snapshot(const TextScreen& text, const GraphicsScreen& graphics) {
  HeadlessSnapshot shot;
  shot.graphics = graphics.Active();
  if (!shot.graphics) shot.rows = ScreenRows(text);
  if (!screenLog_.empty()) {
    if (shot.graphics) shot.pngName = NextPngName();
    AppendToLog(shot, &graphics);
  }
  snapshots_.push_back(std::move(shot));
  endSnapshotTaken_ = false;
}

std::string HeadlessConsole::NextPngName() const {
  // Numbered on from what lies beside the log, so that a program started in our
  // place with the same log never overwrites our pictures.
  const std::string dir = HostFolderOf(screenLog_);
  const std::string stem = HostStemOf(screenLog_);
  for (int n = 1;; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%04d.png", n);
    const std::string name = stem + suffix;
    if (!HostPathExists(JoinHostPath(dir, name))) return name;
  }
}

void HeadlessConsole::AppendToLog(const HeadlessSnapshot& shot, const GraphicsScreen* graphics) {
  const auto cannotWrite = [this] { throw std::runtime_error("KV_SCREEN_LOG: cannot write " + screenLog_); };
  std::string entry;
  if (shot.graphics) {
    // No picture without the log that names it.
    if (!AppendHostFile(screenLog_, "")) cannotWrite();
    WriteGraphicsPng(*graphics, JoinHostPath(HostFolderOf(screenLog_), shot.pngName));
    entry = "graphics " + shot.pngName + '\n';
  } else {
    for (const std::string& row : shot.rows) entry += row + '\n';
  }
  entry += "----\n";
  if (!AppendHostFile(screenLog_, entry)) cannotWrite();
}

void HeadlessConsole::Shutdown(const TextScreen& text) {
  if (shutDown_) return;
  shutDown_ = true;
  // The script-ended path has just taken the picture of this very moment.
  if (endSnapshotTaken_) return;
  if (lastGraphics_) {
    Snapshot(text, *lastGraphics_);
  } else {
    // A new graphics screen is inactive, so this takes the text rows.
    GraphicsScreen none;
    Snapshot(text, none);
  }
}

std::vector<std::string> HeadlessConsole::LinesLeftShown(const TextScreen& text) const {
  // The plain lines since the last clear of the plain screen, then the text screen
  // without its blank rows at the bottom and its trailing blanks.
  std::vector<std::string> lines(plainLines_.begin() + static_cast<std::ptrdiff_t>(plainClears_.empty() ? 0 : plainClears_.back()),
                                 plainLines_.end());
  if (!text.ModeSet()) return lines;
  std::vector<std::string> rows = ScreenRows(text);
  for (std::string& row : rows) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

std::vector<std::pair<std::string, std::string>> HeadlessConsole::InheritedSettings() {
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<ScriptStep> rest(steps_.begin(), steps_.end());
  if (!rest.empty() && rest.front().kind == ScriptStep::Kind::kWait && waitSeen_) {
    // A wait already under way goes on for what is left of it.
    const double waited = waited_ + SecondsBetween(*waitSeen_, ClockTime());
    rest.front().seconds -= std::min(rest.front().seconds, waited);
  }
  settings.emplace_back("KV_KEYS", FormatKeyScript(rest));
  if (auto* virtualClock = dynamic_cast<VirtualClock*>(&clock_)) {
    settings.emplace_back("KV_CLOCK_START", SecondsText(virtualClock->Peek()));
  }
  return settings;
}

}  // namespace kv
