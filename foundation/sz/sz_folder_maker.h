// The folders of a folder extraction, and every name it acts on below its
// target folder, from any thread.
//
// An extraction may run with administrator rights into a folder that others
// can write to (the launcher's game folder): no create, write, rename or
// delete of it may follow a link (a junction, a symbolic link) planted below
// the target folder, then or while it runs. So nothing below the target
// folder is looked up by its path. Each folder is made or opened through the
// handle of the folder above it (utility::openInFolder) and held, without
// delete sharing, until the extraction ends: nobody can rename it or swap it
// for a link meanwhile. One that was there already is checked once open (no
// link, at its real path below the target folder's: GuardedFolder::isAt).
// Files are made and opened through their folder's handle the same way: a
// new file cannot be a link; one that is there is checked once open and,
// before a byte of it changes, must have no other name (a hard link to a file
// elsewhere would change with it). A refusal is logged with the path and
// fails with utility::kRefusedLinkError.
//
// Paths are full: the target folder, a backslash and the item's path.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "foundation/guarded_folder.h"
#include "foundation/scoped_handle.h"
#include "foundation/sz/sz_sync.h"

class SzFolderMaker {
public:
    SzFolderMaker() = default;
    ~SzFolderMaker() { release(); }
    SzFolderMaker(const SzFolderMaker&) = delete;
    SzFolderMaker& operator=(const SzFolderMaker&) = delete;

    // Makes the target folder and the parents it lacks (the way to it is the
    // caller's to trust) and holds it; false when it cannot.
    bool start(const std::wstring& targetDir);
    // Makes path and the parents it lacks, or opens and checks those that are
    // there, and holds them. kept marks a folder the writer has reached: it
    // stays after a stop. False with the error in GetLastError().
    bool make(const std::wstring& path, bool kept);

    // Opens the file at path for writing and deletion, its folder made: a new file, or
    // the file there once checked; existed tells which. Nothing of a file
    // that was there is changed here. Invalid with the error in
    // GetLastError().
    utility::ScopedHandle openFile(const std::wstring& path, bool& existed);
    // True when nothing is at path, or the file there may be replaced: it is
    // no link and may be written (not read-only, not held without write
    // sharing, not a running program). Else false with the error in
    // GetLastError().
    bool replaceable(const std::wstring& path);
    // Opens the file at part, with the right to rename or delete it, only
    // when it is checked and is the file written (written: its index,
    // utility::fileIndexOf, taken before it was closed). Invalid with the
    // error in GetLastError() (kRefusedLinkError, logged, for another file).
    utility::ScopedHandle openWritten(const std::wstring& part, ULONGLONG written);
    // Renames an open file (openWritten) to path, over a file there.
    bool rename(HANDLE file, const std::wstring& path);
    // Removes the file at path once checked; true when it is gone (or was
    // never there). False with the error in GetLastError().
    bool removeFile(const std::wstring& path);

    // Removes the folders made here that no writer reached, deepest first;
    // only empty ones go. Call once every thread is done with them.
    void removeUnkept();
    // Lets every folder go. Call once the extraction has ended.
    void release();

private:
    struct Held {
        HANDLE folder;
        bool made;  // by this extraction
        bool kept;
    };
    // The held folder of path, made or opened now when it is not held yet;
    // null with the error in GetLastError().
    HANDLE hold(const std::wstring& path);
    // The held folder of path; null (ERROR_PATH_NOT_FOUND) when none is.
    HANDLE held(const std::wstring& path);
    // The file at path, opened with access through its held folder (never
    // made) and checked; invalid with the error in GetLastError()
    // (ERROR_FILE_NOT_FOUND when nothing is there).
    utility::ScopedHandle openChecked(const std::wstring& path, DWORD access);
    // The held folder of the file at path (made when make says so) and the
    // file's name in it.
    HANDLE folderOf(const std::wstring& path, std::wstring& name, bool make);
    std::wstring relativeOf(const std::wstring& path) const { return path.substr(targetDir_.size() + 1); }

    SzLock lock_;
    std::wstring targetDir_;
    std::unique_ptr<utility::GuardedFolder> guard_;
    std::map<std::wstring, Held> held_;
};
