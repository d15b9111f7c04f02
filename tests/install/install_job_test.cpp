// The install job end to end, from the payload resource of this executable:
// files, registry, shortcuts, firewall command, launcher start, a file
// that cannot be replaced.
#include <gtest/gtest.h>

#include "foundation/firewall_rule.h"
#include "foundation/install_transaction.h"
#include "foundation/process.h"
#include "install/install_folder.h"
#include "install_test_util.h"

using insttest::Progress;

namespace {

std::wstring payloadSource() { return testutil::exeDir() + L"payload_src\\"; }
std::wstring childExe() { return testutil::exeDir() + L"..\\zul_test_child.exe"; }

// Extraction percentages rise within 1-80, then 80 (end of the extraction),
// 80 (after it), 90 (registered) and 100 follow, all without text.
void expectSuccessfulProtocol(const std::vector<Progress>& seen)
{
    ASSERT_GE(seen.size(), 4u);
    const size_t tail = seen.size() - 4;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].text.empty());
        if (i < tail) {
            EXPECT_GE(seen[i].percent, i == 0 ? 1 : seen[i - 1].percent + 1);
            EXPECT_LE(seen[i].percent, 80);
        }
    }
    EXPECT_EQ((std::vector<int>{80, 80, 90, 100}), (std::vector<int>{seen[tail].percent, seen[tail + 1].percent,
                                                                     seen[tail + 2].percent, seen[tail + 3].percent}));
}

// A copy of the test helper program started as the launcher from folder.
HANDLE startFakeLauncher(const std::wstring& folder)
{
    const std::wstring exe = folder + L"zulplay.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    if (!CopyFileW(childExe().c_str(), exe.c_str(), FALSE))
        return nullptr;
    HANDLE process = utility::process::create(exe, L"sleep=60000", false);
    testutil::pumpFor(300);
    return process;
}

bool endedWithin(HANDLE process, DWORD ms)
{
    const bool ended = WaitForSingleObject(process, ms) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}

class InstallJobTest : public insttest::InstallJobFixture {
protected:
    // Every payload file installed byte for byte as it was staged.
    void expectPayloadInstalled()
    {
        const insttest::PayloadItems items = insttest::payloadItems();
        insttest::expectPayloadInstalled(items, installPath);
        for (const auto& item : items)
            EXPECT_TRUE(testutil::readFile(payloadSource() + item.first) == item.second)
                << testutil::narrow(item.first);
    }
    void expectRegistered() { insttest::expectRegistered(installPath, L"tw", L"zh_TW"); }
    void expectShortcuts() { insttest::expectShortcuts(installPath); }
    void expectFirewallCommandFor(const std::wstring& quotedProgram)
    {
        insttest::expectFirewallCommand(system, quotedProgram);
    }
};

}  // namespace

TEST_F(InstallJobTest, StopsTheRunningLauncherInstallsRegistersAndStartsIt)
{
    ASSERT_TRUE(CreateDirectoryW((temp.path() + L"Games").c_str(), nullptr));
    HANDLE running = startFakeLauncher(installPath);
    ASSERT_TRUE(running != nullptr);
    ASSERT_TRUE(insttest::registerInstallation(installPath));

    const std::vector<Progress> seen = insttest::runInstallJob(model);
    EXPECT_TRUE(endedWithin(running, 5000));
    expectSuccessfulProtocol(seen);
    EXPECT_EQ(kInstallOk, model.errorCode());
    EXPECT_EQ(0, logs->count(L"try  zip"));  // stopped before, so no retry
    expectPayloadInstalled();
    for (const wchar_t* working : {L"~zul.stage", L"~zul.backup", L"zulinst.journal"})
        EXPECT_FALSE(testutil::fileExists(installPath + working) || testutil::dirExists(installPath + working));
    expectRegistered();
    expectShortcuts();
    expectFirewallCommandFor(installPath + L"zulplay.exe");

    // The window starts the launcher at the end; it always gets from=install.
    const std::wstring record = installPath + L"zulplay.cmdline.txt";
    model.startLauncher(false);
    ASSERT_TRUE(testutil::pumpUntil([&] { return testutil::fileExists(record); }, 10000));
    testutil::pumpFor(200);
    EXPECT_EQ(std::vector<std::wstring>{L"\"" + installPath + L"zulplay.exe\" from=install"},
              insttest::recordedCommandLines(record));
}

TEST_F(InstallJobTest, QuotesInThePathStayInsideTheFirewallString)
{
    // An ASCII and a typographic quote: both end a PowerShell single-quoted
    // string unless doubled.
    installPath = temp.path() + L"O'Brien\x2019s '; Remove-Item x; '\\ZUL\\";
    model.setInstallPath(installPath);
    const std::vector<Progress> seen = insttest::runInstallJob(model);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(100, seen.back().percent);
    expectPayloadInstalled();
    expectFirewallCommandFor(temp.path() + L"O''Brien\x2019\x2019s ''; Remove-Item x; ''\\ZUL\\zulplay.exe");
    EXPECT_TRUE(logs->contains(L"register firewall end 1"));

    // A long path is kept whole (no fixed buffer).
    std::wstring path = L"C:\\";
    while (path.size() < 3000)
        path += L"abcdefghijklmnopqrstuvwxyz0123456789\\";
    const std::wstring command = utility::firewall::replaceRuleCommand(path);
    EXPECT_TRUE(command.find(L"-eq '" + path + L"' }") != std::wstring::npos);
    EXPECT_TRUE(command.find(L"-Program '" + path + L"' -RemoteAddress") != std::wstring::npos);
}

TEST_F(InstallJobTest, ExtractionPercentagesAreGuardedAndPostedOnChange)
{
    std::vector<int> seen;
    model.setProgressCallback([&](int percent, const std::wstring&) { seen.push_back(percent); });
    model.onProcessing(L"a", 0, 1, 0, 0);  // an archive of no bytes
    model.onProcessing(L"a", 0, 1, 10, 0);
    model.onProcessing(L"a", 0, 2, 50, 100);
    model.onProcessing(L"a", 0, 2, 51, 100);  // still 40
    model.onProcessing(L"b", 1, 2, 100, 100);
    model.onProcessing(L"b", 1, 2, 1ull << 60, 1ull << 61);  // no 64-bit overflow
    testutil::pumpFor(100);
    EXPECT_EQ((std::vector<int>{40, 80, 40}), seen);
    model.setProgressCallback(nullptr);
}

TEST_F(InstallJobTest, FailedExeItemIsStoppedByItsImageName)
{
    // The launcher copy runs from another folder: only its image name ties
    // it to the item that could not be moved into place.
    HANDLE process = startFakeLauncher(temp.path() + L"elsewhere\\");
    ASSERT_TRUE(process != nullptr);
    model.stopProgramHolding(L"sub\\zulplay.exe");
    EXPECT_TRUE(endedWithin(process, 5000));
    EXPECT_TRUE(logs->contains(L"try taskkill zulplay.exe"));
}

// taskkill ends the launchers of every folder and session; here it ends
// none (a stand-in that records its command line). The job still ends this
// installation's launcher, found by its path, and waits until it has gone
// before anything is unpacked or moved. A launcher of another folder runs on.
TEST_F(InstallJobTest, OnlyThisInstallationsLauncherIsEndedAndGoneBeforeAnythingMoves)
{
    ASSERT_TRUE(system.addTool(L"taskkill"));
    ASSERT_TRUE(CreateDirectoryW((temp.path() + L"Games").c_str(), nullptr));
    HANDLE ours = startFakeLauncher(installPath);
    HANDLE other = startFakeLauncher(temp.path() + L"Other\\");
    ASSERT_TRUE(ours != nullptr && other != nullptr);
    ASSERT_TRUE(insttest::registerInstallation(installPath));

    const std::vector<Progress> seen = insttest::runInstallJob(model);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(100, seen.back().percent);
    const std::vector<std::wstring> taskkill = insttest::recordedCommandLines(system.toolRecord(L"taskkill"));
    ASSERT_EQ(1u, taskkill.size());
    EXPECT_NE(std::wstring::npos, taskkill[0].find(L"taskkill.exe\" /F /IM zulplay.exe")) << testutil::narrow(taskkill[0]);
    EXPECT_TRUE(endedWithin(ours, 0));
    EXPECT_FALSE(endedWithin(other, 0));
    const int gone = logs->firstLine(installPath + L"zulplay.exe no longer runs");
    EXPECT_GE(gone, 0);
    EXPECT_LT(gone, logs->firstLine(L"unzip "));
    expectPayloadInstalled();
}

// What an install folder that was there before becomes: one made
// beforehand and empty is taken over (the administrators own it and all
// below it, with the protected access list); one that holds other things,
// even a launcher, gets a folder of its own inside it; on a file system
// without access lists, a made folder is used as it is.
TEST_F(InstallJobTest, FoundFoldersAreTakenOverOrGetAFolderOfTheirOwn)
{
    const std::wstring protection = installfolder::kProtectionSddl;
    ASSERT_TRUE(CreateDirectoryW((temp.path() + L"Games").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(installPath.c_str(), nullptr));
    std::vector<Progress> seen = insttest::runInstallJob(model);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(100, seen.back().percent);
    expectPayloadInstalled();
    EXPECT_EQ(1, logs->count(installPath + L" taken over: " + protection + L", 1 changed, 0 left as they are"));
    // Read back where the file system keeps owners and access lists (Wine
    // keeps neither: it makes them up from the Unix mode).
    if (!insttest::underWine()) {
        EXPECT_EQ(protection, insttest::securityText(installPath));
        EXPECT_EQ(L"O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)",
                  insttest::securityText(installPath + L"zulplay.exe"));
    }

    // An installation of ours, taken over again with all it holds; a link
    // inside is neither changed nor followed.
    const std::wstring outside = temp.path() + L"outside";
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(outside + L"\\mine.txt", "mine"));
    bool unixLink = false;
    ASSERT_TRUE(testutil::makeLink(installPath + L"data\\elsewhere", outside, unixLink));
    ASSERT_TRUE(insttest::registerInstallation(installPath));
    seen = insttest::runInstallJob(model);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(100, seen.back().percent);
    const size_t items = insttest::payloadItems().size() + 3;  // the folder, "data", "fonts" and the files
    EXPECT_EQ(1, logs->count(installPath + L" taken over: " + protection + L", " + std::to_wstring(items) +
                             L" changed, 1 left as they are"));
    EXPECT_EQ("mine", testutil::readFile(outside + L"\\mine.txt"));

    // Someone else's folder of the product's name, with a launcher planted in it.
    const std::wstring others = temp.path() + L"Others\\ZUL\\";
    ASSERT_TRUE(CreateDirectoryW((temp.path() + L"Others").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(others.c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(others + L"zulplay.exe", "planted"));
    installPath = others + L"ZUL\\";
    model.setInstallPath(others);
    seen = insttest::runInstallJob(model);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(100, seen.back().percent);
    expectPayloadInstalled();
    EXPECT_EQ("planted", testutil::readFile(others + L"zulplay.exe"));
    EXPECT_EQ(1, logs->count(installPath + L" made with " + protection));

    // No access lists to give.
    class NoAccessLists : public SystemDriveInfo {
    public:
        bool keepsAccessLists(const std::wstring&) override { return false; }
    } fat;
    installPath = temp.path() + L"Fat\\ZUL\\";
    model.setInstallPath(installPath);
    model.setDriveInfoSource(&fat);
    seen = insttest::runInstallJob(model);
    model.setDriveInfoSource(nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(100, seen.back().percent);
    expectPayloadInstalled();
    EXPECT_EQ(1, logs->count(installPath + L" cannot be protected: its file system keeps no access lists"));
    EXPECT_EQ(0, logs->count(installPath + L" made with "));
}

// A folder that cannot be made the administrators' only stops the job with
// its own message before anything runs or is written.
TEST_F(InstallJobTest, FolderThatCannotBeProtectedStopsTheJobBeforeAnythingIsWritten)
{
    ASSERT_TRUE(testutil::writeFile(temp.path() + L"Games", "a file"));
    const std::vector<Progress> seen = insttest::runInstallJob(model);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(-1, seen.back().percent);
    EXPECT_EQ(L"install_failed_folder", seen.back().text);
    EXPECT_EQ(kInstallFolderNotProtected, model.errorCode());
    EXPECT_FALSE(logs->contains(L"kill progress"));
    EXPECT_EQ("a file", testutil::readFile(temp.path() + L"Games"));
    EXPECT_FALSE(insttest::regKeyExists(HKEY_CURRENT_USER, insttest::kProductKey));
}

TEST_F(InstallJobTest, LauncherThatCannotBeReplacedLeavesTheOldInstallationWhole)
{
    // Held open without delete sharing by no program of its name: it can be
    // neither renamed nor replaced, and stopping the launcher does not help.
    ASSERT_TRUE(CreateDirectoryW((temp.path() + L"Games").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(installPath.c_str(), nullptr));
    ASSERT_TRUE(insttest::registerInstallation(installPath));
    const std::wstring locked = installPath + L"zulplay.exe";
    ASSERT_TRUE(testutil::writeFile(locked, "old launcher"));
    ASSERT_TRUE(testutil::writeFile(installPath + L"zulplayuninst.exe", "old uninstaller"));
    HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);

    model.setInUseWait(500);
    const std::vector<Progress> seen = insttest::runInstallJob(model);
    CloseHandle(lock);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(-1, seen.back().percent);
    // The real cause, not a failed unpack.
    EXPECT_EQ(L"install_failed_in_use", seen.back().text);
    EXPECT_EQ(kInstallFilesInUse, model.errorCode());
    EXPECT_EQ(1, logs->count(L"try taskkill zulplay.exe"));
    EXPECT_EQ(0, logs->count(L"try  zip"));

    // Everything put back: the old programs, none of the new files, no
    // working files, no registration.
    EXPECT_EQ("old launcher", testutil::readFile(locked));
    EXPECT_EQ("old uninstaller", testutil::readFile(installPath + L"zulplayuninst.exe"));
    for (const auto& item : insttest::payloadItems()) {
        if (item.first != L"zulplay.exe" && item.first != L"zulplayuninst.exe") {
            EXPECT_FALSE(testutil::fileExists(installPath + item.first)) << testutil::narrow(item.first);
        }
    }
    for (const wchar_t* working : {L"~zul.stage", L"zulinst.journal"})
        EXPECT_FALSE(testutil::fileExists(installPath + working) || testutil::dirExists(installPath + working));
    EXPECT_FALSE(insttest::regKeyExists(HKEY_CURRENT_USER, insttest::kProductKey));
    // The installation was there before: its folder stays.
    EXPECT_TRUE(testutil::dirExists(installPath));
    // The held file's second name in the backups could not go while it was
    // held: the next run removes it.
    EXPECT_EQ(installtx::kRecoveryNone, installtx::recoverInterruptedInstall(installPath));
    EXPECT_FALSE(testutil::dirExists(installPath + L"~zul.backup"));
}

namespace {

// The machine's drives, but the first free-space answer is a terabyte: as
// if the drive filled up after the check.
class FillingDrives : public SystemDriveInfo {
public:
    bool freeBytes(const std::wstring& root, ULONGLONG& bytes) override
    {
        if (asked_++ > 0)
            return SystemDriveInfo::freeBytes(root, bytes);
        bytes = 1ull << 40;
        return true;
    }

private:
    int asked_ = 0;
};

}  // namespace

// On the world's small drive, filled up to a quarter MB: the check refuses
// before anything is written; and when the drive fills up during the unpack
// (its free space misread once here), no retry follows and what the run made goes.
// Either way the job names the lack of space and registers nothing.
TEST_F(InstallJobTest, FullDriveIsNamedAndKeepsNothing)
{
    const std::wstring drive = testutil::smallDrive();
    ASSERT_FALSE(drive.empty()) << "needs ZUL_WORLD_SMALL_DRIVE";
    testutil::DriveFiller filler(drive, 256 * 1024);
    ASSERT_TRUE(filler.filled());
    installPath = drive + L"Games\\ZUL\\";
    model.setInstallPath(installPath);
    auto expectNoSpace = [&](const std::vector<Progress>& seen) {
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(-1, seen.back().percent);
        EXPECT_EQ(L"install_failed_space", seen.back().text);
        EXPECT_EQ(kInstallNoSpace, model.errorCode());
        EXPECT_EQ(2u, model.spaceShortage().drive.size());
        EXPECT_GT(model.spaceShortage().needed, 2000000u);  // the payload's unpacked size
        EXPECT_LT(model.spaceShortage().free, 300u * 1024);
        const std::wstring line = L"not enough space on S:: " + std::to_wstring(model.spaceShortage().needed) +
                                  L" bytes needed, " + std::to_wstring(model.spaceShortage().free) + L" bytes free";
        EXPECT_TRUE(logs->contains(line)) << testutil::narrow(line);
        EXPECT_EQ(0, logs->count(L"try  zip"));
        EXPECT_FALSE(testutil::dirExists(drive + L"Games"));
        EXPECT_FALSE(insttest::regKeyExists(HKEY_CURRENT_USER, insttest::kProductKey));
        EXPECT_FALSE(insttest::regKeyExists(HKEY_LOCAL_MACHINE, insttest::kUninstallKey));
        for (const std::wstring& link : insttest::shortcutPaths())
            EXPECT_FALSE(testutil::fileExists(link)) << testutil::narrow(link);
    };

    expectNoSpace(insttest::runInstallJob(model));
    EXPECT_FALSE(logs->contains(L"kill progress"));  // refused before anything ran

    FillingDrives filling;
    model.setDriveInfoSource(&filling);
    const std::vector<Progress> seen = insttest::runInstallJob(model);
    model.setDriveInfoSource(nullptr);
    EXPECT_TRUE(logs->contains(L"kill progress"));
    EXPECT_EQ(1, logs->count(L"onResult "));
    expectNoSpace(seen);
}
