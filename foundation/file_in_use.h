// Waiting out a file that another program holds for a moment.
//
// On Windows, security scanners, the search indexer and backup tools open a
// file for a moment after a program writes it. While they hold it, a rename,
// a replace or a delete of that file is refused with a sharing violation,
// a lock violation or access denied. Every step of an install, an update, a
// recovery or an unpack that renames, replaces or deletes a file goes
// through retryWhileInUse, so that such a moment costs a pause, not the
// installation. Nothing waits when nothing holds the file.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace utility {
namespace ufile {

// How long one file is waited for, in all, before the step fails; the
// pauses start short and grow up to kInUseMaxPauseMs.
const DWORD kInUseWaitMs = 20000;
const DWORD kInUseFirstPauseMs = 50;
const DWORD kInUseMaxPauseMs = 2000;

// Whether a failed rename, replace, delete or open says that another
// program holds the file: ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION or
// ERROR_ACCESS_DENIED (which is also what a running program, or a file
// whose deletion is pending, answers).
bool isInUseError(DWORD error);

// Tells a wait to give up early (a job asked to stop); empty: never.
typedef std::function<bool()> StopCheck;

// Runs attempt until it returns true. While it fails with an in-use error
// (GetLastError), pauses (watching stop every few milliseconds) and tries
// again, for kInUseWaitMs in all. The first in-use failure is logged once,
// "waiting for <file>: in use (lastError N)", with the programs that hold the
// file where the system can name them. True once attempt succeeds; false
// when it fails otherwise, when the time is up or when stop says so, with
// attempt's last error in GetLastError() (ERROR_CANCELLED after a stop).
// waitMs shortens the wait (tests, a wait already bounded by its caller);
// 0 tries once and neither waits nor logs.
bool retryWhileInUse(const std::wstring& file, const std::function<bool()>& attempt,
                     const StopCheck& stop = StopCheck(), DWORD waitMs = kInUseWaitMs);

// The programs that hold path open, as "name (pid N), ..." where the
// Restart Manager can say; empty otherwise.
std::wstring describeHolders(const std::wstring& path);

// MoveFileExW and DeleteFileW by path, through retryWhileInUse. A file
// that is not there is not waited for (deleteFileWaiting: true, it is gone).
bool moveFileWaiting(const std::wstring& from, const std::wstring& to, DWORD flags,
                     const StopCheck& stop = StopCheck());
bool deleteFileWaiting(const std::wstring& path, const StopCheck& stop = StopCheck());

}  // namespace ufile
}  // namespace utility
