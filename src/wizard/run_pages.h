#pragma once
// The wizard's side of the installation run's pages: the installing page and the
// warnings page as the forms hold them, and the Error box over them.
#include "install/installation_pages.h"

namespace kv {

// The one implementation the program hands the run.
InstallationPages& RunPages();

}  // namespace kv
