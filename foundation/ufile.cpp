/*
 * Path, folder and file helpers over Win32 calls, each logging its own failure through common::log
 * under its function's name. Paths are split at either separator, backslash or slash.
 * replaceWholeFile writes the content under path + ".tmp" and then hands the rename to
 * moveFileWaiting, so the target is swapped in one step. removeDir first turns the folder into a
 * full path and vets it with folderToRemove, then deletes it through a GuardedFolder held on its
 * parent. readWholeFile caps what it loads at maxBytes before allocating anything.
 */
#include "ufile.h"

#include <windows.h>
#include <wctype.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <new>

#include "guarded_folder.h"
#include "log.h"
#include "scoped_handle.h"
#include "system_dll.h"

namespace utility {
namespace ufile {

// One trailing separator is dropped first, so "C:\a\b\" gives "C:\a\". The result keeps its
// separator, and a path with no separator gives empty. A slash is looked for only when no
// backslash is present, so "C:\a/b" gives "C:\".
std::wstring getParentDir(const std::wstring& path)
{
    std::wstring p = path;
    if (p.size() > 1 && (p.back() == L'\\' || p.back() == L'/'))
        p.pop_back();
    size_t at = p.find_last_of(L'\\');
    if (at == std::wstring::npos)
        at = p.find_last_of(L'/');
    if (at == std::wstring::npos)
        return std::wstring();
    return p.substr(0, at + 1);
}

bool exists(const std::wstring& path) { return PathFileExistsW(path.c_str()) != FALSE; }

namespace {
// The shell's folder-tree creator, exported by ordinal only.
typedef int(WINAPI* CreateDirectoryTreeFn)(HWND, LPCWSTR);

CreateDirectoryTreeFn shellCreateDirectory()
{
    // A function-local static is initialised once, so the lookup runs once per process. It stays
    // null when the library or the export is missing.
    static CreateDirectoryTreeFn fn = [] {
        HMODULE shell = loadSystemLibrary(L"shell32.dll");
        return shell ? reinterpret_cast<CreateDirectoryTreeFn>(
                           reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(165))))
                     : nullptr;
    }();
    return fn;
}
}  // namespace

bool makeDir(const std::wstring& path)
{
    CreateDirectoryTreeFn create = shellCreateDirectory();
    // The creator returns its error code rather than setting GetLastError. A missing function is
    // reported as ERROR_PROC_NOT_FOUND, so makeDir logs it and fails.
    int error = create ? create(nullptr, path.c_str()) : static_cast<int>(ERROR_PROC_NOT_FOUND);
    if (error == ERROR_SUCCESS || error == ERROR_ALREADY_EXISTS)
        return true;
    common::log("utility::ufile::makeDir", __LINE__, L"make dir failed! error = %d.", error);
    return false;
}

bool removeFile(const std::wstring& path)
{
    if (DeleteFileW(path.c_str()))
        return true;
    common::log("utility::ufile::removeFile", __LINE__, L"removeFile file from [ %s ] error = %d.", path.c_str(),
                GetLastError());
    return false;
}

bool deleteIfPresent(const std::wstring& path)
{
    // GetLastError is read only when DeleteFileW has failed, because || stops early. A missing
    // file or folder counts as success.
    if (DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
        return true;
    common::log("utility::ufile::deleteIfPresent", __LINE__, L"delete %s failed lastError = %d", path.c_str(),
                GetLastError());
    return false;
}

bool replaceWholeFile(const std::wstring& path, const std::string& bytes, const StopCheck& stop)
{
    const std::wstring temporary = path + L".tmp";
    {
        // Share mode 0 keeps every other opener out while the bytes are written. CREATE_ALWAYS
        // also truncates a .tmp left behind by an earlier failure.
        ScopedHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
        DWORD err = ERROR_SUCCESS;
        DWORD written = 0;
        if (!file.valid() || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            err = GetLastError();
        else if (written != bytes.size())
            err = ERROR_DISK_FULL;  // a filling drive takes part of a write and reports success
        else if (!FlushFileBuffers(file.get()))
            err = GetLastError();
        if (err != ERROR_SUCCESS) {
            common::log("utility::ufile::replaceWholeFile", __LINE__, L"cannot write %s lastError = %d",
                        temporary.c_str(), err);
            // The handle is closed before the delete, because a file still held open without
            // delete sharing cannot be deleted.
            file.reset();
            DeleteFileW(temporary.c_str());
            // The saved error is set again because the log and DeleteFileW calls may overwrite the
            // last error.
            SetLastError(err);
            return false;
        }
    }
    // A scanner may look at the new file the moment it is closed, or hold the old one.
    if (!moveFileWaiting(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, stop)) {
        // The error is taken first, before the log line and the delete can change it.
        const DWORD err = GetLastError();
        common::log("utility::ufile::replaceWholeFile", __LINE__, L"cannot put %s in place lastError = %d",
                    path.c_str(), err);
        DeleteFileW(temporary.c_str());
        SetLastError(err);
        return false;
    }
    return true;
}

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool startsWithDrive(const std::wstring& path, size_t at)
{
    // A drive root needs a letter, a colon and a separator, so "C:x" does not count.
    return path.size() >= at + 3 && iswalpha(path[at]) && path[at + 1] == L':' && isSeparator(path[at + 2]);
}

// Number of non-empty names in path[from..], split at either separator.
size_t countNames(const std::wstring& path, size_t from)
{
    // Runs of separators yield no empty names. For example, "\\srv\\share\x" from index 2 gives
    // "srv", "share" and "x", so the count is 3.
    size_t names = 0;
    bool inName = false;
    for (size_t i = from; i < path.size(); ++i) {
        if (isSeparator(path[i])) {
            inName = false;
        } else if (!inName) {
            inName = true;
            ++names;
        }
    }
    return names;
}

// True for a full path that names a folder below a drive or share root:
// "C:\x", "\\server\share\x", "\\?\C:\x", "\\?\UNC\server\share\x".
bool isBelowRoot(const std::wstring& full)
{
    size_t at = 0;
    bool unc = false;
    // A "\\?\" or "\\.\" prefix is skipped, and a following "UNC\" marks a share path.
    if (full.size() >= 4 && isSeparator(full[0]) && isSeparator(full[1]) && (full[2] == L'?' || full[2] == L'.') &&
        isSeparator(full[3])) {
        at = 4;
        if (full.size() >= at + 4 && _wcsnicmp(full.c_str() + at, L"UNC", 3) == 0 && isSeparator(full[at + 3])) {
            at += 4;
            unc = true;
        }
    } else if (full.size() >= 2 && isSeparator(full[0]) && isSeparator(full[1])) {
        at = 2;
        unc = true;
    }
    if (unc)
        return countNames(full, at) >= 3;  // server, share, folder
    // A drive path needs at least one name after "C:\": "C:\" is refused and "C:\x" is accepted.
    return startsWithDrive(full, at) && countNames(full, at + 3) >= 1;
}

// The folder as a full path without trailing separator, or empty when it
// must not be removed: empty, relative (also "C:x" and "\x") or a root.
std::wstring folderToRemove(const std::wstring& folder)
{
    if (folder.empty()) {
        common::log("utility::ufile::removeDir", __LINE__, L"refused: empty folder");
        return std::wstring();
    }
    const bool absolute = startsWithDrive(folder, 0) ||
                          (folder.size() >= 2 && isSeparator(folder[0]) && isSeparator(folder[1]));
    if (!absolute) {
        common::log("utility::ufile::removeDir", __LINE__, L"refused: relative folder [ %s ]", folder.c_str());
        return std::wstring();
    }
    wchar_t full[MAX_PATH] = {0};
    // Resolving ".." here means "C:\x\.." becomes "C:\" and is then refused as a root. A length of
    // MAX_PATH or more is the size the buffer would have needed.
    DWORD length = GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        common::log("utility::ufile::removeDir", __LINE__, L"refused: bad folder [ %s ] lastError = %d", folder.c_str(),
                    GetLastError());
        return std::wstring();
    }
    std::wstring result = full;
    // Trailing separators are stripped so that the last name can be cut off by removeDir.
    while (!result.empty() && isSeparator(result.back()))
        result.pop_back();
    if (!isBelowRoot(result)) {
        common::log("utility::ufile::removeDir", __LINE__, L"refused: root folder [ %s ]", folder.c_str());
        return std::wstring();
    }
    return result;
}

}  // namespace

bool removeDir(const std::wstring& folder, DWORD waitMs)
{
    const std::wstring dir = folderToRemove(folder);
    if (dir.empty())
        return false;
    // Every step below the parent is checked and held: no link on the way
    // is followed, and none can be swapped in while the tree goes.
    const size_t cut = dir.find_last_of(L'\\');
    const std::wstring name = dir.substr(cut + 1);
    GuardedFolder parent(dir.substr(0, cut + 1), StopCheck(), waitMs);
    if (!parent.valid())
        return false;
    // A missing folder is a failure here, unlike a missing file in deleteIfPresent.
    if (parent.kind(name) == GuardedFolder::kMissing) {
        common::log("utility::ufile::removeDir", __LINE__, L"%s is not there lastError = %d", dir.c_str(),
                    ERROR_FILE_NOT_FOUND);
        return false;
    }
    return parent.removeTree(name);
}

std::unique_ptr<BYTE[]> readWholeFile(const std::wstring& path, DWORD& size, DWORD maxBytes)
{
    size = 0;
    // With read sharing only, the open fails while another handle can write the file, and no
    // writer can get in during the read, so the size stays fixed.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return nullptr;
    LARGE_INTEGER fileSize = {};
    // An empty file gives null with size 0, the same as a failure.
    if (!GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart == 0)
        return nullptr;
    // The check is made in 64 bits before narrowing to DWORD, so a file over 4 GiB cannot wrap
    // below the limit.
    if (static_cast<unsigned long long>(fileSize.QuadPart) > maxBytes) {
        common::log("utility::ufile::readWholeFile", __LINE__, L"[ %s ] holds %I64u bytes, more than %u: refused",
                    path.c_str(), static_cast<unsigned long long>(fileSize.QuadPart), maxBytes);
        return nullptr;
    }
    const DWORD wanted = static_cast<DWORD>(fileSize.QuadPart);
    // With nothrow, an allocation failure yields null, which is logged as a short read instead of
    // throwing.
    std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[wanted]);
    DWORD read = 0;
    if (!bytes || !ReadFile(file.get(), bytes.get(), wanted, &read, nullptr) || read != wanted) {
        common::log("utility::ufile::readWholeFile", __LINE__, L"short read of [ %s ] lastError = %d", path.c_str(),
                    GetLastError());
        return nullptr;
    }
    // size is set only on success, so every null return leaves it 0.
    size = wanted;
    return bytes;
}

std::wstring getAppDataDir() { return getSpecialFolder(CSIDL_APPDATA); }

std::wstring getSpecialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {0};
    // SHGFP_TYPE_CURRENT asks for the folder's current location.
    HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(hr)) {
        common::log("utility::ufile::getSpecialFolder", __LINE__, L"SHGetFolderPath %d failed hr = %d", csidl,
                    static_cast<int>(hr));
        return std::wstring();
    }
    std::wstring dir = path;
    // All trailing separators are stripped, not only one.
    while (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/'))
        dir.pop_back();
    return dir;
}

std::wstring withSeparator(const std::wstring& folder)
{
    // An empty folder is returned as is, which is why joinPath("", name) gives just name.
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/')
        return folder;
    return folder + L'\\';
}

std::wstring joinPath(const std::wstring& folder, const std::wstring& name) { return withSeparator(folder) + name; }

}  // namespace ufile
}  // namespace utility
