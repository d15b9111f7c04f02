// The install job: make the install folder the administrators' only, stop
// the installation's running launcher, unpack the payload from the program's
// own resources into a stage, move it into place as one change
// (foundation/install_transaction.h), register the installation and report
// progress.
#include "install/kxspace_model.h"

#include <objbase.h>

#include <vector>

#include "foundation/com_init.h"
#include "foundation/file_in_use.h"
#include "foundation/guarded_folder.h"
#include "foundation/install_transaction.h"
#include "foundation/log.h"
#include "foundation/module_resource.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/scoped_handle.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"
#include "install/install_folder.h"

namespace {

const int kPayloadResourceId = 130;
const wchar_t kPayloadResourceType[] = L"zip";
const int kMaxExtractRetries = 2;
const DWORD kTaskkillTimeoutMs = 2000;
// How long the job waits for a launcher that is recovering the folder.
const DWORD kTransactionWaitMs = 30000;
// How long the installation's launcher is given to end after taskkill, and
// again after the job ended it itself.
const DWORD kLauncherEndWaitMs = 3000;
// A found folder that is someone else's gets a product folder inside it,
// which may be found as well: a few levels at most.
const int kMaxFolderLevels = 4;

// The last element of an item path ("sub\a.exe" gives "a.exe").
std::wstring fileNamePart(const std::wstring& itemName)
{
    size_t at = itemName.find_last_of(L"\\/");
    return at == std::wstring::npos ? itemName : itemName.substr(at + 1);
}

// The path of a file as the system resolves it; empty when it is not there.
std::wstring realPath(const std::wstring& path)
{
    utility::ScopedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    return file.valid() ? utility::realPathOf(file.get()) : std::wstring();
}

// The running processes whose program is the file at exe (by its real
// path: no other name of the folder hides one), opened to be waited for and
// ended. None when there is no such file.
std::vector<utility::ScopedHandle> processesRunning(const std::wstring& exe)
{
    std::vector<utility::ScopedHandle> running;
    const std::wstring wanted = realPath(exe);
    if (wanted.empty())
        return running;
    const std::wstring name = utility::ustring::toLowerCopy(fileNamePart(exe));
    std::list<utility::process::ProcessEntry> processes;
    utility::process::enumProcess(processes);
    for (const auto& entry : processes) {
        if (utility::ustring::toLowerCopy(entry.exeName) != name)
            continue;
        utility::ScopedHandle process(
            OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.id));
        wchar_t image[MAX_PATH * 2] = {0};
        DWORD length = MAX_PATH * 2;
        if (!process.valid() || !QueryFullProcessImageNameW(process.get(), 0, image, &length)) {
            common::log("processesRunning", __LINE__, L"%s (pid %u) not looked at lastError = %d", name.c_str(),
                        static_cast<unsigned>(entry.id), GetLastError());
            continue;
        }
        if (_wcsicmp(realPath(std::wstring(image, length)).c_str(), wanted.c_str()) == 0)
            running.push_back(std::move(process));
    }
    return running;
}

// Waits until every process has ended, up to waitMs in all; whether they have.
bool allEnded(const std::vector<utility::ScopedHandle>& processes, DWORD waitMs)
{
    const DWORD start = GetTickCount();
    for (const utility::ScopedHandle& process : processes) {
        const DWORD spent = GetTickCount() - start;
        if (WaitForSingleObject(process.get(), spent < waitMs ? waitMs - spent : 0) != WAIT_OBJECT_0)
            return false;
    }
    return true;
}

}  // namespace

void KXSpaceModel::stopLauncher()
{
    const char* fn = "KXSpaceModel::stopLauncher";
    common::log(fn, __LINE__, L"kill progress");
    // The files move only once the launcher of this installation has gone:
    // until its process has ended, it holds them. Its processes are opened
    // before taskkill ends them, so that their end can be waited for.
    // Launchers of other installations, and of other sessions, are not this
    // job's.
    const std::wstring launcher = installFolder_ + product::kLauncherExe;
    const std::vector<utility::ScopedHandle> running = processesRunning(launcher);
    utility::process::executeSystemTool(L"taskkill.exe", std::wstring(L"/F /IM ") + product::kLauncherExe, false,
                                        kTaskkillTimeoutMs);
    if (running.empty())
        return;
    if (!allEnded(running, kLauncherEndWaitMs)) {
        common::log(fn, __LINE__, L"%s still runs: ended here", launcher.c_str());
        for (const utility::ScopedHandle& process : running)
            TerminateProcess(process.get(), 1);
        if (!allEnded(running, kLauncherEndWaitMs)) {
            common::log(fn, __LINE__, L"%s still runs after %u ms lastError = %d", launcher.c_str(),
                        2 * kLauncherEndWaitMs, GetLastError());
            return;
        }
    }
    common::log(fn, __LINE__, L"%s no longer runs", launcher.c_str());
}

void KXSpaceModel::fail(int code, const wchar_t* key)
{
    errorCode_ = code;
    errorKey_ = key;
}

bool KXSpaceModel::prepareInstallFolder()
{
    const char* fn = "KXSpaceModel::prepareInstallFolder";
    const bool protect = drives_->keepsAccessLists(spacecheck::nearestExistingFolder(installFolder_));
    if (!protect)
        common::log(fn, __LINE__, L"%s cannot be protected: its file system keeps no access lists",
                    installFolder_.c_str());
    for (int level = 0; level < kMaxFolderLevels; ++level) {
        const installfolder::State state = installfolder::examine(installFolder_);
        if (state == installfolder::kOthers) {
            common::log(fn, __LINE__, L"%s is someone else's: the installation gets a folder of its own inside it",
                        installFolder_.c_str());
            installFolder_ += utility::ufile::withSeparator(product::kName);
            continue;
        }
        if (state == installfolder::kMissing) {
            std::wstring made;
            if (!installfolder::makeProtected(installFolder_, protect, made))
                break;
            createdInstallFolder_ = installFolder_;
            keptFolder_ = made.substr(0, made.find_last_of(L"\\/"));
        } else if (state == installfolder::kNoFolder) {
            break;
        }
        // From here until the job ends the folder stays what was decided
        // about it: no one can swap it for another.
        installFolderHeld_ = installfolder::hold(installFolder_);
        if (!installFolderHeld_.valid())
            break;
        if (state == installfolder::kMissing || !protect)
            return true;
        if (!installfolder::takeOver(installFolder_))
            break;
        // A folder found empty that holds something once it is taken over
        // was filled by others meanwhile: it is not the installation's.
        if (state == installfolder::kOurs || installfolder::examine(installFolder_) == installfolder::kEmpty)
            return true;
        installFolderHeld_.reset();
        installFolder_ += utility::ufile::withSeparator(product::kName);
    }
    common::log(fn, __LINE__, L"%s cannot be made the administrators' only lastError = %d", installFolder_.c_str(),
                GetLastError());
    fail(kInstallFolderNotProtected, L"install_failed_folder");
    return false;
}

void KXSpaceModel::removeMadeInstallFolder()
{
    installFolderHeld_.reset();
    if (createdInstallFolder_.empty())
        return;
    // The install folder with all it holds, then the folders this run made
    // above it, each only when empty.
    utility::ufile::removeDir(createdInstallFolder_, inUseWaitMs_);
    std::wstring parent = createdInstallFolder_;
    while (!parent.empty() && (parent.back() == L'\\' || parent.back() == L'/'))
        parent.pop_back();
    for (size_t slash = parent.find_last_of(L"\\/"); slash != std::wstring::npos; slash = parent.find_last_of(L"\\/")) {
        parent.erase(slash);
        if (parent.size() <= 2 || _wcsicmp(parent.c_str(), keptFolder_.c_str()) == 0 ||
            !RemoveDirectoryW(parent.c_str()))
            break;
    }
    createdInstallFolder_.clear();
}

void KXSpaceModel::failToPlace(DWORD error)
{
    if (utility::ufile::isInUseError(error))
        fail(kInstallFilesInUse, L"install_failed_in_use");
    else
        fail(kInstallExtractFailed, L"install_failed_unpack");
}

void KXSpaceModel::_threadInstallPlayerNew()
{
    const char* fn = "KXSpaceModel::_threadInstallPlayerNew";
    installFolder_ = installPath_;
    createdInstallFolder_.clear();
    errorCode_ = kInstallOk;
    errorKey_.clear();

    utility::ResourceBytes payload;
    switch (utility::findResource(nullptr, MAKEINTRESOURCEW(kPayloadResourceId), kPayloadResourceType, payload)) {
    case utility::kResourceFound:
        break;
    case utility::kResourceNotFound:
        common::log(fn, __LINE__, L"FindResource error %d", GetLastError());
        fail(kInstallResourceNotFound, L"install_failed_damaged");
        break;
    case utility::kResourceNotLoaded:
        common::log(fn, __LINE__, L"LoadResource error %d", GetLastError());
        fail(kInstallResourceNotLoaded, L"install_failed_load");
        break;
    case utility::kResourceNotLocked:
        common::log(fn, __LINE__, L"Can not lock resource id = %d, err=%d", kPayloadResourceId, GetLastError());
        fail(kInstallResourceNotLocked, L"install_failed_lock");
        break;
    }

    // Nothing is written before the drive is known to have room, nor read
    // or written in the install folder before it is the administrators' only.
    if (errorCode_ == kInstallOk && hasRoomForPayload(payload.data, payload.size) && prepareInstallFolder()) {
        stopLauncher();

        // Held for the whole change, so that a launcher started meanwhile
        // leaves the folder to this job.
        installtx::TransactionLock lock(kTransactionWaitMs);
        // A change that cannot be carried on keeps its backups: nothing new is staged over them.
        const installtx::RecoveryResult recovery = installtx::recoverInterruptedInstall(installFolder_);
        const bool canStage = lock.acquired() && recovery != installtx::kRecoveryFailed;
        installtx::InstallTransaction transaction(installFolder_, inUseWaitMs_);
        DWORD stageError = ERROR_SUCCESS;
        const SzResultCode result = canStage ? stagePayload(payload, transaction, stageError) : kSzErrorFail;
        DWORD placeError = ERROR_SUCCESS;
        const bool placed = result == kSzOk && placeStagedFiles(transaction, placeError);

        // The one place where the outcome of the unpack becomes the job's error.
        if (!canStage) {
            common::log(fn, __LINE__, L"an interrupted update of %s is not carried on (lock %d, recovery %d)",
                        installFolder_.c_str(), lock.acquired() ? 1 : 0, static_cast<int>(recovery));
            fail(kInstallExtractFailed, L"install_failed_unpack");
        } else if (result == kSzErrorDiskFull) {
            failForFullDisk();
        } else if (result != kSzOk) {
            common::log(fn, __LINE__, L"extract files error %d lastError = %d", result, static_cast<int>(stageError));
            failToPlace(stageError);
        } else if (!placed) {
            common::log(fn, __LINE__, L"files not placed, the old ones are back lastError = %d",
                        static_cast<int>(placeError));
            failToPlace(placeError);
        } else {
            postProgress(80, std::wstring());
            pathToReg();
            autorun();
            registerWindowDefinder();
            utility::ScopedComInit com;
            createShortcuts(installFolder_, product::kName, product::kLinkName, product::kUninstallLinkName);
            postProgress(90, std::wstring());
        }
    }

    // A first installation that failed leaves nothing behind.
    if (errorCode_ != kInstallOk)
        removeMadeInstallFolder();
    installFolderHeld_.reset();
    if (errorCode_ != kInstallOk)
        postProgress(-1, errorKey_);
    else
        postProgress(100, std::wstring());
}

SzResultCode KXSpaceModel::stagePayload(const utility::ResourceBytes& payload,
                                        installtx::InstallTransaction& transaction, DWORD& error)
{
    SzResultCode result = kSzErrorOpenFile;
    error = ERROR_SUCCESS;
    for (int attempt = 0; attempt <= kMaxExtractRetries; ++attempt) {
        if (attempt > 0) {
            retrying_ = 1;
            common::log("KXSpaceModel::stagePayload", __LINE__, L"try  zip");
        }
        if (!transaction.prepareStage()) {
            // What an earlier run left there is still held by another program.
            error = GetLastError();
            continue;
        }
        error = ERROR_SUCCESS;
        // Each staged file is on the disk before the journal names it.
        result = SzExtractToDir(payload.data, payload.size, transaction.stageFolder(), this, SzDefaultThreading(),
                                true);
        if (result == kSzOk)
            return result;
        // A full disk stays full: no second attempt.
        if (result == kSzErrorDiskFull)
            break;
    }
    transaction.discardStage();
    return result;
}

bool KXSpaceModel::placeStagedFiles(installtx::InstallTransaction& transaction, DWORD& error)
{
    if (!transaction.seal()) {
        error = GetLastError();
        common::log("KXSpaceModel::placeStagedFiles", __LINE__, L"stage of %s not sealed lastError = %d",
                    installFolder_.c_str(), static_cast<int>(error));
        transaction.discardStage();
        return false;
    }
    if (transaction.commit([this](const std::wstring& item) { stopProgramHolding(item); })) {
        // Every file is in place: a clean-up that leaves something behind
        // does not undo a landed update (the next run removes the rest).
        transaction.finish();
        common::log("KXSpaceModel::placeStagedFiles", __LINE__, L"files of %s in place", installFolder_.c_str());
        return true;
    }
    error = transaction.lastError();
    if (!transaction.rollback())
        common::log("KXSpaceModel::placeStagedFiles", __LINE__,
                    L"rollback of %s unfinished: the next run carries it on", installFolder_.c_str());
    return false;
}

void KXSpaceModel::stopProgramHolding(const std::wstring& itemName)
{
    const std::wstring exeName = fileNamePart(itemName);
    const size_t exeAt = utility::ustring::toLowerCopy(exeName).rfind(L".exe");
    if (exeAt == std::wstring::npos || exeAt == 0 || exeAt + 4 != exeName.size())
        return;
    common::log("KXSpaceModel::stopProgramHolding", __LINE__, L"try taskkill %s", exeName.c_str());
    const std::wstring image = exeName.find(L' ') == std::wstring::npos ? exeName : L"\"" + exeName + L"\"";
    utility::process::executeSystemTool(L"taskkill.exe", L"/F /IM " + image, false, kTaskkillTimeoutMs);
}

bool KXSpaceModel::shouldContinue() { return true; }

void KXSpaceModel::onProcessing(const wchar_t* itemName, uint64_t itemIndex, uint64_t itemCount, uint64_t bytesDone,
                                uint64_t bytesTotal)
{
    const wchar_t* name = itemName ? itemName : L"";
    if (lastItemName_ != name) {
        common::log("KXSpaceModel::onProcessing", __LINE__, L"unzip %s", name);
        lastItemName_ = name;
    }
    installtx::noteBytesStaged(bytesDone);
    if (retrying_)
        return;
    if (bytesTotal == 0)
        return;
    // Multiply first for exact percentages; divide first only where the
    // product would not fit in 64 bits (bytesTotal is then above 2^57).
    uint64_t percent = 80;
    if (bytesDone < bytesTotal) {
        percent = bytesDone <= UINT64_MAX / 80 ? bytesDone * 80 / bytesTotal : bytesDone / (bytesTotal / 80);
    }
    if (percent != lastPostedPercent_) {
        lastPostedPercent_ = percent;
        postProgress(static_cast<int>(percent), std::wstring());
    }
}

void KXSpaceModel::onResult(int32_t code, const wchar_t* itemName)
{
    const std::wstring name = itemName ? itemName : L"";
    common::log("KXSpaceModel::onResult", __LINE__, L"onResult %s, %d", name.c_str(), code);
    // A failed attempt starts again from an empty stage: nothing to clear here.
    if (code == kSzOk)
        postProgress(80, std::wstring());
}
