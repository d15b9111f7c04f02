/*
 * Gives the extraction tests fixture paths beside the executable, snapshots of a folder as a map
 * from relative path to bytes and a comparison of two of them, a log sink that gathers lines in
 * one process-wide buffer, a callback that counts and checks progress, and tools that rewrite an
 * uncompressed 7z header in place. LogCapture installs the sink when made and removes it when
 * destroyed, so one capture should live at a time. A mutex guards the buffer, so concurrent
 * callers append whole lines. headerNumber builds byte strings of a set length that
 * withHeaderPatched swaps without moving anything else in the archive.
 */
#include "sz_test_support.h"

#include <cstring>
#include <mutex>

#include "7zCrc.h"
#include "common/test_util.h"
#include "foundation/log.h"

namespace sztest {

std::wstring fixture(const std::wstring& name) { return testutil::exeDir() + L"fixtures\\" + name; }

std::string readFixture(const std::wstring& name) { return testutil::readFile(fixture(name)); }

namespace {
// Walks depth first; relative carries a trailing backslash for each folder so names join directly,
// and a folder that cannot be listed adds nothing.
void walk(const std::wstring& root, const std::wstring& relative, Tree& tree)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((root + relative + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            tree[relative + name] = "<dir>";
            walk(root, relative + name + L"\\", tree);
        } else {
            tree[relative + name] = testutil::readFile(root + relative + name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}
}  // namespace

Tree readTree(const std::wstring& root)
{
    Tree tree;
    // Appends a backslash unless root already ends with one or is empty, so keys never start with
    // one, e.g. "a\b.txt".
    walk(root.empty() || root.back() == L'\\' ? root : root + L"\\", L"", tree);
    return tree;
}

// A path in both maps with different bytes is reported once, and a folder turned into a file
// counts as different because "<dir>" differs from its bytes.
std::string diffTrees(const Tree& expected, const Tree& actual)
{
    std::string report;
    for (const auto& entry : expected) {
        auto found = actual.find(entry.first);
        if (found == actual.end() || found->second != entry.second)
            report += "missing or different: " + testutil::narrow(entry.first) + "\n";
    }
    for (const auto& entry : actual) {
        if (expected.find(entry.first) == expected.end())
            report += "extra: " + testutil::narrow(entry.first) + "\n";
    }
    return report;
}

namespace {
std::mutex gLogMutex;
std::wstring gLog;

// The file and line arguments are ignored; each message becomes one line.
void captureLog(const char*, int, const wchar_t* message)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog += message;
    gLog += L"\n";
}
}  // namespace

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    // Clearing here makes counts cover only lines logged since this capture began; the destructor
    // leaves the buffer as it is.
    gLog.clear();
    common::setLogSink(&captureLog);
}

LogCapture::~LogCapture() { common::setLogSink(nullptr); }

size_t LogCapture::count(const std::wstring& text)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    size_t lines = 0;
    // After each match the search resumes from the newline ending that line, so several matches on
    // one line count once.
    for (size_t at = gLog.find(text); at != std::wstring::npos; at = gLog.find(text, gLog.find(L'\n', at)))
        lines++;
    return lines;
}

unsigned LogCapture::threads()
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    const size_t at = gLog.rfind(L" threads, budget");
    if (at == std::wstring::npos)
        return 0;
    // The number is read back to the space before it, e.g. "on 3 threads, budget" gives 3.
    const size_t start = gLog.rfind(L' ', at - 1) + 1;
    return static_cast<unsigned>(_wtoi(gLog.substr(start, at - start).c_str()));
}

bool RecordingCallback::shouldContinue()
{
    asks++;
    // With allowWrites 3 this keeps answering true until three onProcessing calls are recorded;
    // asks counts every call either way.
    return allowWrites < 0 || progressCalls < static_cast<uint64_t>(allowWrites);
}

void RecordingCallback::onProcessing(const wchar_t* itemName, uint64_t itemIndex, uint64_t itemCount,
                                     uint64_t bytesDone, uint64_t bytesTotal)
{
    // Once cleared, progressInOrder never turns true again, so one bad report anywhere fails the
    // check.
    if (bytesDone < lastDone || itemIndex >= itemCount || bytesDone > bytesTotal ||
        (progressCalls != 0 && bytesTotal != lastTotal))
        progressInOrder = false;
    progressCalls++;
    lastDone = bytesDone;
    lastTotal = bytesTotal;
    progressNames.insert(itemName);
}

void RecordingCallback::onResult(int32_t code, const wchar_t*) { results.push_back(code); }

SzResultCode extractToDir(const std::string& archive, const std::wstring& target, SzExtractCallback* callback)
{
    return SzExtractToDir(archive.data(), static_cast<uint32_t>(archive.size()), target, callback);
}

SzResultCode extractInMemory(const std::string& archive, Tree* items)
{
    return SzExtractInMemory(archive.data(), static_cast<uint32_t>(archive.size()),
                             [items](const std::wstring& name, const std::string& bytes) {
                                 if (items)
                                     (*items)[name] = bytes;
                             });
}

std::string withHeaderPatched(const std::string& archive, const std::string& from, const std::string& to)
{
    // Equal lengths keep every offset valid, and 32 bytes is the start header this code reads.
    if (archive.size() < 32 || from.size() != to.size())
        return std::string();
    uint64_t offset = 0, size = 0;
    // Next-header offset and size are read as host-order 64-bit values from bytes 12 and 20.
    memcpy(&offset, archive.data() + 12, 8);
    memcpy(&size, archive.data() + 20, 8);
    if (32 + offset + size > archive.size())
        return std::string();
    // The search begins at the end header, so packed data is never patched.
    const size_t at = archive.find(from, 32 + offset);
    if (at == std::string::npos)
        return std::string();
    std::string bytes = archive;
    bytes.replace(at, from.size(), to);
    // The start header records the CRC of the end header, and its own CRC covers that field.
    CrcGenerateTable();
    UInt32 crc = CrcCalc(bytes.data() + 32 + offset, static_cast<size_t>(size));
    memcpy(&bytes[28], &crc, 4);
    crc = CrcCalc(bytes.data() + 12, 20);
    memcpy(&bytes[8], &crc, 4);
    return bytes;
}

std::string headerNumber(uint64_t value, size_t length)
{
    int extra = 0;
    // Adds bytes while the value needs more than 7*(extra+1) bits or length is not reached: 300
    // gives 0x81 0x2C, and 5 with length 3 gives 0xC0 0x05 0x00.
    while (extra < 8 && (value >= (1ull << (7 * (extra + 1))) || static_cast<size_t>(extra + 1) < length))
        extra++;
    const unsigned first = extra == 8 ? 0xFF
                                      : (((0xFF00u >> extra) & 0xFF) | static_cast<unsigned>(value >> (8 * extra)));
    std::string out(1, static_cast<char>(first));
    for (int i = 0; i < extra; i++)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

std::string hostileArchive(const std::wstring& name)
{
    // The placeholder is 20 'P' units, replaced as 40 bytes of two-byte wchar_t; any other length
    // of name returns empty.
    const std::wstring placeholder(20, L'P');
    if (name.size() != placeholder.size())
        return std::string();
    return withHeaderPatched(readFixture(L"hostile.7z"),
                             std::string(reinterpret_cast<const char*>(placeholder.data()), placeholder.size() * 2),
                             std::string(reinterpret_cast<const char*>(name.data()), name.size() * 2));
}

}  // namespace sztest
