// The main window's jobs, run on its worker thread: the emulator package
// (find, download, unpack, repair) and the game package (download, hand it to
// the emulator client). They touch the window only through postToWindow.
#include <winsock2.h>  // before windows.h, for libcurl

#include "launcher/main_frame.h"

#include <curl/curl.h>

#include <rapidjson/document.h>

#include "foundation/file_in_use.h"
#include "foundation/guarded_folder.h"
#include "foundation/log.h"
#include "foundation/process.h"
#include "foundation/trusted_program.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"
#include "launcher/deployment.h"
#include "launcher/emulator_process.h"
#include "launcher/launcher_rules.h"
#include "launcher/player_unpack_record.h"
#include "launcher/shipped_folder.h"
#include "launcher/services/curl_downloader.h"
#include "launcher/services/file_download.h"
#include "launcher/services/file_ex.h"
#include "launcher/services/process_ex.h"
#include "launcher/services/zul_model.h"

namespace {

const int kDownloadTries = 2;
const DWORD kRetryPauseMs = 100;
const int kDescriptionTries = 2;
const wchar_t kDefaultPlayerVersion[] = L"1.0";
const DWORD kRepairWaitMs = 60000;

// The "sea" object's string member, when present and not empty.
bool seaString(const rapidjson::Value& sea, const char* key, std::wstring& value)
{
    rapidjson::Value::ConstMemberIterator it = sea.FindMember(key);
    if (it == sea.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0)
        return false;
    value = utility::ustring::fromUtf8(std::string(it->value.GetString(), it->value.GetStringLength()));
    return true;
}

// The message of an unpack that failed and kept its package: the next
// click unpacks it again without a download.
const wchar_t* keptPackageMessage(bool noSpace, bool inUse)
{
    return noSpace ? L"launcher_unpack_no_space" : inUse ? L"launcher_unpack_in_use" : L"launcher_unpack_kept";
}

// Removes an emulator package that must not be unpacked again; a scanner
// that holds it is waited out unless the job stops.
void removePackage(const std::wstring& package, const utility::ufile::StopCheck& stop)
{
    if (!utility::ufile::deleteFileWaiting(package, stop))
        common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__, L"cannot remove %s lastError = %d",
                    package.c_str(), GetLastError());
}

}  // namespace

// ---- Emulator package ----

void KXZulMainFrame::resolvePlayerPackage(bool noData, std::wstring& address, std::wstring& version, bool& versioned)
{
    KXZulModel& model = zulModel();
    address = utility::ustring::fromUtf8(deployment::defaultPlayerPackageUrl());
    version = kDefaultPlayerVersion;
    versioned = false;
    if (noData) {
        address = model.getPlayerUrl();
        return;
    }
    common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__, L"get Player url");
    const std::string url = model.storageUrl(deployment::kPlayerDescriptionPath);
    std::string body;
    bool fetched = false;
    for (int attempt = 0; attempt < kDescriptionTries && !fetched; ++attempt) {
        KXCurlDownloader downloader(&worker_);
        fetched = downloader.downloadMemory(url, curl_easy_init());
        if (fetched) {
            body = downloader.body();
            break;
        }
        if (stopRequested())
            return;
        worker_.waitFor(kRetryPauseMs);
    }
    rapidjson::Document document;
    // Iteratively: a remote document nested deep must not exhaust this thread's stack.
    document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (!fetched || document.HasParseError() || !document.IsObject()) {
        common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__,
                    L"package description unusable, the default package is used");
        return;
    }
    rapidjson::Value::ConstMemberIterator sea = document.FindMember("sea");
    if (sea == document.MemberEnd() || !sea->value.IsObject())
        return;
    seaString(sea->value, "url", address);
    std::wstring shown;
    if (!seaString(sea->value, "vershow", shown))
        return;
    // The text becomes part of a file name in an elevated process: only a
    // plain version text may, anything else gives way to the number.
    if (rules::isSafeVersionText(shown)) {
        version = shown;
        versioned = true;
        return;
    }
    const int number = model.getPlayerMinVersion();
    common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__, L"package version [%s] refused, using %d",
                shown.c_str(), number);
    if (number > 0) {
        version = std::to_wstring(number);
        versioned = true;
    }
}

void KXZulMainFrame::_threadDownloadPlayer(bool noData, const std::wstring& game)
{
    // An unpack that did not finish is done again from the package it
    // used, kept beside the launcher; a package at its final name is whole.
    const KXPlayerUnpackRecord record(game);
    std::wstring version;
    bool kept = false;
    if (record.read(version)) {
        kept = !version.empty() && utility::ufile::exists(rules::playerPackagePath(zulModel().appDir(), version));
        common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__,
                    kept ? L"unfinished unpack of package %s found: unpacked again from the kept package"
                         : L"unfinished unpack of package [%s] found: its package is gone, fetched anew",
                    version.c_str());
    }
    if (!kept && !fetchPlayerPackage(noData, version))
        return;
    const std::wstring package = rules::playerPackagePath(zulModel().appDir(), version);

    // Every rename and delete of the job waits out a file in use, but not a stop.
    const utility::ufile::StopCheck stop = [this] { return stopRequested(); };
    postToWindow([](KXZulMainFrame& frame) { frame.startInstallProgress(); });
    if (!record.write(version, stop)) {
        // Nothing was unpacked and the package stays.
        const DWORD err = GetLastError();
        if (stopRequested())
            return;
        const wchar_t* message = keptPackageMessage(utility::ufile::isDiskFullError(err),
                                                    utility::ufile::isInUseError(err));
        finishJob([message](KXZulMainFrame& frame) { frame.showFailure(message); });
        return;
    }
    emulator::stopProcessesInFolder(game, emulator::kEmulatorStopList, emulator::kEmulatorStopCount,
                                    worker_.stopEvent());
    if (stopRequested())
        return;
    common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__, L"unpacking %s into %s", package.c_str(),
                game.c_str());
    const SzResultCode unpacked = SzExtractFileToDir(package, game, this);
    if (stopRequested()) {
        // The unpack record stays: the next start offers the update again
        // and unpacks the kept package.
        common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__, L"unpack stopped, result %d, package kept",
                    unpacked);
        return;
    }
    if (unpacked != kSzOk && !SzArchiveDamaged(unpacked)) {
        // The package is whole: it stays for the next click (a full disk, a
        // program of the emulator still running), as does the record.
        common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__,
                    L"unpack %s into %s failed with %d, package kept", package.c_str(), game.c_str(), unpacked);
        const wchar_t* message = keptPackageMessage(unpacked == kSzErrorDiskFull, unpacked == kSzErrorFileInUse);
        finishJob([message](KXZulMainFrame& frame) { frame.showFailure(message); });
        return;
    }
    if (unpacked != kSzOk) {
        // A damaged package would be found and unpacked again at every
        // start: it goes, the emulator stays marked as needed.
        common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__, L"unpack %s failed with %d, package deleted",
                    package.c_str(), unpacked);
        removePackage(package, stop);
        finishJob([](KXZulMainFrame& frame) { frame.showFailure(L"launcher_unpack_failed"); });
        return;
    }
    common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__, L"start run repair");
    const RepairResult repaired = runRepair(game, package);
    if (repaired == kRepairStopped)
        return;
    if (repaired == kRepairRefused) {
        // As with a damaged package: it goes, the emulator stays needed.
        removePackage(package, stop);
        finishJob([](KXZulMainFrame& frame) { frame.showFailure(L"launcher_unpack_failed"); });
        return;
    }
    // Unpacked and repaired: only now is the emulator installed.
    record.clear(stop);
    needPlayer_ = false;
    common::log("KXZulMainFrame::_threadDownloadPlayer", __LINE__, L"package %s unpacked and repaired",
                version.c_str());
    finishJob([](KXZulMainFrame& frame) { frame.showFolderPage(); });
}

bool KXZulMainFrame::fetchPlayerPackage(bool noData, std::wstring& version)
{
    std::wstring address;
    bool versioned = false;
    resolvePlayerPackage(noData, address, version, versioned);
    if (stopRequested())
        return false;
    common::log("KXZulMainFrame::fetchPlayerPackage", __LINE__, L"download url %s %s", address.c_str(),
                version.c_str());
    if (address.empty()) {
        finishJob([](KXZulMainFrame& frame) { frame.showFailure(L"launcher_download_failed"); });
        return false;
    }

    const std::wstring package = rules::playerPackagePath(zulModel().appDir(), version);
    // A package named without a version may be an older one: fetch it anew.
    if (!versioned)
        utility::ufile::deleteIfPresent(package);
    if (utility::ufile::exists(package))
        return true;
    common::log("KXZulMainFrame::fetchPlayerPackage", __LINE__, L" download file %s", package.c_str());
    const utility::DownloadResult result = downloadPackage(address, package, true);
    if (result == utility::DownloadResult::kStopped)
        return false;
    if (result != utility::DownloadResult::kDone || !utility::ufile::exists(package)) {
        common::log("KXZulMainFrame::fetchPlayerPackage", __LINE__, L"no installer file %s", package.c_str());
        const bool noSpace = result == utility::DownloadResult::kNoSpace;
        finishJob([noSpace](KXZulMainFrame& frame) {
            frame.showFailure(noSpace ? L"launcher_download_no_space" : L"launcher_download_failed");
        });
        return false;
    }
    return true;
}

// The emulator's programs were stopped before the unpack.
KXZulMainFrame::RepairResult KXZulMainFrame::runRepair(const std::wstring& game, const std::wstring& package)
{
    // Both came with the package into a folder others may write to, and run
    // with this launcher's rights: only when their publisher signed them,
    // and only beside what the package put there, which each start may load.
    utility::TrustedProgram repairer(game + L"zulrepairer.exe");
    if (!repairer.trusted() || !emulator::keepOnlyShipped(game, package))
        return kRepairRefused;
    // The repair tool may take its minute; a stop (the window closing) must
    // not wait for it, or the worker would be cut off in the middle.
    utility::process::shellEx(repairer, L"", true, false, kRepairWaitMs, worker_.stopEvent());
    repairer.release();
    if (stopRequested()) {
        common::log("KXZulMainFrame::runRepair", __LINE__, L"stopped while the repair tool runs");
        return kRepairStopped;
    }
    utility::TrustedProgram driverSetup(game + L"driverconfig.exe");
    if (!driverSetup.trusted() || !emulator::keepOnlyShipped(game, package))
        return kRepairRefused;
    utility::process::execute(driverSetup, L"", false, 0);
    return kRepairDone;
}

// ---- Game package ----

void KXZulMainFrame::_threadDownloadApk(const std::wstring& game)
{
    KXZulModel& model = zulModel();
    const int version = model.getAppMinVersion();
    const std::wstring apk = rules::apkPackagePath(game, version);
    common::log("KXZulMainFrame::_threadDownloadApk", __LINE__, L" download file %s", apk.c_str());
    // The game package is always fetched anew.
    utility::ufile::deleteIfPresent(apk);

    const utility::DownloadResult result = downloadPackage(model.getApkUrl(), apk, false);
    if (result == utility::DownloadResult::kStopped)
        return;
    // No package, no hand-over and no version record.
    if (result != utility::DownloadResult::kDone || !utility::ufile::exists(apk)) {
        common::log("KXZulMainFrame::_threadDownloadApk", __LINE__, L"no installer file %s", apk.c_str());
        const bool noSpace = result == utility::DownloadResult::kNoSpace;
        finishJob([noSpace](KXZulMainFrame& frame) {
            frame.showFailure(noSpace ? L"launcher_download_no_space" : L"launcher_download_failed");
        });
        return;
    }

    const std::wstring client = utility::ufile::joinPath(game, L"zulclient.exe");
    const std::wstring params = rules::clientInstallParams(apk);
    postToWindow([](KXZulMainFrame& frame) { frame.startInstallProgress(); });
    if (!emulator::startClient(client, params)) {
        common::log("KXZulMainFrame::_threadDownloadApk", __LINE__, L"client %s not started", client.c_str());
        finishJob([](KXZulMainFrame& frame) { frame.showFailure(L"launcher_start_failed"); });
        return;
    }
    needApk_ = false;
    writeLocalAppVersion(game, version);
    // The install progress runs until the emulator reports the game installed.
    finishJob([](KXZulMainFrame&) {});
}

bool KXZulMainFrame::writeLocalAppVersion(const std::wstring& gameDir, int version)
{
    // The game folder is one others may write to: nothing planted there is
    // followed.
    const std::wstring path = rules::localAppVersionPath(gameDir);
    const std::wstring relative = path.substr(utility::ufile::withSeparator(gameDir).size());
    const utility::GuardedFolder game(gameDir);
    if (!game.valid() || !game.makeDirs(relative.substr(0, relative.rfind(L'\\'))) ||
        !game.replaceWholeFile(relative, std::to_string(version))) {
        common::log("KXZulMainFrame::writeLocalAppVersion", __LINE__, L"write %s failed lastError = %d", path.c_str(),
                    GetLastError());
        return false;
    }
    return true;
}

// ---- Downloads ----

utility::DownloadResult KXZulMainFrame::downloadPackage(const std::wstring& url, const std::wstring& target,
                                                        bool resume)
{
    utility::CHttpDownloader downloader;
    utility::FileDownloadRequest request;
    request.what = L"package";
    request.url = url;
    request.target = target;
    request.resume = resume;
    request.wininet = &downloader;
    request.wininetTries = kDownloadTries;
    request.curlTries = kDownloadTries;
    request.retryPauseMs = kRetryPauseMs;
    request.worker = &worker_;
    request.progress = this;
    {
        utility::ScopedLock guard(downloadLock_);
        activeDownload_ = &downloader;
    }
    const utility::DownloadResult result = utility::downloadToFile(request);
    {
        utility::ScopedLock guard(downloadLock_);
        activeDownload_ = nullptr;
    }
    return result;
}

// ---- Unpack callbacks ----

bool KXZulMainFrame::shouldContinue() { return !stop_; }

#ifdef ZUL_TEST_HOOKS
// Test builds only: when ZUL_TEST_END_UNPACK_AT names an item of a package
// (its path in the archive), the process ends the moment the unpack writes
// that item, as when the computer is switched off.
void KXZulMainFrame::onProcessing(const wchar_t* itemName, uint64_t, uint64_t, uint64_t, uint64_t)
{
    static const std::wstring endAt = [] {
        wchar_t value[MAX_PATH] = {0};
        const DWORD length = GetEnvironmentVariableW(L"ZUL_TEST_END_UNPACK_AT", value, MAX_PATH);
        return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
    }();
    if (endAt.empty() || !itemName || _wcsicmp(itemName, endAt.c_str()) != 0)
        return;
    common::log("KXZulMainFrame::onProcessing", __LINE__, L"test: the process ends while %s is written", itemName);
    TerminateProcess(GetCurrentProcess(), 9);
}
#else
void KXZulMainFrame::onProcessing(const wchar_t*, uint64_t, uint64_t, uint64_t, uint64_t) {}
#endif

void KXZulMainFrame::onResult(int32_t code, const wchar_t* itemName)
{
    common::log("KXZulMainFrame::onResult", __LINE__, L"result:%d file:%s", code, itemName ? itemName : L"");
}
