// Broken, hostile and unlucky extractions: corruption, truncation, bytes that
// are no archive, cancellation, unwritable targets, names that try to leave
// the target folder. Never a crash, onResult exactly once, and a result of 0
// only with a correct tree.
#include <gtest/gtest.h>

#include <thread>

#include "7zTypes.h"
#include "common/test_util.h"
#include "foundation/sz/sz_streams.h"
#include "sz_test_support.h"

using sztest::RecordingCallback;

namespace {

// Extracts a damaged archive into a fresh folder and from memory: one
// onResult carrying the returned code, and 0 only with the expected tree.
SzResultCode extractDamaged(const std::string& archive, const sztest::Tree& expected)
{
    // A fresh folder for each call keeps files left by an earlier damaged run out of the tree
    // compared below.
    testutil::TempDir target;
    RecordingCallback callback;
    const SzResultCode code = sztest::extractToDir(archive, target.path(), &callback);
    // Exactly one onResult, carrying the same code that was returned; a missing or repeated report
    // fails here whatever the code is.
    EXPECT_EQ(std::vector<int32_t>{code}, callback.results);
    // The tree is compared only on success, because a failed run may leave partial files behind.
    if (code == kSzOk) {
        EXPECT_EQ("", sztest::diffTrees(expected, sztest::readTree(target.path())));
    }
    // The in-memory result is dropped: the call runs only so that a crash on the damaged bytes
    // shows up, and callers check its code separately where it matters.
    sztest::extractInMemory(archive);
    return code;
}

// The packed data of a 7z archive starts right after its 32-byte start header.
const size_t kDataStart = 32;

TEST(SzFailure, FlippedBytesNeverPassAsGood)
{
    std::string archive = sztest::readFixture(L"copy.7z");
    ASSERT_GT(archive.size(), 5000u);
    archive[kDataStart + 1000] ^= 0x55;  // stored file data: its CRC fails
    // With an empty expected tree, a wrongly reported success would also fail the tree comparison,
    // since copy.7z writes files.
    EXPECT_EQ(kSzErrorCrc, extractDamaged(archive, sztest::Tree()));
    EXPECT_EQ(kSzErrorCrc, sztest::extractInMemory(archive));

    const std::string lzma2 = sztest::readFixture(L"lzma2.7z");
    const sztest::Tree src = sztest::readTree(sztest::fixture(L"src"));
    // Single-bit flips near the data start, 5000 bytes in, halfway and 400 bytes before the end. A
    // flip may still decode correctly, so 0 is accepted only together with the full tree check
    // inside extractDamaged; any other code must lie in 1000..1014.
    for (size_t offset : {kDataStart + 10, kDataStart + 5000, lzma2.size() / 2, lzma2.size() - 400}) {
        SCOPED_TRACE(offset);
        archive = lzma2;
        archive[offset] ^= 0x01;
        const SzResultCode code = extractDamaged(archive, src);
        EXPECT_TRUE(code == kSzOk || (code >= 1000 && code <= 1014)) << code;
    }

    // Every 7th byte of a small archive, headers included.
    const std::string small = sztest::readFixture(L"small.7z");
    const sztest::Tree smallSrc = sztest::readTree(sztest::fixture(L"src_small"));
    int failures = 0;
    for (size_t offset = 0; offset < small.size(); offset += 7) {
        SCOPED_TRACE(offset);
        archive = small;
        // The mask moves with the offset: offset 0 flips 0x80, offset 7 flips 0x01 (0x80 >> 7),
        // and offset 14 flips 0x02 (14 % 8 = 6), so different bits get hit across the archive.
        archive[offset] = static_cast<char>(archive[offset] ^ (0x80 >> (offset % 8)));
        failures += extractDamaged(archive, smallSrc) != kSzOk ? 1 : 0;
    }
    // Flips that still yield a correct tree are tolerated, but at least one flip must be detected.
    EXPECT_GT(failures, 0);
}

TEST(SzFailure, TruncatedMissingAndNonArchiveInputFailCleanly)
{
    const std::string original = sztest::readFixture(L"lzma2.7z");
    testutil::TempDir dir;
    // Cuts at nothing, one byte short of the 32-byte start header, exactly the header, a little
    // past it, halfway and one byte short of the whole; each must fail from memory, in memory and
    // from a file.
    for (size_t size : {size_t(0), size_t(31), size_t(32), size_t(100), original.size() / 2, original.size() - 1}) {
        SCOPED_TRACE(size);
        const std::string archive = original.substr(0, size);
        EXPECT_NE(kSzOk, extractDamaged(archive, sztest::Tree()));
        EXPECT_NE(kSzOk, sztest::extractInMemory(archive));
        ASSERT_TRUE(testutil::writeFile(dir.file(L"cut.7z"), archive));
        RecordingCallback callback;
        EXPECT_NE(kSzOk, SzExtractFileToDir(dir.file(L"cut.7z"), dir.path() + L"out", &callback));
        // Only the count is checked, because the failing code differs with the cut point.
        EXPECT_EQ(1u, callback.results.size());
    }

    std::string junk = "This is a text file, not a 7z archive. ";
    // Six doublings give 64 copies of the 39-character sentence, 2496 bytes, well past the 32-byte
    // start header.
    for (int i = 0; i < 6; i++)
        junk += junk;
    EXPECT_EQ(kSzErrorNoArchive, extractDamaged(junk, sztest::Tree()));
    sztest::Tree items;
    EXPECT_EQ(kSzErrorNoArchive, sztest::extractInMemory(junk, &items));
    EXPECT_TRUE(items.empty());
    ASSERT_TRUE(testutil::writeFile(dir.file(L"junk.7z"), junk));
    EXPECT_EQ(kSzErrorNoArchive, SzExtractFileToDir(dir.file(L"junk.7z"), dir.path() + L"out", nullptr));

    RecordingCallback callback;
    // A file that does not exist fails as a read error, still with a single onResult.
    EXPECT_EQ(kSzErrorRead, SzExtractFileToDir(dir.file(L"absent.7z"), dir.path() + L"out", &callback));
    EXPECT_EQ(std::vector<int32_t>{kSzErrorRead}, callback.results);
}

TEST(SzFailure, CallbackStopGives1017)
{
    const std::string archive = sztest::readFixture(L"lzma2.7z");
    // With allowWrites at 0 or 3, the run must end cancelled after exactly that many progress
    // calls and at least allowed + 1 asks.
    for (int allowed : {0, 3}) {
        SCOPED_TRACE(allowed);
        testutil::TempDir target;
        RecordingCallback callback;
        callback.allowWrites = allowed;
        EXPECT_EQ(kSzErrorCancelled, sztest::extractToDir(archive, target.path(), &callback));
        EXPECT_EQ(std::vector<int32_t>{kSzErrorCancelled}, callback.results);
        EXPECT_EQ(static_cast<uint64_t>(allowed), callback.progressCalls);
        EXPECT_GE(callback.asks, allowed + 1);
    }
}

TEST(SzFailure, UnwritableTargetsGive1015)
{
    const std::string archive = sztest::readFixture(L"small.7z");
    testutil::TempDir target;
    ASSERT_TRUE(testutil::writeFile(target.file(L"one.txt"), "held"));
    ASSERT_TRUE(testutil::writeFile(target.file(L"plain"), "a file, not a folder"));
    // Neither an empty folder path nor a path naming an existing file can take the tree, so each
    // must fail to open.
    for (const std::wstring& folder : {std::wstring(), target.file(L"plain")}) {
        SCOPED_TRACE(testutil::narrow(folder));
        RecordingCallback callback;
        EXPECT_EQ(kSzErrorOpenFile, sztest::extractToDir(archive, folder, &callback));
        EXPECT_EQ(std::vector<int32_t>{kSzErrorOpenFile}, callback.results);
    }

    // Held for a moment only (a program that is ending): written once let go.
    for (unsigned threads : {1u, 8u}) {
        // Share mode 0 locks one.txt against any other open until the handle closes.
        HANDLE held = CreateFileW(target.file(L"one.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        // The lock is released 300 ms later from another thread while extraction runs, so with 1
        // and with 8 threads the extraction must outlast the lock rather than fail.
        std::thread letGo([held] {
            Sleep(300);
            CloseHandle(held);
        });
        EXPECT_EQ(kSzOk, SzExtractToDir(archive.data(), static_cast<uint32_t>(archive.size()), target.path(), nullptr,
                                        {threads, 1ull << 30}));
        letGo.join();
        // The content must be the archive's and not the "held" placeholder, so the write happened
        // after the lock went.
        EXPECT_EQ(testutil::readFile(sztest::fixture(L"src_small\\one.txt")),
                  testutil::readFile(target.file(L"one.txt")));
        // Restores the placeholder so that the second pass starts from the same state.
        ASSERT_TRUE(testutil::writeFile(target.file(L"one.txt"), "held"));
    }
}

// Each name is 20 UTF-16 units, the length of the placeholder in hostile.7z.
TEST(SzFailure, HostileNamesWriteNothingOutsideTheTarget)
{
    // Parent escapes with both separators, an absolute path, a drive-relative path, a rooted path
    // and an alternate data stream, each padded to 20 units.
    for (const wchar_t* name : {L"..\\xxxxxxxxxxxxxxxxx", L"a/../../xxxxxxxxxxxx", L"C:\\xxxxxxxxxxxxxxxxx",
                                L"C:xxxxxxxxxxxxxxxxxx", L"\\xxxxxxxxxxxxxxxxxxx", L"xxxxxxxxxxxxxxxx:ads"}) {
        SCOPED_TRACE(testutil::narrow(name));
        const std::string archive = sztest::hostileArchive(name);
        ASSERT_FALSE(archive.empty());
        testutil::TempDir outer;
        RecordingCallback callback;
        EXPECT_EQ(kSzErrorOpenFile, sztest::extractToDir(archive, outer.path() + L"deep\\target", &callback));
        EXPECT_EQ(std::vector<int32_t>{kSzErrorOpenFile}, callback.results);
        EXPECT_EQ(0u, callback.progressCalls);
        // Nothing beside or above the target, nor at a drive root.
        for (const auto& entry : sztest::readTree(outer.path()))
            EXPECT_EQ("<dir>", entry.second) << testutil::narrow(entry.first);
        wchar_t root[MAX_PATH];
        // Resolves the rooted name against the current drive, where a leaking extraction would
        // have put it.
        GetFullPathNameW(L"\\xxxxxxxxxxxxxxxxxxx", MAX_PATH, root, nullptr);
        EXPECT_FALSE(testutil::fileExists(root));
        EXPECT_FALSE(testutil::fileExists(L"C:\\xxxxxxxxxxxxxxxxx"));

        // The in-memory extraction never touches the disk: it reports the name.
        sztest::Tree items;
        EXPECT_EQ(kSzOk, sztest::extractInMemory(archive, &items));
        // The name comes back unchanged, so the archive reader accepts it and only writing it to
        // disk is refused.
        EXPECT_EQ(1u, items.count(name));
    }

    // A name longer than the 260-unit name area.
    testutil::TempDir target;
    RecordingCallback callback;
    EXPECT_EQ(kSzErrorOpenFile, sztest::extractToDir(sztest::readFixture(L"longname.7z"), target.path(), &callback));
    EXPECT_EQ(std::vector<int32_t>{kSzErrorOpenFile}, callback.results);
    // Only folders may remain; a file here would mean part of the long name was written.
    for (const auto& entry : sztest::readTree(target.path()))
        EXPECT_EQ("<dir>", entry.second) << testutil::narrow(entry.first);
}

TEST(SzFailure, MemoryStreamNeverSeeksOutsideItsBuffer)
{
    const char bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Ten bytes, so the valid positions are 0 through 10 inclusive.
    SzMemInStream stream(bytes, sizeof(bytes));
    ISeekInStream* in = &stream.vt;
    // Each seek lands before 0 or past 10: -1 and 11 from the start, -11 and +1 from the end, and
    // the extreme offsets from the current position 0.
    const std::pair<Int64, ESzSeek> refused[] = {{-1, SZ_SEEK_SET}, {11, SZ_SEEK_SET},        {-11, SZ_SEEK_END},
                                                 {1, SZ_SEEK_END},  {INT64_MIN, SZ_SEEK_CUR}, {INT64_MAX, SZ_SEEK_CUR}};
    for (const auto& seek : refused) {
        Int64 pos = seek.first;
        EXPECT_NE(SZ_OK, in->Seek(in, &pos, seek.second)) << seek.first;
    }
    // Refused seeks leave the position at 0.
    EXPECT_EQ(0u, stream.pos);

    // From the end, -3 gives 10 - 3 = 7, so the read yields bytes 7, 8 and 9, only 3 of the 8
    // asked, and a second read returns 0 bytes instead of an error.
    Int64 pos = -3;
    ASSERT_EQ(SZ_OK, in->Seek(in, &pos, SZ_SEEK_END));
    EXPECT_EQ(7, pos);
    char buf[8] = {};
    size_t size = sizeof(buf);
    ASSERT_EQ(SZ_OK, in->Read(in, buf, &size));
    EXPECT_EQ(3u, size);
    EXPECT_EQ(9, buf[2]);
    size = sizeof(buf);
    ASSERT_EQ(SZ_OK, in->Read(in, buf, &size));
    EXPECT_EQ(0u, size);
}

}  // namespace
