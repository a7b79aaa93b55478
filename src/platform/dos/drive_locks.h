#pragma once
// One setup at a time on a drive: a lock on the drive's root folder (flock), held by
// this process. The kernel drops it with the last descriptor, so it goes with the
// process however that ends (an exit, a signal, a power cut) and nobody ever clears
// one by hand; it adds no file to the drive and no change to count.
//
// A lock passes to a program started in our place (exec keeps the descriptor, whose
// number the setting KV_DRIVE_LOCKS carries), and from it to the setup it starts
// again, which adopts it instead of asking anew: the drive stays locked while the
// migration tool runs, and two starts never resume one StateFile together.
#include <optional>
#include <string>
#include <utility>

namespace kv {

enum class DriveLockResult { kLocked, kHeldByAnother, kHostError };

// Locks the host folder `root` (a drive's root) for this process. Asking again for a
// folder this process holds, or for one whose lock it inherited, is kLocked at once.
// kHostError (errno set) when the folder cannot be opened at all.
DriveLockResult LockHostFolder(const std::string& root);

// Lets the lock of `root` go (nothing when this process holds none).
void UnlockHostFolder(const std::string& root);

// Right before an exec in our place: the descriptors of the locks held (and of those
// inherited and not yet taken up) made to survive it, and the setting that names
// them for the program started; nothing when there are none.
std::optional<std::pair<std::string, std::string>> DriveLocksForStart();

// The setting that carries inherited locks, read once at the first lock.
inline constexpr const char* kDriveLocksSetting = "KV_DRIVE_LOCKS";

}  // namespace kv
