// The main() of the setup program and the tools: services from the KV_* settings.
#include "platform/host/host_services.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/console/clock.h"
#include "platform/console/headless_console.h"
#include "platform/console/plain_output.h"
#include "platform/console/terminal_console.h"
#include "platform/dos_error.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/power_cut.h"
#include "platform/host_files.h"
#include "platform/console/graphics_screen.h"
#include "platform/console/screen_calls.h"
#include "platform/run_signals.h"
#include "platform/service_point.h"
#include "platform/console/text_screen.h"
#include "platform/cp437.h"

namespace kv {

namespace {

// Unset and empty look the same to callers, which lets an empty setting stand for the default.
std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Thrown while the services are being built, this ends in RunWithHostServices as one line on
// standard error and status 2.
[[noreturn]] void BadSetting(const char* name, const std::string& value, const std::string& why) {
  throw std::invalid_argument(std::string(name) + "=" + value + ": " + why);
}

// One of `choices`, or `fallback` when the setting is unset or empty.
std::string Choice(const char* name, std::initializer_list<const char*> choices, const std::string& fallback) {
  // The match is exact, case included. KV_VGA=yes fails with "KV_VGA=yes: must be on or off", the
  // list being put together as the choices are tried.
  const std::string value = Setting(name);
  if (value.empty()) return fallback;
  std::string allowed;
  for (const char* choice : choices) {
    if (value == choice) return value;
    allowed += allowed.empty() ? choice : std::string(" or ") + choice;
  }
  BadSetting(name, value, "must be " + allowed);
}

double ClockStart() {
  const std::string value = Setting("KV_CLOCK_START");
  // Ten in the morning, as seconds since midnight.
  if (value.empty()) return 36000.0;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an older error would otherwise
  // count against a good value.
  errno = 0;
  const double seconds = std::strtod(value.c_str(), &end);
  // The end check refuses both "12x" and a text with no number at all, where strtod leaves the end
  // at the start. NaN needs its own test because every comparison with it is false.
  if (*end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0 || seconds >= kSecondsPerDay) {
    BadSetting("KV_CLOCK_START", value, "must be seconds since midnight, from 0 to below 86400");
  }
  return seconds;
}

std::string HostCurrentDirectory() {
  // getcwd makes a buffer as long as the path needs.
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) {
    throw std::invalid_argument(std::string("cannot read the current directory: ") + std::strerror(errno));
  }
  // The buffer comes from malloc, so it is copied and then given back with free.
  std::string path(cwd);
  std::free(cwd);
  return path;
}

// Everything the program runs on, built from the settings.
struct HostServices {
  // Members are destroyed last to first, so the program host goes before the files it was given,
  // and the console before the clock and screens it may have been given. Keep that order when
  // adding one.
  TextScreen text;
  GraphicsScreen graphics;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Console> console;
  std::unique_ptr<DosFiles> files;
  std::unique_ptr<ProgramHost> program;
};

std::unique_ptr<HostServices> BuildServices(int argc, char** argv) {
  // On the heap, so the addresses handed to the console, the hooks and the installed services stay
  // the same when the pointer is returned.
  auto host = std::make_unique<HostServices>();
  const bool onTerminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  // Each default follows from the one before: with input or output redirected the console is
  // headless, and a headless console gets the virtual clock unless KV_CLOCK says otherwise.
  const bool terminal = Choice("KV_CONSOLE", {"terminal", "headless"}, onTerminal ? "terminal" : "headless") == "terminal";
  const bool realClock = Choice("KV_CLOCK", {"real", "virtual"}, terminal ? "real" : "virtual") == "real";
  // Read even when the real clock is used, so a bad value stops the start in either case.
  const double clockStart = ClockStart();
  const bool vga = Choice("KV_VGA", {"on", "off"}, "on") == "on";
  if (realClock) {
    host->clock = std::make_unique<RealClock>();
  } else {
    host->clock = std::make_unique<VirtualClock>(clockStart);
  }

  const std::string cwd = HostCurrentDirectory();
  DosboxSetup dosbox;
  dosbox.drives = ParseDriveMap(Setting("KV_DRIVES"), cwd);
  dosbox.headless = !terminal;
  host->files = MakeHostDosFiles(dosbox.drives, cwd);
  ArmPowerCut(Setting("KV_CUT_AFTER"), Setting("KV_CUT_LOG"), Setting("KV_CUT_MODE"), Setting("KV_CUT_JOURNAL"));

  if (terminal) {
    // Reached only when KV_CONSOLE asks for a terminal by name, since the default picks one only
    // if both streams are terminals.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      BadSetting("KV_CONSOLE", "terminal", "standard input and output must be a terminal");
    }
    auto console = MakeTerminalConsole();
    console->SetGraphicsAvailable(vga);
    host->console = std::move(console);
  } else {
    HeadlessOptions options;
    options.keys = Setting("KV_KEYS");
    options.screenLog = Setting("KV_SCREEN_LOG");
    // Appending nothing tries the file out now, so a bad path stops the start instead of losing
    // the log later.
    if (!options.screenLog.empty() && !AppendHostFile(options.screenLog, "")) {
      BadSetting("KV_SCREEN_LOG", options.screenLog, "cannot write that file");
    }
    // DOSBox's own output, beside the snapshots and out of them.
    if (!options.screenLog.empty()) {
      dosbox.outputLog = JoinHostPath(HostFolderOf(options.screenLog), HostStemOf(options.screenLog) + "-dosbox.log");
    }
    auto console = std::make_unique<HeadlessConsole>(options, *host->clock);
    console->SetGraphicsAvailable(vga);
    console->AttachScreens(host->text, host->graphics);
    host->console = std::move(console);
  }
  // The hooks run after this function has returned, so they must hold the object itself and not
  // the local `host`, which is moved out by then.
  HostServices& services = *host;
  StartHooks hooks;
  hooks.handBackScreen = [&services] { services.console->Shutdown(services.text); };
  hooks.inheritedSettings = [&services] { return services.console->InheritedSettings(); };
  host->program = MakeHostProgramHost(argc, argv, *host->files, std::move(hooks), std::move(dosbox));
  return host;
}

}  // namespace

// Status 2 stands for settings that cannot be used and for errors that escape `entry`; a
// ProgramExit brings its own status, and a plain return gives 0.
int RunWithHostServices(int argc, char** argv, const std::function<void()>& entry) {
  std::unique_ptr<HostServices> host;
  try {
    host = BuildServices(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", ControlsAsGlyphs(error.what()).c_str());
    return 2;
  }
  // These are bare pointers, so `host` has to live until they are taken out again below.
  InstallServices(Services{host->files.get(), host->console.get(), host->clock.get(), host->program.get(),
                           &host->text, &host->graphics});

  int status = 0;
  int endingSignal = 0;
  std::string message;
  CatchEndingSignals();
  try {
    entry();
  } catch (const ProgramExit& exit) {
    status = exit.status;
    endingSignal = exit.signal;
  } catch (const DosError& error) {
    // Handlers are tried in order, so this one must stay ahead of the general one, which would not
    // convert the code page.
    message = Cp437GlyphsToUtf8(error.what());  // a DOS path, in the code page
    status = 2;
  } catch (const std::exception& error) {
    message = ControlsAsGlyphs(error.what());
    status = 2;
  }
  // Hand the terminal back before saying anything, or the message is lost with the
  // alternate screen.
  try {
    FlushPlainOutput();
    host->console->Shutdown(host->text);
  } catch (const std::exception& error) {
    // A failure while handing back does not replace the first message, nor a status that already
    // tells of a failure.
    if (message.empty()) message = ControlsAsGlyphs(error.what());
    if (status == 0) status = 2;
  }
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  // Headless, nobody sees the console: a failure the program explains in its own
  // words is said on standard error as well, every line the console was left with.
  if (status == 1) {
    // Only a ProgramExit can bring status 1 here, as the handlers above set 2. On a terminal the
    // cast gives null and nothing is repeated.
    if (const auto* headless = dynamic_cast<const HeadlessConsole*>(host->console.get())) {
      for (const std::string& line : headless->LinesLeftShown(host->text)) std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  // Cleared before `host` is destroyed on return, so no installed pointer outlives its object.
  InstallServices(Services{});
  ReleaseEndingSignals();
  if (endingSignal != 0) {
    // A process ended by a signal does not flush its stdio buffers, so it is done by hand before
    // the signal is raised again.
    std::fflush(stdout);
    std::fflush(stderr);
    RaiseWithDefault(endingSignal);
  }
  return status;
}

}  // namespace kv
