/*
 * Exercises the foundation helpers through their public calls: string splitting and key-value
 * parsing, web-address checks, path joining, whole-file reads, guarded folder removal, process
 * starts with and without tokens, registry reads, address opening and system DLL loading. Tests
 * that check diagnostics derive from CapturedLog, which swaps the global log sink for captureSink
 * so each formatted line lands in g_lines, and match the expected messages by substring. Several
 * tests start zul_test_child.exe, found one folder above the test binary, and steer it with
 * space-separated word=value arguments that it acts on in order. Temporary folders come from
 * testutil::TempDir, and the tests that move the current folder or write registry keys put them
 * back at the end.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <thread>

#include "common/stand_in_desktop.h"
#include "common/test_util.h"
#include "foundation/desktop_user.h"
#include "foundation/guarded_folder.h"
#include "foundation/log.h"
#include "foundation/process.h"
#include "foundation/regkey.h"
#include "foundation/system_dll.h"
#include "foundation/ufile.h"
#include "foundation/url_policy.h"
#include "foundation/ustring.h"
#include "foundation/usystem.h"

using namespace utility;
using utility::ufile::removeDir;

namespace {

// Captures log lines in memory instead of a file.
std::vector<std::wstring> g_lines;
// Has the sink signature that common::setLogSink takes: the function name arrives as narrow text
// and is widened, so each stored line reads "function: message", the form the logged() checks
// match against.
void captureSink(const char* function, int line, const wchar_t* message)
{
    g_lines.push_back(testutil::widen(function) + L": " + message);
}

// SetUp empties g_lines before installing captureSink and TearDown removes the sink, so lines from
// an earlier test can never satisfy a later test's check and nothing reaches g_lines once a test
// ends.
class CapturedLog : public testing::Test {
protected:
    void SetUp() override
    {
        g_lines.clear();
        common::setLogSink(&captureSink);
    }
    void TearDown() override { common::setLogSink(nullptr); }
    // True when any captured line contains the text anywhere, not only at its start.
    bool logged(const std::wstring& text) const { return count(text) > 0; }
    // Lines containing text.
    size_t count(const std::wstring& text) const
    {
        size_t n = 0;
        // Each line adds at most one, because the comparison's bool is added: a line holding the
        // text twice still counts once.
        for (const auto& line : g_lines)
            n += line.find(text) != std::wstring::npos;
        return n;
    }
};

// The test child by its full path.
std::wstring childExe()
{
    wchar_t full[MAX_PATH] = {0};
    GetFullPathNameW((testutil::exeDir() + L"..\\zul_test_child.exe").c_str(), MAX_PATH, full, nullptr);
    return full;
}

// Pieces are cut at each separator and only U+0020 at their ends is trimmed. Adjacent or trailing
// separators give empty pieces, so "a|" gives "a" and "", while an empty input or an empty
// separator gives no pieces at all.
TEST(UstringTest, SplitTrimsBlanksAndKeepsEmptyPieces)
{
    std::list<std::wstring> expected = {L"a", L"b", L"c"};
    EXPECT_EQ(ustring::split(L" a | b |c ", L"|"), expected);
    expected = {L"a", L"", L"b"};
    EXPECT_EQ(ustring::split(L"a||b", L"|"), expected);
    expected = {L"a", L""};
    EXPECT_EQ(ustring::split(L"a|", L"|"), expected);
    EXPECT_TRUE(ustring::split(L"", L"|").empty());
    EXPECT_TRUE(ustring::split(L"abc", L"").empty());
    expected = {L"\tx\t"};  // only U+0020 is trimmed
    EXPECT_EQ(ustring::split(L" \tx\t ", L"|"), expected);
}

// Of the six items, " Path = D:\Games " becomes key "path" with a trimmed value, "=x" (no key) and
// "junk" (no separator) are dropped, and "FROM=update" is replaced by the later "from=install"
// because keys are lowered first, leaving three entries.
TEST(UstringTest, KeyValuesLowerKeysKeepValuesAndSkipJunk)
{
    std::list<std::wstring> items = {L" Path = D:\\Games ", L"upgrade=1",   L"=x", L"junk",
                                     L"FROM=update",        L"from=install"};
    ustring::KeyValueMap map = ustring::parseKeyValues(items, L"=");
    ASSERT_EQ(map.size(), 3u);
    std::wstring value;
    EXPECT_TRUE(ustring::lookup(map, L"path", value));
    EXPECT_EQ(value, L"D:\\Games");
    EXPECT_TRUE(ustring::lookup(map, L"upgrade", value));
    EXPECT_EQ(value, L"1");
    EXPECT_TRUE(ustring::lookup(map, L"from", value));
    EXPECT_EQ(value, L"install");
    // lookup compares keys exactly, so a mixed-case query misses the lowered key.
    EXPECT_FALSE(ustring::lookup(map, L"Path", value));
}

// mbToWide reads -1 as "up to the terminator" and a positive count as a byte length, so 2 gives
// "ab"; a null pointer or a length of -2 gives an empty string.
TEST(UstringTest, ConversionsAndDigits)
{
    EXPECT_EQ(ustring::mbToWide("abc", -1, CP_UTF8), L"abc");
    EXPECT_EQ(ustring::mbToWide("abc", 2, CP_UTF8), L"ab");
    EXPECT_EQ(ustring::mbToWide(nullptr, -1, CP_UTF8), L"");
    EXPECT_EQ(ustring::mbToWide("abc", -2, CP_UTF8), L"");
    EXPECT_EQ(ustring::fromUtf8("\xE6\x97\xA5"), L"\x65E5");
    EXPECT_EQ(ustring::toUtf8(L"\x65E5x"), "\xE6\x97\xA5x");
    // An empty string counts as all digits, since it holds no other character.
    EXPECT_TRUE(ustring::isDigits(L""));
    EXPECT_TRUE(ustring::isDigits(L"0123"));
    EXPECT_FALSE(ustring::isDigits(L"12a"));
    std::wstring text = L"  MiXed  ";
    ustring::trim(text);
    ustring::toLower(text);
    EXPECT_EQ(text, L"mixed");
}

// Addresses from remote documents and language tables: only plain web
// addresses pass, and the updater's only over https.
TEST(UrlPolicyTest, OnlyWebAddressesWithAHostPass)
{
    using urlpolicy::Schemes;
    // Each row gives the expected answer under HttpOrHttps (web) and HttpsOnly (secure). The
    // scheme matches without regard to case; a missing host, a single slash after the colon, a
    // space, CR/LF, a drive path or another scheme fail both.
    const struct {
        const char* url;
        bool web;
        bool secure;
    } cases[] = {
        {"https://cdn.example.com/a.7z", true, true},
        {"HTTPS://cdn.example.com", true, true},
        {"http://cdn.example.com/a.7z", true, false},
        {"file:///C:/Windows/win.ini", false, false},
        {"ftp://cdn.example.com/a.7z", false, false},
        {"https://", false, false},
        {"https:///path", false, false},
        {"http:/cdn.example.com", false, false},
        {"https://cdn.example.com/a b", false, false},
        {"https://cdn.example.com/\r\nX: y", false, false},
        {"C:\\Windows\\notepad.exe", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.web, urlpolicy::isAllowed(std::string(c.url), Schemes::HttpOrHttps));
        EXPECT_EQ(c.secure, urlpolicy::isAllowed(std::string(c.url), Schemes::HttpsOnly));
        // The wide overload must agree with the narrow one under HttpOrHttps.
        EXPECT_EQ(c.web, urlpolicy::isAllowed(ustring::toWide(c.url), Schemes::HttpOrHttps));
    }
    // Caps: 0 is none; a sum past the cap, or past 64 bits, is refused.
    EXPECT_TRUE(urlpolicy::withinCap(~0ull, ~0ull, 0));
    // Worked against a cap of 100: 10+90 is exactly 100 and passes, 10+91 goes over, 101 alone
    // goes over, and 50 plus the largest 64-bit value would wrap to 49 yet is still refused.
    EXPECT_TRUE(urlpolicy::withinCap(10, 90, 100));
    EXPECT_FALSE(urlpolicy::withinCap(10, 91, 100));
    EXPECT_FALSE(urlpolicy::withinCap(101, 0, 100));
    EXPECT_FALSE(urlpolicy::withinCap(50, ~0ull, 100));
}

// joinPath adds a backslash only when the folder does not already end in a separator of either
// kind, and an empty folder returns the name as it is; getParentDir keeps the trailing separator,
// skips one trailing separator on the input, gives "" for a bare name and "\" for the root.
TEST(UfileTest, ParentDirAndJoinTable)
{
    EXPECT_EQ(ufile::joinPath(L"C:\\g\\", L"zulclient.exe"), L"C:\\g\\zulclient.exe");
    EXPECT_EQ(ufile::joinPath(L"C:\\g", L"data\\x"), L"C:\\g\\data\\x");
    EXPECT_EQ(ufile::joinPath(L"C:/g/", L"x"), L"C:/g/x");
    EXPECT_EQ(ufile::joinPath(L"", L"x"), L"x");
    EXPECT_EQ(ufile::joinPath(L"C:\\g", L""), L"C:\\g\\");
    EXPECT_EQ(ufile::getParentDir(L"C:\\a\\b\\"), L"C:\\a\\");
    EXPECT_EQ(ufile::getParentDir(L"C:\\a\\b"), L"C:\\a\\");
    EXPECT_EQ(ufile::getParentDir(L"C:/a/b"), L"C:/a/");
    EXPECT_EQ(ufile::getParentDir(L"file"), L"");
    EXPECT_EQ(ufile::getParentDir(L"\\"), L"\\");
}

TEST_F(CapturedLog, MakeDirCreatesTreesQuietlyAndRemoveFileLogsFailures)
{
    testutil::TempDir dir;
    std::wstring deep = dir.path() + L"one\\two\\three";
    EXPECT_TRUE(ufile::makeDir(deep));
    EXPECT_TRUE(testutil::dirExists(deep));
    g_lines.clear();
    // A repeated makeDir on an existing tree still returns true and, since g_lines was just
    // emptied, is shown to log nothing.
    EXPECT_TRUE(ufile::makeDir(deep));
    EXPECT_TRUE(g_lines.empty());
    EXPECT_TRUE(ufile::exists(deep));

    // A missing file is a failure for removeFile, logged with its path and lastError 2.
    EXPECT_FALSE(ufile::removeFile(dir.file(L"missing.txt")));
    EXPECT_TRUE(
        logged(L"utility::ufile::removeFile: removeFile file from [ " + dir.file(L"missing.txt") + L" ] error = 2."));
    testutil::writeFile(dir.file(L"f.txt"), "x");
    EXPECT_TRUE(ufile::removeFile(dir.file(L"f.txt")));
    EXPECT_FALSE(ufile::exists(dir.file(L"f.txt")));
    // The quiet delete: a file that is not there is no failure, one that
    // cannot go (a folder in its place) is logged.
    g_lines.clear();
    EXPECT_TRUE(ufile::deleteIfPresent(dir.file(L"missing.txt")));
    EXPECT_TRUE(ufile::deleteIfPresent(dir.file(L"no folder\\missing.txt")));
    EXPECT_TRUE(g_lines.empty());
    // The folder "one" still holds its subfolders; deleting it as a file fails and the failure is
    // logged with lastError 5.
    EXPECT_FALSE(ufile::deleteIfPresent(dir.path() + L"one"));
    EXPECT_TRUE(logged(L"utility::ufile::deleteIfPresent: delete " + dir.path() + L"one failed lastError = 5"));

    std::wstring appData = ufile::getAppDataDir();
    EXPECT_FALSE(appData.empty());
    // The folder comes back with no trailing backslash, so callers add their own separator, for
    // example through joinPath.
    EXPECT_NE(appData.back(), L'\\');
}

// A file of the given size whose bytes are never written (sparse where the
// file system allows it).
bool makeLargeFile(const std::wstring& path, LONGLONG size)
{
    // Moving the pointer to the wanted size and setting the end there grows the file without
    // writing any bytes; the && chain stops at the first failing step.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = size;
    bool ok = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

TEST_F(CapturedLog, ReadWholeFileRefusesEmptyMissingAndOversizedFiles)
{
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::writeFile(dir.file(L"ten.bin"), "0123456789"));
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes = ufile::readWholeFile(dir.file(L"ten.bin"), size);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string("0123456789"), std::string(reinterpret_cast<char*>(bytes.get()), size));
    // The optional third argument is an inclusive cap: ten bytes pass a cap of 10 and are refused
    // at 9, which also resets size to 0 and logs both counts.
    EXPECT_TRUE(ufile::readWholeFile(dir.file(L"ten.bin"), size, 10));
    EXPECT_FALSE(ufile::readWholeFile(dir.file(L"ten.bin"), size, 9));
    EXPECT_EQ(0u, size);
    EXPECT_TRUE(logged(L"ten.bin ] holds 10 bytes, more than 9: refused"));

    g_lines.clear();
    ASSERT_TRUE(testutil::writeFile(dir.file(L"empty.bin"), ""));
    // An empty file and a missing file both return null, and neither is logged.
    EXPECT_FALSE(ufile::readWholeFile(dir.file(L"empty.bin"), size));
    EXPECT_FALSE(ufile::readWholeFile(dir.file(L"missing.bin"), size));
    EXPECT_TRUE(g_lines.empty());

    // Above the cap for skins and images: refused before any allocation.
    ASSERT_TRUE(makeLargeFile(dir.file(L"huge.bin"), ufile::kMaxWholeFileBytes + 1LL));
    EXPECT_FALSE(ufile::readWholeFile(dir.file(L"huge.bin"), size));
    // 67108865 is kMaxWholeFileBytes + 1 as written by makeLargeFile, so the default cap is
    // 67108864 bytes.
    EXPECT_TRUE(logged(L"huge.bin ] holds 67108865 bytes, more than 67108864: refused"));
}

TEST_F(CapturedLog, RemoveDirWaitsOutAFileInUseAndTakesReadOnlyFilesToo)
{
    testutil::TempDir temp;
    const std::wstring root = temp.file(L"tree\\");
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((root + L"sub").c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(root + L"sub\\b.txt", "b"));
    ASSERT_TRUE(testutil::writeFile(root + L"sub\\readonly.txt", "r"));
    ASSERT_TRUE(SetFileAttributesW((root + L"sub\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(testutil::writeFile(root + L"locked.bin", "held"));
    // Held as a scanner holds a new file: read sharing only.
    HANDLE held = CreateFileW((root + L"locked.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    // Without a wait the held file stays, and everything else goes.
    EXPECT_FALSE(removeDir(root, 0));
    EXPECT_TRUE(testutil::fileExists(root + L"locked.bin"));
    EXPECT_FALSE(testutil::dirExists(root + L"sub"));
    EXPECT_EQ(1u, count(L"locked.bin not removed lastError = 32"));
    EXPECT_EQ(0u, count(L"waiting for"));

    // With one, the holder letting go after a moment costs only that moment.
    g_lines.clear();
    // The holder thread owns the handle from here and closes it after 400 ms; removeDir with its
    // default wait keeps retrying the held file, succeeds once it closes, stays under the 5000 ms
    // bound and logs its wait exactly once.
    std::thread holder([held] {
        Sleep(400);
        CloseHandle(held);
    });
    const DWORD start = GetTickCount();
    EXPECT_TRUE(removeDir(root));
    holder.join();
    // DWORD subtraction of tick counts still gives the elapsed time if the counter wraps in
    // between.
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_FALSE(testutil::dirExists(root));
    EXPECT_EQ(1u, count(L"waiting for " + root + L"locked.bin: in use (lastError 32)"));

    // A read-only file with a second name outside the tree: its flag, which
    // is the outside file's too, is never changed.
    const std::wstring outside = temp.file(L"outside.txt");
    ASSERT_TRUE(testutil::writeFile(outside, "outside"));
    ASSERT_TRUE(SetFileAttributesW(outside.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    // The hard link gives the outside file a second name inside the tree, and both names share one
    // set of attributes.
    ASSERT_TRUE(CreateHardLinkW((root + L"linked.txt").c_str(), outside.c_str(), nullptr));
    const bool removed = removeDir(root);
    // Either removeDir removed the name without touching the shared flag, or it left the name and
    // logged why; in both cases the outside file stays read-only with its text.
    EXPECT_TRUE(removed || logged(L"linked.txt is read-only and has other names: left"));
    EXPECT_TRUE(GetFileAttributesW(outside.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ("outside", testutil::readFile(outside));
    // Reset so the file is no longer read-only once the test is done.
    SetFileAttributesW(outside.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The link's target stays whole, whether the link is inside the tree, is
// the folder handed over, leads to a file, or is swapped in for a folder of
// the tree while the tree goes.
TEST_F(CapturedLog, RemoveDirNeverReachesThroughALink)
{
    testutil::TempDir temp;
    const std::wstring outside = temp.file(L"outside");
    const std::wstring root = temp.file(L"tree");
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(outside + L"\\keep.txt", "keep"));
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(root + L"\\own.txt", "own"));
    // links[0] lies inside the tree and goes with it; links[1] sits beside the tree and is itself
    // the folder handed to removeDir.
    const std::wstring links[] = {root + L"\\link", temp.file(L"link2")};
    bool unixLink[2];
    for (int i = 0; i < 2; ++i) {
        // makeLink reports through unixLink[i] whether the link was made from the Unix side, which
        // decides how its removal is checked below.
        ASSERT_TRUE(testutil::makeLink(links[i], outside, unixLink[i])) << "error " << GetLastError();
        ASSERT_TRUE(testutil::fileExists(links[i] + L"\\keep.txt"));
    }
    for (int i = 0; i < 2; ++i) {
        // Pass 0 removes the tree holding the inner link, pass 1 the outer link itself; after
        // each, keep.txt in the target must remain.
        const bool removed = removeDir(i == 0 ? root : links[i]);
        EXPECT_TRUE(testutil::fileExists(outside + L"\\keep.txt"));
        // Wine cannot remove a Unix link through Win32, but says so.
        EXPECT_EQ(removed, !testutil::dirExists(i == 0 ? root : links[i]));
        // A failure is accepted only for a Unix link, which must have logged its refusal and is
        // then removed from the Unix side.
        EXPECT_TRUE(removed || unixLink[i]);
        if (unixLink[i]) {
            EXPECT_TRUE(logged(L"link refused: it leads to"));
            testutil::runUnix("rm -f", links[i], links[i], false);
        }
    }
    // own.txt goes even when the tree stays behind because of its Unix link.
    EXPECT_FALSE(testutil::fileExists(root + L"\\own.txt"));
    if (!unixLink[0])
        return;

    // Under Wine a link to a file looks like a file, and deleting it through
    // Win32 deletes what it leads to: it is refused. (The tree is still
    // there: Wine kept its link.)
    ASSERT_TRUE(testutil::dirExists(root));
    ASSERT_TRUE(testutil::runUnix("ln -s", outside + L"\\keep.txt", root + L"\\file-link", true));
    g_lines.clear();
    EXPECT_FALSE(removeDir(root));
    EXPECT_EQ("keep", testutil::readFile(outside + L"\\keep.txt"));
    EXPECT_TRUE(logged(L"file-link refused: it leads to"));
    testutil::runUnix("rm -f", root + L"\\file-link", root + L"\\file-link", false);

    // A folder of the tree swapped for a link while what it holds goes: the
    // folder is held, so Win32 cannot rename it; a Unix rename can, and the
    // file reached through the link is refused.
    ASSERT_TRUE(CreateDirectoryW((root + L"\\sub").c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(root + L"\\sub\\own.txt", "own"));
    ASSERT_TRUE(testutil::writeFile(outside + L"\\own.txt", "outside"));
    // The hook lambda captures nothing, so the paths it needs and its result reach it through
    // statics.
    static std::wstring s_sub, s_outside;
    static bool s_win32Moved;
    s_sub = root + L"\\sub";
    s_outside = outside;
    // Starts true, so the check after removeDir proves the hook ran and that the Win32 rename of
    // the held folder failed.
    s_win32Moved = true;
    // removeDir calls this before each child; only at sub\own.txt does it try a Win32 rename of
    // sub, then rename sub from the Unix side and put a symbolic link to outside in its place.
    utility::g_guardedFolderBeforeChild = [](const std::wstring& child) {
        if (child != s_sub + L"\\own.txt")
            return;
        s_win32Moved = MoveFileW(s_sub.c_str(), (s_sub + L".old").c_str()) != FALSE;
        testutil::runUnix("mv", s_sub, s_sub + L".old", true);
        testutil::runUnix("ln -s", s_outside, s_sub, true);
    };
    g_lines.clear();
    EXPECT_FALSE(removeDir(root));
    // Cleared at once so the later removeDir call runs without the hook.
    utility::g_guardedFolderBeforeChild = nullptr;
    EXPECT_FALSE(s_win32Moved);
    EXPECT_EQ("outside", testutil::readFile(outside + L"\\own.txt"));
    EXPECT_TRUE(logged(L"own.txt refused: it leads to"));
    // With the planted link gone, the last removeDir takes what is left, including sub.old inside
    // the tree.
    testutil::runUnix("rm -f", s_sub, s_sub, false);
    EXPECT_TRUE(removeDir(root));
}

TEST_F(CapturedLog, RemoveDirRefusesEmptyRelativeAndRootPaths)
{
    testutil::TempDir temp;
    // Anything a faulty check might reach by a relative path lies in here.
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // With the current folder inside the temporary folder, any relative form that were accepted
    // would resolve to something disposable.
    ASSERT_TRUE(SetCurrentDirectoryW(temp.path().c_str()));
    ASSERT_TRUE(CreateDirectoryW(temp.file(L"relative").c_str(), nullptr));
    ASSERT_TRUE(testutil::writeFile(temp.file(L"relative\\x.txt"), "x"));
    // Empty, a drive root in three spellings, relative and drive-relative paths, a path climbing
    // with "..", and a share root must each be refused with exactly one "refused" line.
    for (const wchar_t* path : {L"", L"C:\\", L"C:/", L"C:", L"relative", L"C:relative", L"\\relative",
                                L"C:\\windows\\..", L"\\\\server\\share\\"}) {
        g_lines.clear();
        EXPECT_FALSE(removeDir(path)) << testutil::narrow(path);
        EXPECT_EQ(1u, count(L"refused")) << testutil::narrow(path);
    }
    // x.txt surviving shows that no refused form reached the folder through the current directory.
    EXPECT_TRUE(testutil::fileExists(temp.file(L"relative\\x.txt")));
    SetCurrentDirectoryW(previous);

    // A full path with forward slashes and a trailing separator is fine.
    EXPECT_TRUE(removeDir(temp.file(L"relative/")));
    EXPECT_FALSE(testutil::dirExists(temp.file(L"relative")));
    // A folder that does not exist is reported as a failure.
    EXPECT_FALSE(removeDir(temp.file(L"missing")));
}

TEST_F(CapturedLog, ExecuteReportsExitCodesTimeoutsAndMissingPrograms)
{
    std::wstring child = testutil::exeDir() + L"..\\zul_test_child.exe";
    DWORD code = 0;
    // execute returns true only for exit code 0; exit code 7 still comes back through code, but
    // the call gives false and logs the code, and the start line logs path, parameters and show
    // flag 0.
    EXPECT_TRUE(process::execute(child, L"exit=0", false, 10000, code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(process::execute(child, L"exit=7", false, 10000, code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(logged(L"execute exitcode = 7"));
    EXPECT_TRUE(logged(L"createProcess filename = [" + child + L"], param = [exit=7], show = 0"));

    g_lines.clear();
    DWORD start = GetTickCount();
    // With a 200 ms wait against a 3000 ms sleep, execute gives up long before the child ends and
    // logs the timeout.
    EXPECT_FALSE(process::execute(child, L"sleep=3000", false, 200));
    EXPECT_LT(GetTickCount() - start, 2500u);
    EXPECT_TRUE(logged(L"execute timeout!!!"));

    start = GetTickCount();
    // A wait of 0 returns at once with true, without waiting for the child.
    EXPECT_TRUE(process::execute(child, L"sleep=3000", false, 0));
    EXPECT_LT(GetTickCount() - start, 2500u);

    g_lines.clear();
    // A missing program logs the failure twice, once from createProcess and once from execute.
    EXPECT_FALSE(process::execute(L"C:\\no\\such\\program.exe", L"", false, 1000));
    EXPECT_TRUE(logged(L"createProcess failed!!! lastError = "));
    EXPECT_TRUE(logged(L"execute failed!!! last error = "));
}

TEST_F(CapturedLog, CreatePassesQuotedPathAndParametersAndIsRunningIgnoresCase)
{
    testutil::TempDir dir;
    std::wstring record = dir.file(L"cmd.txt");
    std::wstring child = testutil::exeDir() + L"..\\zul_test_child.exe";
    DWORD pid = 0;
    // Arguments act in order: the record is written, then the child sleeps on.
    HANDLE process = process::create(child, L"record=" + record + L" sleep=3000", false, &pid);
    // create returns the process handle, which the caller closes below, and writes the process id
    // through the last argument.
    ASSERT_NE(process, nullptr);
    EXPECT_NE(pid, 0u);
    EXPECT_TRUE(testutil::pumpUntil([&] { return testutil::fileExists(record); }, 5000));
    // isRunning matches the whole image name without regard to case: a name one letter short does
    // not match.
    EXPECT_TRUE(process::isRunning(L"ZUL_TEST_CHILD.EXE"));
    EXPECT_FALSE(process::isRunning(L"zul_test_chil.exe"));
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    std::string line = testutil::readFile(record);
    // The child records its command line as the program path in quotes, one space, the parameters,
    // then CRLF.
    EXPECT_EQ(line, "\"" + testutil::narrow(child) + "\" record=" + testutil::narrow(record) + " sleep=3000\r\n");
}

TEST(ProcessTest, DevicePathsMatchWholeVolumeNames)
{
    const std::vector<process::DosDevice> shortFirst = {{L"C:", L"\\Device\\HarddiskVolume1"},
                                                        {L"D:", L"\\Device\\HarddiskVolume10"}};
    // Both orders are tried so that HarddiskVolume1 cannot claim a HarddiskVolume10 path by
    // prefix, whichever entry comes first.
    const std::vector<process::DosDevice> longFirst = {shortFirst[1], shortFirst[0]};
    // The volume name must end the path or be followed by a backslash, and case is ignored;
    // HarddiskVolume100 matches no entry and the output stays empty.
    const wchar_t* cases[][2] = {// device path, drive path ("": no match)
                                 {L"\\Device\\HarddiskVolume10\\games\\zulclient.exe", L"D:\\games\\zulclient.exe"},
                                 {L"\\Device\\HarddiskVolume1\\games\\zulclient.exe", L"C:\\games\\zulclient.exe"},
                                 {L"\\device\\HARDDISKVOLUME1\\X", L"C:\\X"},
                                 {L"\\Device\\HarddiskVolume1", L"C:"},
                                 {L"\\Device\\HarddiskVolume100\\x", L""},
                                 {L"", L""}};
    for (const std::vector<process::DosDevice>& devices : {shortFirst, longFirst}) {
        for (const auto& c : cases) {
            std::wstring out;
            // The expected return is true exactly when a drive path is listed for the case.
            EXPECT_EQ(c[1][0] != 0, process::DosPathToNtPath(c[0], &out, devices)) << testutil::narrow(c[0]);
            EXPECT_EQ(c[1], out);
        }
    }

    // The real device of C:, and this process's image path.
    wchar_t device[MAX_PATH] = {0}, self[MAX_PATH];
    ASSERT_NE(0u, QueryDosDeviceW(L"C:", device, MAX_PATH));
    std::wstring out;
    const std::wstring explorer = std::wstring(device) + L"\\windows\\explorer.exe";
    // Without a device list the call maps through the real devices of this system.
    ASSERT_TRUE(process::DosPathToNtPath(explorer.c_str(), &out));
    EXPECT_EQ(L"C:\\windows\\explorer.exe", out);
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(0, _wcsicmp(self, process::GetProcessPath(GetCurrentProcessId()).c_str()));
    EXPECT_EQ(L"", process::GetProcessPath(0xFFFFFFF0u));
}

TEST_F(CapturedLog, TokenCommandLineIsBoundedByTheSystemsLimit)
{
    std::wstring line;
    // The program path is always quoted, parameters follow after one space, and a null parameter
    // pointer adds nothing.
    EXPECT_TRUE(process::buildTokenCommandLine(L"C:\\a b\\zulclient.exe", nullptr, line));
    EXPECT_EQ(L"\"C:\\a b\\zulclient.exe\"", line);
    EXPECT_TRUE(process::buildTokenCommandLine(L"C:\\z.exe", L"show=0|x=1", line));
    EXPECT_EQ(L"\"C:\\z.exe\" show=0|x=1", line);
    // 32,766 characters fit with the terminator, 32,767 do not.
    EXPECT_TRUE(process::buildTokenCommandLine(L"C:\\z.exe", std::wstring(32755, L'p').c_str(), line));
    EXPECT_EQ(32766u, line.size());
    EXPECT_FALSE(process::buildTokenCommandLine(L"C:\\z.exe", std::wstring(32756, L'p').c_str(), line));
    g_lines.clear();
    // createWithExplorerToken refuses an overlong line with -1 and logs it.
    EXPECT_EQ(-1,
              process::createWithExplorerToken(L"C:\\z.exe", std::wstring(40000, L'p').c_str(), std::wstring(), true));
    EXPECT_TRUE(logged(L"command line too long"));
}

TEST_F(CapturedLog, StartsWithAGivenTokenOrTheExplorerOfThisSession)
{
    HANDLE own = nullptr, primary = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &own));
    ASSERT_TRUE(DuplicateTokenEx(own, 0xF01FF, nullptr, SecurityImpersonation, TokenPrimary, &primary));
    CloseHandle(own);
    DWORD exitCode = 0;
    // With true passed, the child's exit code 9 comes back through exitCode and the call itself
    // returns 0.
    EXPECT_EQ(0, process::createWithToken(primary, childExe(), L"exit=9", std::wstring(), true, &exitCode));
    EXPECT_EQ(9u, exitCode);
    EXPECT_TRUE(CloseHandle(primary));  // still the caller's

    testutil::TempDir temp;
    const std::wstring record = temp.file(L"explorer.txt");
    HANDLE token = nullptr;
    g_lines.clear();
    const DWORD error = process::getExplorerToken(&token);
    // Windows runs the desktop's explorer.exe from the Windows folder; Wine
    // runs its own from system32, so under Wine the start must be refused.
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    EXPECT_EQ(!wine, token != nullptr) << (wine ? "Wine" : "Windows") << ", error " << error;
    if (token) {
        // The two ids start different, so a failed query cannot make them equal by chance.
        DWORD session = 0, ownSession = 1, size = 0;
        EXPECT_TRUE(GetTokenInformation(token, TokenSessionId, &session, sizeof(session), &size));
        ProcessIdToSessionId(GetCurrentProcessId(), &ownSession);
        EXPECT_EQ(ownSession, session);
        CloseHandle(token);
        // The token found above is already closed; this call looks up the desktop's explorer token
        // itself.
        EXPECT_EQ(0, process::createWithExplorerToken(childExe(), (L"record=" + record).c_str(), std::wstring(), true));
        EXPECT_TRUE(testutil::fileExists(record));
    } else {
        // No explorer.exe in the Windows folder in this session (Wine runs its
        // own from system32): the start is refused and nothing runs.
        EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND), error);
        EXPECT_TRUE(logged(L"no explorer in session"));
        EXPECT_EQ(-1,
                  process::createWithExplorerToken(childExe(), (L"record=" + record).c_str(), std::wstring(), true));
        // The pause gives a child that had started time to write its record before its absence is
        // checked.
        testutil::pumpFor(300);
        EXPECT_FALSE(testutil::fileExists(record));
    }
}

TEST_F(CapturedLog, RegistryReadRoundTripUnderATestKey)
{
    const char* subKey = "Software\\ZulTests\\RegKey";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char installDir[] = "C:\\Games\\ZUL\\";
    // sizeof counts the terminator, so the stored text ends properly.
    RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(installDir), sizeof(installDir));
    // Stored without its terminator: the reader must still end the text.
    RegSetValueExA(key, "Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
    // Ten bytes over RegKey::kMaxValueBytes, plus the terminator, is beyond what the reader
    // accepts.
    std::string huge(RegKey::kMaxValueBytes + 10, 'h');
    RegSetValueExA(key, "Huge", 0, REG_SZ, reinterpret_cast<const BYTE*>(huge.c_str()),
                   static_cast<DWORD>(huge.size() + 1));
    RegCloseKey(key);

    RegKey reg;
    std::string value = "stale";
    // Before RegRegOpen the key handle is null: the read fails and logs which value was asked for.
    EXPECT_NE(reg.RegRead("InstallDir", value), ERROR_SUCCESS);
    EXPECT_TRUE(logged(L"m_hKey is null, query reg = InstallDir"));
    ASSERT_EQ(reg.RegRegOpen(HKEY_CURRENT_USER, subKey, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(reg.RegRead("InstallDir", value), ERROR_SUCCESS);
    EXPECT_EQ(value, installDir);
    EXPECT_EQ(reg.RegRead("Unterminated", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "abc");

    g_lines.clear();
    EXPECT_EQ(reg.RegRead("Missing", value), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(logged(L"read reg lastError = 2"));
    // The oversize read fails and empties value instead of leaving the earlier "abc" in it.
    EXPECT_NE(reg.RegRead("Huge", value), ERROR_SUCCESS);
    EXPECT_TRUE(value.empty());
    reg.close();

    // After close() the same object can open another key; a missing key returns
    // ERROR_FILE_NOT_FOUND and is logged.
    EXPECT_EQ(reg.RegRegOpen(HKEY_CURRENT_USER, "Software\\ZulTests\\Absent", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(logged(L"open reg = Software\\ZulTests\\Absent, lastError = 2"));
    // RegDeleteKeyA removes only the leaf RegKey; Software\ZulTests, created along with it,
    // remains.
    RegDeleteKeyA(HKEY_CURRENT_USER, subKey);
}

TEST_F(CapturedLog, OpenUrlRefusesAnythingButWebAddresses)
{
    testutil::TempDir dir;
    const std::wstring program = dir.file(L"zul_opened.exe");
    // The child is copied under another name so the first two addresses point at a real program.
    ASSERT_TRUE(CopyFileW((testutil::exeDir() + L"..\\zul_test_child.exe").c_str(), program.c_str(), FALSE));
    for (const std::wstring& address : {program, L"file:///" + program, std::wstring(L"javascript:alert(1)")}) {
        g_lines.clear();
        EXPECT_FALSE(usystem::openUrl(address)) << testutil::narrow(address);
        EXPECT_TRUE(logged(L"utility::usystem::openUrl: refused, not a web address: " + address));
    }
}

// The programs run elevated and open web addresses as the desktop user:
// rundll32.exe of the system folder with url.dll, started with the token of
// the desktop's explorer.exe; nothing else opens.
TEST_F(CapturedLog, WebAddressesOpenAsTheDesktopUserAndNothingElseOpens)
{
    // runsHereElseAsWindows8 decides whether this process runs the checks; when it returns false
    // the test ends with none.
    if (!testutil::runsHereElseAsWindows8())
        return;
    testutil::StandInDesktop desktop(testutil::exeDir() + L"zul_recorder.exe");
    ASSERT_TRUE(desktop.running());
    const std::wstring rundll = L"\"" + desktop.system() + L"rundll32.exe\" url.dll,FileProtocolHandler ";
    const std::wstring address = L"https://www.example.com/zul/event?id=7&lang=en#top";
    EXPECT_TRUE(process::openUrlAsDesktopUser(address));
    std::vector<std::wstring> starts = desktop.rundllStarts(1, 20000);
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(rundll + address, starts[0]);
    EXPECT_TRUE(logged(L"utility::process::openUrlAsDesktopUser: opened as the desktop user: " + address));

    // A quote would be taken away as the line is split: it goes encoded.
    EXPECT_TRUE(process::openUrlAsDesktopUser(L"http://example.com/a\"b"));
    starts = desktop.rundllStarts(2, 20000);
    ASSERT_EQ(2u, starts.size());
    // The quote reaches rundll32 as %22.
    EXPECT_EQ(rundll + L"http://example.com/a%22b", starts[1]);

    const std::wstring program = desktop.windows() + L"explorer.exe";
    // A program path, a file URL, a script address and an address with a space are each refused by
    // name in the log.
    for (const std::wstring& refused : {program, L"file:///" + program, std::wstring(L"javascript:alert(1)"),
                                        std::wstring(L"https://example.com/a b")}) {
        EXPECT_FALSE(process::openUrlAsDesktopUser(refused)) << testutil::narrow(refused);
        EXPECT_TRUE(logged(L"utility::process::openUrlAsDesktopUser: refused, not a web address: " + refused))
            << testutil::narrow(refused);
    }
    // After a pause still only two starts are recorded, so no refused address reached rundll32 and
    // nothing fell back to the shell.
    testutil::pumpFor(300);
    EXPECT_EQ(2u, desktop.rundllStarts().size());
    EXPECT_FALSE(logged(L"through the shell"));
}

// Wine shows a program the Windows version its AppDefaults entry names: the
// answer follows the version the program sees.
TEST(UsystemTest, VersionQueryAnswersForTheVersionTheProgramSees)
{
    testutil::TempDir dir;
    const std::wstring probe = dir.file(L"zul_version_probe.exe");
    const std::wstring child = testutil::exeDir() + L"..\\zul_test_child.exe";
    ASSERT_TRUE(CopyFileW(child.c_str(), probe.c_str(), FALSE));
    const wchar_t key[] = L"Software\\Wine\\AppDefaults\\zul_version_probe.exe";
    // The Version value under AppDefaults for the probe copy decides what it reports through its
    // exit code: winxp (winxp64 in 64-bit builds) gives 0, vista and win10 give 1.
    const std::pair<const wchar_t*, DWORD> versions[] = {{sizeof(void*) == 8 ? L"winxp64" : L"winxp", 0},
                                                         {L"vista", 1},
                                                         {L"win10", 1}};
    for (const auto& version : versions) {
        SCOPED_TRACE(testutil::narrow(version.first));
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Version", REG_SZ, version.first,
                                                 static_cast<DWORD>((wcslen(version.first) + 1) * sizeof(wchar_t))));
        // Starts at 99, so a run that never sets the code fails the check.
        DWORD code = 99;
        process::execute(probe, L"vista", false, 10000, code);
        EXPECT_EQ(version.second, code);
    }
    // RegDeleteTreeW empties the key, then RegDeleteKeyW removes the key itself.
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    RegDeleteKeyW(HKEY_CURRENT_USER, key);
}

TEST(UsystemTest, Windows8RuleTable)
{
    const struct {
        DWORD major, minor;
        bool win8;
    } cases[] = {{5, 2, false}, {6, 1, false}, {6, 2, true}, {6, 3, true}, {10, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.win8, usystem::isWin8Version(c.major, c.minor)) << c.major << c.minor;
}

// The build plants a "msimg32.dll" that records being loaded beside this
// program; the entry point has restricted the DLL search.
TEST(SystemDllTest, ACopyBesideTheProgramOrInTheCurrentFolderIsNeverLoaded)
{
    const std::wstring planted = testutil::exeDir() + L"msimg32.dll";
    ASSERT_TRUE(testutil::fileExists(planted));
    // msimg32 must not be loaded yet, since loading an already loaded name returns the module in
    // memory and would prove nothing.
    ASSERT_EQ(nullptr, GetModuleHandleW(L"msimg32.dll"));
    HMODULE module = loadSystemLibrary(L"msimg32.dll");
    ASSERT_NE(nullptr, module);
    wchar_t path[MAX_PATH] = {0}, system[MAX_PATH] = {0};
    GetModuleFileNameW(module, path, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    // The loaded file's path must start with the system folder, not the folder of this program.
    EXPECT_EQ(0, _wcsnicmp(path, system, wcslen(system))) << testutil::narrow(path);
    EXPECT_NE(nullptr, GetProcAddress(module, "AlphaBlend"));
    // The planted copy sets ZUL_PLANTED_DLL_LOADED when it loads, so the variable staying unset
    // shows it never ran.
    EXPECT_EQ(0u, GetEnvironmentVariableW(L"ZUL_PLANTED_DLL_LOADED", nullptr, 0));
    FreeLibrary(module);

    // The current folder is not searched at all.
    testutil::TempDir dir;
    ASSERT_TRUE(CopyFileW(planted.c_str(), dir.file(L"zulplanted.dll").c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {0};
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(dir.path().c_str());
    // Even with zulplanted.dll in the current folder, loading it by bare name fails.
    EXPECT_EQ(nullptr, LoadLibraryW(L"zulplanted.dll"));
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(0u, GetEnvironmentVariableW(L"ZUL_PLANTED_DLL_LOADED", nullptr, 0));

    // The planted copy itself loads and records it when named by its path.
    HMODULE copy = LoadLibraryW(dir.file(L"zulplanted.dll").c_str());
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(0u, GetEnvironmentVariableW(L"ZUL_PLANTED_DLL_LOADED", nullptr, 0));
    FreeLibrary(copy);
    // Cleared so the record does not carry over to later tests in this process.
    SetEnvironmentVariableW(L"ZUL_PLANTED_DLL_LOADED", nullptr);
}

}  // namespace
