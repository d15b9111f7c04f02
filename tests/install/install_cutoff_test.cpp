// The launcher's self-update cut off at many points, as a power loss or the
// task manager would end it: the programs and the DLL stay whole, the
// launcher starts and finishes or rolls back the update, and the next update
// run completes it. A launcher that starts on a mixed set (it has loaded a
// library the update already replaced) ends up running one whole set. The old installation comes from an installer
// whose programs differ from the product's by a few bytes at their end.
#include <gtest/gtest.h>

#include <objbase.h>
#include <psapi.h>

#include "foundation/process.h"
#include "install/kxspace_model.h"
#include "install_test_util.h"
#include "installer_run.h"

namespace {

insttest::PayloadItems payloadOf(const std::wstring& installer)
{
    HMODULE image = LoadLibraryExW(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    insttest::PayloadItems items = insttest::payloadItems(image);
    if (image)
        FreeLibrary(image);
    return items;
}

std::string itemBytes(const insttest::PayloadItems& items, const std::wstring& name)
{
    for (const auto& item : items) {
        if (item.first == name)
            return item.second;
    }
    return std::string();
}

// The text as the log writes it (UTF-8), anywhere in the file.
bool fileHolds(const std::wstring& path, const std::wstring& text)
{
    std::string utf8;
    for (wchar_t c : text)
        utf8 += static_cast<char>(c);  // ASCII paths in these tests
    return testutil::readFile(path).find(utf8) != std::string::npos;
}

class InstallCutoffTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        insttest::removeInstallTraces();
        installPath = temp.path() + L"Games\\ZUL\\";
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"ZUL_TEST_CUT_AFTER", nullptr);
        killProgressByHandle(L"zulplay.exe");
        insttest::removeInstallTraces();
        CoUninitialize();
    }

    // Which set each program is: 'o' old, 'n' new, '-' missing, '?' cut or mixed bytes.
    std::string programSet()
    {
        std::string set;
        for (const wchar_t* name : kPrograms) {
            const std::wstring path = installPath + name;
            const std::string bytes = testutil::readFile(path);
            if (!testutil::fileExists(path))
                set += '-';
            else if (bytes == itemBytes(oldItems, name))
                set += 'o';
            else if (bytes == itemBytes(newItems, name))
                set += 'n';
            else
                set += '?';
        }
        return set;
    }

    const wchar_t* const kPrograms[3] = {L"zulplay.exe", L"zulplayuninst.exe", L"libcurl.dll"};
    testutil::TempDir temp;
    std::wstring installPath;
    insttest::PayloadItems oldItems, newItems;
};

TEST_F(InstallCutoffTest, UpdateCutOffAnywhereIsFinishedOrRolledBack)
{
    insttest::InstallerCopy oldInstaller(testutil::fromUnixPath(ZUL_OLD_INSTALLER));
    insttest::InstallerCopy newInstaller(testutil::fromUnixPath(ZUL_PRODUCT_INSTALLER));
    ASSERT_TRUE(oldInstaller.made() && newInstaller.made());
    oldItems = payloadOf(oldInstaller.exe());
    newItems = payloadOf(newInstaller.exe());
    ASSERT_FALSE(itemBytes(oldItems, L"zulplay.exe").empty());
    ASSERT_NE(itemBytes(oldItems, L"zulplay.exe"), itemBytes(newItems, L"zulplay.exe"));

    // Cut-offs over the whole range: through the bytes of the unpack, then
    // the steps that follow it (each file staged, the journal, each file
    // moved, two folders of the clean-up). Under emulated 32-bit Wine, one
    // point of each kind.
    const size_t files = newItems.size();
    size_t unpacked = 0;
    for (const auto& item : newItems)
        unpacked += item.second.size();
    auto bytes = [&](size_t n) { return "bytes:" + std::to_string(n); };
    auto steps = [&](size_t n) { return "files:" + std::to_string(n); };
    std::vector<std::string> points = {
        bytes(unpacked / 2),           // half unpacked
        steps(files),                  // staged, no journal yet
        steps(files + 1 + files / 2),  // the journal written, half moved
        steps(2 * files + 2),          // moved, stage gone
    };
    if (sizeof(void*) == 8) {
        for (size_t n : {unpacked / 4, unpacked * 3 / 4, unpacked - 1})
            points.push_back(bytes(n));
        for (size_t n : {files + 1, files + 2, 2 * files + 1})  // nothing moved, one moved, all moved
            points.push_back(steps(n));
    }
    const std::wstring folder = installPath.substr(0, installPath.size() - 1);
    for (const std::string& point : points) {
        SCOPED_TRACE(point);
        insttest::removeInstallTraces();
        const insttest::RunResult install = insttest::runInstaller(oldInstaller.exe(),
                                                                   L"from=install|path=" + temp.path() + L"Games");
        ASSERT_EQ(1u, install.exitCode);
        ASSERT_EQ("ooo", programSet());

        SetEnvironmentVariableW(L"ZUL_TEST_CUT_AFTER", testutil::widen(point.c_str()).c_str());
        const insttest::RunResult cut = insttest::runInstaller(newInstaller.exe(), L"from=update|path=" + folder);
        SetEnvironmentVariableW(L"ZUL_TEST_CUT_AFTER", nullptr);
        ASSERT_TRUE(cut.ended);
        EXPECT_EQ(77u, cut.exitCode);  // ended by the hook
        const std::string afterCut = programSet();
        EXPECT_EQ(std::string::npos, afterCut.find('?')) << afterCut;
        EXPECT_TRUE(testutil::fileExists(installPath + L"zulplay.exe"));

        // The launcher, old or new, carries the update on as it starts.
        const bool journal = testutil::fileExists(installPath + L"zulinst.journal");
        HANDLE launcher = utility::process::create(installPath + L"zulplay.exe", L"", false);
        ASSERT_TRUE(launcher != nullptr);
        const std::wstring log = installPath + L"log\\main.log";
        const std::wstring finished = L"finished the interrupted update of " + installPath;
        const std::wstring rolledBack = L"rolled back the interrupted update of " + installPath;
        if (journal) {
            EXPECT_TRUE(
                testutil::pumpUntil([&] { return fileHolds(log, finished) || fileHolds(log, rolledBack); }, 30000))
                << "the launcher's log:\n"
                << testutil::readFile(log);
        } else {
            EXPECT_TRUE(testutil::pumpUntil([&] { return fileHolds(log, L"zul start"); }, 30000));
        }
        TerminateProcess(launcher, 0);
        WaitForSingleObject(launcher, 5000);
        CloseHandle(launcher);
        const std::string recovered = programSet();
        EXPECT_TRUE(recovered == "ooo" || recovered == "nnn") << recovered;
        EXPECT_FALSE(testutil::fileExists(installPath + L"zulinst.journal"));

        // The next update run completes it.
        const insttest::RunResult again = insttest::runInstaller(newInstaller.exe(), L"from=update|path=" + folder);
        EXPECT_EQ(1u, again.exitCode);
        EXPECT_EQ("nnn", programSet());
        killProgressByHandle(L"zulplay.exe");
    }
}

// The ids of the running zulplay.exe processes.
std::vector<DWORD> launcherIds()
{
    std::list<utility::process::ProcessEntry> processes;
    utility::process::enumProcess(processes);
    std::vector<DWORD> ids;
    for (const auto& entry : processes) {
        if (_wcsicmp(entry.exeName.c_str(), L"zulplay.exe") == 0)
            ids.push_back(entry.id);
    }
    return ids;
}

// The files a process has loaded from below folder (lower case).
std::vector<std::wstring> modulesBelow(DWORD processId, const std::wstring& folder)
{
    std::vector<std::wstring> found;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return found;
    HMODULE modules[512];
    DWORD bytes = 0;
    if (EnumProcessModules(process, modules, sizeof(modules), &bytes)) {
        for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
            wchar_t name[MAX_PATH] = {0};
            if (GetModuleFileNameExW(process, modules[i], name, MAX_PATH) &&
                _wcsnicmp(name, folder.c_str(), folder.size()) == 0)
                found.push_back(name);
        }
    }
    CloseHandle(process);
    return found;
}

// The old launcher starts on a cut-off update whose new libcurl.dll is
// already in place: it has loaded the new library beside its own old image.
// Whether the journal says commit or rollback, the launcher carries it on,
// renames what it runs aside, and starts again from one whole set.
TEST_F(InstallCutoffTest, LauncherStartedOnAMixedSetRunsOneWholeSet)
{
    insttest::InstallerCopy oldInstaller(testutil::fromUnixPath(ZUL_OLD_INSTALLER));
    insttest::InstallerCopy newInstaller(testutil::fromUnixPath(ZUL_PRODUCT_INSTALLER));
    ASSERT_TRUE(oldInstaller.made() && newInstaller.made());
    oldItems = payloadOf(oldInstaller.exe());
    newItems = payloadOf(newInstaller.exe());
    for (const char* direction : {"commit", "rollback"}) {
        SCOPED_TRACE(direction);
        insttest::removeInstallTraces();
        const insttest::RunResult install = insttest::runInstaller(oldInstaller.exe(),
                                                                   L"from=install|path=" + temp.path() + L"Games");
        ASSERT_EQ(1u, install.exitCode);
        killProgressByHandle(L"zulplay.exe");
        ASSERT_EQ("ooo", programSet());

        // Cut off after the library moved: the programs still staged, each
        // old file kept in the backups under a second name.
        const std::wstring stage = installPath + L"~zul.stage\\";
        const std::wstring backup = installPath + L"~zul.backup\\";
        ASSERT_TRUE(CreateDirectoryW(stage.c_str(), nullptr) && CreateDirectoryW(backup.c_str(), nullptr));
        for (const wchar_t* name : kPrograms) {
            ASSERT_TRUE(CreateHardLinkW((backup + name).c_str(), (installPath + name).c_str(), nullptr));
            ASSERT_TRUE(testutil::writeFile(stage + name, itemBytes(newItems, name)));
        }
        ASSERT_TRUE(DeleteFileW((installPath + L"libcurl.dll").c_str()));
        ASSERT_TRUE(MoveFileW((stage + L"libcurl.dll").c_str(), (installPath + L"libcurl.dll").c_str()));
        ASSERT_TRUE(testutil::writeFile(installPath + L"zulinst.journal",
                                        std::string("zulinst journal 1\n") + direction +
                                            "\n= libcurl.dll\n= zulplay.exe\n= zulplayuninst.exe\nend\n"));
        ASSERT_EQ("oon", programSet());

        HANDLE first = utility::process::create(installPath + L"zulplay.exe", L"", false);
        ASSERT_TRUE(first != nullptr);
        const DWORD firstId = GetProcessId(first);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 60000));
        CloseHandle(first);
        // The one that runs now is another process, on the whole set.
        DWORD running = 0;
        const std::wstring log = installPath + L"log\\main.log";
        EXPECT_TRUE(testutil::pumpUntil(
            [&] {
                const std::vector<DWORD> ids = launcherIds();
                running = ids.size() == 1 && ids[0] != firstId ? ids[0] : 0;
                return running != 0 && fileHolds(log, L"zul start");
            },
            60000))
            << "the launcher's log:\n"
            << testutil::readFile(log);
        EXPECT_EQ(std::string(direction) == "commit" ? "nnn" : "ooo", programSet());
        EXPECT_TRUE(fileHolds(log, L"files this launcher runs were replaced: it starts again"));
        std::wstring lower = installPath;
        for (wchar_t& c : lower)
            c = towlower(c);
        const std::vector<std::wstring> loaded = modulesBelow(running, installPath);
        EXPECT_FALSE(loaded.empty());
        for (const std::wstring& module : loaded) {
            EXPECT_EQ(std::wstring::npos, module.find(L"~zul.backup")) << testutil::narrow(module);
        }
        killProgressByHandle(L"zulplay.exe");
    }
}

}  // namespace
