// Output files that another program holds while an extraction writes,
// renames, replaces or removes them: a scanner's look is waited out, a file
// held for good fails the extraction with 1019 and keeps its bytes, and a
// stop ends every such wait at once.
#include <gtest/gtest.h>

#include "common/test_util.h"
#include "foundation/file_in_use.h"
#include "foundation/scoped_handle.h"
#include "sz_test_support.h"

namespace {

const SzThreading kOneThread = {1, 1ull << 30};
const SzThreading kEightThreads = {8, 1ull << 30};

SzResultCode extract(const std::string& archive, const std::wstring& target, SzExtractCallback* callback,
                     const SzThreading& threading)
{
    return SzExtractToDir(archive.data(), static_cast<uint32_t>(archive.size()), target, callback, threading);
}

// Says stop once ms have passed since it was made.
class StopAfter : public sztest::RecordingCallback {
public:
    explicit StopAfter(DWORD ms) : at_(GetTickCount() + ms) {}
    bool shouldContinue() override
    {
        return static_cast<LONG>(GetTickCount() - at_) < 0 && RecordingCallback::shouldContinue();
    }
    LONG msSinceStop() const { return static_cast<LONG>(GetTickCount() - at_); }

private:
    DWORD at_;
};

// Each file is held for 2.5 s once written, and each program's part before
// it is renamed into place (its close is slow enough for the holder to open
// it): the extraction waits and ends whole, first with the writer putting
// the parts in place, then over its own files with the closing thread.
TEST(SzInUse, AScannerHoldingEachNewFileIsWaitedOut)
{
    const std::string archive = sztest::readFixture(L"lzma2.7z");
    const sztest::Tree expected = sztest::readTree(sztest::fixture(L"src"));
    testutil::TempDir target;
    testutil::FileHolder holder(target.path(), 2500);
    ASSERT_TRUE(holder.watching());
    testutil::ScopedEnvironmentVariable slowClose(L"ZUL_TEST_SLOW_PUT_IN_PLACE_MS", L"300");
    sztest::LogCapture log;
    for (const SzThreading& threading : {kOneThread, kEightThreads}) {
        SCOPED_TRACE(threading.threads);
        EXPECT_EQ(kSzOk, extract(archive, target.path(), nullptr, threading));
        EXPECT_EQ("", sztest::diffTrees(expected, sztest::readTree(target.path())));
    }
    EXPECT_GE(log.count(L"waiting for "), 4u) << "the parts were not held";
}

TEST(SzInUse, AFileHeldForGoodGives1019AndAStopEndsTheWaitAtOnce)
{
    const std::string archive = sztest::readFixture(L"lzma2.7z");
    testutil::TempDir target;
    const std::wstring held = target.file(L"readme.txt");
    ASSERT_TRUE(testutil::writeFile(held, "old"));
    utility::ScopedHandle holding(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holding.valid());
    {
        sztest::LogCapture log;
        const DWORD started = GetTickCount();
        EXPECT_EQ(kSzErrorFileInUse, extract(archive, target.path(), nullptr, kOneThread));
        EXPECT_GE(GetTickCount() - started, utility::ufile::kInUseWaitMs);
        EXPECT_EQ(1u, log.count(L"waiting for " + held + L": in use (lastError 32)"));
        EXPECT_EQ("old", testutil::readFile(held));
    }
    {
        StopAfter callback(1000);
        EXPECT_EQ(kSzErrorCancelled, extract(archive, target.path(), &callback, kOneThread));
        EXPECT_LT(callback.msSinceStop(), 500);
    }

    // On eight threads each part is held before its rename, for good, and
    // the closing thread waits for it after the writer has written the last
    // byte.
    testutil::TempDir fresh;
    testutil::FileHolder holder(fresh.path(), 600000, L".zul~");
    ASSERT_TRUE(holder.watching());
    testutil::ScopedEnvironmentVariable slowClose(L"ZUL_TEST_SLOW_PUT_IN_PLACE_MS", L"300");
    sztest::LogCapture log;
    StopAfter callback(2000);
    EXPECT_EQ(kSzErrorCancelled, extract(archive, fresh.path(), &callback, kEightThreads));
    EXPECT_LT(callback.msSinceStop(), 1000);
    EXPECT_GE(log.count(L"given up: stopped"), 1u);
}

}  // namespace
