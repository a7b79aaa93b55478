#pragma once
// The installation run's two pages and its Error box for the fuzz targets, which show
// nothing: each call does nothing unless a target overrides it to record what it is
// told.
#include <string_view>

#include "install/installation_pages.h"

namespace kv::fuzz {

class SilentPages : public InstallationPages {
 public:
  void ShowError(std::string_view) override {}
  void EnterDisplay() override {}
  void LeaveDisplay() override {}
  void ShowInstallingPage() override {}
  void HideInstallingPage() override {}
  void MarkTask(InstallTask) override {}
  void ShowStatus(std::string_view) override {}
  void DrawFrame(std::string_view, std::string_view, std::string_view) override {}
  void DrawBar(std::string_view) override {}
  void ClearWarnings() override {}
  void AddWarningLine(std::string_view) override {}
  void ShowWarningsPage() override {}
};

}  // namespace kv::fuzz
