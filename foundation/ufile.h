// Path, folder and file helpers.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "foundation/file_in_use.h"

namespace utility {
namespace ufile {

// Files read whole into memory (skins, images) are refused above this size.
const DWORD kMaxWholeFileBytes = 64 * 1024 * 1024;

std::wstring getParentDir(const std::wstring& path);
bool exists(const std::wstring& path);
// Creates the whole folder tree; an existing folder is success.
bool makeDir(const std::wstring& path);
// Deletes a file; a file that is not there is logged as a failure.
bool removeFile(const std::wstring& path);
// Deletes a file that may not be there: true when it is gone (also when it
// never was); any other failure is logged with its error code.
bool deleteIfPresent(const std::wstring& path);
// Removes a folder with everything in it. Refuses empty, relative and root
// paths. Nothing below the folder's parent is followed: a link inside the
// tree goes as a link where the system opens it as one, else it stays
// (logged), and what it leads to is never walked; a folder handed over
// that is a link is refused the same way (guarded_folder.h). Read-only files
// go too, unless they have other names. A file in use is waited for up to
// waitMs; files that cannot be deleted are logged and skipped. True when
// the folder is gone; a folder that is not there is a logged failure.
bool removeDir(const std::wstring& folder, DWORD waitMs = kInUseWaitMs);
// The whole content of a file in a block of size bytes (the caller owns it).
// Null when the file cannot be opened (GetLastError tells why, nothing is
// logged: callers probe), is empty, cannot be read whole, or holds more than
// maxBytes (logged, never thrown).
std::unique_ptr<BYTE[]> readWholeFile(const std::wstring& path, DWORD& size, DWORD maxBytes = kMaxWholeFileBytes);
// Writes bytes as the whole content of path in one step: under another
// name first (path + ".tmp"), written through and flushed, then renamed
// over path. A reader, or a power loss, sees the old file or the new one,
// never a cut one. The rename waits out a file in use (retryWhileInUse)
// unless stop says so. False, with a log line and no temporary file left, on
// any failure, its error in GetLastError() (ERROR_DISK_FULL for a full disk).
bool replaceWholeFile(const std::wstring& path, const std::string& bytes, const StopCheck& stop = StopCheck());
// The user's roaming application-data folder, without trailing separator.
std::wstring getAppDataDir();
// A shell folder by its CSIDL, without trailing separator; empty (with a log
// line) when the system cannot name it.
std::wstring getSpecialFolder(int csidl);
// The folder ending in a backslash or slash (one is added); empty stays empty.
std::wstring withSeparator(const std::wstring& folder);
// folder and name with one separator between them, whether or not folder
// ends with one (withSeparator(folder) + name); an empty folder gives name.
std::wstring joinPath(const std::wstring& folder, const std::wstring& name);
// Whether a failed create or write failed for lack of space on its volume
// (ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL): then no retry can help.
inline bool isDiskFullError(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

}  // namespace ufile
}  // namespace utility
