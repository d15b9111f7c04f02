// File additions: 64-bit sizes, move/copy, the mapped file and the raw file
// handle.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <string>

#include "common/test_util.h"
#include "launcher/services/file_ex.h"
#include "launcher/services/file_handle.h"
#include "launcher/services/mapped_file.h"
#include "foundation/scoped_handle.h"

using testutil::TempDir;

// Checks the launcher's file helpers against real files in a temporary folder: the 64-bit size
// query, the memory-mapped file and the raw writable handle. Each test makes its files with the
// Windows API or a test helper, then reads them back through the helper under test.
TEST(AdditionsFile, SizesAbove4GbAreNotCut)
{
    TempDir temp;
    const std::wstring big = temp.file(L"big.bin");
    {
        utility::ScopedHandle file(CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD returned = 0;
        // Marking the file sparse lets the end be moved past 5 GB without allocating the space
        // between.
        DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER end;
        // 5368709127 is 5 GiB plus 7 bytes, so a size kept in 32 bits would come back as 7.
        end.QuadPart = 5368709127ll;
        ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }
    unsigned long long size = 1;
    EXPECT_TRUE(utility::ufile::getFileSize(testutil::narrow(big), size));
    EXPECT_EQ(5368709127ull, size);
    utility::MappedFile tooBig;
    // Mapping a file this large is expected to fail.
    EXPECT_FALSE(tooBig.open(big));
    DeleteFileW(big.c_str());
    // Once the file is gone, the wide-path overload reports failure.
    EXPECT_FALSE(utility::ufile::getFileSize(big, size));
}

TEST(AdditionsFile, MappedFileEmptyAndNonEmpty)
{
    TempDir temp;
    const std::wstring empty = temp.file(L"empty.bin");
    const std::wstring text = temp.file(L"text.bin");
    ASSERT_TRUE(testutil::writeFile(empty, ""));
    ASSERT_TRUE(testutil::writeFile(text, "mapped bytes"));
    utility::MappedFile file;
    ASSERT_TRUE(file.open(empty));
    EXPECT_EQ(0u, file.size());
    // An empty file opens, but gives size 0 and no data pointer.
    EXPECT_EQ(nullptr, file.data());
    // Opening again replaces the previous file.
    ASSERT_TRUE(file.open(text));
    ASSERT_EQ(12u, file.size());
    EXPECT_EQ("mapped bytes", std::string(reinterpret_cast<const char*>(file.data()), file.size()));
    EXPECT_EQ("mapped bytes", testutil::readFile(text));  // others may read meanwhile
    file.close();
    // The delete succeeds only if close let go of the file.
    EXPECT_TRUE(DeleteFileW(text.c_str()));  // closed means closed
    EXPECT_FALSE(file.open(text));
    EXPECT_FALSE(file.isOpen());
}

TEST(AdditionsFile, FileHandleAppendsAndTruncates)
{
    TempDir temp;
    const std::wstring path = temp.file(L"download.tmp");
    utility::FileHandle file;
    // Opening with false does not create a missing file.
    EXPECT_FALSE(file.open(path, false));
    ASSERT_TRUE(testutil::writeFile(path, "abc"));
    // Resuming a download: open the existing file and append.
    ASSERT_TRUE(file.open(path, false));
    file.seekToEnd();
    EXPECT_TRUE(file.write("def", 3));
    EXPECT_EQ("abcdef", testutil::readFile(path));  // shared for reading while open
    // create empties the existing file, so only the next write remains.
    ASSERT_TRUE(file.create(path));
    EXPECT_TRUE(file.write("new", 3));
    file.close();
    EXPECT_EQ("new", testutil::readFile(path));
}
