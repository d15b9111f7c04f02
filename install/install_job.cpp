// The install job: stop a running launcher, unpack the payload from the
// program's own resources into a stage, move it into place as one change
// (foundation/install_transaction.h), register the installation and report
// progress.
#include "install/kxspace_model.h"

#include <aclapi.h>
#include <objbase.h>
#include <sddl.h>

#include "foundation/com_init.h"
#include "foundation/install_transaction.h"
#include "foundation/log.h"
#include "foundation/module_resource.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/scoped_handle.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"

namespace {

const int kPayloadResourceId = 130;
const wchar_t kPayloadResourceType[] = L"zip";
const int kMaxExtractRetries = 2;
const DWORD kTaskkillTimeoutMs = 2000;
// How long the job waits for a launcher that is recovering the folder.
const DWORD kTransactionWaitMs = 30000;

// The last element of an item path ("sub\a.exe" gives "a.exe").
std::wstring fileNamePart(const std::wstring& itemName)
{
    size_t at = itemName.find_last_of(L"\\/");
    return at == std::wstring::npos ? itemName : itemName.substr(at + 1);
}

}  // namespace

void killProgressByHandle(const std::wstring& name)
{
    const std::wstring wanted = utility::ustring::toLowerCopy(name);
    std::list<utility::process::ProcessEntry> processes;
    utility::process::enumProcess(processes);
    bool first = true;
    for (const auto& entry : processes) {
        if (first) {  // the system idle process
            first = false;
            continue;
        }
        if (utility::ustring::toLowerCopy(entry.exeName) != wanted)
            continue;
        utility::ScopedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, entry.id));
        if (!process.valid()) {
            common::log("killProgressByHandle", __LINE__, L"open progress error %s , %d", name.c_str(), GetLastError());
            continue;
        }
        TerminateProcess(process.get(), 0);
    }
}

PSECURITY_DESCRIPTOR programFilesSecurity()
{
    // Protected (P): the parent's entries no longer apply. Each entry passes
    // to files (OI) and folders (CI) inside. FA is full control; 0x1200a9 is
    // read and execute.
    const wchar_t kProgramFilesDacl[] = L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProgramFilesDacl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        common::log("programFilesSecurity", __LINE__, L"no security descriptor lastError = %d", GetLastError());
        return nullptr;
    }
    return descriptor;
}

bool protectInstallFolder(const std::wstring& folder)
{
    utility::ScopedLocalMemory descriptor(programFilesSecurity());
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!descriptor.valid() || !GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) || !present) {
        common::log("protectInstallFolder", __LINE__, L"no access list for %s lastError = %d", folder.c_str(),
                    GetLastError());
        return false;
    }
    DWORD result = SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                         DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr);
    if (result != ERROR_SUCCESS) {
        common::log("protectInstallFolder", __LINE__, L"%s not protected lastError = %d", folder.c_str(),
                    static_cast<int>(result));
        return false;
    }
    common::log("protectInstallFolder", __LINE__, L"%s protected", folder.c_str());
    return true;
}

void KXSpaceModel::prepareInstallFolder()
{
    if (!utility::ufile::exists(installFolder_)) {
        // A failure here shows as the extraction's.
        if (!utility::ufile::makeDir(installFolder_))
            return;
        createdInstallFolder_ = installFolder_;
    }
    // Only a folder this run made: one the user chose that was there already
    // may hold other things, whose permissions are not ours to change.
    if (!createdInstallFolder_.empty() && _wcsicmp(createdInstallFolder_.c_str(), installFolder_.c_str()) == 0)
        protectInstallFolder(installFolder_);
}

void KXSpaceModel::killProgressIfExist()
{
    common::log("KXSpaceModel::killProgressIfExist", __LINE__, L"kill progress");
    utility::process::executeSystemTool(L"taskkill.exe", std::wstring(L"/F /IM ") + product::kLauncherExe, false,
                                        kTaskkillTimeoutMs);
    if (utility::process::isRunning(product::kLauncherExe)) {
        common::log("KXSpaceModel::killProgressIfExist", __LINE__, L"kill progress by handle %s",
                    product::kLauncherExe);
        killProgressByHandle(product::kLauncherExe);
    }
}

void KXSpaceModel::fail(int code, const wchar_t* key)
{
    errorCode_ = code;
    errorKey_ = key;
}

void KXSpaceModel::_threadInstallPlayerNew()
{
    installFolder_ = installPath_;
    errorCode_ = kInstallOk;
    errorKey_.clear();

    utility::ResourceBytes payload;
    switch (utility::findResource(nullptr, MAKEINTRESOURCEW(kPayloadResourceId), kPayloadResourceType, payload)) {
    case utility::kResourceFound:
        break;
    case utility::kResourceNotFound:
        common::log("KXSpaceModel::_threadInstallPlayerNew", __LINE__, L"FindResource error %d", GetLastError());
        fail(kInstallResourceNotFound, L"install_failed_damaged");
        break;
    case utility::kResourceNotLoaded:
        common::log("KXSpaceModel::_threadInstallPlayerNew", __LINE__, L"LoadResource error %d", GetLastError());
        fail(kInstallResourceNotLoaded, L"install_failed_load");
        break;
    case utility::kResourceNotLocked:
        common::log("KXSpaceModel::_threadInstallPlayerNew", __LINE__, L"Can not lock resource id = %d, err=%d",
                    kPayloadResourceId, GetLastError());
        fail(kInstallResourceNotLocked, L"install_failed_lock");
        break;
    }

    if (errorCode_ == kInstallOk)
        hasRoomForPayload(payload.data, payload.size);
    if (errorCode_ == kInstallOk) {
        killProgressIfExist();
        prepareInstallFolder();

        // Held for the whole change, so that a launcher started meanwhile
        // leaves the folder to this job.
        installtx::TransactionLock lock(kTransactionWaitMs);
        // A change that cannot be carried on keeps its backups: nothing new is staged over them.
        const installtx::RecoveryResult recovery = installtx::recoverInterruptedInstall(installFolder_);
        const bool canStage = lock.acquired() && recovery != installtx::kRecoveryFailed;
        installtx::InstallTransaction transaction(installFolder_);
        const SzResultCode result = canStage ? stagePayload(payload, transaction) : kSzErrorFail;
        const bool placed = result == kSzOk && placeStagedFiles(transaction);

        // The one place where the outcome of the unpack becomes the job's error.
        if (!canStage) {
            common::log("KXSpaceModel::_threadInstallPlayerNew", __LINE__,
                        L"an interrupted update of %s is not carried on (lock %d, recovery %d)", installFolder_.c_str(),
                        lock.acquired() ? 1 : 0, static_cast<int>(recovery));
            fail(kInstallExtractFailed, L"install_failed_unpack");
        } else if (result == kSzErrorDiskFull) {
            failForFullDisk();
        } else if (result != kSzOk) {
            common::log("KXSpaceModel::_threadInstallPlayerNew", __LINE__, L"extract files error %d", result);
            fail(kInstallExtractFailed, L"install_failed_unpack");
        } else if (!placed) {
            common::log("KXSpaceModel::_threadInstallPlayerNew", __LINE__, L"files not placed, the old ones are back");
            fail(kInstallExtractFailed, L"install_failed_unpack");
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

    if (errorCode_ != kInstallOk)
        postProgress(-1, errorKey_);
    else
        postProgress(100, std::wstring());
}

SzResultCode KXSpaceModel::stagePayload(const utility::ResourceBytes& payload,
                                        installtx::InstallTransaction& transaction)
{
    SzResultCode result = kSzErrorOpenFile;
    for (int attempt = 0; attempt <= kMaxExtractRetries; ++attempt) {
        if (attempt > 0) {
            retrying_ = 1;
            common::log("KXSpaceModel::stagePayload", __LINE__, L"try  zip");
        }
        if (!transaction.prepareStage())
            continue;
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

bool KXSpaceModel::placeStagedFiles(installtx::InstallTransaction& transaction)
{
    if (!transaction.seal()) {
        common::log("KXSpaceModel::placeStagedFiles", __LINE__, L"stage of %s not sealed lastError = %d",
                    installFolder_.c_str(), GetLastError());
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
