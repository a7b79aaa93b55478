#pragma once
// The forms' names of the nine pages and of the controls the handlers, the tests and
// kvpages reach by name, as the page data creates them. They live in the wizard alone:
// the layers below reach the pages they need through the interface the wizard hands
// them (install/installation_pages.h). The forms layer looks names up without regard
// to case; these are the spellings of the page data.
namespace kv::page_name {

inline constexpr const char* kWelcome = "Kvsetup1";
inline constexpr const char* kDirectory = "Kvsetup3";
inline constexpr const char* kSetupType = "Kvsetupi";
inline constexpr const char* kComponents = "Kvsetupo";
inline constexpr const char* kEnvironment = "kvsetupe";
inline constexpr const char* kReadyToCopy = "Kvsetup4";
inline constexpr const char* kUpgrade = "kvsetupu";
inline constexpr const char* kWarnings = "Kvsetupw";
inline constexpr const char* kInstalling = "Kvsetup5";

// The nine pages, for whatever goes through every one.
inline constexpr const char* kAll[] = {kWelcome,     kDirectory, kSetupType, kComponents, kEnvironment,
                                       kReadyToCopy, kUpgrade,   kWarnings,  kInstalling};

}  // namespace kv::page_name

namespace kv::control_name {

// The buttons, each name on every page that has one.
inline constexpr const char* kNext = "ButtonNext";
inline constexpr const char* kPrevious = "ButtonPrevious";
inline constexpr const char* kCancel = "ButtonCancel";
inline constexpr const char* kTypical = "ButtonTypical";
inline constexpr const char* kCustom = "ButtonCustom";
inline constexpr const char* kUpgrade = "ButtonUpgrade";
inline constexpr const char* kOkay = "ButtonOkay";
inline constexpr const char* kExport = "ButtonExport";

// The directory page's field.
inline constexpr const char* kInstallDir = "InstallDir";
// The components page's boxes, in the order of the components.
inline constexpr const char* kMainProgram = "Check1";
inline constexpr const char* kInternetUtilities = "Check2";
inline constexpr const char* kHtmlSamples = "Check3";
// The environment page's boxes.
inline constexpr const char* kWindows = "OS1";
inline constexpr const char* kOs2 = "OS2";
// The upgrade page's box: list what the checks find.
inline constexpr const char* kShowIssues = "CheckShowIssues";
// The warnings page's list.
inline constexpr const char* kWarningList = "WarningList";
// The installing page: the file being copied, and the bar's three rows.
inline constexpr const char* kFileName = "CFName";
inline constexpr const char* kBarTop = "CFPer1";
inline constexpr const char* kBar = "CFPer2";
inline constexpr const char* kBarBottom = "CFPer3";
// The installing page's task marks, the first task's first (install/installation_pages.h
// numbers the tasks from 1).
inline constexpr const char* kTaskMarks[] = {"c1", "c2", "c3", "c4", "c5", "c6"};
constexpr const char* TaskMark(int task) { return kTaskMarks[task - 1]; }
// The texts, numbered on each page from 1 (the installing page has the most); the
// welcome page's first seven are the rows of its banner.
inline constexpr const char* kLabels[] = {"Label1", "Label2", "Label3", "Label4", "Label5",
    "Label6", "Label7", "Label8", "Label9", "Label10", "Label11", "Label12", "Label13", "Label14",
    "Label15", "Label16", "Label17", "Label18", "Label19", "Label20", "Label21", "Label22",
    "Label23", "Label24", "Label25", "Label26", "Label27", "Label28", "Label29", "Label30",
    "Label31", "Label32", "Label33", "Label34", "Label35"};
constexpr const char* Label(int number) { return kLabels[number - 1]; }

}  // namespace kv::control_name
