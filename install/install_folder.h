// The install folder is the administrators' only before the installer reads
// or writes anything in it.
//
// A folder the installer makes is made with the protection in one step
// (CreateDirectoryW with its security descriptor): no moment leaves it open
// to others. A folder it finds is taken over when it is empty or holds an
// installation of ours: the administrators become the owner of it and of
// everything below it, and each gets the protected access list (a found
// folder may hold things a standard user made, which as their owner they
// could otherwise open up again). Any other found folder is someone else's:
// the installation goes into a new product folder inside it.
//
// Nothing is looked at or changed through a link: the folder and what it
// holds are opened as themselves and checked (GuardedFolder); a link inside
// is left as it is and not followed.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/scoped_handle.h"

namespace installfolder {

// The protection of a Program Files folder: the administrators own it, the
// parent's entries no longer apply (P), SYSTEM and the administrators have
// full control (FA), users read and run (0x1200a9), and each entry passes to
// the files (OI) and folders (CI) inside.
extern const wchar_t kProtectionSddl[];

// kProtectionSddl as a security descriptor that the caller frees with
// LocalFree (utility::ScopedLocalMemory); null (logged) on failure.
PSECURITY_DESCRIPTOR programFilesSecurity();

// What a folder the installation may go into is now.
enum State {
    kMissing,   // not there (its parent may be missing too)
    kEmpty,     // a folder that holds nothing
    kOurs,      // a folder that holds an installation of ours
    kOthers,    // a folder that holds other things, a link, or a drive's root: someone else's
    kNoFolder,  // a file of that name, or nothing that can be looked at (logged)
};

// Looks at folder (a full path) without following a link at it or below
// it. An installation of ours: the uninstall entry, which only the
// administrators can write, names the folder. Our programs in it prove
// nothing: a standard user can put copies there.
State examine(const std::wstring& folder);

// Makes folder, which is missing, with the protection, and the folders on
// the way that are missing without it; protect false (a file system that
// keeps no access lists) makes it plain. made: the outermost folder this
// made. False (logged, GetLastError set) when it cannot be made.
bool makeProtected(const std::wstring& folder, bool protect, std::wstring& made);

// Gives folder, found empty or holding an installation of ours, and
// everything below it the administrators as owner and the protected access
// list (the folder's own, what it holds the inherited one). Links inside are
// left as they are. False (logged, GetLastError set) at the first item that
// cannot be changed.
bool takeOver(const std::wstring& folder);

// Opens folder so that no one can rename, move or delete it (nor, on
// Windows, a folder above it) until the handle is closed: what was
// decided about the path holds while the job runs. Invalid (logged) when it
// is not the folder itself (a link) or cannot be opened.
utility::ScopedHandle hold(const std::wstring& folder);

}  // namespace installfolder
