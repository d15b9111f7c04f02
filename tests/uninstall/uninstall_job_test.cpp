/*
 * Tests the uninstall job and its helper functions against an installation built by hand under a
 * temporary folder: files, product, uninstall and Run registry values, and shortcuts. The fixture
 * records every progress callback's percent, thread and cleaning state. runJob starts the job and
 * pumps messages until 100 arrives. The tests then check what is removed and what must stay: the
 * Downloads folder, another installation's Run value and a locked file. Free tests cover
 * isInstallFolder's refusals, language and silent-switch parsing, and deleteFileLater's deferred
 * delete.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <memory>
#include <vector>

#include "common/test_util.h"
#include "install/install_traces.h"
#include "uninstall/uninstall_model.h"

namespace {

using insttest::kProductKey;
using insttest::kRunKey;
using insttest::kUninstallKey;

// gtest's ASSERT macros only work in void functions, so this wrapper exists; a failed write
// returns from here only, and the calling test carries on.
void setString(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value)
{
    ASSERT_TRUE(insttest::writeRegString(root, key, name, value));
}

// Returns the Downloads folder without a trailing separator, and an empty string when the shell
// call fails; KF_FLAG_CREATE makes the folder if it is missing.
std::wstring downloadsFolder()
{
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &path)))
        return std::wstring();
    std::wstring folder = path;
    CoTaskMemFree(path);
    return folder;
}

// Only existence matters here; whatever value is read is thrown away.
bool valueExists(HKEY root, const wchar_t* key, const wchar_t* name)
{
    std::wstring value;
    return insttest::readRegString(root, key, name, value);
}

// An installation as the installer leaves it: files, registry values and shortcuts.
class UninstallJobTest : public testing::Test {
protected:
    // The singleton model keeps its callback, folder and delete-self flag between tests, so every
    // one of them is set again here. TearDown clears them afterwards.
    void SetUp() override
    {
        utility::init();
        ASSERT_TRUE(system_.made());
        logs_.reset(new insttest::LogCapture());
        // dir_.path() ends with a separator, so installDir_ also ends with one; later checks
        // depend on that trailing backslash.
        installDir_ = dir_.path() + L"Program Files\\ZUL\\";
        // CreateDirectoryW makes only the last level, so each parent is created before its child.
        CreateDirectoryW((dir_.path() + L"Program Files").c_str(), nullptr);
        CreateDirectoryW(installDir_.c_str(), nullptr);
        CreateDirectoryW((installDir_ + L"data").c_str(), nullptr);
        testutil::writeFile(installDir_ + L"data\\engine.bin", std::string(4096, 'e'));
        testutil::writeFile(installDir_ + L"host1.txt", "http://a/");
        // Both executables are copies of the test child program, so the launcher can really be
        // started and then killed.
        CopyFileW(childExe().c_str(), (installDir_ + L"zulplay.exe").c_str(), FALSE);
        CopyFileW(childExe().c_str(), (installDir_ + L"zulplayuninst.exe").c_str(), FALSE);

        setString(HKEY_CURRENT_USER, kProductKey, L"InstallDir", installDir_);
        setString(HKEY_CURRENT_USER, kProductKey, L"Version", L"1.0.0.1");
        setString(HKEY_CURRENT_USER, kProductKey, L"playerDir", installDir_);
        setString(HKEY_CURRENT_USER, kProductKey, L"Language", L"en");
        setString(HKEY_CURRENT_USER, kProductKey, L"pathDir", L"D:\\Games\\");
        setString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName", L"ZUL");
        // The Run value quotes the launcher path and adds an argument. The tests check that it
        // goes only when this path names the install folder.
        setString(HKEY_CURRENT_USER, kRunKey, L"ZUL", L"\"" + installDir_ + L"zulplay.exe\" autorun");

        // The install job's four shortcuts and the machine-wide ones of older installs.
        links_ = insttest::shortcutPaths();
        links_.push_back(insttest::shellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\ZUL.lnk");
        links_.push_back(insttest::shellFolder(CSIDL_COMMON_PROGRAMS) + L"\\ZUL.lnk");
        // The Programs group folder exists as it would after an install, and the first test
        // expects it to be gone afterwards.
        CreateDirectoryW(programsZul().c_str(), nullptr);
        for (const auto& link : links_)
            ASSERT_TRUE(testutil::writeFile(link, "link")) << testutil::narrow(link);

        model_ = KXSpaceModel::instance();
        model_->setStepPause(50);
        // Each call records the percent, the calling thread and isCleaning at that moment. The
        // first test uses these to check the thread and the order in which the flag is cleared.
        model_->setProgressCallback([this](int percent) {
            progress_.push_back(percent);
            progressThreads_.push_back(GetCurrentThreadId());
            cleaningSeen_.push_back(model_->isCleaning());
        });
        // Resets the flag so the first test's deleteSelfRequested check reflects only its own run.
        setDeleteSelfRequested(false);
    }

    void TearDown() override
    {
        // The worker is joined before the callback is cleared, so it cannot call a lambda that
        // captures this fixture after the fixture is gone.
        model_->joinWorker(5000);
        model_->setProgressCallback(nullptr);
        model_->setProgramFolder(L"");
        utility::uninit();
        logs_.reset();
        insttest::removeInstallTraces();
        // The shortcuts lie in shared shell folders outside dir_, so they must be deleted one by
        // one.
        for (const auto& link : links_)
            DeleteFileW(link.c_str());
    }

    static std::wstring programsZul() { return insttest::shellFolder(CSIDL_PROGRAMS) + L"\\ZUL"; }

    static std::wstring childExe() { return testutil::exeDir() + L"..\\zul_test_child.exe"; }

    // Returns false when startClean refuses. Otherwise it pumps messages for up to 30 s until the
    // last reported percent is 100. Progress arrives on this thread, so without the pumping the
    // wait would never end.
    bool runJob()
    {
        if (!model_->startClean())
            return false;
        return testutil::pumpUntil([this] { return !progress_.empty() && progress_.back() == 100; }, 30000);
    }

    // The firewall step's powershell is the recording stand-in.
    insttest::StandInSystemFolder system_;
    testutil::TempDir dir_;
    std::wstring installDir_;
    std::vector<std::wstring> links_;
    std::unique_ptr<insttest::LogCapture> logs_;
    // Points at the singleton, which the fixture does not own.
    KXSpaceModel* model_ = nullptr;
    std::vector<int> progress_;
    std::vector<DWORD> progressThreads_;
    std::vector<bool> cleaningSeen_;
};

TEST_F(UninstallJobTest, RemovesTheWholeInstallationWithItsRunValueAndFirewallRule)
{
    // The Run value names the folder in another spelling.
    std::wstring upper = installDir_;
    // CharUpperW on the string's buffer upper-cases it in place. The Run value must still be
    // recognised as naming this folder in spite of the different case.
    CharUpperW(&upper[0]);
    setString(HKEY_CURRENT_USER, kRunKey, L"ZUL", L"\"" + upper + L"ZULPLAY.EXE\" autorun");
    // A running launcher is stopped before its folder goes.
    PROCESS_INFORMATION info = {};
    STARTUPINFOW startup = {sizeof(startup)};
    std::wstring command = L"\"" + installDir_ + L"zulplay.exe\" sleep=60000";
    // CreateProcessW may write into the command line, which is why a mutable buffer is passed. The
    // thread handle is closed at once because only the process is waited on.
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    CloseHandle(info.hThread);

    model_->setProgramFolder(installDir_);
    EXPECT_FALSE(model_->isCleaning());
    ASSERT_TRUE(runJob());
    EXPECT_FALSE(model_->isCleaning());
    // The flag is true at 10, 60 and 80 and already false when 100 is reported.
    EXPECT_EQ(cleaningSeen_, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(removedInstallFolder(), installDir_);
    // The launcher was started with sleep=60000, so ending within 5 s means the job stopped it.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 5000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);

    EXPECT_EQ(progress_, (std::vector<int>{10, 60, 80, 100}));
    for (DWORD thread : progressThreads_)
        EXPECT_EQ(thread, GetCurrentThreadId());
    EXPECT_FALSE(testutil::dirExists(installDir_));
    // Only the ZUL folder goes; its parent stays.
    EXPECT_TRUE(testutil::dirExists(dir_.path() + L"Program Files"));
    for (const auto& link : links_)
        EXPECT_FALSE(testutil::fileExists(link)) << testutil::narrow(link);
    EXPECT_FALSE(testutil::dirExists(programsZul()));
    EXPECT_FALSE(insttest::regKeyExists(HKEY_CURRENT_USER, kProductKey));
    EXPECT_FALSE(insttest::regKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(valueExists(HKEY_CURRENT_USER, kRunKey, L"ZUL"));
    // Only the rules "ZUL" of this launcher, the path one PowerShell string.
    EXPECT_EQ(insttest::recordedCommandLines(system_.powershellRecord()),
              std::vector<std::wstring>{L"\"" + system_.powershellExe() +
                                        L"\" -NoProfile -NonInteractive Get-NetFirewallRule -DisplayName 'ZUL' "
                                        L"-ErrorAction SilentlyContinue | Where-Object { ($_ | "
                                        L"Get-NetFirewallApplicationFilter).Program -eq '" +
                                        installDir_ + L"zulplay.exe' } | Remove-NetFirewallRule"});
    EXPECT_TRUE(logs_->contains(L"KXSpaceModel::removeFirewallRule: remove firewall end 1"));
    EXPECT_TRUE(deleteSelfRequested());
    EXPECT_TRUE(logs_->contains(L"KXSpaceModel::threadClean: kill exe end"));
    EXPECT_TRUE(logs_->contains(L"KXSpaceModel::DeleteShortcutNew: DeleteShortcutNew end"));

    // The worker holds its finished run: a second start is refused.
    EXPECT_FALSE(model_->startClean());
}

// The user copied the launcher and the uninstaller into Downloads and runs
// the uninstaller there after the registry value is gone.
TEST_F(UninstallJobTest, ACopiedLauncherNeverTakesTheDownloadsFolderWithIt)
{
    // With InstallDir gone, only the launcher copy could make Downloads qualify as the install
    // folder.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kProductKey, L"InstallDir");
    const std::wstring downloads = downloadsFolder() + L"\\";
    ASSERT_TRUE(testutil::dirExists(downloads));
    const std::vector<std::wstring> files = {downloads + L"thesis.docx", downloads + L"zulplay.exe",
                                             downloads + L"zulplayuninst.exe"};
    testutil::writeFile(files[0], "precious");
    CopyFileW(childExe().c_str(), files[1].c_str(), FALSE);
    CopyFileW(childExe().c_str(), files[2].c_str(), FALSE);

    model_->setProgramFolder(downloads);
    ASSERT_TRUE(runJob());
    EXPECT_EQ(testutil::readFile(files[0]), "precious");
    for (const auto& file : files) {
        EXPECT_TRUE(testutil::fileExists(file)) << testutil::narrow(file);
        DeleteFileW(file.c_str());
    }
    // Downloads holds zulplay.exe and is still refused, so nothing in it is deleted.
    EXPECT_TRUE(logs_->contains(L"is not the install folder, it is left in place"));
    // Everything else of the installation still goes, but not what names a launcher.
    EXPECT_FALSE(insttest::regKeyExists(HKEY_CURRENT_USER, kProductKey));
    EXPECT_FALSE(testutil::fileExists(links_[0]));
    // The Run value names installDir_, not the folder being uninstalled, so it stays.
    EXPECT_TRUE(valueExists(HKEY_CURRENT_USER, kRunKey, L"ZUL"));
    // No PowerShell record means the firewall step never ran for the refused folder.
    EXPECT_FALSE(testutil::fileExists(system_.powershellRecord()));
}

// Another installation's Run value stays, even when its folder's name begins
// with this one's.
TEST_F(UninstallJobTest, ARunValueNamingAnotherFolderStays)
{
    // The name ZUL2 begins with ZUL. Comparing without the trailing separator would count it as
    // the same folder, so this value must survive.
    const std::wstring other = L"\"" + dir_.path() + L"Program Files\\ZUL2\\zulplay.exe\" autorun";
    setString(HKEY_CURRENT_USER, kRunKey, L"ZUL", other);
    model_->setProgramFolder(installDir_);
    ASSERT_TRUE(runJob());
    EXPECT_FALSE(testutil::dirExists(installDir_));
    std::wstring value;
    EXPECT_TRUE(insttest::readRegString(HKEY_CURRENT_USER, kRunKey, L"ZUL", value));
    EXPECT_EQ(value, other);
}

TEST_F(UninstallJobTest, ALockedFileIsSkippedAndTheJobGoesOn)
{
    // Share mode 0 keeps the file open with no sharing, so it cannot be deleted while the handle
    // is held.
    HANDLE locked = CreateFileW((installDir_ + L"data\\engine.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    testutil::writeFile(installDir_ + L"readonly.txt", "r");
    SetFileAttributesW((installDir_ + L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    model_->setProgramFolder(installDir_);
    ASSERT_TRUE(runJob());
    CloseHandle(locked);
    // The failed delete neither stops the job nor keeps it from reaching 100.
    EXPECT_EQ(progress_.back(), 100);
    EXPECT_TRUE(testutil::fileExists(installDir_ + L"data\\engine.bin"));
    EXPECT_FALSE(testutil::fileExists(installDir_ + L"host1.txt"));
    EXPECT_FALSE(testutil::fileExists(installDir_ + L"zulplay.exe"));
    EXPECT_FALSE(insttest::regKeyExists(HKEY_CURRENT_USER, kProductKey));
}

TEST(UninstallFolderCheck, OnlyTheRegisteredFolderOrOneHoldingTheLauncherQualifies)
{
    testutil::TempDir dir;
    // Drive roots and empty paths are refused even when they match the registered folder.
    EXPECT_FALSE(isInstallFolder(L"C:\\", L"C:\\"));
    EXPECT_FALSE(isInstallFolder(L"C:", L"C:"));
    EXPECT_FALSE(isInstallFolder(L"", L""));
    EXPECT_TRUE(isInstallFolder(dir.path(), dir.path()));
    std::wstring upper = dir.path();
    CharUpperW(&upper[0]);
    upper.pop_back();  // no trailing separator
    // Matching ignores case and a missing trailing separator: the registered path is upper-case
    // with its last backslash removed.
    EXPECT_TRUE(isInstallFolder(dir.path(), upper));
    // A different registered folder, with no launcher in this one, does not qualify.
    EXPECT_FALSE(isInstallFolder(dir.path(), L"D:\\Other\\"));
    testutil::writeFile(dir.file(L"zulplay.exe"), "MZ");
    // With nothing registered, a zulplay.exe inside is enough.
    EXPECT_TRUE(isInstallFolder(dir.path(), L""));
}

// Neither a copy of the launcher nor the registered "InstallDir" makes a user
// or system folder, nor a folder above one, the installation; a folder below
// them still qualifies.
TEST(UninstallFolderCheck, UserAndSystemFoldersAndTheirParentsAreRefused)
{
    insttest::LogCapture logs;
    const std::wstring profile = insttest::shellFolder(CSIDL_PROFILE);
    const std::wstring appData = insttest::shellFolder(CSIDL_APPDATA);
    // rfind drops the last path part, giving the parent of the roaming AppData folder and of the
    // profile folder. Folders above a protected one are refused too.
    std::vector<std::wstring> refused = {downloadsFolder(), appData.substr(0, appData.rfind(L'\\')),
                                         profile.substr(0, profile.rfind(L'\\'))};
    for (int csidl :
         {CSIDL_PROFILE, CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_MYMUSIC, CSIDL_MYPICTURES, CSIDL_MYVIDEO,
          CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_WINDOWS})
        refused.push_back(insttest::shellFolder(csidl));
    for (const std::wstring& folder : refused) {
        SCOPED_TRACE(testutil::narrow(folder));
        ASSERT_TRUE(testutil::dirExists(folder));
        const std::wstring launcher = folder + L"\\zulplay.exe";
        // The launcher makes each folder qualify unless it is refused. Writing into Program Files
        // and Windows needs rights the test must run with.
        ASSERT_TRUE(testutil::writeFile(launcher, "MZ"));
        // A forward slash and upper case give a second spelling of the same folder, which must
        // also be refused.
        std::wstring other = folder + L"/";  // another spelling of the same folder
        CharUpperW(&other[0]);
        const int before = logs.count(L"is or contains the user or system folder");
        EXPECT_FALSE(isInstallFolder(folder, L""));
        EXPECT_FALSE(isInstallFolder(other, L""));
        EXPECT_FALSE(isInstallFolder(folder, folder));  // registered as the install folder or not
        // Each of the three calls logs the refusal exactly once.
        EXPECT_EQ(before + 3, logs.count(L"is or contains the user or system folder"));
        DeleteFileW(launcher.c_str());
    }

    // A folder below Downloads is not protected itself, so a launcher there qualifies it.
    const std::wstring below = downloadsFolder() + L"\\ZUL";
    CreateDirectoryW(below.c_str(), nullptr);
    ASSERT_TRUE(testutil::writeFile(below + L"\\zulplay.exe", "MZ"));
    EXPECT_TRUE(isInstallFolder(below, L""));
    testutil::removeTree(below);
}

TEST(UninstallStartup, SilentSwitchAndRegistryLanguage)
{
    KXSpaceModel* model = KXSpaceModel::instance();
    // With no product key there is no registered language, so the defaults en and en_US apply.
    RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
    model->loadLanguage();
    EXPECT_EQ(model->language(), L"en");
    EXPECT_EQ(model->profile().locale, L"en_US");
    setString(HKEY_CURRENT_USER, kProductKey, L"Language", L"tw");
    EXPECT_EQ(model->readRegistryLanguage(), L"tw");
    RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);

    // These two cases show the switch is matched case-sensitively and found anywhere in the
    // command line.
    model->parseCommandLine(L"\"C:\\x\\zulplayuninst.exe\" --PLAYERUNINSTALL");
    EXPECT_FALSE(model->silent());
    model->parseCommandLine(L"\"C:\\x\\zulplayuninst.exe\" x--playeruninstallx");
    EXPECT_TRUE(model->silent());
}

TEST(UninstallDeleteSelf, TheCommandDeletesAnExecutableWhosePathHasBlanks)
{
    testutil::TempDir dir;
    std::wstring folder = dir.path() + L"Program Files (x86)\\Z U L\\";
    CreateDirectoryW((dir.path() + L"Program Files (x86)").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring target = folder + L"zul play uninst.exe";
    // The test passes only if this file survives, which shows the target path reaches the delete
    // command intact despite its blanks.
    std::wstring bystander = dir.path() + L"Program.txt";  // what an unquoted "del" would hit
    testutil::writeFile(target, "MZ");
    testutil::writeFile(bystander, "keep");
    ASSERT_TRUE(deleteFileLater(target));
    // The delete happens later in another process, so the test polls for up to 20 s.
    EXPECT_TRUE(testutil::pumpUntil([&] { return !testutil::fileExists(target); }, 20000));
    EXPECT_TRUE(testutil::fileExists(bystander));
}

// The system folder's interpreter, told to skip the user's AutoRun command,
// which would otherwise run with the uninstaller's administrator rights.
TEST(UninstallDeleteSelf, TheInterpreterIsStartedWithoutTheUsersAutoRun)
{
    testutil::TempDir system, dir;
    const std::wstring interpreter = system.file(L"cmd.exe");
    // The system folder's cmd.exe is a copy of the recording program, which writes its command
    // line to cmd.cmdline.txt.
    ASSERT_TRUE(CopyFileW((testutil::exeDir() + L"powershell.exe").c_str(), interpreter.c_str(), FALSE));
    const std::wstring target = dir.file(L"zulplayuninst.exe");
    testutil::writeFile(target, "MZ");
    {
        // The variable is set only while deleteFileLater starts the interpreter.
        testutil::ScopedEnvironmentVariable standIns(L"ZUL_TEST_SYSTEM_DIR", system.path());
        ASSERT_TRUE(deleteFileLater(target));
    }
    const std::wstring record = system.file(L"cmd.cmdline.txt");
    ASSERT_TRUE(testutil::pumpUntil([&] { return testutil::fileExists(record); }, 20000));
    const std::vector<std::wstring> lines = insttest::recordedCommandLines(record);
    ASSERT_EQ(1u, lines.size());
    // The line must begin with the quoted interpreter path followed by /D, which makes cmd skip
    // AutoRun commands.
    EXPECT_EQ(0u, lines[0].find(L"\"" + interpreter + L"\" /D /c ")) << testutil::narrow(lines[0]);
}

// The install folder goes after the executable only when nothing else is left in it.
TEST(UninstallDeleteSelf, TheFolderGoesWithTheExecutableOnlyWhenItIsLeftEmpty)
{
    testutil::TempDir dir;
    const std::wstring emptied = dir.path() + L"Z U L\\";
    const std::wstring kept = dir.path() + L"kept\\";
    CreateDirectoryW(emptied.c_str(), nullptr);
    CreateDirectoryW(kept.c_str(), nullptr);
    testutil::writeFile(emptied + L"zulplayuninst.exe", "MZ");
    testutil::writeFile(kept + L"zulplayuninst.exe", "MZ");
    testutil::writeFile(kept + L"saved game.dat", "keep");
    // The second argument names a folder that is removed after the executable, but only when
    // nothing else is left in it.
    ASSERT_TRUE(deleteFileLater(emptied + L"zulplayuninst.exe", emptied));
    ASSERT_TRUE(deleteFileLater(kept + L"zulplayuninst.exe", kept));
    EXPECT_TRUE(testutil::pumpUntil([&] { return !testutil::dirExists(emptied); }, 20000));
    // In kept only the executable goes; the saved game keeps the folder alive.
    EXPECT_TRUE(testutil::pumpUntil([&] { return !testutil::fileExists(kept + L"zulplayuninst.exe"); }, 20000));
    EXPECT_TRUE(testutil::fileExists(kept + L"saved game.dat"));
}

}  // namespace
