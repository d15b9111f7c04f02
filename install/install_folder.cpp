#include "install/install_folder.h"

#include <sddl.h>

#include <vector>

#include "foundation/guarded_folder.h"
#include "foundation/log.h"
#include "foundation/product.h"
#include "foundation/ufile.h"
#include "launcher/services/reg_key_ex.h"

namespace installfolder {

const wchar_t kProtectionSddl[] = L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

namespace {

// What a folder and a file inside the protected folder inherit from it: the
// same entries, marked inherited (ID); a folder passes them on again.
const wchar_t kInheritedFolderSddl[] = L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)";
const wchar_t kInheritedFileSddl[] = L"O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)";
const SECURITY_INFORMATION kOwnerAndDacl = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
// Held so that the folder cannot be renamed or deleted, and read through.
const DWORD kHoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
const DWORD kHoldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

std::wstring withoutSeparator(std::wstring path)
{
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

PSECURITY_DESCRIPTOR securityOf(const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        common::log("installfolder::securityOf", __LINE__, L"no security descriptor for %s lastError = %d", sddl,
                    GetLastError());
        return nullptr;
    }
    return descriptor;
}

// Whether the uninstall entry names folder as the installation's: only an
// installer with administrator rights writes it.
bool namedByUninstallEntry(const std::wstring& folder)
{
    utility::RegKeyEx key;
    std::wstring uninstaller;
    if (key.RegRegOpen(HKEY_LOCAL_MACHINE, product::kUninstallRegistryKey, KEY_READ) != ERROR_SUCCESS ||
        key.RegRead(L"UninstallString", uninstaller) != ERROR_SUCCESS)
        return false;
    if (uninstaller.size() >= 2 && uninstaller.front() == L'"' && uninstaller.back() == L'"')
        uninstaller = uninstaller.substr(1, uninstaller.size() - 2);
    const std::wstring expected = utility::ufile::withSeparator(folder) + product::kUninstallerExe;
    return _wcsicmp(uninstaller.c_str(), expected.c_str()) == 0;
}

// Makes one folder; false (logged, GetLastError set) when it cannot be
// made or is there already.
bool makeFolder(const std::wstring& path, SECURITY_ATTRIBUTES* attributes)
{
    if (CreateDirectoryW(path.c_str(), attributes))
        return true;
    const DWORD error = GetLastError();
    common::log("installfolder::makeProtected", __LINE__, L"cannot make %s lastError = %d", path.c_str(), error);
    SetLastError(error);
    return false;
}

bool holdsAnything(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    utility::ScopedFind find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find.valid())
        return GetLastError() != ERROR_FILE_NOT_FOUND;  // unreadable counts as holding something
    do {
        if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0)
            return true;
    } while (FindNextFileW(find.get(), &entry));
    return false;
}

// The privileges that let an administrator open, own and re-protect what
// others made and closed to the administrators, enabled while it lives.
class OwnershipPrivileges {
public:
    OwnershipPrivileges()
    {
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token_.receive())) {
            common::log("installfolder::OwnershipPrivileges", __LINE__, L"no token lastError = %d", GetLastError());
            return;
        }
        struct {
            DWORD count;
            LUID_AND_ATTRIBUTES privileges[3];
        } wanted = {3, {}};
        const wchar_t* names[] = {SE_BACKUP_NAME, SE_RESTORE_NAME, SE_TAKE_OWNERSHIP_NAME};
        for (DWORD i = 0; i < 3; ++i) {
            LookupPrivilegeValueW(nullptr, names[i], &wanted.privileges[i].Luid);
            wanted.privileges[i].Attributes = SE_PRIVILEGE_ENABLED;
        }
        DWORD size = sizeof(previous_);
        adjusted_ = AdjustTokenPrivileges(token_.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(&wanted), size,
                                          reinterpret_cast<TOKEN_PRIVILEGES*>(&previous_), &size) != FALSE;
        // Without them only what already lets the administrators in can be taken over.
        if (!adjusted_ || GetLastError() == ERROR_NOT_ALL_ASSIGNED)
            common::log("installfolder::OwnershipPrivileges", __LINE__, L"not all enabled lastError = %d",
                        GetLastError());
    }
    ~OwnershipPrivileges()
    {
        if (adjusted_)
            AdjustTokenPrivileges(token_.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(&previous_), 0, nullptr,
                                  nullptr);
    }
    OwnershipPrivileges(const OwnershipPrivileges&) = delete;
    OwnershipPrivileges& operator=(const OwnershipPrivileges&) = delete;

private:
    utility::ScopedHandle token_;
    struct {
        DWORD count;
        LUID_AND_ATTRIBUTES privileges[3];
    } previous_ = {};
    bool adjusted_ = false;
};

// A walk over a found folder giving each item the protection.
class TakeOver {
public:
    explicit TakeOver(const std::wstring& folder)
        : folder_(folder),
          root_(securityOf(kProtectionSddl)),
          innerFolder_(securityOf(kInheritedFolderSddl)),
          innerFile_(securityOf(kInheritedFileSddl))
    {
    }

    bool run()
    {
        if (!folder_.valid() || !root_.valid() || !innerFolder_.valid() || !innerFile_.valid())
            return false;
        if (!protect(std::wstring(), true))
            return false;
        common::log("installfolder::takeOver", __LINE__, L"%s taken over: %s, %u changed, %u left as they are",
                    folder_.path().c_str(), kProtectionSddl, changed_, left_);
        return true;
    }

private:
    // Gives relative (empty: the folder itself) its protection and, for a
    // folder, then what it holds: once a folder is protected, nothing new
    // can be put into it by others while the walk goes on below.
    bool protect(const std::wstring& relative, bool listedAsFolder)
    {
        const std::wstring path = folder_.fullPath(relative);
        // Opened as itself, never as what a link leads to. A folder is held
        // without delete sharing (a handle that may list it, so that the
        // sharing counts) while what it holds is walked: the paths of its
        // children keep leading into it.
        const DWORD access = READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
        utility::ScopedHandle item(CreateFileW(path.c_str(), listedAsFolder ? access | kHoldAccess : access,
                                               listedAsFolder ? kHoldShare : kHoldShare | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                               nullptr));
        if (!item.valid())
            return refuse(path);
        if (!folder_.isAt(item.get(), relative)) {
            if (GetLastError() != utility::kRefusedLinkError || relative.empty())
                return refuse(path);
            ++left_;  // a link inside: neither changed nor followed
            return true;
        }
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!GetFileInformationByHandle(item.get(), &info))
            return refuse(path);
        const bool isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!isFolder && info.nNumberOfLinks > 1) {
            // Its access list is the file's, whatever its other names are:
            // one outside would be changed too.
            common::log("installfolder::takeOver", __LINE__, L"%s has other names: left as it is", path.c_str());
            ++left_;
            return true;
        }
        // Written as it is, with nothing computed or passed on by the
        // system: each item below is reached by this walk itself.
        PSECURITY_DESCRIPTOR security = relative.empty() ? root_.get()
                                        : isFolder       ? innerFolder_.get()
                                                         : innerFile_.get();
        if (!SetKernelObjectSecurity(item.get(), kOwnerAndDacl, security))
            return refuse(path);
        ++changed_;
        return !isFolder || protectChildren(relative);
    }

    bool protectChildren(const std::wstring& relative)
    {
        const std::wstring prefix = relative.empty() ? relative : relative + L"\\";
        WIN32_FIND_DATAW entry;
        utility::ScopedFind find(FindFirstFileW((folder_.fullPath(prefix) + L"*").c_str(), &entry));
        if (!find.valid())
            return GetLastError() == ERROR_FILE_NOT_FOUND || refuse(folder_.fullPath(relative));
        do {
            if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0 &&
                !protect(prefix + entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
                return false;
        } while (FindNextFileW(find.get(), &entry));
        return true;
    }

    bool refuse(const std::wstring& path)
    {
        const DWORD error = GetLastError();
        common::log("installfolder::takeOver", __LINE__, L"%s not protected lastError = %d", path.c_str(), error);
        SetLastError(error);
        return false;
    }

    utility::GuardedFolder folder_;
    utility::ScopedLocalMemory root_, innerFolder_, innerFile_;
    unsigned changed_ = 0;
    unsigned left_ = 0;
};

}  // namespace

PSECURITY_DESCRIPTOR programFilesSecurity() { return securityOf(kProtectionSddl); }

State examine(const std::wstring& folder)
{
    const std::wstring path = withoutSeparator(folder);
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 == path.size() || path.size() <= 2)
        return kOthers;  // a drive's root is never an install folder
    const std::wstring parentPath = path.substr(0, slash + 1);
    const std::wstring name = path.substr(slash + 1);
    if (GetFileAttributesW(parentPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return kMissing;
    const utility::GuardedFolder parent(parentPath);
    if (!parent.valid())
        return kNoFolder;
    switch (parent.kind(name)) {
    case utility::GuardedFolder::kMissing:
        return kMissing;
    case utility::GuardedFolder::kFolder:
        break;
    case utility::GuardedFolder::kRefused:
        if (GetLastError() == utility::kRefusedLinkError)
            return kOthers;
        return kNoFolder;
    default:
        common::log("installfolder::examine", __LINE__, L"%s is a file", path.c_str());
        return kNoFolder;
    }
    if (!holdsAnything(path))
        return kEmpty;
    return namedByUninstallEntry(path) ? kOurs : kOthers;
}

bool makeProtected(const std::wstring& folder, bool protect, std::wstring& made)
{
    made.clear();
    const std::wstring path = withoutSeparator(folder);
    // The folders on the way as the drive makes them: only the install
    // folder itself is the installation's.
    for (size_t slash = path.find_first_of(L"\\/", 3); slash != std::wstring::npos;
         slash = path.find_first_of(L"\\/", slash + 1)) {
        const std::wstring way = path.substr(0, slash);
        if (GetFileAttributesW(way.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (!makeFolder(way, nullptr)) {
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
            continue;  // made by another meanwhile: not this run's
        }
        if (made.empty())
            made = way;
    }
    utility::ScopedLocalMemory security(protect ? programFilesSecurity() : nullptr);
    if (protect && !security.valid())
        return false;
    // Made with its protection: there is no moment in which it has another.
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), security.get(), FALSE};
    if (!makeFolder(path, protect ? &attributes : nullptr))
        return false;
    if (made.empty())
        made = path;
    if (protect)
        common::log("installfolder::makeProtected", __LINE__, L"%s made with %s", folder.c_str(), kProtectionSddl);
    return true;
}

bool takeOver(const std::wstring& folder)
{
    OwnershipPrivileges privileges;
    return TakeOver(folder).run();
}

utility::ScopedHandle hold(const std::wstring& folder)
{
    const std::wstring path = withoutSeparator(folder);
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return utility::ScopedHandle();
    const utility::GuardedFolder parent(path.substr(0, slash + 1));
    utility::ScopedHandle held = parent.open(path.substr(slash + 1), kHoldAccess, kHoldShare);
    if (!held.valid())
        common::log("installfolder::hold", __LINE__, L"%s not held lastError = %d", path.c_str(), GetLastError());
    return held;
}

}  // namespace installfolder
