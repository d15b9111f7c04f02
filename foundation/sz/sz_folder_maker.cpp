/*
 * Holds a handle for every folder made or met below a target folder, in a map keyed by full path
 * and shared by threads under lock_. start must come first: it holds the root and sets the path
 * and guard that every later path is checked against. Each folder is opened through its parent's
 * held handle, and each file is opened, renamed or removed through its folder's handle. Whatever
 * already existed there is checked with guard_ before use. removeUnkept deletes, deepest first,
 * the folders this extraction made and did not keep, and release closes every handle.
 */
#include "foundation/sz/sz_folder_maker.h"

#include <algorithm>
#include <vector>

#include "foundation/log.h"
#include "foundation/ufile.h"

namespace {

const DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool SzFolderMaker::start(const std::wstring& targetDir)
{
    if (!utility::ufile::makeDir(targetDir)) {
        DWORD err = GetLastError();
        common::log("SzFolderMaker::start", __LINE__, L"cannot create %s lastError = %d", targetDir.c_str(), err);
        SetLastError(err);
        return false;
    }
    // The target folder is trusted where it is now; what lies below it is
    // checked against its real path from here on.
    utility::ScopedHandle root(CreateFileW(targetDir.c_str(), utility::kHoldAccess, utility::kHoldShare, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!root.valid()) {
        DWORD err = GetLastError();
        common::log("SzFolderMaker::start", __LINE__, L"cannot open %s lastError = %d", targetDir.c_str(), err);
        SetLastError(err);
        return false;
    }
    std::unique_ptr<utility::GuardedFolder> guard(new utility::GuardedFolder(targetDir));
    if (!guard->valid()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // The slow opens run unlocked; the lock only publishes the result.
    std::lock_guard<SzLock> lock(lock_);
    targetDir_ = targetDir;
    guard_ = std::move(guard);
    // The root is kept and not made, so removeUnkept never deletes it.
    held_[targetDir] = Held{root.release(), false, true};
    return true;
}

bool SzFolderMaker::make(const std::wstring& path, bool kept)
{
    if (!hold(path)) {
        return false;
    }
    if (kept) {
        std::lock_guard<SzLock> lock(lock_);
        // hold succeeded, so the entry exists and is not created here.
        held_[path].kept = true;
    }
    return true;
}

HANDLE SzFolderMaker::held(const std::wstring& path)
{
    std::lock_guard<SzLock> lock(lock_);
    const auto found = held_.find(path);
    // Only looks up and never makes a folder, so a folder not held yet fails.
    if (found == held_.end()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    return found->second.folder;
}

// Parents first. Two threads may make one folder at once: the handle held
// first is kept, and whichever made the folder says so.
HANDLE SzFolderMaker::hold(const std::wstring& path)
{
    {
        std::lock_guard<SzLock> lock(lock_);
        const auto found = held_.find(path);
        if (found != held_.end()) {
            return found->second.folder;
        }
        // The path must begin with the target, then a backslash, then at least one character. With
        // target "C:\t", "C:\tx" fails the backslash test and "C:\t\" fails the length test.
        // Before start the target is empty and everything is refused. This check also ends the
        // recursion, since the target itself is already held.
        if (targetDir_.empty() || path.size() <= targetDir_.size() + 1 ||
            path.compare(0, targetDir_.size(), targetDir_) != 0 || path[targetDir_.size()] != L'\\') {
            common::log("SzFolderMaker::make", __LINE__, L"%s is not below the target folder", path.c_str());
            SetLastError(ERROR_BAD_PATHNAME);
            return nullptr;
        }
    }
    const size_t cut = path.rfind(L'\\');
    // The lock is free during this recursion and the open, so two threads may open one folder at
    // once.
    HANDLE parent = hold(path.substr(0, cut));
    if (!parent) {
        return nullptr;
    }
    utility::ScopedHandle folder = utility::openInFolder(parent, path.substr(cut + 1), utility::kHoldAccess,
                                                         utility::kHoldShare, OPEN_ALWAYS, true);
    // made is true only when the open did not report ERROR_ALREADY_EXISTS.
    const bool made = folder.valid() && GetLastError() != ERROR_ALREADY_EXISTS;
    // Only a folder that existed is checked; one made here just now needs no check.
    if (folder.valid() && !made && !guard_->isAt(folder.get(), relativeOf(path))) {
        folder.reset();
        SetLastError(utility::kRefusedLinkError);
    }
    if (!folder.valid()) {
        DWORD err = GetLastError();
        // A refused link is not logged here.
        if (err != utility::kRefusedLinkError) {
            common::log("SzFolderMaker::make", __LINE__, L"cannot create %s lastError = %d", path.c_str(), err);
        }
        SetLastError(err);
        return nullptr;
    }
    std::lock_guard<SzLock> lock(lock_);
    const auto inserted = held_.emplace(path, Held{folder.get(), made, false});
    if (inserted.second) {
        // A thread that loses the race keeps the winner's handle, and its own closes at return. If
        // the loser made the folder, the entry is marked made so that removeUnkept still removes
        // it.
        folder.release();
    } else if (made) {
        inserted.first->second.made = true;
    }
    return inserted.first->second.folder;
}

HANDLE SzFolderMaker::folderOf(const std::wstring& path, std::wstring& name, bool make)
{
    const size_t cut = path.rfind(L'\\');
    if (cut == std::wstring::npos) {
        SetLastError(ERROR_BAD_PATHNAME);
        return nullptr;
    }
    name = path.substr(cut + 1);
    return make ? hold(path.substr(0, cut)) : held(path.substr(0, cut));
}

utility::ScopedHandle SzFolderMaker::openFile(const std::wstring& path, bool& existed)
{
    existed = false;
    std::wstring name;
    HANDLE folder = folderOf(path, name, true);
    if (!folder) {
        return utility::ScopedHandle();
    }
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // CREATE_NEW first means a new file needs no check. Other programs may read and write, but may
    // not delete it while it is held.
    utility::ScopedHandle file = utility::openInFolder(folder, name, GENERIC_WRITE | DELETE, share, CREATE_NEW, false);
    // Any failure but an existing file is returned as it is.
    if (file.valid() || GetLastError() != ERROR_FILE_EXISTS) {
        return file;
    }
    existed = true;
    // The file that was there is checked, and refused when it has more than one name, so a hard
    // link cannot lead the writes elsewhere.
    file = utility::openInFolder(folder, name, GENERIC_WRITE | DELETE, share, OPEN_EXISTING, false);
    if (!file.valid()) {
        return file;
    }
    FILE_STANDARD_INFO info = {};
    if (!guard_->isAt(file.get(), relativeOf(path)) ||
        !GetFileInformationByHandleEx(file.get(), FileStandardInfo, &info, sizeof(info))) {
        DWORD err = GetLastError();
        file.reset();
        SetLastError(err);
        return file;
    }
    if (info.NumberOfLinks > 1) {
        common::log("SzFolderMaker::openFile", __LINE__, L"%s refused: it has other names", path.c_str());
        file.reset();
        SetLastError(utility::kRefusedLinkError);
    }
    return file;
}

bool SzFolderMaker::replaceable(const std::wstring& path)
{
    // True when the file can be opened for writing or is not there. It is false when it is in use,
    // denied, or its folder is not held yet.
    return openChecked(path, GENERIC_WRITE).valid() || GetLastError() == ERROR_FILE_NOT_FOUND;
}

utility::ScopedHandle SzFolderMaker::openWritten(const std::wstring& part, ULONGLONG written)
{
    utility::ScopedHandle file = openChecked(part, DELETE);
    ULONGLONG index = 0;
    // The index given before the part was closed must match the file found under its name now;
    // otherwise another file took its place, and it is refused.
    if (file.valid() && (!utility::fileIndexOf(file.get(), index) || index != written)) {
        common::log("SzFolderMaker::openWritten", __LINE__, L"%s refused: it is not the file written", part.c_str());
        file.reset();
        SetLastError(utility::kRefusedLinkError);
    }
    return file;
}

bool SzFolderMaker::rename(HANDLE file, const std::wstring& path)
{
    std::wstring name;
    // Only a held folder is used: renaming never makes folders.
    HANDLE folder = folderOf(path, name, false);
    return folder && utility::renameInFolder(file, folder, name, true);
}

bool SzFolderMaker::removeFile(const std::wstring& path)
{
    utility::ScopedHandle file = openChecked(path, DELETE);
    if (!file.valid()) {
        // A file that is already gone counts as removed.
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    // The file goes when the handle closes at return, or later if another program holds it with
    // delete sharing.
    return utility::setDeleteOnClose(file.get());
}

utility::ScopedHandle SzFolderMaker::openChecked(const std::wstring& path, DWORD access)
{
    std::wstring name;
    HANDLE folder = folderOf(path, name, false);
    if (!folder) {
        return utility::ScopedHandle();
    }
    utility::ScopedHandle file = utility::openInFolder(folder, name, access, kAnyShare, OPEN_EXISTING, false);
    // The error left is whatever the failed check set.
    if (file.valid() && !guard_->isAt(file.get(), relativeOf(path))) {
        DWORD err = GetLastError();
        file.reset();
        SetLastError(err);
    }
    return file;
}

void SzFolderMaker::removeUnkept()
{
    std::lock_guard<SzLock> lock(lock_);
    std::vector<std::wstring> doomed;
    for (const auto& entry : held_) {
        if (entry.second.made && !entry.second.kept) {
            doomed.push_back(entry.first);
        }
    }
    // A folder's path is longer than its parent's: children go first, each
    // while its parent is still held.
    std::sort(doomed.begin(), doomed.end(),
              [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& path : doomed) {
        // Held without delete sharing, it is let go first, then opened again
        // through its parent with the right to delete it, and checked.
        CloseHandle(held_[path].folder);
        held_.erase(path);
        const size_t cut = path.rfind(L'\\');
        const auto parent = held_.find(path.substr(0, cut));
        if (parent == held_.end()) {
            // Without a held parent it cannot be reopened safely; the folder stays, its handle
            // closed.
            continue;
        }
        utility::ScopedHandle folder = utility::openInFolder(parent->second.folder, path.substr(cut + 1), DELETE,
                                                             kAnyShare, OPEN_EXISTING, true);
        if (folder.valid() && guard_->isAt(folder.get(), relativeOf(path))) {
            utility::setDeleteOnClose(folder.get());  // fails while it holds anything
        }
    }
}

void SzFolderMaker::release()
{
    std::lock_guard<SzLock> lock(lock_);
    for (const auto& entry : held_) {
        CloseHandle(entry.second.folder);
    }
    held_.clear();
    // With the target cleared, later calls to hold refuse every path until start runs again.
    targetDir_.clear();
}
