#pragma once
// Whole host files and host path names, by plain system calls: the few things the
// host layer does to host files outside the DOS drives (logs, DOSBox's folder, the
// drive map). Paths are host paths, '/' separated, as the host spells them.
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// At most `limit` bytes from the start of the file: fewer when it is shorter, an
// empty string when it is empty, nothing when it cannot be opened or read.
std::optional<std::string> ReadHostFileHead(const std::string& path, std::size_t limit);

// The file made (mode 0666 less the umask) or emptied, then `text` written. False,
// with errno set, when it cannot be opened or not all of `text` is written; a file
// that was opened keeps what was written of it.
bool WriteHostFile(const std::string& path, std::string_view text);

// `text` added at the end of the file, made when it does not exist. An empty `text`
// only checks that the file can be opened to write. False, with errno set, as
// WriteHostFile.
bool AppendHostFile(const std::string& path, std::string_view text);

// Whether the path names a folder, a symbolic link followed; false on any error.
bool IsHostFolder(const std::string& path);

// Whether anything is at the path, a symbolic link followed (a dangling link is
// nothing); false on any error.
bool HostPathExists(const std::string& path);

// The file, or the folder and all it holds, removed; links are removed, never
// followed. True when nothing is left at the path (nothing there is true too); false,
// with errno set, when the path itself is still there. What cannot be removed inside
// a folder stays, and the folder with it.
bool RemoveHostTree(const std::string& path);

// `name` inside `folder`: one '/' between them, none when `folder` is empty or
// already ends with one ("" and "a" give "a", "/" and "a" give "/a").
std::string JoinHostPath(std::string_view folder, std::string_view name);

// The folder part of a path without the separators that end it ("/a/b.log" gives
// "/a", "/b.log" gives "/", "b.log" gives "").
std::string HostFolderOf(std::string_view path);

// The last name of a path without its extension, the part from its last dot on
// ("/a/shots.log" gives "shots", "a.b.log" gives "a.b"); a name whose only dot is
// its first (".log"), ".." and a path ending with '/' (an empty name) are kept whole.
std::string HostStemOf(std::string_view path);

}  // namespace kv
