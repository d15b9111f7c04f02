/*
 * Performs file and folder operations below a root folder, refusing any step whose path would lead
 * through a link or out of the root. The constructor records the root's real path. Each operation
 * then opens the root and every parent on the way, keeps them open in a Held list while it acts,
 * and checks each opened object with isAt against its expected place below that root. Renames and
 * hard links are made relative to the held parent's handle through ntdll calls looked up once in
 * ntFileApi. Removals and moves run through ufile::retryWhileInUse with the folder's stop check
 * and wait.
 */
#include "foundation/guarded_folder.h"

#include <aclapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>

#include "foundation/log.h"

namespace utility {

#ifdef ZUL_TEST_HOOKS
// When built with ZUL_TEST_HOOKS, a callback set here runs with the full path before each item
// removeItem opens.
void (*g_guardedFolderBeforeChild)(const std::wstring& child) = nullptr;
#endif

namespace {

const DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Every open names the object itself: a link is opened as the link where
// the system can, never as what it leads to.
const DWORD kOpenFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// FILE_RENAME_INFORMATION and FILE_LINK_INFORMATION: a new name relative
// to a folder's handle.
struct NameInformation {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;
    // A one-element array that the name runs past; setName sizes its buffer from this member's
    // offset.
    WCHAR fileName[1];
};
const ULONG kFileRenameInformation = 10;
const ULONG kFileLinkInformation = 11;

typedef LONG(NTAPI* NtCreateFileFn)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*, LARGE_INTEGER*, ULONG,
                                    ULONG, ULONG, ULONG, void*, ULONG);
typedef LONG(NTAPI* NtInformationFileFn)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, ULONG);
typedef ULONG(NTAPI* RtlNtStatusToDosErrorFn)(LONG);

// The calls of ntdll, which every process has loaded, that act relative to
// a folder's handle. Looked up once.
struct NtFileApi {
    NtCreateFileFn createFile = nullptr;
    NtInformationFileFn queryInformation = nullptr;
    NtInformationFileFn setInformation = nullptr;
    RtlNtStatusToDosErrorFn toDosError = nullptr;

    bool loaded() const { return createFile && queryInformation && setInformation && toDosError; }
};

const NtFileApi& ntFileApi()
{
    // A function-local static, so the lookup runs once on the first call and later calls share it;
    // a missing ntdll or entry leaves a null member, which loaded() reports.
    static const NtFileApi api = [] {
        NtFileApi found;
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (!ntdll)
            return found;
        found.createFile = reinterpret_cast<NtCreateFileFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
        found.queryInformation = reinterpret_cast<NtInformationFileFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationFile")));
        found.setInformation = reinterpret_cast<NtInformationFileFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
        found.toDosError = reinterpret_cast<RtlNtStatusToDosErrorFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
        return found;
    }();
    return api;
}

// Renames (or links) file to name in folder; false with the Windows error set.
bool setName(HANDLE file, HANDLE folder, const std::wstring& name, bool replace, ULONG informationClass)
{
    const NtFileApi& api = ntFileApi();
    if (!api.loaded()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    const ULONG nameBytes = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    // The header up to fileName, then the name's bytes, then one spare wchar_t; fileNameLength
    // counts bytes without a terminator, so a 7-character name gives 14.
    std::vector<BYTE> buffer(offsetof(NameInformation, fileName) + nameBytes + sizeof(wchar_t));
    NameInformation* information = reinterpret_cast<NameInformation*>(buffer.data());
    information->replaceIfExists = replace ? TRUE : FALSE;
    // rootDirectory makes name relative to the folder's handle, so the new name lands in the very
    // folder held open, whatever its path is now.
    information->rootDirectory = folder;
    information->fileNameLength = nameBytes;
    memcpy(information->fileName, name.c_str(), nameBytes);
    IO_STATUS_BLOCK status = {};
    const LONG result = api.setInformation(file, &status, buffer.data(), static_cast<ULONG>(buffer.size()),
                                           informationClass);
    // A negative NTSTATUS is a failure; it is turned into the matching Windows error for callers
    // that read GetLastError.
    if (result < 0) {
        SetLastError(api.toDosError(result));
        return false;
    }
    return true;
}

// Windows 10's deletion: the name goes at once, also while another program
// holds the file with delete sharing (which would otherwise keep a folder
// from going), and from 1809 on a read-only flag does not stand in the way,
// so no flag is changed. Older systems and Wine refuse the request.
const int kFileDispositionInfoEx = 21;
const DWORD kDispositionDelete = 0x1;
const DWORD kDispositionPosix = 0x2;
const DWORD kDispositionIgnoreReadOnly = 0x10;

bool deleteAtOnce(HANDLE file, bool readOnly)
{
    // The set with the read-only override is tried first; an invalid-parameter, not-supported or
    // invalid-function answer moves on to the next set.
    for (DWORD flags : {kDispositionDelete | kDispositionPosix | kDispositionIgnoreReadOnly,
                        kDispositionDelete | kDispositionPosix}) {
        // For a read-only file the set without the override cannot work unless the flag is
        // changed, so it is skipped and the call reports ERROR_NOT_SUPPORTED.
        if (readOnly && !(flags & kDispositionIgnoreReadOnly))
            break;
        if (SetFileInformationByHandle(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(kFileDispositionInfoEx), &flags,
                                       sizeof(flags)))
            return true;
        // Any other error, such as access denied, is a real failure and is returned as it is.
        if (GetLastError() != ERROR_INVALID_PARAMETER && GetLastError() != ERROR_NOT_SUPPORTED &&
            GetLastError() != ERROR_INVALID_FUNCTION)
            return false;
    }
    // ERROR_NOT_SUPPORTED tells setDeleteOnClose and removeOpened to fall back to the older
    // deletion.
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

bool isUnsupported(DWORD error) { return error == ERROR_NOT_SUPPORTED; }

bool isNotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The components of a relative name; false for an empty one, ".", ".." or
// a component holding a slash or a colon (a stream, a drive).
bool splitRelative(const std::wstring& relative, std::vector<std::wstring>& parts)
{
    parts.clear();
    size_t start = 0;
    for (;;) {
        const size_t end = relative.find(L'\\', start);
        const std::wstring part = relative.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (part.empty() || part == L"." || part == L".." || part.find_first_of(L"/:") != std::wstring::npos)
            return false;
        parts.push_back(part);
        if (end == std::wstring::npos)
            return true;
        start = end + 1;
    }
}

std::wstring joinParts(const std::vector<std::wstring>& parts, size_t count)
{
    std::wstring joined;
    for (size_t i = 0; i < count; ++i)
        joined += (i ? L"\\" : L"") + parts[i];
    return joined;
}

bool sameText(const std::wstring& a, const std::wstring& b)
{
    // Ordinal and case-insensitive (the last argument), so paths that differ only in case match,
    // whatever the locale.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// One child of a folder being removed.
struct Child {
    std::wstring name;
    DWORD attributes;
};

// The children of an open folder, read through its handle (not its path,
// which could lead elsewhere by now).
bool listChildren(HANDLE folder, std::vector<Child>& children)
{
    std::vector<BYTE> buffer(64 * 1024);
    // The first call uses the restart class to read from the folder's first entry; each later call
    // continues where the previous one stopped.
    FILE_INFO_BY_HANDLE_CLASS infoClass = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder, infoClass, buffer.data(), static_cast<DWORD>(buffer.size())))
            return GetLastError() == ERROR_NO_MORE_FILES;
        infoClass = FileIdBothDirectoryInfo;
        const BYTE* at = buffer.data();
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            // FileNameLength is in bytes, and the name carries no terminator.
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                children.push_back(Child{name, entry->FileAttributes});
            if (entry->NextEntryOffset == 0)
                break;
            at += entry->NextEntryOffset;
        }
    }
}

}  // namespace

// The folders held on the way to a name, closed together.
class GuardedFolder::Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Every handle added is closed when the Held goes, so parents stay open exactly as long as the
    // operation that holds them.
    ~Held() { clear(); }
    void add(HANDLE handle) { handles_.push_back(handle); }
    void clear()
    {
        for (HANDLE handle : handles_)
            CloseHandle(handle);
        handles_.clear();
    }

private:
    std::vector<HANDLE> handles_;
};

std::wstring realPathOf(HANDLE handle)
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        // When the buffer is too small the call returns the size it needs, terminator included, so
        // the loop grows the buffer and asks again; 0 means failure and yields an empty string.
        const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::wstring();
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

ScopedHandle openInFolder(HANDLE folder, const std::wstring& name, DWORD access, DWORD share, DWORD disposition,
                          bool isFolder)
{
    const NtFileApi& api = ntFileApi();
    if (!api.loaded()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return ScopedHandle();
    }
    // name must be one component: a separator or colon is refused, since the name is looked up
    // relative to folder.
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) {
        SetLastError(ERROR_BAD_PATHNAME);
        return ScopedHandle();
    }
    // CREATE_NEW maps to FILE_CREATE, OPEN_ALWAYS to FILE_OPEN_IF, and every other disposition to
    // FILE_OPEN.
    const ULONG ntDisposition = disposition == CREATE_NEW    ? FILE_CREATE
                                : disposition == OPEN_ALWAYS ? FILE_OPEN_IF
                                                             : FILE_OPEN;
    // As CreateFileW opens: synchronous, its attributes readable; the object
    // itself, never what a link at name leads to.
    const ULONG options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT |
                          (isFolder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE);
    UNICODE_STRING objectName;
    objectName.Buffer = const_cast<wchar_t*>(name.c_str());
    // UNICODE_STRING lengths are 16-bit byte counts; the name needs no terminator.
    objectName.Length = objectName.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    // folder is the root of the lookup, and OBJ_CASE_INSENSITIVE matches names as the Win32 calls
    // do.
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status = {};
    HANDLE opened = nullptr;
    // SYNCHRONIZE goes with FILE_SYNCHRONOUS_IO_NONALERT; FILE_READ_ATTRIBUTES is added to every
    // access asked for.
    const LONG result = api.createFile(&opened, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &status,
                                       nullptr, FILE_ATTRIBUTE_NORMAL, share, ntDisposition, options, nullptr, 0);
    if (result < 0) {
        // As CreateFileW names it.
        const LONG kNameCollision = static_cast<LONG>(0xC0000035);
        SetLastError(result == kNameCollision ? ERROR_FILE_EXISTS : api.toDosError(result));
        return ScopedHandle();
    }
    // As CreateFileW does for OPEN_ALWAYS, ERROR_ALREADY_EXISTS tells that an existing file was
    // opened rather than created.
    SetLastError(status.Information == FILE_OPENED && disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS
                                                                                 : ERROR_SUCCESS);
    return ScopedHandle(opened);
}

bool fileIndexOf(HANDLE file, ULONGLONG& index)
{
    const NtFileApi& api = ntFileApi();
    if (!api.loaded()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    const ULONG kFileInternalInformation = 6;
    IO_STATUS_BLOCK status = {};
    LARGE_INTEGER internal = {};
    // Asks for the file's 64-bit index on its volume, which stays the same whichever name the file
    // was opened by.
    const LONG result = api.queryInformation(file, &status, &internal, sizeof(internal), kFileInternalInformation);
    if (result < 0) {
        SetLastError(api.toDosError(result));
        return false;
    }
    index = static_cast<ULONGLONG>(internal.QuadPart);
    return true;
}

bool renameInFolder(HANDLE file, HANDLE folder, const std::wstring& name, bool replace)
{
    return setName(file, folder, name, replace, kFileRenameInformation);
}

bool setDeleteOnClose(HANDLE file)
{
    // The immediate deletion first; only when the system lacks it does FILE_DISPOSITION_INFO take
    // over, under which the name goes when the last handle closes.
    if (deleteAtOnce(file, false))
        return true;
    if (!isUnsupported(GetLastError()))
        return false;
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

GuardedFolder::GuardedFolder(const std::wstring& root, ufile::StopCheck stop, DWORD waitMs)
    : path_(root), stop_(stop), waitMs_(waitMs)
{
    // Keeps path_ ending in a separator so a relative name can follow it directly; an empty root
    // stays empty.
    if (!path_.empty() && path_.back() != L'\\')
        path_ += L'\\';
    // The root is where it is now: each call checks that it still is there,
    // and holds it only while it acts.
    ScopedHandle opened(CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kAnyShare, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // Either failure leaves realRoot_ empty and is only logged.
    if (!opened.valid()) {
        common::log("GuardedFolder::GuardedFolder", __LINE__, L"cannot open %s lastError = %d", path_.c_str(),
                    GetLastError());
        return;
    }
    realRoot_ = realPathOf(opened.get());
    if (realRoot_.empty()) {
        common::log("GuardedFolder::GuardedFolder", __LINE__, L"no real path for %s lastError = %d", path_.c_str(),
                    GetLastError());
        return;
    }
    // realRoot_ keeps no trailing backslash, so expected paths are built as realRoot_, a
    // backslash, then relative.
    if (realRoot_.back() == L'\\')
        realRoot_.pop_back();
}

bool GuardedFolder::isAt(HANDLE handle, const std::wstring& relative) const
{
    // Not GetFileInformationByHandle: under Wine it also asks for the
    // volume, at a thousand times the cost.
    FILE_BASIC_INFO info = {};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof(info))) {
        const DWORD error = GetLastError();
        common::log("GuardedFolder::isAt", __LINE__, L"cannot check %s lastError = %d", fullPath(relative).c_str(),
                    error);
        SetLastError(error);
        return false;
    }
    const std::wstring real = realPathOf(handle);
    const std::wstring expected = relative.empty() ? realRoot_ : realRoot_ + L"\\" + relative;
    // A reparse point is refused even when its path matches; otherwise the handle's final path
    // must equal the root's real path plus relative, which shows that no link on the way led
    // elsewhere.
    if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        common::log("GuardedFolder::isAt", __LINE__, L"%s refused: it is a link", fullPath(relative).c_str());
        SetLastError(kRefusedLinkError);
        return false;
    }
    if (!sameText(real, expected)) {
        common::log("GuardedFolder::isAt", __LINE__, L"%s refused: it leads to %s", fullPath(relative).c_str(),
                    real.c_str());
        SetLastError(kRefusedLinkError);
        return false;
    }
    return true;
}

HANDLE GuardedFolder::holdRoot(Held& held) const
{
    // Opened by path, then checked against the real path recorded at construction, so a root moved
    // or swapped for a link since then is refused.
    HANDLE root = CreateFileW(path_.c_str(), kHoldAccess, kHoldShare, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (root == INVALID_HANDLE_VALUE)
        return nullptr;
    // Added before the check, so the handle is closed even when the root is refused.
    held.add(root);
    const std::wstring real = realPathOf(root);
    // Also accepts a trailing backslash, as a drive's root has one that the constructor stripped.
    if (!sameText(real, realRoot_) && !sameText(real, realRoot_ + L"\\")) {
        common::log("GuardedFolder::holdRoot", __LINE__, L"%s refused: it leads to %s now", path_.c_str(),
                    real.c_str());
        SetLastError(kRefusedLinkError);
        return nullptr;
    }
    return root;
}

HANDLE GuardedFolder::holdParents(const std::wstring& relative, Held& held) const
{
    std::vector<std::wstring> parts;
    if (!valid() || !splitRelative(relative, parts)) {
        common::log("GuardedFolder::holdParents", __LINE__, L"%s refused: not a plain name below %s", relative.c_str(),
                    path_.c_str());
        SetLastError(ERROR_BAD_PATHNAME);
        return nullptr;
    }
    HANDLE parent = holdRoot(held);
    if (!parent)
        return nullptr;
    // Opens the parents from the top down, each checked while those above it are held: for a\b\c
    // it holds the root, a and a\b and returns a\b's handle; a single name returns the root.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::wstring folder = joinParts(parts, i + 1);
        HANDLE handle = CreateFileW(fullPath(folder).c_str(), kHoldAccess, kHoldShare, nullptr, OPEN_EXISTING,
                                    kOpenFlags, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // A missing step on the way reads as ERROR_PATH_NOT_FOUND, whichever not-found error
            // the system gave.
            SetLastError(isNotFound(error) ? ERROR_PATH_NOT_FOUND : error);
            return nullptr;
        }
        held.add(handle);
        if (!isAt(handle, folder))
            return nullptr;
        parent = handle;
    }
    return parent;
}

ScopedHandle GuardedFolder::openLeaf(const std::wstring& relative, DWORD access, DWORD share, DWORD disposition,
                                     DWORD flags, Held& held) const
{
    if (!holdParents(relative, held))
        return ScopedHandle();
    ScopedHandle leaf(
        CreateFileW(fullPath(relative).c_str(), access, share, nullptr, disposition, flags | kOpenFlags, nullptr));
    // A leaf that fails isAt is closed, and isAt's error is kept for the caller.
    if (leaf.valid() && !isAt(leaf.get(), relative)) {
        const DWORD error = GetLastError();
        leaf.reset();
        SetLastError(error);
    }
    return leaf;
}

bool GuardedFolder::waitWhileInUse(const std::wstring& relative, const std::function<bool()>& attempt) const
{
    return ufile::retryWhileInUse(fullPath(relative), attempt, stop_, waitMs_);
}

GuardedFolder::Kind GuardedFolder::kind(const std::wstring& relative) const
{
    Held held;
    // Attribute access only, with any sharing, so a file another program holds can still be
    // classified.
    ScopedHandle leaf = openLeaf(relative, FILE_READ_ATTRIBUTES | SYNCHRONIZE, kAnyShare, OPEN_EXISTING, 0, held);
    if (!leaf.valid()) {
        const DWORD error = GetLastError();
        // Not found reads as kMissing; a refused link or any other failure reads as kRefused, with
        // the error left in GetLastError.
        if (isNotFound(error))
            return kMissing;
        if (error != kRefusedLinkError)
            common::log("GuardedFolder::kind", __LINE__, L"cannot open %s lastError = %d", fullPath(relative).c_str(),
                        error);
        SetLastError(error);
        return kRefused;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    GetFileInformationByHandle(leaf.get(), &info);
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kFolder : kFile;
}

ScopedHandle GuardedFolder::open(const std::wstring& relative, DWORD access, DWORD share) const
{
    Held held;
    ScopedHandle leaf = openLeaf(relative, access, share, OPEN_EXISTING, 0, held);
    if (!leaf.valid()) {
        const DWORD error = GetLastError();
        if (!isNotFound(error) && error != kRefusedLinkError)
            common::log("GuardedFolder::open", __LINE__, L"cannot open %s lastError = %d", fullPath(relative).c_str(),
                        error);
        SetLastError(error);
    }
    return leaf;
}

ScopedHandle GuardedFolder::create(const std::wstring& relative, DWORD access, DWORD share, DWORD flags) const
{
    Held held;
    // CREATE_NEW fails on an existing name, so create never opens or overwrites a file already
    // there.
    ScopedHandle file = openLeaf(relative, access, share, CREATE_NEW, flags, held);
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (error != kRefusedLinkError)
            common::log("GuardedFolder::create", __LINE__, L"cannot create %s lastError = %d",
                        fullPath(relative).c_str(), error);
        SetLastError(error);
    }
    return file;
}

bool GuardedFolder::makeDirs(const std::wstring& relative) const
{
    std::vector<std::wstring> parts;
    if (!valid() || !splitRelative(relative, parts)) {
        common::log("GuardedFolder::makeDirs", __LINE__, L"%s refused: not a plain name below %s", relative.c_str(),
                    path_.c_str());
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    // Each folder is made inside one that is held and checked, then held
    // and checked itself before the next is made inside it.
    Held held;
    if (!holdRoot(held))
        return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::wstring folder = joinParts(parts, i + 1);
        // An existing folder is accepted and then checked like a new one.
        if (!CreateDirectoryW(fullPath(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            const DWORD error = GetLastError();
            common::log("GuardedFolder::makeDirs", __LINE__, L"cannot make %s lastError = %d", fullPath(folder).c_str(),
                        error);
            SetLastError(error);
            return false;
        }
        HANDLE handle = CreateFileW(fullPath(folder).c_str(), kHoldAccess, kHoldShare, nullptr, OPEN_EXISTING,
                                    kOpenFlags, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            common::log("GuardedFolder::makeDirs", __LINE__, L"cannot open %s lastError = %d", fullPath(folder).c_str(),
                        error);
            SetLastError(error);
            return false;
        }
        held.add(handle);
        if (!isAt(handle, folder))
            return false;
        BY_HANDLE_FILE_INFORMATION info = {};
        // A name that exists as a file fails the whole call with ERROR_ALREADY_EXISTS.
        if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            common::log("GuardedFolder::makeDirs", __LINE__, L"%s is a file lastError = %d", fullPath(folder).c_str(),
                        ERROR_ALREADY_EXISTS);
            SetLastError(ERROR_ALREADY_EXISTS);
            return false;
        }
    }
    return true;
}

bool GuardedFolder::removeOpened(const std::wstring& relative, HANDLE file,
                                 const BY_HANDLE_FILE_INFORMATION& info) const
{
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // For a read-only file the deletion that overrides the flag comes first; the flag is cleared
    // by hand only when the system cannot do that.
    if (readOnly && deleteAtOnce(file, true))
        return true;
    if (readOnly && !isUnsupported(GetLastError()))
        return false;
    if (readOnly) {
        // The flag belongs to the file, not to this name of it.
        if (info.nNumberOfLinks > 1) {
            common::log("GuardedFolder::removeFile", __LINE__, L"%s is read-only and has other names: left",
                        fullPath(relative).c_str());
            SetLastError(ERROR_FILE_READ_ONLY);
            return false;
        }
        FILE_BASIC_INFO basic = {};
        basic.FileAttributes = info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
        // FileBasicInfo takes attributes of 0 as leave unchanged, so FILE_ATTRIBUTE_NORMAL stands
        // in when read-only was the only attribute.
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic)))
            return false;
    }
    return setDeleteOnClose(file);
}

bool GuardedFolder::removeFileOnce(const std::wstring& relative) const
{
    Held held;
    // DELETE and FILE_WRITE_ATTRIBUTES are asked for so the same handle can clear read-only and
    // delete.
    ScopedHandle file = openLeaf(relative, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                                 kAnyShare, OPEN_EXISTING, 0, held);
    // A file already gone counts as removed; any other failure returns false with its error for
    // the retry loop.
    if (!file.valid())
        return isNotFound(GetLastError());
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file.get(), &info))
        return false;
    // Folders are refused here; removeTree removes them.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    return removeOpened(relative, file.get(), info);
}

bool GuardedFolder::removeFile(const std::wstring& relative) const
{
    // Each try opens and checks the whole way afresh.
    if (waitWhileInUse(relative, [&] { return removeFileOnce(relative); }))
        return true;
    const DWORD error = GetLastError();
    // Refused links and read-only files with other names were logged where they were found, so
    // they are not logged again.
    if (error != kRefusedLinkError && error != ERROR_FILE_READ_ONLY)
        common::log("GuardedFolder::removeFile", __LINE__, L"%s not removed lastError = %d", fullPath(relative).c_str(),
                    error);
    SetLastError(error);
    return false;
}

bool GuardedFolder::removeTree(const std::wstring& relative) const
{
    Held held;
    // Holds the parents for the whole removal; a missing parent or tree counts as already removed.
    if (!holdParents(relative, held)) {
        const DWORD error = GetLastError();
        return isNotFound(error);
    }
    return removeItem(relative, FILE_ATTRIBUTE_DIRECTORY);
}

bool GuardedFolder::removeItem(const std::wstring& relative, DWORD attributes) const
{
#ifdef ZUL_TEST_HOOKS
    if (g_guardedFolderBeforeChild)
        g_guardedFolderBeforeChild(fullPath(relative));
#endif
    // A link to a folder is not taken as a folder, so it is opened with any sharing and never
    // listed.
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    // A folder is held without delete sharing while what it holds goes: it
    // cannot be renamed or swapped for a link meanwhile, so the paths of its
    // children still lead into it (each is checked once open all the same).
    const DWORD access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE |
                         (isFolder ? FILE_LIST_DIRECTORY : 0);
    // Each child waits out its own holders inside this attempt; a child that stays sets
    // ERROR_DIR_NOT_EMPTY, which is not an in-use error, so the folder is not retried for it.
    const bool removed = waitWhileInUse(relative, [&] {
        ScopedHandle item(CreateFileW(fullPath(relative).c_str(), access, isFolder ? kHoldShare : kAnyShare, nullptr,
                                      OPEN_EXISTING, kOpenFlags, nullptr));
        if (!item.valid())
            return isNotFound(GetLastError());
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!GetFileInformationByHandle(item.get(), &info))
            return false;
        // A link opened as itself (the system's junctions and symbolic
        // links) goes as a link.
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            sameText(realPathOf(item.get()), realRoot_ + L"\\" + relative))
            return setDeleteOnClose(item.get());
        if (!isAt(item.get(), relative))
            return false;
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return removeChildren(relative, item.get()) && setDeleteOnClose(item.get());
        return removeOpened(relative, item.get(), info);
    });
    if (!removed) {
        const DWORD error = GetLastError();
        // A folder left non-empty is not logged; its child that stayed was logged already.
        if (error != kRefusedLinkError && error != ERROR_FILE_READ_ONLY && error != ERROR_DIR_NOT_EMPTY)
            common::log("GuardedFolder::removeTree", __LINE__, L"%s not removed lastError = %d",
                        fullPath(relative).c_str(), error);
        SetLastError(error);
    }
    return removed;
}

bool GuardedFolder::removeChildren(const std::wstring& relative, HANDLE folder) const
{
    std::vector<Child> children;
    if (!listChildren(folder, children)) {
        const DWORD error = GetLastError();
        common::log("GuardedFolder::removeTree", __LINE__, L"cannot list %s lastError = %d", fullPath(relative).c_str(),
                    error);
        SetLastError(error);
        return false;
    }
    bool whole = true;
    for (const Child& child : children)
        whole = removeItem(relative + L"\\" + child.name, child.attributes) && whole;
    if (!whole)
        SetLastError(ERROR_DIR_NOT_EMPTY);
    return whole;
}

bool GuardedFolder::moveOnce(const std::wstring& from, const std::wstring& to, bool replace) const
{
    Held held;
    // DELETE is what a rename needs; the source and the destination's parents are held in the same
    // Held until the rename is done.
    ScopedHandle source = openLeaf(from, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kAnyShare, OPEN_EXISTING, 0,
                                   held);
    if (!source.valid())
        return false;
    HANDLE parent = holdParents(to, held);
    if (!parent)
        return false;
    // The new name is the last component of to, set relative to its held parent; for a single
    // name, rfind gives npos and adding 1 wraps to 0, taking the whole name.
    return setName(source.get(), parent, to.substr(to.rfind(L'\\') + 1), replace, kFileRenameInformation);
}

bool GuardedFolder::move(const std::wstring& from, const std::wstring& to, bool replace) const
{
    // The wait and its log name the destination.
    if (waitWhileInUse(to, [&] { return moveOnce(from, to, replace); }))
        return true;
    const DWORD error = GetLastError();
    common::log("GuardedFolder::move", __LINE__, L"move %s to %s failed lastError = %d", fullPath(from).c_str(),
                fullPath(to).c_str(), error);
    SetLastError(error);
    return false;
}

bool GuardedFolder::hardLink(const std::wstring& existing, const std::wstring& link) const
{
    Held held;
    ScopedHandle file = openLeaf(existing, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, kAnyShare,
                                 OPEN_EXISTING, 0, held);
    // link's parents are held only when existing opened, and replace is false, so an existing link
    // name fails; either failure is logged with the failing step's error.
    HANDLE parent = file.valid() ? holdParents(link, held) : nullptr;
    if (!parent || !setName(file.get(), parent, link.substr(link.rfind(L'\\') + 1), false, kFileLinkInformation)) {
        const DWORD error = GetLastError();
        common::log("GuardedFolder::hardLink", __LINE__, L"no second name %s for %s lastError = %d",
                    fullPath(link).c_str(), fullPath(existing).c_str(), error);
        SetLastError(error);
        return false;
    }
    return true;
}

bool GuardedFolder::sameFile(const std::wstring& a, const std::wstring& b) const
{
    BY_HANDLE_FILE_INFORMATION infoA = {}, infoB = {};
    ScopedHandle fileA = open(a, FILE_READ_ATTRIBUTES | SYNCHRONIZE, kAnyShare);
    ScopedHandle fileB = open(b, FILE_READ_ATTRIBUTES | SYNCHRONIZE, kAnyShare);
    // The same file when the volume serial and both halves of the file index match; a name that
    // cannot be opened gives false.
    return fileA.valid() && fileB.valid() && GetFileInformationByHandle(fileA.get(), &infoA) &&
           GetFileInformationByHandle(fileB.get(), &infoB) &&
           infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
}

bool GuardedFolder::replaceWholeFile(const std::wstring& relative, const std::string& bytes, PSID owner) const
{
    const std::wstring temporary = relative + L".tmp";
    // The temporary sits beside the target as its name plus .tmp; a leftover from an earlier run
    // is removed first, and none at all is fine.
    if (!removeFile(temporary))
        return false;
    // Share mode 0 keeps others out while it is written; DELETE lets a failed write mark it for
    // deletion through this handle.
    ScopedHandle file = create(temporary, GENERIC_WRITE | DELETE | (owner ? WRITE_OWNER : 0), 0,
                               FILE_FLAG_WRITE_THROUGH);
    if (!file.valid())
        return false;
    if (owner) {
        // A failure to set the owner is only logged; the file is still written.
        const DWORD result = SetSecurityInfo(file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr,
                                             nullptr, nullptr);
        if (result != ERROR_SUCCESS)
            common::log("GuardedFolder::replaceWholeFile", __LINE__, L"owner of %s not set lastError = %d",
                        fullPath(temporary).c_str(), static_cast<int>(result));
    }
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD count = 0;
        // At most 1 << 20 bytes (1 MiB) per call, so content larger than a DWORD can hold is still
        // written in pieces.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1 << 20));
        if (!WriteFile(file.get(), bytes.data() + written, chunk, &count, nullptr))
            break;
        if (count == 0) {
            // A write that takes nothing and says it worked: the disk is full.
            SetLastError(ERROR_DISK_FULL);
            break;
        }
        written += count;
    }
    // On a short write or a failed flush the temporary is marked for deletion and closed, so its
    // name goes and the target stays untouched.
    if (written < bytes.size() || !FlushFileBuffers(file.get())) {
        const DWORD error = GetLastError();
        common::log("GuardedFolder::replaceWholeFile", __LINE__, L"cannot write %s lastError = %d",
                    fullPath(temporary).c_str(), error);
        setDeleteOnClose(file.get());
        file.reset();
        SetLastError(error);
        return false;
    }
    // Closed before the move, which renames it over the target with replace set.
    file.reset();
    if (move(temporary, relative, true))
        return true;
    const DWORD error = GetLastError();
    // A temporary that could not be moved is removed, keeping the move's error.
    removeFile(temporary);
    SetLastError(error);
    return false;
}

std::unique_ptr<BYTE[]> GuardedFolder::readWholeFile(const std::wstring& relative, DWORD& size, DWORD maxBytes) const
{
    size = 0;
    // FILE_SHARE_READ only, so no other program can write the file while it is read.
    ScopedHandle file = open(relative, GENERIC_READ, FILE_SHARE_READ);
    if (!file.valid())
        return nullptr;
    LARGE_INTEGER fileSize = {};
    if (!GetFileSizeEx(file.get(), &fileSize))
        return nullptr;
    // Compared as unsigned 64-bit before narrowing, so no size above maxBytes can be truncated
    // into range.
    if (static_cast<unsigned long long>(fileSize.QuadPart) > maxBytes) {
        common::log("GuardedFolder::readWholeFile", __LINE__, L"%s holds %I64u bytes, more than %u: refused",
                    fullPath(relative).c_str(), static_cast<unsigned long long>(fileSize.QuadPart), maxBytes);
        SetLastError(ERROR_FILE_TOO_LARGE);
        return nullptr;
    }
    const DWORD wanted = static_cast<DWORD>(fileSize.QuadPart);
    // One byte more than the file's size; with nothrow, a failed allocation gives null instead of
    // throwing.
    std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[wanted + 1]);
    DWORD read = 0;
    // A single ReadFile must return all of it; a shorter read fails the call.
    if (!bytes || !ReadFile(file.get(), bytes.get(), wanted, &read, nullptr) || read != wanted) {
        common::log("GuardedFolder::readWholeFile", __LINE__, L"short read of %s lastError = %d",
                    fullPath(relative).c_str(), GetLastError());
        return nullptr;
    }
    // Set only on success; every failure leaves size at 0.
    size = wanted;
    return bytes;
}

}  // namespace utility
