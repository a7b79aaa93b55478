#include "shared/unattended.h"

namespace kv {

UnattendedRun& Unattended() {
  static UnattendedRun run;
  return run;
}

}  // namespace kv
