#pragma once
// The wizard's side of the installation run's pages: the installing page and the
// warnings page as the forms hold them, and the Error box over them.
#include "install/installation_pages.h"
#include "shared/target_dir.h"

namespace kv {

// The one implementation the program hands the run.
InstallationPages& RunPages();

// A resumed run says on the installing page what it goes on with: "Completing the
// installation into C:\KV\." It says no more, since an upgrade's second run is a
// resumed run as well as one cut off is.
void SayCompletingInstallation(const TargetDir& target);

}  // namespace kv
