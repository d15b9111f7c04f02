/*
 * Chooses the installer's install folder and starts the install job on its worker thread.
 * calcInstallPath prefers the folder recorded under the user's registry key when that folder still
 * exists; otherwise it proposes the product folder on the drive that the drive-choice code picks.
 * sanitizePath and normalizeInstallPath turn any folder text into a backslash path that ends in
 * one product folder, and they record whether the text already named one. Drive questions go
 * through drives_, which points at the machine's own drives unless setDriveInfoSource replaced it.
 * Job progress reaches the UI thread through poster_ before the callback runs.
 */
#include "install/kxspace_model.h"

#include "foundation/log.h"
#include "foundation/product.h"
#include "foundation/scoped_handle.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"
#include "install/drive_choice.h"
#include "install/install_folder.h"
#include "launcher/services/reg_key_ex.h"

namespace {
const REGSAM kReadWow64Key = 0x20119;  // KEY_READ | KEY_WOW64_64KEY
// The folder that an install folder ends in, the product's word.
const std::wstring kProductFolder = utility::ufile::withSeparator(product::kName);
// kProductFolder with a backslash in front, so rfind in normalizeInstallPath matches only a whole
// folder named after the product, not a folder name that merely ends with it.
const std::wstring kProductFolderInPath = L"\\" + kProductFolder;
}  // namespace

// drives_ starts at the member systemDrives_, whose address stays valid for the object's whole
// life.
KXSpaceModel::KXSpaceModel() : drives_(&systemDrives_) {}

KXSpaceModel::~KXSpaceModel()
{
    // The job uses every member: end it before any of them goes.
    worker_.join(2000);
    // The callback is let go only after the job that calls it has been joined.
    progressCallback_ = nullptr;
}

// Null falls back to the machine's drives, so drives_ is never null; the source is not owned and
// must outlive its use here.
void KXSpaceModel::setDriveInfoSource(DriveInfoSource* source) { drives_ = source ? source : &systemDrives_; }

void KXSpaceModel::calcInstallPath()
{
    // Read as wide text: a folder name outside the ANSI code page stays whole.
    std::wstring registered;
    {
        utility::RegKeyEx key;
        // A failed open and a failed read both leave registered empty, and the code then falls
        // through to the drive choice.
        if (key.RegRegOpen(HKEY_CURRENT_USER, product::kRegistryKey, kReadWow64Key) != ERROR_SUCCESS ||
            key.RegRead(L"InstallDir", registered) != ERROR_SUCCESS)
            registered.clear();
    }

    // A recorded folder that no longer exists is dropped, so a fresh folder is proposed instead of
    // a missing one.
    if (!registered.empty() && !utility::ufile::exists(registered)) {
        common::log("KXSpaceModel::calcInstallPath", __LINE__, L"remote path from regidit %s..but not exist",
                    registered.c_str());
        registered.clear();
    }

    if (!registered.empty()) {
        // previousInstallPath_ keeps the recorded folder, cleaned and with a trailing separator,
        // and installPath_ gets its normalized form: "D:\Games" becomes "D:\Games\<product>\", and
        // a path that already holds the product folder is cut back to it.
        previousInstallPath_ = utility::ufile::withSeparator(sanitizePath(registered));
        installPath_ = normalizeInstallPath(previousInstallPath_);
        common::log("KXSpaceModel::calcInstallPath", __LINE__, L"remote path from regidit %s",
                    previousInstallPath_.c_str());
        return;
    }

    // Reached only when nothing usable is recorded; previousInstallPath_ is not touched on this
    // path.
    std::wstring drive = pickBestDrive();
    if (drive.empty()) {
        // No usable drive: stay on the system drive rather than a folder
        // relative to whatever the current directory happens to be.
        drive = drives_->systemDriveRoot();
        common::log("KXSpaceModel::calcInstallPath", __LINE__, L"no usable drive, use system drive %s", drive.c_str());
    }
    // Only proposed: the install job makes the folder, and protects it as it does.
    installPath_ = drive + kProductFolder;
    common::log("KXSpaceModel::calcInstallPath", __LINE__, L"current path: %s", installPath_.c_str());
}

std::wstring KXSpaceModel::sanitizePath(const std::wstring& path)
{
    if (path.empty())
        return std::wstring();

    std::wstring text = path;
    utility::ustring::trim(text);
    for (wchar_t& ch : text) {
        if (ch == L'/')
            ch = L'\\';
    }

    std::list<std::wstring> parts = utility::ustring::split(text, L"\\");
    std::wstring result;
    bool first = true;
    for (std::wstring part : parts) {
        if (first) {
            // The first part is kept unfiltered so that a drive's colon survives.
            result = part;
            first = false;
            continue;
        }
        std::wstring kept;
        for (wchar_t ch : part) {
            if (wcschr(L"\"*/:<>?\\|", ch) == nullptr)
                kept += ch;
        }
        if (kept.empty())
            continue;
        result += L"\\";
        result += kept;
    }
    return result;
}

// Works on the cleaned path with a trailing separator. When "\<product>\" occurs, the path is cut
// just after its last occurrence, deeper folders are dropped and pathIsProductFolder_ becomes 1.
// Otherwise the product folder is appended and the flag becomes 0. Examples: "D:\X\<product>\sub"
// gives "D:\X\<product>\", and "D:\X" gives "D:\X\<product>\". Empty input returns empty and
// leaves the flag as it was.
std::wstring KXSpaceModel::normalizeInstallPath(const std::wstring& path)
{
    if (path.empty())
        return std::wstring();

    std::wstring p = utility::ufile::withSeparator(sanitizePath(path));
    size_t at = p.rfind(kProductFolderInPath);
    if (at != std::wstring::npos) {
        pathIsProductFolder_ = 1;
        return p.substr(0, at) + kProductFolderInPath;
    }
    pathIsProductFolder_ = 0;
    return p + kProductFolder;
}

bool KXSpaceModel::holdsOtherFiles(const std::wstring& folder)
{
    // Only kOthers counts; a folder that examine reports any other way is not someone else's.
    return installfolder::examine(folder) == installfolder::kOthers;
}

std::vector<std::wstring> KXSpaceModel::listFixedDrives() { return drivechoice::listFixedDrives(*drives_); }

bool KXSpaceModel::isHotplugDrive(const std::wstring& root) { return drives_->isHotplug(root); }

bool KXSpaceModel::isSsdDrive(const std::wstring& name) { return drives_->isSsd(name); }

double KXSpaceModel::scoreDrive(const std::wstring& root) { return drivechoice::scoreDrive(*drives_, root); }

std::wstring KXSpaceModel::pickBestDrive() { return drivechoice::pickBestDrive(*drives_); }

bool KXSpaceModel::startInstallJob()
{
    // The worker takes over the job on a successful start; it is released here only when the
    // worker refuses it because a job is already held.
    Runable* job = new MemberFuncRunable<KXSpaceModel>(this, &KXSpaceModel::_threadInstallPlayerNew);
    if (!worker_.start(job)) {
        common::log("KXSpaceModel::startInstallJob", __LINE__, L"install job already started");
        job->release();
        return false;
    }
    return true;
}

void KXSpaceModel::notifyProgress(int percent, const std::wstring& text)
{
    if (progressCallback_)
        progressCallback_(percent, text);
}

void KXSpaceModel::postProgress(int percent, const std::wstring& text)
{
    // The lambda copies percent and text, so the worker's values are still there when the UI
    // thread later runs notifyProgress, where the callback expects to be called.
    poster_.post(new FunctionRunable([this, percent, text] { notifyProgress(percent, text); }));
}
