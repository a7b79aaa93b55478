// The answer file of an unattended run: what sound files say, every fault named with
// its file and line, and the text /SAVE writes read back as the same answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shared/answer_file.h"
#include "startup_fixture.h"

namespace kv {
namespace {

using test::TestServices;
using Findings = Answers::Findings;
using SetupType = Answers::SetupType;

// Starts from default Answers and lets the row change what its text sets, so every key a row
// leaves out is expected at its default.
Answers With(const std::function<void(Answers&)>& set) {
  Answers answers;
  set(answers);
  return answers;
}

// Each row is checked twice: its text must parse to the expected answers, and those answers,
// written out by AnswerFileText, must parse back to themselves.
TEST(AnswerFile, SoundFilesSayWhatTheyMean) {
  TestServices services;
  const struct {
    const char* name;
    const char* text;
    Answers expected;
  } cases[] = {
      {"empty", "", Answers{}},
      {"comments and blank lines only", "; nothing\r\n\r\n   \r\n\t; more\r\n", Answers{}},
      {"a typical install, any case, blanks around; the directory in the case typed",
       "  directory = c:\\nodes\\kv \r\ncreatedirectory=YES\r\nTYPE=typical ; all of it\r\n",
       With([](Answers& a) {
         // The typed c:\nodes\kv is expected as C:\nodes\kv\, with the drive letter raised, the
         // closing backslash added and the directory names left in lower case.
         a.directory = TargetDir::FromSaved("C:\\nodes\\kv\\");
         a.createDirectory = true;
         a.type = SetupType::kTypical;
       })},
      {"a relative directory, resolved as the directory page resolves it", "Directory=SUB\\..\\KV2\n",
       With([](Answers& a) { a.directory = TargetDir::FromSaved("C:\\KV2\\"); })},
      {"custom with the Internet utilities for one environment, LF lines",
       "Type=Custom\nMainProgram=No\nInternetUtilities=Yes\nHtmlSamples=yes\nWindows=No\nOS2=Yes\n",
       With([](Answers& a) {
         // MainProgram=No and Windows=No have no assignment here: an explicit No must compare
         // equal to the key left out.
         a.type = SetupType::kCustom;
         a.internetUtilities = a.htmlSamples = a.os2 = true;
       })},
      {"an upgrade with its page and the warnings",
       "Upgrade=Yes\r\nShowIssues=Yes\r\nFindings=export  C:\\found.txt\r\nStartMailer=Yes\r\n",
       With([](Answers& a) {
         a.upgrade = a.startMailer = true;
         a.showIssues = true;
         a.findings = Findings::kExport;
         // The path begins after both blanks that follow the keyword, and keeps the case it was
         // typed in.
         a.exportPath = "C:\\found.txt";
       })},
      {"Findings=Cancel, no final line end", "Findings=CANCEL",
       With([](Answers& a) { a.findings = Findings::kCancel; })},
      {"a Ctrl-Z ends the text", "Upgrade=Yes\r\n\x1aUpgrade=Yes\r\nnonsense\r\n",
       With([](Answers& a) { a.upgrade = true; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fault is thrown, so one in any row ends the whole test here. In the Ctrl-Z row, the second
    // Upgrade= and the nonsense line would each be a fault if the text were read past the mark.
    const Answers answers = ParseAnswers("NODE.INI", c.text);
    // Compared as text first, so that a failure prints both paths; the comparison of whole answers
    // below could only say false. A directory not given stands as an empty string.
    EXPECT_EQ(answers.directory ? answers.directory->WithBackslash() : "",
              c.expected.directory ? c.expected.directory->WithBackslash() : "");
    EXPECT_TRUE(answers == c.expected);
    // /SAVE writes what reads back as the same answers.
    EXPECT_TRUE(ParseAnswers("SAVED.INI", AnswerFileText(c.expected)) == c.expected);
  }
}

// The line named is the one that holds the faulty key: a repeated key is reported at its second
// place, and InternetUtilities=Yes without an environment at its own line, not at Windows=No.
TEST(AnswerFile, EachFaultIsNamedWithTheFileAndItsLine) {
  TestServices services;
  // 13 characters and 260 more make 273, past the limit of 260, with no line end to close the
  // line.
  const std::string longLine = "Directory=C:\\" + std::string(260, 'A');
  const struct {
    const char* name;
    std::string text;
    // Only the beginning of the message: rows that end in "cannot be used: " leave the reason
    // after it open.
    std::string message;
  } cases[] = {
      {"no =", "; first\r\nUpgrade Yes\r\n", "NODE.INI, line 2: \"Upgrade Yes\" is no KEY=VALUE line"},
      {"an unknown key", "Colour=Blue\r\n", "NODE.INI, line 1: there is no key Colour"},
      {"a key without a name", "=Yes\r\n", "NODE.INI, line 1: there is no key without a name"},
      {"a key twice, in another case", "Upgrade=Yes\r\n\r\nUPGRADE=No\r\n",
       "NODE.INI, line 3: Upgrade= is given twice (first on line 1)"},
      {"a value the key does not take", "Upgrade=Yes\r\nCreateDirectory=Maybe\r\n",
       "NODE.INI, line 2: CreateDirectory= takes Yes or No, not \"Maybe\""},
      {"an empty Yes/No", "StartMailer=\r\n", "NODE.INI, line 1: StartMailer= takes Yes or No, not \"\""},
      {"an unknown type", "Type=Full\r\n", "NODE.INI, line 1: Type= takes Typical or Custom, not \"Full\""},
      {"an unknown finding", "Findings=Ignore\r\n",
       "NODE.INI, line 1: Findings= takes Continue, Cancel or Export PATH, not \"Ignore\""},
      {"an export without a file", "Findings=Export \r\n", "NODE.INI, line 1: Findings=Export names no file to export to"},
      {"an export DOS cannot name", "Findings=Export C:\\A|B.TXT\r\n",
       "NODE.INI, line 1: the export file C:\\A|B.TXT cannot be used: "},
      {"an export onto the setup's own file", "Findings=Export C:\\KVSETUP.INS\r\n",
       "NODE.INI, line 1: the export to C:\\KVSETUP.INS would replace kvsetup.ins, the Setup Wizard's own file"},
      {"an empty directory", "Directory=\r\n", "NODE.INI, line 1: Directory= names no directory"},
      {"a directory the page refuses", "Type=Typical\r\nDirectory=C:\\NUL\\KV\r\n",
       "NODE.INI, line 2: the directory C:\\NUL\\KV cannot be used: "},
      {"a line too long", longLine, "NODE.INI, line 1: the line is longer than 260 characters"},
      {"custom with nothing chosen", "Type=Custom\r\nMainProgram=No\r\n",
       "NODE.INI, line 1: Type=Custom chooses no component: MainProgram=, InternetUtilities= or HtmlSamples= must say Yes"},
      {"the Internet utilities without an environment", "Type=Custom\r\nInternetUtilities=Yes\r\nWindows=No\r\n",
       "NODE.INI, line 2: InternetUtilities=Yes needs an environment: Windows= or OS2= must say Yes"},
      {"a component without Custom", "Type=Typical\r\nHtmlSamples=Yes\r\n",
       "NODE.INI, line 2: HtmlSamples= is for Type=Custom alone"},
      {"an environment without the Internet utilities", "Type=Custom\r\nMainProgram=Yes\r\nOS2=Yes\r\n",
       "NODE.INI, line 3: OS2= is for InternetUtilities=Yes alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseAnswers("NODE.INI", c.text);
      // Reached only when the faulty text was accepted; the failure is recorded and the next row
      // still runs.
      ADD_FAILURE() << "taken";
    } catch (const AnswerFileFault& fault) {
      // When the message is shorter than expected, substr gives all of it, so the row fails by
      // comparison and not by an exception.
      EXPECT_EQ(std::string(fault.what()).substr(0, c.message.size()), c.message) << fault.what();
    }
  }
}

TEST(AnswerFile, ReadFromTheDriveOrRefusedWhole) {
  // ReadAnswerFile is handed no services, yet has to find the files written through this object,
  // so it must exist before the calls.
  TestServices services;
  services.WriteHostFile('C', "NODES/A.INI", "Upgrade=Yes\r\nType=Typical\r\n");
  // One byte over the limit, on a single line that is also far too long. The message expected
  // below gives the size and no line number, so the size must be judged first.
  services.WriteHostFile('C', "BIG.INI", std::string(kMaxAnswerFileSize + 1, ';'));
  services.WriteHostFile('C', "LONG.INI", "Upgrade=Yes\r\nType=" + std::string(400, 'x') + "\r\n");
  // Asked for in lower case with a backslash, though written as NODES/A.INI: the name is looked up
  // in the DOS manner.
  EXPECT_TRUE(ReadAnswerFile("nodes\\a.ini") == With([](Answers& a) {
                a.upgrade = true;
                a.type = SetupType::kTypical;
              }));
  const struct {
    const char* file;
    const char* message;
  } faults[] = {
      {"NOSUCH.INI", "NOSUCH.INI: the answer file cannot be read ("},
      {"BIG.INI", "BIG.INI: the answer file is larger than 16384 bytes"},
      {"LONG.INI", "LONG.INI, line 2: the line is longer than 260 characters"},
  };
  for (const auto& c : faults) {
    SCOPED_TRACE(c.file);
    try {
      ReadAnswerFile(c.file);
      ADD_FAILURE() << "taken";
    } catch (const AnswerFileFault& fault) {
      // With 0 as its last position, rfind can match only at the start, so this tests a prefix and
      // leaves open the cause after the bracket.
      EXPECT_EQ(std::string(fault.what()).rfind(c.message, 0), 0u) << fault.what();
    }
  }
  // Reading made nothing: the missing file is still missing.
  EXPECT_FALSE(services.files().Exists("NOSUCH.INI"));
}

}  // namespace
}  // namespace kv
