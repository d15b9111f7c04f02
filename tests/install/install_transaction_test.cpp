// Recovery of an interrupted change of an install folder from a journal
// planted by hand: finished or rolled back as the journal says, idempotent,
// and journal entries that would leave the folder refused.
#include <gtest/gtest.h>

#include "common/test_util.h"
#include "foundation/install_transaction.h"
#include "foundation/ui_task_dispatcher.h"
#include "install_traces.h"

namespace {

class InstallTransactionTest : public testing::Test {
protected:
    void SetUp() override
    {
        utility::init();
        logs.reset(new insttest::LogCapture());
        folder = temp.path() + L"ZUL\\";
        stage = folder + L"~zul.stage\\";
        backup = folder + L"~zul.backup\\";
        for (const std::wstring& f : {folder, stage, backup, stage + L"fonts\\", backup + L"fonts\\"})
            ASSERT_TRUE(CreateDirectoryW(f.c_str(), nullptr));
    }
    void TearDown() override
    {
        logs.reset();
        utility::uninit();
    }
    void plantJournal(const std::string& text) { ASSERT_TRUE(testutil::writeFile(folder + L"zulinst.journal", text)); }
    void expectOnlyTheInstallationLeft()
    {
        EXPECT_FALSE(testutil::dirExists(stage));
        EXPECT_FALSE(testutil::dirExists(backup));
        EXPECT_FALSE(testutil::fileExists(folder + L"zulinst.journal"));
        EXPECT_EQ(installtx::kRecoveryNone, installtx::recoverInterruptedInstall(folder));  // nothing left to do
    }

    testutil::TempDir temp;
    std::wstring folder, stage, backup;
    std::unique_ptr<insttest::LogCapture> logs;
};

// Cut off in the middle of the moves: zulplay.exe still staged, the DLL
// already in place with its backup, a new font placed, a folder not made,
// one new folder moved in whole and another still staged.
void plantMidCommit(const std::wstring& folder, const std::wstring& stage, const std::wstring& backup)
{
    testutil::writeFile(folder + L"zulplay.exe", "old launcher");
    testutil::writeFile(stage + L"zulplay.exe", "new launcher");
    testutil::writeFile(folder + L"libcurl.dll", "new curl");
    testutil::writeFile(backup + L"libcurl.dll", "old curl");
    CreateDirectoryW((folder + L"fonts").c_str(), nullptr);
    testutil::writeFile(folder + L"fonts\\a.ttf", "new font");
    testutil::writeFile(folder + L"config.data", "the player's settings");
    CreateDirectoryW((folder + L"emulator").c_str(), nullptr);
    testutil::writeFile(folder + L"emulator\\e.dll", "new emulator");
    CreateDirectoryW((stage + L"lib").c_str(), nullptr);
    testutil::writeFile(stage + L"lib\\l.dll", "new library");
}

const char kMidCommitEntries[] =
    "D emulator\n= libcurl.dll\nd fonts\n+ fonts\\a.ttf\n= zulplay.exe\nd data\nD lib\nend\n";

TEST_F(InstallTransactionTest, CommitJournalIsFinished)
{
    plantMidCommit(folder, stage, backup);
    plantJournal(std::string("zulinst journal 1\ncommit\n") + kMidCommitEntries);

    EXPECT_EQ(installtx::kRecoveryFinished, installtx::recoverInterruptedInstall(folder));
    EXPECT_EQ("new launcher", testutil::readFile(folder + L"zulplay.exe"));
    EXPECT_EQ("new curl", testutil::readFile(folder + L"libcurl.dll"));
    EXPECT_EQ("new font", testutil::readFile(folder + L"fonts\\a.ttf"));
    EXPECT_EQ("the player's settings", testutil::readFile(folder + L"config.data"));
    EXPECT_TRUE(testutil::dirExists(folder + L"data"));
    EXPECT_EQ("new emulator", testutil::readFile(folder + L"emulator\\e.dll"));
    EXPECT_EQ("new library", testutil::readFile(folder + L"lib\\l.dll"));
    EXPECT_TRUE(logs->contains(L"finished the interrupted update of " + folder));
    expectOnlyTheInstallationLeft();
}

TEST_F(InstallTransactionTest, RollbackJournalPutsTheOldFilesBack)
{
    plantMidCommit(folder, stage, backup);
    plantJournal(std::string("zulinst journal 1\nrollback\n") + kMidCommitEntries);

    EXPECT_EQ(installtx::kRecoveryRolledBack, installtx::recoverInterruptedInstall(folder));
    EXPECT_EQ("old launcher", testutil::readFile(folder + L"zulplay.exe"));
    EXPECT_EQ("old curl", testutil::readFile(folder + L"libcurl.dll"));
    EXPECT_FALSE(testutil::fileExists(folder + L"fonts\\a.ttf"));  // new: it goes
    EXPECT_FALSE(testutil::dirExists(folder + L"emulator"));       // moved in whole: it goes whole
    EXPECT_FALSE(testutil::dirExists(folder + L"lib"));
    EXPECT_EQ("the player's settings", testutil::readFile(folder + L"config.data"));
    EXPECT_TRUE(logs->contains(L"rolled back the interrupted update of " + folder));
    expectOnlyTheInstallationLeft();
}

TEST_F(InstallTransactionTest, JournalThatLeavesTheFolderOrIsCutIsRefused)
{
    ASSERT_TRUE(testutil::writeFile(temp.path() + L"outside.txt", "outside"));
    ASSERT_TRUE(testutil::writeFile(backup + L"outside.txt", "planted"));
    for (const char* entry : {"= ..\\outside.txt", "= C:\\outside.txt", "= \\outside.txt", "= a.txt:stream",
                              "= fonts\\..\\..\\outside.txt", "+ ~zul.backup\\outside.txt", "x a.txt"}) {
        SCOPED_TRACE(entry);
        plantJournal(std::string("zulinst journal 1\nrollback\n") + entry + "\nend\n");
        EXPECT_EQ(installtx::kRecoveryFailed, installtx::recoverInterruptedInstall(folder));
        EXPECT_EQ("outside", testutil::readFile(temp.path() + L"outside.txt"));
        EXPECT_TRUE(testutil::fileExists(folder + L"zulinst.journal"));
    }
    // A journal without its last line is not one.
    plantJournal("zulinst journal 1\ncommit\n= zulplay.exe\n");
    EXPECT_EQ(installtx::kRecoveryFailed, installtx::recoverInterruptedInstall(folder));
    EXPECT_TRUE(testutil::dirExists(backup));
}

}  // namespace
