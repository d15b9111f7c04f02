// Recovery of an interrupted change of an install folder from a journal
// planted by hand: finished or rolled back as the journal says, idempotent;
// journals the installer never writes set aside; a direction that cannot
// be written moves nothing; a clean-up that fails undoes nothing.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <thread>

#include "common/test_util.h"
#include "foundation/install_transaction.h"
#include "foundation/scoped_handle.h"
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

// Every journal here is one the installer never writes: each is moved aside
// under a name of its own, nothing moves, and the next run goes on.
TEST_F(InstallTransactionTest, JournalNotTheInstallersIsSetAsideAndNothingMoves)
{
    ASSERT_TRUE(testutil::writeFile(temp.path() + L"outside.txt", "outside"));
    ASSERT_TRUE(testutil::writeFile(backup + L"outside.txt", "planted"));
    const std::string longPath(300, 'a');
    std::vector<std::string> journals;
    for (const char* entry :
         {"= ..\\outside.txt", "= C:\\outside.txt", "= \\outside.txt", "= a.txt:stream", "= fonts\\..\\..\\outside.txt",
          "+ ~zul.backup\\outside.txt", "x a.txt", "+ ~zul.stage.\\x", "+ ~zul.stage \\x", "+ ~ZULST~1\\x",
          "+ zulinst.journal.", "D ~zul.backup.", "+ fonts\\LIBCUR~1.DLL", "+ a\xff.txt", "+ a\xc0\xaf.txt"})
        journals.push_back(std::string("zulinst journal 1\nrollback\n") + entry + "\nend\n");
    journals.push_back("zulinst journal 1\nrollback\n= " + longPath + "\nend\n");
    journals.push_back("zulinst journal 1\ncommit\n= zulplay.exe\n");       // cut: no last line
    journals.push_back("zulinst journal 1\ncommit\nend\n= zulplay.exe\n");  // something after it
    journals.push_back(std::string(2 * 1024 * 1024, '\n'));                 // too large to be ours
    for (size_t i = 0; i < journals.size(); ++i) {
        SCOPED_TRACE(i);
        plantJournal(journals[i]);
        EXPECT_EQ(installtx::kRecoveryRefused, installtx::recoverInterruptedInstall(folder));
        EXPECT_EQ("outside", testutil::readFile(temp.path() + L"outside.txt"));
        EXPECT_FALSE(testutil::fileExists(folder + L"zulinst.journal"));
        EXPECT_EQ("planted", testutil::readFile(backup + L"outside.txt"));
    }
    // Each one kept, under a name of its own.
    WIN32_FIND_DATAW data;
    size_t aside = 0;
    HANDLE find = FindFirstFileW((folder + L"zulinst.journal.refused-*").c_str(), &data);
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &data))
        ++aside;
    FindClose(find);
    EXPECT_EQ(journals.size(), aside);
    EXPECT_TRUE(logs->contains(L"holds 2097152 bytes, more than 1048576: refused"));
    EXPECT_EQ(installtx::kRecoveryNone, installtx::recoverInterruptedInstall(folder));
}

// A folder of the installation linked elsewhere, or the stage or the
// backups themselves: the journals an attacker would plant reach nothing
// outside, and the log names the refusal.
TEST_F(InstallTransactionTest, PlantedJournalsReachNothingThroughALink)
{
    const std::wstring outside = temp.path() + L"outside\\";
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((outside + L"precious").c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(outside + L"victim.txt", "victim"));
    ASSERT_TRUE(testutil::writeFile(outside + L"precious\\x.txt", "precious"));
    ASSERT_TRUE(testutil::writeFile(outside + L"zulplay.exe", "outside launcher"));
    ASSERT_TRUE(testutil::writeFile(folder + L"zulplay.exe", "installed launcher"));
    bool unixLink = false;
    ASSERT_TRUE(testutil::makeLink(folder + L"j", outside.substr(0, outside.size() - 1), unixLink));
    ASSERT_TRUE(CreateDirectoryW((stage + L"j").c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(stage + L"j\\evil.dll", "planted"));
    for (const char* journal :
         {"rollback\n+ j\\victim.txt\n", "commit\n= j\\evil.dll\n", "rollback\nD j\\precious\n"}) {
        SCOPED_TRACE(journal);
        plantJournal(std::string("zulinst journal 1\n") + journal + "end\n");
        EXPECT_EQ(installtx::kRecoveryRefused, installtx::recoverInterruptedInstall(folder));
        EXPECT_TRUE(logs->contains(folder + L"j refused: "));
    }
    EXPECT_EQ("victim", testutil::readFile(outside + L"victim.txt"));
    EXPECT_EQ("precious", testutil::readFile(outside + L"precious\\x.txt"));
    EXPECT_FALSE(testutil::fileExists(outside + L"evil.dll"));

    // The stage, then the backups, as links to the outside folder.
    testutil::removeTree(stage);
    testutil::removeTree(backup);
    for (const std::wstring& working : {stage, backup}) {
        SCOPED_TRACE(testutil::narrow(working));
        ASSERT_TRUE(
            testutil::makeLink(working.substr(0, working.size() - 1), outside.substr(0, outside.size() - 1), unixLink));
        plantJournal(std::string("zulinst journal 1\n") + (working == stage ? "commit" : "rollback") +
                     "\n= zulplay.exe\nend\n");
        EXPECT_EQ(installtx::kRecoveryRefused, installtx::recoverInterruptedInstall(folder));
        EXPECT_EQ("installed launcher", testutil::readFile(folder + L"zulplay.exe"));
        EXPECT_EQ("outside launcher", testutil::readFile(outside + L"zulplay.exe"));
        if (unixLink)
            testutil::runUnix("rm -f", working.substr(0, working.size() - 1), working.substr(0, working.size() - 1),
                              false);
        else
            RemoveDirectoryW(working.substr(0, working.size() - 1).c_str());
    }
    EXPECT_EQ("victim", testutil::readFile(outside + L"victim.txt"));
}

// A new set staged, sealed and moved into place over an old set, by a
// transaction that waits only briefly for a file in use.
void commitNewSet(installtx::InstallTransaction& transaction, const std::wstring& folder, const std::wstring& stage)
{
    testutil::writeFile(folder + L"zulplay.exe", "old launcher");
    testutil::writeFile(folder + L"libcurl.dll", "old curl");
    ASSERT_TRUE(transaction.prepareStage());
    testutil::writeFile(stage + L"zulplay.exe", "new launcher");
    testutil::writeFile(stage + L"libcurl.dll", "new curl");
    testutil::writeFile(stage + L"added.txt", "new file");
    ASSERT_TRUE(transaction.seal());
    ASSERT_TRUE(transaction.commit(nullptr));
}

// A rollback whose journal cannot say "rollback" (another program holds
// it) moves nothing back: the journal still says commit, and the next run
// finishes the update.
TEST_F(InstallTransactionTest, ARollbackThatCannotSayRollbackMovesNothing)
{
    installtx::InstallTransaction transaction(folder, 300);
    commitNewSet(transaction, folder, stage);
    {
        utility::ScopedHandle held(CreateFileW((folder + L"zulinst.journal").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.valid());
        EXPECT_FALSE(transaction.rollback());
        EXPECT_TRUE(logs->contains(L"cannot say rollback lastError = "));
    }
    EXPECT_EQ("new launcher", testutil::readFile(folder + L"zulplay.exe"));
    EXPECT_EQ("new file", testutil::readFile(folder + L"added.txt"));
    EXPECT_EQ(0u, testutil::readFile(folder + L"zulinst.journal").find("zulinst journal 1\ncommit\n"));

    EXPECT_EQ(installtx::kRecoveryFinished, installtx::recoverInterruptedInstall(folder));
    EXPECT_EQ("new launcher", testutil::readFile(folder + L"zulplay.exe"));
    EXPECT_EQ("new curl", testutil::readFile(folder + L"libcurl.dll"));
    expectOnlyTheInstallationLeft();
}

// Every file in place, but a backup held: the update stays landed, the
// journal goes, and the next run removes what was left.
TEST_F(InstallTransactionTest, ACleanUpThatFailsLeavesTheUpdateLanded)
{
    installtx::InstallTransaction transaction(folder, 300);
    commitNewSet(transaction, folder, stage);
    {
        utility::ScopedHandle held(
            CreateFileW((backup + L"libcurl.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.valid());
        EXPECT_FALSE(transaction.finish());
    }
    EXPECT_EQ("new launcher", testutil::readFile(folder + L"zulplay.exe"));
    EXPECT_EQ("new curl", testutil::readFile(folder + L"libcurl.dll"));
    EXPECT_FALSE(testutil::fileExists(folder + L"zulinst.journal"));
    EXPECT_TRUE(testutil::fileExists(backup + L"libcurl.dll"));
    EXPECT_TRUE(logs->contains(L"what is left of the change goes next run"));

    EXPECT_EQ(installtx::kRecoveryNone, installtx::recoverInterruptedInstall(folder));
    expectOnlyTheInstallationLeft();
}

// The lock is one for every session that only administrators and the
// system may open, and it is free again as soon as its holder is done.
TEST_F(InstallTransactionTest, TheLockIsAdministratorsOnlyAndReleasedWhenDone)
{
    {
        installtx::TransactionLock lock;
        ASSERT_TRUE(lock.acquired());
        utility::ScopedHandle mutex(
            OpenMutexW(READ_CONTROL, FALSE, L"Global\\{4C1E8D52-7B0A-4F3E-9C61-2D8A5E7F0B13}-zul-install"));
        ASSERT_TRUE(mutex.valid());
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
                  GetSecurityInfo(mutex.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &descriptor));
        LPWSTR text = nullptr;
        ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                                         DACL_SECURITY_INFORMATION, &text, nullptr));
        EXPECT_EQ(std::wstring(L"D:P(A;;GA;;;BA)(A;;GA;;;SY)"), text) << testutil::narrow(text);
        LocalFree(text);
        LocalFree(descriptor);
    }
    // Another thread takes it at once: the first holder released it.
    bool acquired = false;
    std::thread other([&] { acquired = installtx::TransactionLock().acquired(); });
    other.join();
    EXPECT_TRUE(acquired);
}

}  // namespace
