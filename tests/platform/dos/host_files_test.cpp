// Whole host files by system calls: a failed or short write is a failure, an append
// keeps what was there, and the path pieces name the files the logs are put beside.
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/host_files.h"

namespace kv {
namespace {

TEST(HostFilesTest, WriteEmptiesAppendAddsAndTheHeadStopsAtItsLimit) {
  test::TempDir dir;
  const std::string path = (dir.path() / "log.txt").string();
  ASSERT_TRUE(WriteHostFile(path, "a longer first text"));
  ASSERT_TRUE(WriteHostFile(path, "ab"));
  ASSERT_TRUE(AppendHostFile(path, ""));
  ASSERT_TRUE(AppendHostFile(path, "cd\n"));
  EXPECT_EQ(test::ReadFile(path), "abcd\n");
  EXPECT_EQ(ReadHostFileHead(path, 4), "abcd");
  EXPECT_EQ(ReadHostFileHead(path, 100), "abcd\n");
  // Append makes the file it is given.
  const std::string fresh = (dir.path() / "fresh.txt").string();
  ASSERT_TRUE(AppendHostFile(fresh, "x"));
  EXPECT_EQ(ReadHostFileHead(fresh, 4), "x");
}

TEST(HostFilesTest, EveryFailureIsReportedWithItsReason) {
  test::TempDir dir;
  const std::string missing = (dir.path() / "no-such-folder" / "file").string();
  const std::string folder = dir.path().string();
  struct Case {
    const char* what;
    bool (*write)(const std::string&, std::string_view);
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"write into a missing folder", WriteHostFile, missing, ENOENT},
      {"append into a missing folder", AppendHostFile, missing, ENOENT},
      {"write over a folder", WriteHostFile, folder, EISDIR},
      {"write on a full device", WriteHostFile, "/dev/full", ENOSPC},
      {"append on a full device", AppendHostFile, "/dev/full", ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.error == ENOSPC && ::access(c.path.c_str(), W_OK) != 0) continue;  // no /dev/full here
    errno = 0;
    EXPECT_FALSE(c.write(c.path, "some text"));
    EXPECT_EQ(errno, c.error);
  }
  EXPECT_EQ(ReadHostFileHead(missing, 4), std::nullopt);
  EXPECT_EQ(ReadHostFileHead(folder, 4), std::nullopt);  // opens, but cannot be read
}

// The host takes only part of a write when the file reaches its size limit: the rest
// is tried, refused, and the whole is a failure.
TEST(HostFilesTest, AWriteCutShortIsAFailure) {
  test::TempDir dir;
  const std::string path = (dir.path() / "big.txt").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    const bool wrote = WriteHostFile(path, "0123456789abcdefghij");
    ::_exit(wrote ? 1 : errno == EFBIG ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: taken as written, 2: another error, 3: no limit";
  EXPECT_EQ(test::ReadFile(path), "0123456789");
}

TEST(HostFilesTest, PathPiecesAsTheLogsUseThem) {
  struct Case {
    const char* path;
    const char* folder;
    const char* stem;
  };
  const Case cases[] = {
      {"/srv/run/shots.log", "/srv/run", "shots"},
      {"shots.log", "", "shots"},
      {"/shots.log", "/", "shots"},
      {"run//a.b.log", "run", "a.b"},
      {"run/.log", "run", ".log"},
      {"run/noext", "run", "noext"},
      {"run/..", "run", ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HostFolderOf(c.path), c.folder);
    EXPECT_EQ(HostStemOf(c.path), c.stem);
  }
  EXPECT_EQ(JoinHostPath("", "a.png"), "a.png");
  EXPECT_EQ(JoinHostPath("/", "a.png"), "/a.png");
  EXPECT_EQ(JoinHostPath("/srv/run", "a.png"), "/srv/run/a.png");
  EXPECT_EQ(JoinHostPath("/srv/run/", "a.png"), "/srv/run/a.png");
}

// A tree goes whole, its links removed and never followed: what they lead to stays.
TEST(HostFilesTest, RemoveHostTreeTakesAllBelowAndFollowsNoLink) {
  test::TempDir dir;
  const std::filesystem::path outside = dir.path() / "outside";
  std::filesystem::create_directories(outside / "kept");
  test::WriteFile(outside / "kept" / "file", "stays");
  const std::filesystem::path tree = dir.path() / "tree";
  std::filesystem::create_directories(tree / "a" / "b");
  test::WriteFile(tree / "a" / "b" / "deep", "x");
  test::WriteFile(tree / "top", "y");
  std::filesystem::create_directory_symlink(outside / "kept", tree / "a" / "to-folder");
  std::filesystem::create_symlink(outside / "kept" / "file", tree / "to-file");
  std::filesystem::create_symlink(dir.path() / "nowhere", tree / "dangling");

  EXPECT_TRUE(RemoveHostTree(tree.string()));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tree)));
  EXPECT_EQ(test::ReadFile(outside / "kept" / "file"), "stays");
  // Nothing there is nothing left; a lone file goes as well.
  EXPECT_TRUE(RemoveHostTree(tree.string()));
  test::WriteFile(dir.path() / "single", "z");
  EXPECT_TRUE(RemoveHostTree((dir.path() / "single").string()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "single"));
}

}  // namespace
}  // namespace kv
