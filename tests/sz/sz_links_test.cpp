// An extraction into a folder where others may plant links (the launcher's
// game folder, written with administrator rights): whatever link waits
// below the target folder, or is swapped in while the extraction runs,
// nothing outside the target folder changes, and a refusal names its path.
// Under Wine a link is a Unix symbolic link, made with /bin/sh.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "sz_test_support.h"

using sztest::LogCapture;

namespace {

const SzThreading kThreadings[] = {{1, 1ull << 30}, {8, 1ull << 30}};

class SzLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
        ASSERT_TRUE(testutil::writeFile(outside + L"\\victim.txt", "victim"));
        ASSERT_TRUE(testutil::writeFile(outside + L"\\victim.dll", "victim library"));
        before = sztest::readTree(outside);
    }
    // A fresh target folder holding the folders the archive names.
    void makeTarget()
    {
        testutil::removeTree(target);
        for (const wchar_t* folder : {L"", L"\\bin", L"\\data", L"\\nested"})
            ASSERT_TRUE(CreateDirectoryW((target + folder).c_str(), nullptr));
    }
    SzResultCode extract(const SzThreading& threading, SzExtractCallback* callback = nullptr)
    {
        return SzExtractToDir(archive.data(), static_cast<uint32_t>(archive.size()), target, callback, threading);
    }
    void removeLink(const std::wstring& link) { testutil::runUnix("rm -f", link, link, false); }

    testutil::TempDir temp;
    const std::wstring outside = temp.file(L"outside");
    const std::wstring target = temp.file(L"target");
    const std::string archive = sztest::readFixture(L"lzma2.7z");
    sztest::Tree before;
};

// A link where the archive puts a folder, a file, a library or a part left
// by an earlier extraction, and a second name of a file outside: each is
// refused (the part stays and the extraction ends well), on one thread and
// with files opened ahead.
TEST_F(SzLinks, APlantedLinkIsRefusedAndNamed)
{
    struct Planted {
        const wchar_t* name;
        const wchar_t* leadsTo;
        SzResultCode result;
        bool hardLink;
    };
    const Planted cases[] = {
        {L"\\nested", L"", kSzErrorOpenFile, false},
        {L"\\readme.txt", L"\\victim.txt", kSzErrorOpenFile, false},
        {L"\\bin\\kernel32.dll", L"\\victim.dll", kSzErrorOpenFile, false},
        {L"\\bin\\kernel32.dll.zul~7", L"\\victim.dll", kSzOk, false},
        {L"\\data\\pattern.bin", L"\\victim.txt", kSzErrorOpenFile, true},
    };
    for (const SzThreading& threading : kThreadings) {
        for (const Planted& planted : cases) {
            SCOPED_TRACE(testutil::narrow(planted.name) + " " + std::to_string(threading.threads));
            makeTarget();
            const std::wstring link = target + planted.name;
            if (planted.hardLink) {
                ASSERT_TRUE(CreateHardLinkW(link.c_str(), (outside + planted.leadsTo).c_str(), nullptr));
            } else {
                RemoveDirectoryW(link.c_str());
                ASSERT_TRUE(testutil::runUnix("ln -s", outside + planted.leadsTo, link, true));
            }
            LogCapture log;
            EXPECT_EQ(planted.result, extract(threading));
            EXPECT_GE(log.count(link + L" refused: it "), 1u);
            EXPECT_EQ("", sztest::diffTrees(before, sztest::readTree(outside)));
            if (!planted.hardLink)
                removeLink(link);
        }
    }
}

// The writer reaches a library and its folder is swapped for a link: Win32
// cannot rename the folder, which the extraction holds. A Unix rename can
// (Wine): then the part written in the folder held is refused, as nothing
// can say where it is now, and nothing reaches through the link.
class SwapFolderAtLibrary : public sztest::RecordingCallback {
public:
    SwapFolderAtLibrary(const std::wstring& folder, const std::wstring& outside) : folder_(folder), outside_(outside) {}
    void onProcessing(const wchar_t* itemName, uint64_t itemIndex, uint64_t itemCount, uint64_t bytesDone,
                      uint64_t bytesTotal) override
    {
        RecordingCallback::onProcessing(itemName, itemIndex, itemCount, bytesDone, bytesTotal);
        if (swapped || !wcsstr(itemName, L"kernel32.dll"))
            return;
        swapped = true;
        win32Renamed = MoveFileW(folder_.c_str(), (folder_ + L".old").c_str()) != FALSE;
        unixSwapped = testutil::runUnix("mv", folder_, folder_ + L".old", true) &&
                      testutil::runUnix("ln -s", outside_, folder_, true);
    }
    bool swapped = false;
    bool win32Renamed = false;
    bool unixSwapped = false;

private:
    std::wstring folder_;
    std::wstring outside_;
};

TEST_F(SzLinks, AFolderSwappedForALinkMeanwhileLeadsNowhere)
{
    makeTarget();
    SwapFolderAtLibrary callback(target + L"\\bin", outside);
    LogCapture log;
    EXPECT_EQ(kSzErrorOpenFile, extract(kThreadings[0], &callback));
    ASSERT_TRUE(callback.swapped);
    EXPECT_FALSE(callback.win32Renamed);
    EXPECT_TRUE(callback.unixSwapped);
    EXPECT_GE(log.count(target + L"\\bin\\kernel32.dll.zul~"), 1u);
    EXPECT_EQ("", sztest::diffTrees(before, sztest::readTree(outside)));
    removeLink(target + L"\\bin");
}

}  // namespace
