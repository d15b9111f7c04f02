// The launcher's package jobs as its user meets them: the real zulplay.exe in
// a fresh folder, its documents and packages on the local test server, its
// windows driven by real input. The game-folder dialog of a test build takes
// its answer from the file named by ZUL_TEST_FOLDER_CHOICE (the dialog itself
// is the system's). The emulator's programs in the package are the recording
// stand-in (tests/install/recording_standin.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "common/test_util.h"
#include "common/ui_driver.h"
#include "foundation/product.h"
#include "launcher_test_util.h"

using launchertest::TestServer;
using launchertest::click;
using uidriver::ControlInfo;

namespace {

const wchar_t kFrameClass[] = L"KXZULMainFrame";
const wchar_t kSetupClass[] = L"KXZulSetupFrame";
const DWORD kJobMs = 180000;  // a whole package job, also under emulated 32-bit Wine

std::wstring fixture(const std::wstring& name) { return testutil::exeDir() + L"zulplay_fixture\\" + name; }

bool contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

size_t countOf(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

void deleteStoredGameFolder()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, product::kRegistryKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"pathDir");
        RegCloseKey(key);
    }
}

std::wstring storedGameFolder()
{
    wchar_t data[1024] = {0};
    DWORD size = sizeof(data) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, product::kRegistryKey, L"pathDir", RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return std::wstring();
    return data;
}

size_t fileSize(const std::wstring& path) { return testutil::readFile(path).size(); }

// The programs and libraries directly in the folder that hold no byte.
std::wstring emptyPrograms(const std::wstring& folder)
{
    std::wstring empty;
    for (const wchar_t* pattern : {L"*.exe", L"*.dll"}) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (found.nFileSizeLow == 0 && found.nFileSizeHigh == 0)
                empty += std::wstring(found.cFileName) + L" ";
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return empty;
}

size_t filesIn(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    size_t files = 0;
    do {
        files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// The files of the test package (program.cmake), below the game folder.
const wchar_t* const kPackageFiles[] = {L"playerversion", L"data\\appversion1000", L"vm\\disk.img",
                                        L"zulclient.exe", L"zulrepairer.exe",      L"driverconfig.exe"};

// What an unpack leaves in the game folder only when it has not ended well:
// programs' parts, its record and the record's temporary file.
std::wstring unpackLeftovers(const std::wstring& game)
{
    std::wstring left;
    for (const wchar_t* pattern : {L"*.zul~*", L"data\\*.zul~*", L"vm\\*.zul~*", L"playerunpack*"}) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((game + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            left += std::wstring(found.cFileName) + L" ";
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return left;
}

bool folderIsEmpty(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool empty = true;
    do {
        empty = empty && (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return empty;
}

// One launcher in a fresh folder (or in the one given, removed with it), with
// settings that let its close button end it.
class LauncherFolder {
public:
    explicit LauncherFolder(const std::wstring& folder = std::wstring()) : own_(!folder.empty())
    {
        root_ = own_ ? folder : temp_.path();
        CreateDirectoryW(root_.c_str(), nullptr);
        for (const wchar_t* name : {L"zulplay.exe", L"libcurl.dll", L"crashreport.dll"})
            CopyFileW(fixture(name).c_str(), (root_ + name).c_str(), FALSE);
        testutil::writeFile(root_ + L"config.data", "autorun=0|existgame=1|minbyclose=0|configversion=1000");
        CreateDirectoryW(game().c_str(), nullptr);
        SetEnvironmentVariableW(L"ZUL_TEST_FOLDER_CHOICE", (root_ + L"choice.txt").c_str());
    }
    ~LauncherFolder()
    {
        SetEnvironmentVariableW(L"ZUL_TEST_FOLDER_CHOICE", nullptr);
        endStandIns();
        if (own_)
            testutil::removeTree(root_);
    }
    std::wstring app() const { return root_; }
    std::wstring game() const { return root_ + L"game\\"; }
    std::wstring exe() const { return root_ + L"zulplay.exe"; }
    std::wstring log() const { return testutil::widen(testutil::readFile(root_ + L"log\\main.log")); }
    bool waitForLog(const std::wstring& text, DWORD ms = 30000) const
    {
        return testutil::pumpUntil([&] { return contains(log(), text); }, ms);
    }
    // The folder the next game-folder dialog answers with (made, as a chosen folder is).
    void choose(const std::wstring& folder) const
    {
        CreateDirectoryW(folder.c_str(), nullptr);
        testutil::writeFile(root_ + L"choice.txt", testutil::narrow(folder));
    }

    // Ends every process started from below the folder, the launcher and
    // stand-ins left waiting (a repair tool that hangs) alike.
    void endStandIns() const
    {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry = {sizeof(entry)};
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                         entry.th32ProcessID);
            if (!process)
                continue;
            wchar_t path[MAX_PATH] = {0};
            DWORD length = MAX_PATH;
            if (QueryFullProcessImageNameW(process, 0, path, &length) &&
                _wcsnicmp(path, app().c_str(), app().size()) == 0) {
                TerminateProcess(process, 1);
                WaitForSingleObject(process, 5000);
            }
            CloseHandle(process);
        }
        CloseHandle(snapshot);
    }

private:
    testutil::TempDir temp_;
    bool own_;
    std::wstring root_;
};

class ZulplayJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.available()) << "run through tests/tools/with_http_server.sh";
        // The package's tools run elevated only under a trusted root.
        ASSERT_TRUE(launchertest::trustTestPublisher());
        server.reset();
        // The game folder is <app dir>game\ only while the registry names none.
        deleteStoredGameFolder();
        SetEnvironmentVariableW(L"ZUL_TEST_HOST", server.url("/f").c_str());
        player = testutil::readFile(fixture(L"player.7z"));
        ASSERT_GT(player.size(), 100000u);
        ASSERT_TRUE(server.put("pkg/player.7z", player));
        ASSERT_TRUE(server.put("pkg/player_nodata.7z", player));
        putConfig(1000);
    }
    void TearDown() override { deleteStoredGameFolder(); }

    void putConfig(int playerMinVersion)
    {
        ASSERT_TRUE(server.put("zul/config_sea.data",
                               "{\"appminversion\": 1000, \"playerminversion\": " + std::to_string(playerMinVersion) +
                                   ", \"playerurl\": \"" + server.narrowUrl("/f/pkg/player_nodata.7z") +
                                   "\", \"version\": 1000}"));
    }
    // The package description: "sea" with the package's address and, when
    // given, its version text.
    void putDescription(const std::string& pathAndQuery, const std::string& version)
    {
        const std::string shown = version.empty() ? "" : ", \"vershow\": \"" + version + "\"";
        ASSERT_TRUE(
            server.put("zul/kxzulx", "{\"sea\": {\"url\": \"" + server.narrowUrl(pathAndQuery) + "\"" + shown + "}}"));
    }
    // Starts the launcher and waits for its window with the configuration applied.
    static HWND start(uidriver::Program& launcher, const LauncherFolder& folder)
    {
        HWND window = uidriver::waitForWindow(kFrameClass, launcher.pid(), 60000);
        EXPECT_NE(nullptr, window);
        EXPECT_TRUE(folder.waitForLog(L"local config version"));
        EXPECT_TRUE(folder.waitForLog(L"screenX:"));
        EXPECT_TRUE(uidriver::waitForControl(
                        window, L"startBtn", [](const ControlInfo& c) { return c.visible; }, 30000)
                        .visible);
        return window;
    }
    static ControlInfo waitForStart(HWND window, const std::wstring& text, DWORD ms = kJobMs)
    {
        return uidriver::waitForControl(
            window, L"startBtn", [&](const ControlInfo& c) { return c.visible && c.enabled && c.text == text; }, ms);
    }
    // The launcher's message box shows expected: kept as a screenshot named
    // shot, then closed.
    static void expectNotice(uidriver::Program& launcher, const std::wstring& expected, const std::wstring& shot)
    {
        HWND box = uidriver::waitForWindow(L"MessageBoxWindow", launcher.pid(), kJobMs);
        ASSERT_NE(nullptr, box);
        const std::wstring text = uidriver::waitForControl(
                                      box, L"descriptlabel", [&](const ControlInfo& c) { return c.text == expected; },
                                      20000)
                                      .text;
        EXPECT_EQ(testutil::narrow(expected), testutil::narrow(text));
        testutil::pumpFor(300);  // the box painted
        uidriver::screenshot(nullptr, shot);
        click(box, L"closebtn");
        ASSERT_TRUE(testutil::pumpUntil([&] { return !IsWindow(box); }, 20000));
    }
    static void close(HWND window, uidriver::Program& launcher)
    {
        click(window, L"closebtn");
        EXPECT_TRUE(launcher.waitForExit(30000));
    }

    TestServer server;
    std::string player;
};

}  // namespace

TEST_F(ZulplayJobs, GameFolderChangedInSettingsStopsTheJob)
{
    LauncherFolder folder;
    uidriver::Program launcher(folder.exe(), L"");
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);

    // The main window's folder button: a folder named like a game folder is taken as it is.
    const std::wstring first = folder.app() + L"Games\\";
    folder.choose(folder.app() + L"Games");
    click(window, L"chanagePathBtn");
    EXPECT_EQ(first, uidriver::waitForControl(
                         window, L"pathEdit", [&](const ControlInfo& c) { return c.text == first; }, 20000)
                         .text);
    EXPECT_EQ(first, storedGameFolder());
    EXPECT_TRUE(folder.waitForLog(L"folder dialog at [" + folder.game() + L"]"));

    // A slow download into the first folder's job ...
    putDescription("/f/pkg/player.7z?chunk=2048&trickle=100", "7.0");
    click(window, L"startBtn");
    ASSERT_TRUE(
        uidriver::waitForControl(
            window, L"downloadLabel", [](const ControlInfo& c) { return c.visible && contains(c.text, L"KB/"); }, 60000)
            .visible);

    // ... is stopped by a folder chosen in the settings window: the first
    // page again, the new folder from the registry, Start enabled.
    const std::wstring second = folder.app() + L"zone\\ZUL\\";
    folder.choose(folder.app() + L"zone");
    click(window, L"setupBtn");
    HWND setup = uidriver::waitForWindow(kSetupClass, launcher.pid(), 20000);
    ASSERT_NE(nullptr, setup);
    click(setup, L"chanagePathBtn");
    ControlInfo path = uidriver::waitForControl(
        window, L"pathEdit", [&](const ControlInfo& c) { return c.visible && c.text == second; }, 20000);
    EXPECT_TRUE(path.visible) << testutil::narrow(path.text);
    EXPECT_EQ(second, path.text);
    EXPECT_EQ(second, uidriver::waitForControl(
                          setup, L"pathEdit", [&](const ControlInfo& c) { return c.text == second; }, 20000)
                          .text);
    EXPECT_EQ(second, storedGameFolder());
    EXPECT_TRUE(uidriver::waitForControl(
                    window, L"startBtn", [](const ControlInfo& c) { return c.enabled; }, 20000)
                    .enabled);
    EXPECT_TRUE(folder.waitForLog(L"game folder changed during a job: job stopped"));

    // Nothing lands in either folder after the change.
    const std::wstring partial = folder.app() + L"zulen_7.0.7z.tmp";
    const size_t stopped = fileSize(partial);
    ASSERT_GT(stopped, 0u);
    ASSERT_LT(stopped, player.size());
    testutil::pumpFor(1500);
    EXPECT_EQ(stopped, fileSize(partial)) << "the download went on after the change";
    EXPECT_TRUE(folderIsEmpty(first));
    EXPECT_TRUE(folderIsEmpty(second));
    EXPECT_FALSE(contains(folder.log(), L"did not stop within"));

    // Start again: the job resumes the package and unpacks into the new folder only.
    click(setup, L"closebtn");
    ASSERT_TRUE(testutil::pumpUntil([&] { return !IsWindow(setup); }, 20000));
    putDescription("/f/pkg/player.7z", "7.0");
    click(window, L"startBtn");
    EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
    EXPECT_EQ("bytes=" + std::to_string(stopped) + "-", server.header("/f/pkg/player.7z", "Range"));
    EXPECT_TRUE(testutil::fileExists(second + L"zulclient.exe"));
    EXPECT_TRUE(testutil::fileExists(second + L"zulrepairer.cmdline.txt"));
    EXPECT_TRUE(folderIsEmpty(first));
    close(window, launcher);
}

TEST_F(ZulplayJobs, ClosingDuringTheRepairToolEndsTheLauncherAtOnce)
{
    LauncherFolder folder;
    // The repair tool hangs well past the launcher's wait for its worker.
    testutil::writeFile(folder.game() + L"zulrepairer.wait.txt", "120000");
    putDescription("/f/pkg/player.7z", "8.0");
    uidriver::Program launcher(folder.exe(), L"");
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);

    click(window, L"startBtn");
    ASSERT_TRUE(
        testutil::pumpUntil([&] { return testutil::fileExists(folder.game() + L"zulrepairer.cmdline.txt"); }, kJobMs));
    close(window, launcher);
    const std::wstring log = folder.log();
    EXPECT_TRUE(contains(log, L"stopped while the repair tool runs"));
    EXPECT_FALSE(contains(log, L"did not stop within")) << "the worker was cut off";
    EXPECT_TRUE(contains(log, L"kxyun end"));
    EXPECT_FALSE(testutil::fileExists(folder.game() + L"driverconfig.cmdline.txt"));
}

// A close while the emulator's programs are being stopped, one of which does
// not end when told to (the longest-waited one, whose wait is longer than
// the launcher's wait for its worker), ends the worker within that wait: the
// log never shows it terminated, and nothing after the stop runs.
TEST_F(ZulplayJobs, ClosingWhileAnEmulatorProgramWillNotEndEndsTheWorkerInTime)
{
    LauncherFolder folder;
    putDescription("/f/pkg/player.7z", "8.0");
    const std::wstring emulator = folder.game() + L"TarnhubHeadless.exe";
    ASSERT_TRUE(CopyFileW(fixture(L"zul_test_child.exe").c_str(), emulator.c_str(), FALSE));
    uidriver::Program running(emulator, L"sleep=120000");
    // In this test build the launcher then leaves the programs it stops running.
    SetEnvironmentVariableW(L"ZUL_TEST_PROCESSES_IGNORE_END", L"1");
    uidriver::Program launcher(folder.exe(), L"");
    SetEnvironmentVariableW(L"ZUL_TEST_PROCESSES_IGNORE_END", nullptr);
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);

    click(window, L"startBtn");
    ASSERT_TRUE(folder.waitForLog(L"stopping " + emulator, kJobMs));
    testutil::pumpFor(500);
    const DWORD closed = GetTickCount();
    close(window, launcher);
    printf("the launcher ended %lu ms after its close button\n", static_cast<unsigned long>(GetTickCount() - closed));
    const std::wstring log = folder.log();
    EXPECT_TRUE(contains(log, L"stopped while waiting for TarnhubHeadless.exe"));
    EXPECT_FALSE(contains(log, L"did not stop within")) << "the worker was cut off";
    EXPECT_TRUE(contains(log, L"kxyun end"));
    EXPECT_FALSE(testutil::fileExists(folder.game() + L"zulrepairer.cmdline.txt"));
}

// A close while the server holds the package download (its first block came,
// nothing since) stops the download at once: the worker is never ended by
// force, and the launcher ends.
TEST_F(ZulplayJobs, ClosingWhileTheServerHoldsTheDownloadStopsItAtOnce)
{
    LauncherFolder folder;
    putDescription("/f/pkg/player.7z?chunk=4096&trickle=10&hold=1", "8.0");
    uidriver::Program launcher(folder.exe(), L"");
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);

    click(window, L"startBtn");
    const std::wstring partial = folder.app() + L"zulen_8.0.7z.tmp";
    ASSERT_TRUE(testutil::pumpUntil([&] { return fileSize(partial) > 0; }, kJobMs));
    testutil::pumpFor(500);
    const DWORD closed = GetTickCount();
    close(window, launcher);
    printf("the launcher ended %lu ms after its close button\n", static_cast<unsigned long>(GetTickCount() - closed));
    EXPECT_TRUE(server.release("/f/pkg/player.7z"));
    const std::wstring log = folder.log();
    EXPECT_TRUE(contains(log, L"package download stopped"));
    EXPECT_FALSE(contains(log, L"did not stop within")) << "the worker was cut off";
    EXPECT_TRUE(contains(log, L"kxyun end"));
}

TEST_F(ZulplayJobs, EmulatorPackageFromEachSource)
{
    LauncherFolder folder;
    // The driver tool the first job starts is still running when the second
    // unpacks over it.
    const std::wstring driverWait = folder.game() + L"driverconfig.wait.txt";
    testutil::writeFile(driverWait, "60000");
    // A description without a version text: the package is named 1.0.
    putDescription("/f/pkg/player.7z", "");
    uidriver::Program launcher(folder.exe(), L"");
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);
    click(window, L"startBtn");
    EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
    EXPECT_TRUE(folder.waitForLog(L"download url " + server.url("/f/pkg/player.7z") + L" 1.0"));
    EXPECT_TRUE(testutil::readFile(folder.app() + L"zulen_1.0.7z") == player);
    EXPECT_EQ(1, server.count("/f/pkg/player.7z"));

    // A package of the described version already in the folder is unpacked
    // without a download (its address has nothing to give).
    testutil::writeFile(folder.app() + L"zulen_9.0.7z", player);
    putDescription("/f/pkg/absent.7z", "9.0");
    DeleteFileW((folder.game() + L"zulclient.exe").c_str());
    click(window, L"startBtn");
    ASSERT_TRUE(testutil::pumpUntil([&] { return countOf(folder.log(), L"start run repair") == 2; }, kJobMs))
        << "the launcher's log ends with:\n"
        << testutil::narrow(folder.log().substr(folder.log().size() > 4000 ? folder.log().size() - 4000 : 0));
    EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
    EXPECT_TRUE(testutil::fileExists(folder.game() + L"zulclient.exe"));
    EXPECT_EQ(0, server.count("/f/pkg/absent.7z"));
    EXPECT_TRUE(contains(folder.log(), L"stopping " + folder.game() + L"driverconfig.exe"));
    DeleteFileW(driverWait.c_str());
    close(window, launcher);

    // The emulator older than the remote minimum: Start fetches the package
    // from the configuration's player address, without asking for a description.
    putConfig(2000);
    const int descriptions = server.count("/f/zul/kxzulx");
    uidriver::Program again(folder.exe(), L"");
    window = start(again, folder);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(L"Update", waitForStart(window, L"Update", 30000).text);
    click(window, L"startBtn");
    ASSERT_TRUE(folder.waitForLog(L"start run repair", kJobMs));
    EXPECT_EQ(L"Update", waitForStart(window, L"Update").text);
    EXPECT_TRUE(contains(folder.log(), L"download url " + server.url("/f/pkg/player_nodata.7z") + L" 1.0"));
    EXPECT_FALSE(contains(folder.log(), L"get Player url"));
    EXPECT_EQ(descriptions, server.count("/f/zul/kxzulx"));
    EXPECT_EQ(1, server.count("/f/pkg/player_nodata.7z"));
    close(window, again);
}

// The game folder is one a standard user may write to, and the launcher
// unpacks into it with administrator rights. A link planted where the package
// puts a folder (vm) or a file (playerversion): the unpack refuses it, names
// it in the log, and nothing outside the game folder changes.
TEST_F(ZulplayJobs, LinksPlantedInTheGameFolderReachNothingOutside)
{
    LauncherFolder folder;
    testutil::TempDir elsewhere;
    const std::wstring outside = elsewhere.file(L"outside");
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(outside + L"\\disk.img", "outside"));
    ASSERT_TRUE(testutil::writeFile(outside + L"\\victim", "victim"));
    putDescription("/f/pkg/player.7z", "8.0");
    const std::pair<const wchar_t*, std::wstring> links[] = {{L"vm", outside},
                                                             {L"playerversion", outside + L"\\victim"}};
    for (const auto& link : links) {
        SCOPED_TRACE(testutil::narrow(link.first));
        const std::wstring planted = folder.game() + link.first;
        ASSERT_TRUE(testutil::runUnix("ln -s", link.second, planted, true));
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        click(window, L"startBtn");
        HWND box = uidriver::waitForWindow(L"MessageBoxWindow", launcher.pid(), kJobMs);
        ASSERT_NE(nullptr, box);
        EXPECT_TRUE(folder.waitForLog(planted + L" refused: it "));
        click(box, L"closebtn");
        ASSERT_TRUE(testutil::pumpUntil([&] { return !IsWindow(box); }, 20000));
        close(window, launcher);
        EXPECT_EQ("outside", testutil::readFile(outside + L"\\disk.img"));
        EXPECT_EQ("victim", testutil::readFile(outside + L"\\victim"));
        EXPECT_TRUE(testutil::runUnix("rm -f", planted, planted, false));
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((outside + L"\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    size_t entries = 0;
    do {
        entries++;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(4u, entries) << "the outside folder holds more than . .. disk.img victim";
}

// The repair tool and the driver set-up start with administrator rights from
// the game folder: a library planted beside them, a ".local" folder that
// would redirect their libraries and a manifest go before they start. A
// library in another folder and a text beside them stay: no start loads them.
TEST_F(ZulplayJobs, ALibraryPlantedBesideTheRepairToolGoesBeforeItStarts)
{
    LauncherFolder folder;
    putDescription("/f/pkg/player.7z", "8.0");
    const std::wstring game = folder.game();
    const std::wstring planted[] = {game + L"version.dll", game + L"zulrepairer.exe.local\\comctl32.dll",
                                    game + L"driverconfig.exe.manifest"};
    const std::wstring kept[] = {game + L"sub\\other.dll", game + L"notes.txt"};
    ASSERT_TRUE(CreateDirectoryW((game + L"zulrepairer.exe.local").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((game + L"sub").c_str(), nullptr));
    for (const std::wstring& path : planted)
        ASSERT_TRUE(testutil::writeFile(path, "planted"));
    for (const std::wstring& path : kept)
        ASSERT_TRUE(testutil::writeFile(path, "kept"));
    uidriver::Program launcher(folder.exe(), L"");
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);
    click(window, L"startBtn");
    EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
    EXPECT_TRUE(testutil::fileExists(game + L"zulrepairer.cmdline.txt"));
    // The driver set-up is not waited for.
    EXPECT_TRUE(testutil::pumpUntil([&] { return testutil::fileExists(game + L"driverconfig.cmdline.txt"); }, 20000));
    EXPECT_TRUE(folder.waitForLog(game + L"version.dll is not in the package "));
    for (const std::wstring& path : planted)
        EXPECT_FALSE(testutil::fileExists(path)) << testutil::narrow(path);
    EXPECT_FALSE(testutil::dirExists(game + L"zulrepairer.exe.local"));
    for (const std::wstring& path : kept)
        EXPECT_EQ("kept", testutil::readFile(path)) << testutil::narrow(path);
    close(window, launcher);
}

// The launcher ended during the first unpack, during an update's unpack,
// between an unpack and its repair, and closed during an update's unpack:
// each time the next start offers the update, unpacks the kept package again
// without downloading it, repairs, and only then offers "Play".
TEST_F(ZulplayJobs, UnfinishedUnpackIsFinishedAtTheNextStart)
{
    LauncherFolder folder;
    putDescription("/f/pkg/player.7z", "8.0");
    const std::wstring repairRecord = folder.game() + L"zulrepairer.cmdline.txt";
    // Starts the launcher after a cut-off: the update, the kept package, the repair, "Play".
    auto finish = [&](const std::string& packagePath) {
        SCOPED_TRACE(packagePath);
        const int downloads = server.count(packagePath);
        DeleteFileW(repairRecord.c_str());
        EXPECT_TRUE(testutil::fileExists(folder.game() + L"playerunpack"));
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        ASSERT_EQ(L"Update", waitForStart(window, L"Update", 30000).text);
        click(window, L"startBtn");
        EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
        // The log holds this start alone.
        EXPECT_TRUE(folder.waitForLog(L"unpacked again from the kept package", 5000));
        EXPECT_EQ(downloads, server.count(packagePath));
        EXPECT_TRUE(testutil::fileExists(repairRecord));
        EXPECT_GT(fileSize(folder.game() + L"zulclient.exe"), 0u);
        close(window, launcher);
    };
    // Ends the launcher while it writes the disk image, the largest item.
    auto cutOffDuringUnpack = [&] {
        testutil::ScopedEnvironmentVariable endAt(L"ZUL_TEST_END_UNPACK_AT", L"vm/disk.img");
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        click(window, L"startBtn");
        DWORD exitCode = 0;
        ASSERT_TRUE(launcher.waitForExit(kJobMs, &exitCode));
        EXPECT_EQ(9u, exitCode);
        EXPECT_EQ(L"", emptyPrograms(folder.game()));
    };

    // The first unpack.
    cutOffDuringUnpack();
    EXPECT_EQ(1, server.count("/f/pkg/player.7z"));
    finish("/f/pkg/player.7z");

    // An update's unpack (the emulator found older than the remote minimum).
    testutil::writeFile(folder.game() + L"playerversion", "900");
    cutOffDuringUnpack();
    EXPECT_EQ(1, server.count("/f/pkg/player_nodata.7z"));
    finish("/f/pkg/player_nodata.7z");

    // After the unpack, while the repair tool runs.
    testutil::writeFile(folder.game() + L"playerversion", "900");
    testutil::writeFile(folder.game() + L"zulrepairer.wait.txt", "120000");
    DeleteFileW(repairRecord.c_str());
    {
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        click(window, L"startBtn");
        ASSERT_TRUE(testutil::pumpUntil([&] { return testutil::fileExists(repairRecord); }, kJobMs));
        folder.endStandIns();
        ASSERT_TRUE(launcher.waitForExit(10000));
    }
    EXPECT_EQ(2, server.count("/f/pkg/player_nodata.7z"));
    DeleteFileW((folder.game() + L"zulrepairer.wait.txt").c_str());
    finish("/f/pkg/player_nodata.7z");

    // Closed while an update unpacks on a slow disk (each write of a file
    // takes a while and looks at no stop): the launcher ends within its wait
    // for the worker.
    testutil::writeFile(folder.game() + L"playerversion", "900");
    {
        testutil::ScopedEnvironmentVariable slow(L"ZUL_TEST_SLOW_UNPACK_MS", L"700");
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        click(window, L"startBtn");
        ASSERT_TRUE(folder.waitForLog(L"unpacking ", kJobMs));
        testutil::pumpFor(1500);
        const DWORD closed = GetTickCount();
        close(window, launcher);
        printf("the launcher ended %lu ms after its close button\n",
               static_cast<unsigned long>(GetTickCount() - closed));
        const std::wstring log = folder.log();
        EXPECT_TRUE(contains(log, L"unpack stopped"));
        EXPECT_FALSE(contains(log, L"did not stop within")) << "the worker was cut off";
        EXPECT_EQ(L"", emptyPrograms(folder.game()));
    }
    EXPECT_EQ(3, server.count("/f/pkg/player_nodata.7z"));
    finish("/f/pkg/player_nodata.7z");
}

// A scanner holds each file of the game folder for 2.5 s once written, and
// each program's part before its rename (its close is slow enough for the
// scanner to open it): the unpack waits for them, and ends with every file
// of the package in place, byte for byte, and nothing else of it left.
TEST_F(ZulplayJobs, AScannerHoldingEachNewFileIsWaitedOut)
{
    LauncherFolder folder;
    putDescription("/f/pkg/player.7z", "8.0");
    testutil::FileHolder holder(folder.game(), 2500);
    ASSERT_TRUE(holder.watching());
    testutil::ScopedEnvironmentVariable slowClose(L"ZUL_TEST_SLOW_PUT_IN_PLACE_MS", L"300");
    uidriver::Program launcher(folder.exe(), L"");
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);

    click(window, L"startBtn");
    EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
    for (const wchar_t* name : kPackageFiles) {
        SCOPED_TRACE(testutil::narrow(name));
        const std::string expected = testutil::readFile(testutil::exeDir() + L"player_stage\\" + name);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(testutil::readFile(folder.game() + name) == expected);
    }
    EXPECT_EQ(L"", unpackLeftovers(folder.game()));
    EXPECT_TRUE(contains(folder.log(), L".exe.zul~")) << "no program's part was held";
    close(window, launcher);
}

// A game folder chosen in the settings (as Pause, which shows only while
// the package downloads, the job is given a second) ends the job in time,
// the worker never ended by force: while a program's part waits for a
// scanner that does not let go of it, and while the files a slow writer had
// opened ahead (as many as may be) are taken back.
TEST_F(ZulplayJobs, AFolderChosenInSettingsEndsTheJobInTimeWhileItWaits)
{
    // Chooses another folder in the settings once ready() says the job has got that far.
    auto chooseAFolderWhen = [&](LauncherFolder& folder, HWND window, uidriver::Program& launcher,
                                 const std::function<bool()>& ready) {
        ASSERT_TRUE(testutil::pumpUntil(ready, kJobMs));
        folder.choose(folder.app() + L"zone");
        click(window, L"setupBtn");
        HWND setup = uidriver::waitForWindow(kSetupClass, launcher.pid(), 20000);
        ASSERT_NE(nullptr, setup);
        click(setup, L"chanagePathBtn");
        EXPECT_TRUE(folder.waitForLog(L"unpack stopped"));
        click(setup, L"closebtn");
        close(window, launcher);
        EXPECT_FALSE(contains(folder.log(), L"did not stop within")) << "the worker was cut off";
    };
    {
        SCOPED_TRACE("a part held for good");
        LauncherFolder folder;
        putDescription("/f/pkg/player.7z", "8.0");
        testutil::FileHolder holder(folder.game(), 600000, L".zul~");
        ASSERT_TRUE(holder.watching());
        testutil::ScopedEnvironmentVariable slowClose(L"ZUL_TEST_SLOW_PUT_IN_PLACE_MS", L"300");
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        click(window, L"startBtn");
        chooseAFolderWhen(folder, window, launcher, [&] { return contains(folder.log(), L".exe.zul~"); });
        EXPECT_TRUE(contains(folder.log(), L"given up: stopped"));
    }
    {
        SCOPED_TRACE("as many files opened ahead as may be");
        ASSERT_TRUE(server.put("pkg/player_many.7z", testutil::readFile(fixture(L"player_many.7z"))));
        deleteStoredGameFolder();
        LauncherFolder folder;
        putDescription("/f/pkg/player_many.7z", "9.0");
        testutil::ScopedEnvironmentVariable slowWrites(L"ZUL_TEST_SLOW_UNPACK_MS", L"30");
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        click(window, L"startBtn");
        // Once the openers are as far ahead of the slow writer as they may
        // go, the files grow at the writer's pace only (one per 30 ms).
        size_t seen = 0;
        DWORD seenAt = GetTickCount();
        chooseAFolderWhen(folder, window, launcher, [&] {
            if (GetTickCount() - seenAt < 500)
                return false;
            const size_t now = filesIn(folder.game() + L"many\\");
            const bool ahead = now >= 1000 && now - seen < 40;
            seen = now;
            seenAt = GetTickCount();
            return ahead;
        });
        EXPECT_TRUE(contains(folder.log(), L"files opened ahead of the writer removed"));
    }
}

// An unpack that fails keeps the package unless the package is damaged: a
// program of the emulator that runs (one that does not end when the
// launcher stops it) cannot be replaced, and after the wait for it the
// message says so; a folder of the package that cannot be made gets the
// plain message. Each time the next click unpacks the kept package without
// a download, and once nothing is in the way the emulator is whole.
TEST_F(ZulplayJobs, AFailedUnpackKeepsThePackageForTheNextClick)
{
    LauncherFolder folder;
    putDescription("/f/pkg/player.7z", "8.0");
    {
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        click(window, L"startBtn");
        ASSERT_EQ(L"Play", waitForStart(window, L"Play").text);
        close(window, launcher);
    }
    // The update's package, from the configuration's address, is named without a version.
    testutil::writeFile(folder.game() + L"playerversion", "900");
    const std::wstring package = folder.app() + L"zulen_1.0.7z";
    const std::wstring table = folder.app() + L"multi_language.tsv";
    // Starts the launcher speaking locale, clicks Update and keeps the
    // message box, which must show the text of key.
    auto failedUpdate = [&](const std::string& locale, const char* key) {
        SCOPED_TRACE(locale);
        if (locale != "en_US") {
            ASSERT_TRUE(testutil::writeTableSpeaking(ZUL_LAUNCHER_LANGUAGE_TABLE, table, locale));
        }
        // In this test build the launcher leaves the programs it stops running.
        SetEnvironmentVariableW(L"ZUL_TEST_PROCESSES_IGNORE_END", L"1");
        uidriver::Program launcher(folder.exe(), L"");
        SetEnvironmentVariableW(L"ZUL_TEST_PROCESSES_IGNORE_END", nullptr);
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        const std::wstring update = testutil::tableText(ZUL_LAUNCHER_LANGUAGE_TABLE, "update_window_text", locale);
        ASSERT_EQ(update, waitForStart(window, update, 30000).text);
        click(window, L"startBtn");
        const std::wstring expected = testutil::tableText(ZUL_LAUNCHER_LANGUAGE_TABLE, key, locale);
        ASSERT_FALSE(expected.empty());
        const std::wstring name = testutil::widen(key);
        ASSERT_NO_FATAL_FAILURE(
            expectNotice(launcher, expected, locale == "en_US" ? name : testutil::widen(locale) + L"\\" + name));
        EXPECT_TRUE(testutil::readFile(package) == player);
        close(window, launcher);
        DeleteFileW(table.c_str());
    };

    testutil::writeFile(folder.game() + L"zulrepairer.wait.txt", "600000");
    uidriver::Program running(folder.game() + L"zulrepairer.exe", L"");
    std::vector<std::string> locales = {"en_US"};
    for (const std::string& locale : testutil::longestTextLanguages())
        locales.push_back(locale);
    for (const std::string& locale : locales)
        ASSERT_NO_FATAL_FAILURE(failedUpdate(locale, "launcher_unpack_in_use"));
    EXPECT_TRUE(folder.waitForLog(L"waiting for " + folder.game() + L"zulrepairer.exe: in use"));
    EXPECT_TRUE(folder.waitForLog(L"failed with 1019, package kept"));
    folder.endStandIns();
    DeleteFileW((folder.game() + L"zulrepairer.wait.txt").c_str());

    testutil::removeTree(folder.game() + L"vm");
    testutil::writeFile(folder.game() + L"vm", "a file where the package has a folder");
    ASSERT_NO_FATAL_FAILURE(failedUpdate("en_US", "launcher_unpack_kept"));
    EXPECT_TRUE(folder.waitForLog(L"failed with 1015, package kept"));
    DeleteFileW((folder.game() + L"vm").c_str());

    uidriver::Program launcher(folder.exe(), L"");
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(L"Update", waitForStart(window, L"Update", 30000).text);
    click(window, L"startBtn");
    EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
    EXPECT_TRUE(folder.waitForLog(L"unpacked again from the kept package"));
    EXPECT_EQ(1, server.count("/f/pkg/player_nodata.7z"));
    EXPECT_GT(fileSize(folder.game() + L"vm\\disk.img"), 0u);
    close(window, launcher);
}

// On the world's small drive, filled up: an unpack that runs out of space
// keeps the whole package, and a download that does stops at its first try.
// Each says so, and a click once there is room finishes the job.
TEST_F(ZulplayJobs, FullDriveIsNamedKeepsThePackageAndRetriesNothing)
{
    const std::wstring drive = testutil::smallDrive();
    ASSERT_FALSE(drive.empty()) << "needs ZUL_WORLD_SMALL_DRIVE";
    const std::wstring noUnpack = L"There is not enough free space on the drive to unpack the package. The package "
                                  L"has been kept: please free some space and try again.";
    const std::wstring noDownload =
        L"There is not enough free space on the drive to download the package. Please free some space and try again.";
    {
        // The launcher and its package on C:, the game folder on the small drive.
        LauncherFolder folder;
        const std::wstring game = drive + L"Games\\";
        ASSERT_TRUE(CreateDirectoryW(game.c_str(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetKeyValueW(HKEY_CURRENT_USER, product::kRegistryKey, L"pathDir", REG_SZ, game.c_str(),
                                  static_cast<DWORD>((game.size() + 1) * sizeof(wchar_t))));
        putDescription("/f/pkg/player.7z", "5.0");
        // First in the languages where the notice runs longest, each kept under
        // build/artifacts/<locale>/: the package the first one fetches is kept
        // for the next. The drive stays full between them: after the first,
        // not even the record of the unpack finds room.
        const std::wstring table = folder.app() + L"multi_language.tsv";
        testutil::DriveFiller full(drive, 32 * 1024);
        ASSERT_TRUE(full.filled());
        for (const std::string& locale : testutil::longestTextLanguages()) {
            SCOPED_TRACE(locale);
            ASSERT_TRUE(testutil::writeTableSpeaking(ZUL_LAUNCHER_LANGUAGE_TABLE, table, locale));
            uidriver::Program launcher(folder.exe(), L"");
            HWND window = start(launcher, folder);
            ASSERT_NE(nullptr, window);
            click(window, L"startBtn");
            const std::wstring translated = testutil::tableText(ZUL_LAUNCHER_LANGUAGE_TABLE, "launcher_unpack_no_space",
                                                                locale);
            ASSERT_FALSE(translated.empty());
            ASSERT_NO_FATAL_FAILURE(
                expectNotice(launcher, translated, testutil::widen(locale) + L"\\launcher_unpack_no_space"));
            close(window, launcher);
        }
        full.release();
        ASSERT_TRUE(DeleteFileW(table.c_str()));
        testutil::DriveFiller filler(drive, 32 * 1024);
        ASSERT_TRUE(filler.filled());
        uidriver::Program launcher(folder.exe(), L"");
        HWND window = start(launcher, folder);
        ASSERT_NE(nullptr, window);
        click(window, L"startBtn");
        ASSERT_NO_FATAL_FAILURE(expectNotice(launcher, noUnpack, L"launcher_unpack_no_space"));
        EXPECT_TRUE(folder.waitForLog(L"package kept"));
        EXPECT_TRUE(testutil::readFile(folder.app() + L"zulen_5.0.7z") == player);

        filler.release();
        click(window, L"startBtn");
        EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
        EXPECT_TRUE(testutil::fileExists(game + L"zulclient.exe"));
        EXPECT_EQ(1, server.count("/f/pkg/player.7z"));
        close(window, launcher);
        deleteStoredGameFolder();
        testutil::removeTree(game);
    }

    // The launcher itself on the small drive: its package cannot be written.
    LauncherFolder folder(drive + L"ZUL\\");
    testutil::DriveFiller filler(drive, 32 * 1024);
    ASSERT_TRUE(filler.filled());
    putDescription("/f/pkg/player.7z", "6.0");
    uidriver::Program launcher(folder.exe(), L"");
    HWND window = start(launcher, folder);
    ASSERT_NE(nullptr, window);
    click(window, L"startBtn");
    ASSERT_NO_FATAL_FAILURE(expectNotice(launcher, noDownload, L"launcher_download_no_space"));
    EXPECT_EQ(2, server.count("/f/pkg/player.7z"));  // one more, the first try's only
    EXPECT_TRUE(folder.waitForLog(L"package download failed, no space for "));
    EXPECT_TRUE(folder.waitForLog(L"lastError = 112"));
    const std::wstring log = folder.log();
    const std::wstring job = log.substr(std::min(log.size(), log.find(L"download url")));
    EXPECT_FALSE(contains(job, L"lastError = 0\r")) << testutil::narrow(job);

    filler.release();
    click(window, L"startBtn");
    EXPECT_EQ(L"Play", waitForStart(window, L"Play").text);
    EXPECT_TRUE(testutil::readFile(folder.app() + L"zulen_6.0.7z") == player);
    close(window, launcher);
}
