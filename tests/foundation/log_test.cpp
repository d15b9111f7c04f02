/*
 * Checks the file logger end to end: startLogging opens a file, common::log formats a line and
 * passes it to the sink common::logLine, a writer thread writes it out, and Logger::shutdown
 * flushes what is pending and closes the file. Each test logs to its own test.log in a temporary
 * folder under the small limits. TearDown shuts the logger down and sets the small limits again,
 * so a test that changes them or fails midway leaves nothing running for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <thread>

#include "common/test_util.h"
#include "foundation/log.h"

namespace {

// Starts a fresh logger on a file of the test's own and stops it again.
class LogFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        common::setLogSink(&common::logLine);
        common::setLogLimits(common::kSmallLogLimits);
        path_ = dir_.file(L"test.log");
    }
    void TearDown() override
    {
        common::Logger::shutdown();
        common::setLogLimits(common::kSmallLogLimits);
    }
    std::string stopAndRead()
    {
        // Shutdown comes before the read because it is what writes out the pending lines.
        common::Logger::shutdown();
        return testutil::readFile(path_);
    }

    testutil::TempDir dir_;
    std::wstring path_;
};

TEST_F(LogFileTest, LineLayoutCarriesTimeThreadFunctionAndLine)
{
    common::startLogging(path_);
    common::log("utility::ufile::makeDir", 57, L"make dir failed! error = %d.", 5);
    std::string text = stopAndRead();

    // Fields are separated by tabs: two digit pairs joined by a dash, the time to milliseconds, a
    // thread id of at least four digits, the function, then the line number in parentheses
    // followed directly by the message and CRLF.
    std::regex layout("^\\d\\d-\\d\\d\t\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\t(\\d{4,})\tutility::ufile::makeDir\t\\(57\\):"
                      "make dir failed! error = 5\\.\r\n$");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, layout)) << text;
    // The id must be the calling thread's, not the writer thread's.
    EXPECT_EQ(std::stoul(match[1].str()), GetCurrentThreadId());
}

TEST_F(LogFileTest, WideStringsPercentSignsAndNonAsciiSurviveFormatting)
{
    common::startLogging(path_);
    const wchar_t* url = L"http://h/a%20b?q=%s";
    // The "%s" inside the argument stays literal, because only the format string is expanded, and
    // non-ASCII text is written as UTF-8.
    common::log("T::f", 1, L"url = [%s] name = %s", url, L"Grüße 日本");
    std::string text = stopAndRead();
    EXPECT_NE(text.find("url = [http://h/a%20b?q=%s] name = Gr\xC3\xBC\xC3\x9F"
                        "e \xE6\x97\xA5\xE6\x9C\xAC\r\n"),
              std::string::npos)
        << text;
}

TEST_F(LogFileTest, MessagesAreCutAndOverlongLinesDroppedWhole)
{
    common::startLogging(path_);
    common::log("T::cut", 1, L"%s", std::wstring(600, L'x').c_str());
    // 500 three-byte characters fit the 511-character cut but not a 1024-byte line.
    common::log("T::drop", 2, L"%s", std::wstring(500, L'\x65E5').c_str());
    common::log("T::after", 3, L"still here");
    std::string text = stopAndRead();

    // "(1):" ends the prefix of the line logged with line number 1, so its message starts four
    // characters later.
    size_t cut = text.find("(1):");
    ASSERT_NE(cut, std::string::npos);
    std::string message = text.substr(cut + 4, text.find("\r\n", cut) - cut - 4);
    // The 600-character message is cut to 511.
    EXPECT_EQ(message, std::string(511, 'x'));
    EXPECT_EQ(text.find("T::drop"), std::string::npos);
    EXPECT_NE(text.find("still here"), std::string::npos);
}

TEST_F(LogFileTest, LauncherLimitsKeepLongLines)
{
    // Under the launcher limits 3000 characters pass uncut.
    common::setLogLimits(common::kLauncherLogLimits);
    common::startLogging(path_);
    common::log("T::long", 1, L"%s", std::wstring(3000, L'y').c_str());
    std::string text = stopAndRead();
    EXPECT_NE(text.find(std::string(3000, 'y') + "\r\n"), std::string::npos);
}

TEST_F(LogFileTest, NothingIsWrittenBeforeStartOrAfterShutdownOrWithoutSink)
{
    // Logged before startLogging, so it is dropped.
    common::log("T::early", 1, L"before start");
    common::startLogging(path_);
    common::setLogSink(nullptr);
    common::log("T::nosink", 2, L"no sink");
    common::setLogSink(&common::logLine);
    common::log("T::middle", 3, L"logged");
    std::string text = stopAndRead();
    common::log("T::late", 4, L"after shutdown");

    EXPECT_EQ(text.find("before start"), std::string::npos);
    EXPECT_EQ(text.find("no sink"), std::string::npos);
    EXPECT_NE(text.find("logged"), std::string::npos);
    // The file is unchanged by the log after shutdown.
    EXPECT_EQ(testutil::readFile(path_), text);
}

TEST_F(LogFileTest, ShutdownFlushesEveryPendingLineInOrder)
{
    common::startLogging(path_);
    for (int i = 0; i < 50; ++i)
        common::log("T::burst", i, L"line %d", i);
    std::string text = stopAndRead();
    size_t at = 0;
    // Each search starts where the previous line was found, so all 50 lines must appear in order.
    for (int i = 0; i < 50; ++i) {
        std::string needle = "line " + std::to_string(i) + "\r\n";
        size_t found = text.find(needle, at);
        ASSERT_NE(found, std::string::npos) << i;
        at = found;
    }
}

TEST_F(LogFileTest, ExistingFileIsAppendedButUtf16FileIsEmptied)
{
    testutil::writeFile(path_, "old line\r\n");
    common::startLogging(path_);
    common::log("T::a", 1, L"new");
    std::string text = stopAndRead();
    // rfind at position 0 checks that the old text still opens the file.
    EXPECT_EQ(text.rfind("old line\r\n", 0), 0u);
    EXPECT_NE(text.find("new\r\n"), std::string::npos);

    // A file starting with the UTF-16 mark FF FE is emptied before logging instead of being
    // appended to.
    testutil::writeFile(path_, std::string("\xFF\xFE"
                                           "x\0y\0",
                                           6));
    common::startLogging(path_);
    common::log("T::b", 1, L"fresh");
    text = stopAndRead();
    EXPECT_EQ(text.find("\xFF\xFE"), std::string::npos);
    EXPECT_NE(text.find("fresh"), std::string::npos);
}

TEST_F(LogFileTest, FileReachingTheCapKeepsItsLastTwoMegabytes)
{
    // A file just under the cap: one more line takes it over.
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // 10 bytes under the 52428800-byte cap; the new line crosses it, and the file is cut to its
    // last 2097152 bytes, ending with that line.
    size.QuadPart = 52428800 - 10;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);

    common::startLogging(path_);
    common::log("T::cap", 1, L"the line that crosses the cap");
    std::string text = stopAndRead();
    ASSERT_EQ(text.size(), 2097152u);
    EXPECT_EQ(text.substr(text.size() - 31), "the line that crosses the cap\r\n");

    // The next start appends again below the cap.
    common::startLogging(path_);
    common::log("T::cap", 2, L"next");
    text = stopAndRead();
    // After the cut the file is below the cap, so this start appends.
    EXPECT_GT(text.size(), 2097152u);
}

// The log file is a pipe that nobody reads: once its small buffer is full,
// the writer thread waits inside its write, as on a disk that stalls. Lines
// logged meanwhile, a few at a time as a program logs, return at once
// (beyond the pending limit they are dropped).
TEST_F(LogFileTest, CallersNeverWaitForAStalledDisk)
{
    const std::wstring name = L"\\\\.\\pipe\\zul_log_test_" + std::to_wstring(GetCurrentProcessId());
    // A single instance with 1024-byte buffers, so the writer blocks after little output.
    HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1024, 1024, 0,
                                   nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
    common::startLogging(name);
    // The writer first reads whether the file starts with a UTF-16 mark.
    ConnectNamedPipe(pipe, nullptr);
    DWORD written = 0;
    WriteFile(pipe, "ab", 2, &written, nullptr);
    std::atomic<DWORD> longest{0};
    std::atomic<bool> done{false};
    std::thread caller([&] {
        const std::wstring text(200, L'w');
        // Logs every 50 ms for 3 seconds and keeps the longest time any single call took.
        for (DWORD start = GetTickCount(); GetTickCount() - start < 3000; Sleep(50)) {
            const DWORD before = GetTickCount();
            common::log("T::stalled", 1, L"%s", text.c_str());
            longest = std::max<DWORD>(longest, GetTickCount() - before);
        }
        done = true;
    });
    // The main thread waits up to 10 seconds; done staying false would mean a call blocked on the
    // writer.
    const bool returned = testutil::pumpUntil([&] { return done.load(); }, 10000);
    // The writer's write fails once the pipe is gone, and everything ends.
    CloseHandle(pipe);
    caller.join();
    EXPECT_TRUE(returned) << "a caller waited for the writer";
    EXPECT_LT(longest.load(), 500u);
}

TEST_F(LogFileTest, BurstBeyondThePendingLimitDropsLinesButNeverCorrupts)
{
    common::startLogging(path_);
    std::wstring payload(200, L'z');
    for (int i = 0; i < 2000; ++i)
        common::log("T::flood", 1000 + i, L"%s", payload.c_str());
    std::string text = stopAndRead();
    // Every line that was written is whole.
    size_t lines = 0, at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) {
        ++lines;
        at += 2;
    }
    EXPECT_GT(lines, 0u);
    EXPECT_LT(lines, 2000u);  // the flood outran the writer: lines were dropped
    // All lines have the same length, so whole lines make the total a multiple of the first line's
    // length.
    EXPECT_EQ(text.size() % (text.find("\r\n") + 2), 0u);
}

}  // namespace
