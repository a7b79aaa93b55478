#pragma once
// The forms' names of the nine pages, as the page data creates them and the handlers
// show and hide them. They live in the wizard alone: the layers below reach the pages
// they need through the interface the wizard hands them (install/installation_pages.h).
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

}  // namespace kv::page_name
