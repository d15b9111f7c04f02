// A folder in which a program with administrator rights acts on names that
// a standard user may have planted: the game folder, and the install folder
// as a second line behind its access list.
//
// Nothing below the folder follows a link (a junction, a symbolic link, a
// mount point) in any component, and no folder on the way can be swapped for
// one while a call acts. Every component is opened in turn and checked once
// open: it is no reparse point, and its real path (as the system resolves
// it) is the folder's real path followed by the components so far, so that
// a link anywhere on the way shows, also where the system does not report it
// as a reparse point (Wine shows a Unix link to a file as a plain file, and
// opens, renames and deletes what it points to). The root and the folders
// on the way are held open without delete sharing until the call ends, so
// none of them can be renamed or replaced meanwhile; what a call changes it
// changes through the handle it checked. A refusal is logged with the path and fails with
// kRefusedLinkError.
//
// Names are relative to the folder, components separated by backslashes;
// empty components, "." and ".." are refused. Renames and deletes wait while
// another program holds the file (file_in_use.h).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/file_in_use.h"
#include "foundation/scoped_handle.h"

namespace utility {

// The error of a refused name: a link on its way or at its end, or a name
// that is not the one the system resolves it to (a short name, a trailing
// dot or blank).
const DWORD kRefusedLinkError = ERROR_CANT_RESOLVE_FILENAME;

// Access and sharing for a folder held on the way: listing it registers the
// handle's sharing (attribute-only handles do not), and without delete
// sharing no one can rename or delete the folder while it is held.
const DWORD kHoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
const DWORD kHoldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

class GuardedFolder {
public:
    // root: a full path of an existing folder, trusted as it is (a link on
    // the way to it is the user's choice) at the real path it has now: a
    // root moved or swapped later is refused. Not valid, with a log line,
    // when it cannot be opened. stop ends the waits for files in
    // use; waitMs is how long one file is waited for.
    explicit GuardedFolder(const std::wstring& root, ufile::StopCheck stop = ufile::StopCheck(),
                           DWORD waitMs = ufile::kInUseWaitMs);
    GuardedFolder(const GuardedFolder&) = delete;
    GuardedFolder& operator=(const GuardedFolder&) = delete;

    bool valid() const { return !realRoot_.empty(); }
    // The root as given, ending in a backslash.
    const std::wstring& path() const { return path_; }
    std::wstring fullPath(const std::wstring& relative) const { return path_ + relative; }
    // How long later calls wait for one file in use.
    void setWait(DWORD waitMs) { waitMs_ = waitMs; }

    enum Kind { kMissing, kFile, kFolder, kRefused };
    // What relative names; kRefused (logged) for a link or an unchecked name.
    Kind kind(const std::wstring& relative) const;

    // Opens an existing file or folder, checked. Invalid when it is missing
    // (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND, not logged), refused, or
    // cannot be opened (logged); GetLastError says which.
    ScopedHandle open(const std::wstring& relative, DWORD access, DWORD share) const;
    // Creates a new file (CREATE_NEW: nothing of that name may be there, not
    // even a link), checked; flags are CreateFileW's.
    ScopedHandle create(const std::wstring& relative, DWORD access, DWORD share, DWORD flags) const;
    // Makes the folder and those on its way; folders already there are fine.
    bool makeDirs(const std::wstring& relative) const;

    // Deletes the file; one that is not there is gone already. A read-only
    // file goes too, unless it has other names, which its flag would change
    // as well (then it stays, logged).
    bool removeFile(const std::wstring& relative) const;
    // The same once, without a wait or a log line (see moveOnce).
    bool removeFileOnce(const std::wstring& relative) const;
    // Removes the folder with all it holds; one that is not there is gone
    // already. A link inside goes as a link where the system opens it as one,
    // else it stays (logged), and what it leads to is never walked.
    bool removeTree(const std::wstring& relative) const;
    // Renames a file or a folder; replace: over a file of that name.
    // moveOnce does not wait for a file in use: a caller that answers a
    // running program otherwise (renaming it aside) composes its own wait.
    bool move(const std::wstring& from, const std::wstring& to, bool replace) const;
    bool moveOnce(const std::wstring& from, const std::wstring& to, bool replace) const;
    // Gives the file existing the second name link (not there yet).
    bool hardLink(const std::wstring& existing, const std::wstring& link) const;
    // Whether two names are one file; false when either is missing or refused.
    bool sameFile(const std::wstring& a, const std::wstring& b) const;

    // Writes bytes as the whole content of relative in one step (under
    // relative + ".tmp" first, written through, then renamed over it). False
    // with a log line on any failure, its error in GetLastError()
    // (ERROR_DISK_FULL for a full disk), no temporary file left. owner, when
    // given, becomes the file's owner where the volume keeps owners.
    bool replaceWholeFile(const std::wstring& relative, const std::string& bytes, PSID owner = nullptr) const;
    // The whole content of a file of at most maxBytes; null when it is
    // missing, refused, larger or unreadable (GetLastError says why).
    std::unique_ptr<BYTE[]> readWholeFile(const std::wstring& relative, DWORD& size, DWORD maxBytes) const;

    // Whether an opened handle is what relative names: no reparse point, at
    // the real path the root's real path and relative give. Logs a refusal.
    bool isAt(HANDLE handle, const std::wstring& relative) const;

private:
    class Held;
    // Opens the root and checks that it is still the folder it was.
    HANDLE holdRoot(Held& held) const;
    // Opens and checks every folder on the way to relative's last component,
    // holding them in held; the parent's handle, or null (error set).
    HANDLE holdParents(const std::wstring& relative, Held& held) const;
    ScopedHandle openLeaf(const std::wstring& relative, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                          Held& held) const;
    // Removes a file, a link or a folder tree (attributes: as its folder's
    // listing shows it; a folder is held while what it holds goes).
    bool removeItem(const std::wstring& relative, DWORD attributes) const;
    bool removeChildren(const std::wstring& relative, HANDLE folder) const;
    bool removeOpened(const std::wstring& relative, HANDLE file, const BY_HANDLE_FILE_INFORMATION& info) const;
    bool waitWhileInUse(const std::wstring& relative, const std::function<bool()>& attempt) const;

    std::wstring path_;
    std::wstring realRoot_;  // without a trailing backslash
    ufile::StopCheck stop_;
    DWORD waitMs_;
};

// The real path of an opened file or folder as the system resolves it
// (links, short names and the like undone), "\\?\C:\..." ; empty on failure.
std::wstring realPathOf(HANDLE handle);

// Opens or makes name, one component, inside the open folder through the
// folder's handle, not by a path: whatever happens to the folder's name
// meanwhile, name is looked up in that folder. A link at name is opened as
// itself where the system can (Wine follows a link to a file: check what
// opened). disposition is CreateFileW's (CREATE_NEW, OPEN_EXISTING,
// OPEN_ALWAYS); isFolder: a folder is opened or made, else a file. Name is
// taken as it is (Win32 would drop trailing dots and blanks). Invalid with
// the Windows error in GetLastError() (ERROR_FILE_EXISTS when CREATE_NEW
// meets a name); after OPEN_ALWAYS, ERROR_ALREADY_EXISTS when name was there.
ScopedHandle openInFolder(HANDLE folder, const std::wstring& name, DWORD access, DWORD share, DWORD disposition,
                          bool isFolder);
// The index of an open file on its volume: which file it is while it
// exists, asked cheaply (under Wine GetFileInformationByHandle also asks for
// the volume, at a thousand times the cost). False with the error set.
bool fileIndexOf(HANDLE file, ULONGLONG& index);
// Renames an open file (opened with DELETE access) to name inside the open
// folder; replace: over a file of that name. False with the error set.
bool renameInFolder(HANDLE file, HANDLE folder, const std::wstring& name, bool replace);
// Marks an open file, or an empty folder, opened with DELETE access, for
// deletion: at once where the system can, else when its last handle
// closes. False with the error set.
bool setDeleteOnClose(HANDLE file);

#ifdef ZUL_TEST_HOOKS
// Called in test builds by removeTree before it acts on each child, with
// the child's full path: a test swaps a folder for a link there.
extern void (*g_guardedFolderBeforeChild)(const std::wstring& child);
#endif

}  // namespace utility
