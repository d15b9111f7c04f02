// Which archive item names may become paths below the target folder.
#include <gtest/gtest.h>

#include "common/test_util.h"
#include "foundation/sz/sz_item_path.h"

namespace {

// Each case pairs an item name with the relative path it must give; both separators become
// backslashes, and a leading ".." inside an element is kept.
TEST(SzItemPath, OrdinaryNamesBecomeBackslashedRelativePaths)
{
    // The last case shows trailing dots and spaces dropped from every element: "dots. ." becomes
    // "dots" and "trailing. " becomes "trailing", while the leading space of " trailing" stays.
    const wchar_t* cases[][2] = {
        {L"dir/sub\\file.txt", L"dir\\sub\\file.txt"},
        {L"\u65e5\u672c\u8a9e/\u30d5\u30a1\u30a4\u30eb", L"\u65e5\u672c\u8a9e\\\u30d5\u30a1\u30a4\u30eb"},
        {L"..name", L"..name"},
        {L"a..b/.hidden", L"a..b\\.hidden"},
        {L"CONSOLE.txt", L"CONSOLE.txt"},
        {L"with space/ trailing", L"with space\\ trailing"},
        {L"dots. ./trailing. ", L"dots\\trailing"},
    };
    for (const auto& c : cases) {
        std::wstring relative;
        EXPECT_TRUE(SzItemRelativePath(c[0], relative)) << testutil::narrow(c[0]);
        EXPECT_EQ(std::wstring(c[1]), relative);
    }
}

TEST(SzItemPath, NamesThatCouldLeaveTheFolderOrOpenADeviceAreRefused)
{
    // The control-character case is split into two adjacent literals because "\x01b" would read b
    // as a further hex digit.
    const wchar_t* refused[] = {
        L"",
        L".",
        L"..",
        L". .",
        L"../x",
        L"a\\..\\..\\x",
        L"a/./b",
        L"a//b",
        L"dir/",
        L"\\x",
        L"/x",
        L"\\\\server\\share\\x",
        L"\\\\?\\C:\\x",
        L"C:\\x",
        L"C:x",
        L"file.txt:stream",
        L"con.txt",
        L"dir/LPT1",
        L"NUL ",
        L"CONOUT$",
        L"a\x01"
        L"b",
        L"a?b",
        L"a|b",
    };
    for (const wchar_t* name : refused) {
        // Seeded with text so the check below proves that a refusal clears the output rather than
        // leaving it as it was.
        std::wstring relative = L"stale";
        EXPECT_FALSE(SzItemRelativePath(name, relative)) << testutil::narrow(name);
        EXPECT_TRUE(relative.empty());
    }
    std::wstring relative;
    // A null name is refused as well; the output is not checked here.
    EXPECT_FALSE(SzItemRelativePath(nullptr, relative));
}

}  // namespace
