// The power-loss mode of the tests' cut (KV_CUT_MODE=power): at the cut, what was not
// committed is undone on the host (bytes past a file's committed length, names made,
// renamed or deleted in a folder not committed since), the record outlives a start in
// place, and a write over committed bytes ends the run instead of passing unjudged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/dos/power_cut.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "support/drives/temp_drives.h"
#include "support/host_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The files below a drive with their bytes, and its folders with a trailing "/".
std::map<std::string, std::string> Tree(const fs::path& root) {
  // The map sorts by name, so two trees compare equal whatever order the host lists them in. The
  // slash keeps an empty folder apart from an empty file.
  std::map<std::string, std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(item.path(), root).string();
    tree[item.is_directory() ? name + "/" : name] = item.is_directory() ? "" : test::ReadFile(item.path());
  }
  return tree;
}

// A new file with `bytes`, committed when `commit`.
void Make(DosFiles& files, const std::string& path, const std::string& bytes, bool commit) {
  // Makes two changes that count towards the cut, the create and the write; the commit adds none.
  // The change numbers in the cases below build on this.
  OpenDosFile file(files, path, OpenMode::kOutput, kMadeAnew);
  files.WriteText(file.get(), bytes, false);
  if (commit) file.Commit();
}

// Gives each test an older file and an empty folder on C:, made on the host so that they are not
// counted. Log and journal have a folder of their own and stay out of the drive's tree.
class PowerLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_.WriteHostFile('C', "OLD.TXT", "old");
    drives_.MakeHostDir('C', "KV");
  }
  // The cut is armed for the process, not for this object, so it would otherwise carry over into
  // the next test.
  void TearDown() override { DisarmPowerCut(); }

  // The journal path is the same on every call, so a second Arm in one test finds the records of
  // the first.
  void Arm(const std::string& cutAfter) {
    ArmPowerCut(cutAfter, log_.string(), "power", (logDir_.path() / "journal").string());
  }

  // Runs `steps` with the power cut after `changes` changes (the last step must make
  // the last of them), in a child, and gives the tree it leaves.
  std::map<std::string, std::string> CutAfter(int changes, const std::function<void(DosFiles&)>& steps) {
    // The child works on the same host folders, so the parent can read what the cut left. _exit(0)
    // is reached if the cut never came, and "^$" demands that the child prints nothing to stderr.
    EXPECT_EXIT(
        {
          Arm(std::to_string(changes));
          steps(drives_.files());
          ::_exit(0);
        },
        ::testing::ExitedWithCode(kPowerCutStatus), "^$");
    return Tree(drives_.DriveDir('C'));
  }

  test::TempDrives drives_{"C"};
  test::TempDir logDir_;
  // Built from logDir_, so it must stay declared after it.
  fs::path log_ = logDir_.path() / "cuts.log";
};

// The tree that SetUp makes, expected wherever the cut undoes all the steps.
const std::map<std::string, std::string> kUntouched = {{"KV/", ""}, {"OLD.TXT", "old"}};

TEST_F(PowerLossTest, TheCutUndoesWhatNoCommitKept) {
  const struct {
    const char* what;
    int changes;
    std::function<void(DosFiles&)> steps;
    std::map<std::string, std::string> tree;
  } cases[] = {
      {"a file never committed, its folder not either: gone", 2,
       [](DosFiles& files) { Make(files, "C:\\KV\\A.TXT", "abc", false); }, kUntouched},
      {"a file committed, its folder not: gone with its name", 3,
       [](DosFiles& files) {
         Make(files, "C:\\KV\\A.TXT", "abc", true);
         files.MakeDirectory("C:\\NEW");
       },
       kUntouched},
      {"a folder committed, its new file never: there, empty", 3,
       [](DosFiles& files) {
         Make(files, "C:\\KV\\A.TXT", "abc", false);
         // Keeps the name A.TXT but not its bytes, so the file is left with length 0.
         files.CommitDirectory("C:\\KV");
         files.MakeDirectory("C:\\NEW");
       },
       {{"KV/", ""}, {"KV/A.TXT", ""}, {"OLD.TXT", "old"}}},
      {"bytes after the last commit: cut off", 3,
       [](DosFiles& files) {
         OpenDosFile file(files, "C:\\KV\\A.TXT", OpenMode::kOutput, kMadeAnew);
         files.WriteText(file.get(), "abc", false);
         file.Commit();
         files.CommitDirectory("C:\\KV");
         // The host file grows to 6 bytes, but the committed length is 3, so the cut leaves abc.
         files.WriteText(file.get(), "def", false);
       },
       {{"KV/", ""}, {"KV/A.TXT", "abc"}, {"OLD.TXT", "old"}}},
      {"an append to an older file: its old length", 1,
       [](DosFiles& files) {
         // Opening for append is no change, so the write is change 1. The 3 bytes already there
         // count as committed.
         OpenDosFile file(files, "C:\\OLD.TXT", OpenMode::kAppend);
         files.WriteText(file.get(), " and more", false);
       },
       kUntouched},
      {"a delete not committed: the file back", 1, [](DosFiles& files) { files.Delete("C:\\OLD.TXT"); }, kUntouched},
      {"a delete committed: it stays gone", 2,
       [](DosFiles& files) {
         files.Delete("C:\\OLD.TXT");
         files.CommitDirectory("C:\\");
         files.MakeDirectory("C:\\NEW");
       },
       {{"KV/", ""}}},
      {"a replace not committed: the old file, the new one under its temporary name", 4,
       [](DosFiles& files) {
         Make(files, "C:\\NEW.$$$", "new", true);
         // Keeps the temporary name before the swap. The delete and the rename, changes 3 and 4,
         // are then undone, which brings both files back.
         files.CommitDirectory("C:\\");
         files.Delete("C:\\OLD.TXT");
         files.Rename("C:\\NEW.$$$", "C:\\OLD.TXT");
       },
       {{"KV/", ""}, {"NEW.$$$", "new"}, {"OLD.TXT", "old"}}},
      {"a replace committed: the new file", 5,
       [](DosFiles& files) {
         Make(files, "C:\\NEW.$$$", "new", true);
         files.Delete("C:\\OLD.TXT");
         files.Rename("C:\\NEW.$$$", "C:\\OLD.TXT");
         // One commit of the root keeps both the delete and the rename. NEW, as change 5, is there
         // to bring the cut.
         files.CommitDirectory("C:\\");
         files.MakeDirectory("C:\\NEW");
       },
       {{"KV/", ""}, {"OLD.TXT", "new"}}},
      {"a folder not committed in its parent: gone with all it holds", 4,
       [](DosFiles& files) {
         files.MakeDirectory("C:\\KV\\SUB");
         Make(files, "C:\\KV\\SUB\\A.TXT", "abc", true);
         // Keeps the names in SUB but not SUB itself, whose name belongs to KV. With KV
         // uncommitted, the folder goes and takes the committed file with it.
         files.CommitDirectory("C:\\KV\\SUB");
         files.MakeDirectory("C:\\NEW");
       },
       kUntouched},
      {"a file made and deleted again, nothing committed: nothing", 3,
       [](DosFiles& files) {
         Make(files, "C:\\KV\\TEST.$$$", "x", false);
         // Undoing this delete must not leave the file behind, since its create was not committed
         // either.
         files.Delete("C:\\KV\\TEST.$$$");
       },
       kUntouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so drive, log and journal are cleared by hand. Records left in
    // the journal by one case would otherwise be undone in the next.
    fs::remove_all(drives_.DriveDir('C'));
    fs::remove_all(logDir_.path());
    fs::create_directories(logDir_.path());
    fs::create_directories(drives_.DriveDir('C'));
    SetUp();
    EXPECT_EQ(CutAfter(c.changes, c.steps), c.tree);
  }
}

TEST_F(PowerLossTest, CommitsAreLoggedButAreNoCutPoints) {
  // Create, write and delete are changes 1 to 3. If commits counted, the cut would come at the
  // first of them and the delete would never be logged.
  CutAfter(3, [](DosFiles& files) {
    Make(files, "C:\\KV\\A.TXT", "abc", true);
    files.CommitDirectory("C:\\KV");
    files.Delete("C:\\OLD.TXT");
  });
  EXPECT_EQ(test::ReadFile(log_),
            "create\tC:\\KV\\A.TXT\nwrite\tC:\\KV\\A.TXT\ncommit\tC:\\KV\\A.TXT\ncommitdir\tC:\\KV\n"
            "delete\tC:\\OLD.TXT\n");
  EXPECT_EQ(Tree(drives_.DriveDir('C')), (std::map<std::string, std::string>{{"KV/", ""}, {"KV/A.TXT", "abc"}, {"OLD.TXT", "old"}}));
}

// A program started in our place arms the cut again over the same journal: a cut in
// it undoes what the one before left uncommitted.
TEST_F(PowerLossTest, TheJournalOutlivesAStartInPlace) {
  // Can run in the test's own process, as "count" records changes without cutting.
  Arm("count");
  Make(drives_.files(), "C:\\KV\\A.TXT", "abc", true);
  drives_.files().Delete("C:\\OLD.TXT");
  // Disarming undoes nothing: the delete still stands on the host, and its record stays in the
  // journal.
  DisarmPowerCut();
  EXPECT_FALSE(drives_.HostExists('C', "OLD.TXT"));

  // The count starts anew, so this folder is change 1. The cut also undoes the first run's delete
  // and its A.TXT, whose folder was never committed.
  EXPECT_EQ(CutAfter(1, [](DosFiles& files) { files.MakeDirectory("C:\\NEW"); }), kUntouched);
}

TEST_F(PowerLossTest, AWriteOverCommittedBytesEndsTheRun) {
  const struct {
    const char* what;
    std::function<void(DosFiles&)> steps;
    const char* said;
  } cases[] = {
      {"an older file emptied", [](DosFiles& files) { files.Close(files.Open("C:\\OLD.TXT", OpenMode::kOutput)); },
       "OLD.TXT is emptied over bytes already on the disk"},
      {"an older file written in place",
       [](DosFiles& files) {
         OpenDosFile file(files, "C:\\OLD.TXT", OpenMode::kBinary);
         // Positions count from 1 here but from 0 in the message, so 2 is reported as byte 1.
         files.WriteAt(file.get(), 2, "L", 1);
       },
       "OLD.TXT is written in place at byte 1"},
      {"a committed file written in place",
       [](DosFiles& files) {
         OpenDosFile file(files, "C:\\KV\\A.BIN", OpenMode::kBinary, kMadeAnew);
         files.WriteAt(file.get(), 1, "abcdef", 6);
         file.Commit();
         // The commit before this makes all 6 bytes count as on the disk, even in a file made in
         // this run. Position 6 is the last of them, byte 5 in the message.
         files.WriteAt(file.get(), 6, "F", 1);
         file.Commit();
       },
       "A.BIN is written in place at byte 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          Arm("count");
          c.steps(drives_.files());
          ::_exit(0);
        },
        ::testing::ExitedWithCode(2), c.said);
  }
  // Written past its end, an older file only grows: that a cut can undo.
  EXPECT_EXIT(
      {
        Arm("count");
        OpenDosFile file(drives_.files(), "C:\\OLD.TXT", OpenMode::kBinary);
        drives_.files().WriteAt(file.get(), 4, "!", 1);
        file.Close();
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST_F(PowerLossTest, TheModeAndTheJournalAreSettingsOfTheCut) {
  // Power mode needs both a cut and a journal, and a journal is refused without power mode. An
  // unknown mode and a journal in a missing folder are refused too.
  const struct {
    const char* cutAfter;
    const char* mode;
    const char* journal;
    const char* named;
  } cases[] = {
      {"", "power", "", "KV_CUT_MODE=power"},
      {"count", "flood", "", "KV_CUT_MODE=flood"},
      {"count", "power", "", "KV_CUT_MODE=power: needs KV_CUT_JOURNAL"},
      {"count", "kill", "/tmp/j", "KV_CUT_JOURNAL=/tmp/j"},
      {"", "", "/tmp/j", "KV_CUT_JOURNAL=/tmp/j"},
      {"count", "power", "/nonexistent/folder/j", "KV_CUT_JOURNAL=/nonexistent/folder/j"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.journal);
    try {
      ArmPowerCut(c.cutAfter, "", c.mode, c.journal);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      // Searching from position 0 can match only at the start, so the message must open with the
      // setting at fault.
      EXPECT_EQ(std::string(error.what()).rfind(c.named, 0), 0u) << error.what();
    }
  }
  // Unlike power, kill works without a journal.
  EXPECT_NO_THROW(ArmPowerCut("count", "", "kill", ""));
}

}  // namespace
}  // namespace kv
