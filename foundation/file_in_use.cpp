/*
 * Retries a file operation while another program holds the file. Between tries it pauses, doubling
 * each pause from kInUseFirstPauseMs up to kInUseMaxPauseMs, until the wait is spent or a stop
 * check fires. retryWhileInUse drives the loop. On the first in-use failure it calls
 * describeHolders, which loads the Restart Manager from rstrtmgr.dll on each call and lists up to
 * eight holding programs for the log. moveFileWaiting and deleteFileWaiting wrap MoveFileExW and
 * DeleteFileW in that loop. The loop reads each failure from GetLastError, so an attempt that
 * returns false must leave its own error there.
 */
#include "foundation/file_in_use.h"

#include <restartmanager.h>

#include <algorithm>

#include "foundation/log.h"
#include "foundation/scoped_handle.h"
#include "foundation/system_dll.h"

namespace utility {
namespace ufile {

namespace {

// The Restart Manager's calls, looked up by name in the system folder's
// rstrtmgr.dll: a system without it names no holder.
typedef DWORD(WINAPI* RmStartSessionFn)(DWORD*, DWORD, WCHAR*);
typedef DWORD(WINAPI* RmRegisterResourcesFn)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
typedef DWORD(WINAPI* RmGetListFn)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
typedef DWORD(WINAPI* RmEndSessionFn)(DWORD);

// Casts through void* so the FARPROC from GetProcAddress converts to any function pointer type; a
// name the module does not export yields a null Fn.
template <typename Fn>
Fn entry(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Pauses for ms, waking every few milliseconds to ask stop; true when it
// said so.
bool pauseUnlessStopped(DWORD ms, const StopCheck& stop)
{
    const DWORD kSliceMs = 20;
    // Stop is checked before each slice, and the last slice is cut to what remains: for ms = 50 it
    // sleeps 20, 20, then 10.
    for (DWORD slept = 0; slept < ms; slept += kSliceMs) {
        if (stop && stop())
            return true;
        Sleep(std::min(kSliceMs, ms - slept));
    }
    // One more check after the last slice, so a stop that came during it is still reported; with
    // ms = 0 this is the only check.
    return stop && stop();
}

}  // namespace

bool isInUseError(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

std::wstring describeHolders(const std::wstring& path)
{
    ScopedLibrary library(loadSystemLibrary(L"rstrtmgr.dll"));
    // Any missing piece (the library, one of the four entries, or a session) yields an empty
    // string, which the log treats as no holders named.
    if (!library.valid())
        return std::wstring();
    RmStartSessionFn start = entry<RmStartSessionFn>(library.get(), "RmStartSession");
    RmRegisterResourcesFn registerResources = entry<RmRegisterResourcesFn>(library.get(), "RmRegisterResources");
    RmGetListFn getList = entry<RmGetListFn>(library.get(), "RmGetList");
    RmEndSessionFn endSession = entry<RmEndSessionFn>(library.get(), "RmEndSession");
    if (!start || !registerResources || !getList || !endSession)
        return std::wstring();

    DWORD session = 0;
    // CCH_RM_SESSION_KEY characters plus room for the terminator.
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {0};
    if (start(&session, 0, key) != ERROR_SUCCESS)
        return std::wstring();
    std::wstring holders;
    LPCWSTR files[] = {path.c_str()};
    RM_PROCESS_INFO info[8];
    UINT needed = 0;
    // count starts as the array's capacity, eight, and RmGetList sets it to the number it filled.
    UINT count = ARRAYSIZE(info);
    DWORD reasons = 0;
    if (registerResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
        const DWORD listed = getList(session, &needed, &count, info, &reasons);
        // ERROR_MORE_DATA still fills nothing: the first few are enough, so
        // ask only once and name what came back.
        if (listed == ERROR_SUCCESS) {
            // Bounded by the array as well as by count, so a count above eight never reads past
            // info.
            for (UINT i = 0; i < count && i < ARRAYSIZE(info); ++i) {
                if (!holders.empty())
                    holders += L", ";
                holders += std::wstring(info[i].strAppName) + L" (pid " + std::to_wstring(info[i].Process.dwProcessId) +
                           L")";
            }
        }
    }
    // Reached on every path once the session started, whether registration or listing worked or
    // not.
    endSession(session);
    return holders;
}

bool retryWhileInUse(const std::wstring& file, const std::function<bool()>& attempt, const StopCheck& stop,
                     DWORD waitMs)
{
    // With the defaults the pauses run 50, 100, 200, 400, 800, 1600, then 2000 each until 20000 ms
    // have been waited in all.
    DWORD pause = kInUseFirstPauseMs;
    DWORD waited = 0;
    bool logged = false;
    for (;;) {
        if (attempt())
            return true;
        // Read straight after attempt, before anything else can overwrite the error it left.
        const DWORD error = GetLastError();
        // A failure that is not in use, or any failure when waitMs is 0, returns at once with
        // attempt's error still set.
        if (!isInUseError(error) || waitMs == 0)
            return false;
        // describeHolders runs only on the first in-use failure, since each call starts a Restart
        // Manager session.
        if (!logged) {
            const std::wstring holders = describeHolders(file);
            common::log("utility::ufile::retryWhileInUse", __LINE__, L"waiting for %s: in use (lastError %d)%s%s",
                        file.c_str(), static_cast<int>(error), holders.empty() ? L"" : L", held by ", holders.c_str());
            logged = true;
        }
        // Checked after an attempt, so an attempt always follows the last pause; the error is set
        // again after the logging call.
        if (waited >= waitMs) {
            common::log("utility::ufile::retryWhileInUse", __LINE__, L"%s still in use after %u ms lastError = %d",
                        file.c_str(), waited, static_cast<int>(error));
            SetLastError(error);
            return false;
        }
        // The last pause is cut to the time left: with waitMs 120 the pauses are 50 and 70, the
        // attempt after them is the last, and the loop then gives up.
        const DWORD step = std::min(pause, waitMs - waited);
        if (pauseUnlessStopped(step, stop)) {
            common::log("utility::ufile::retryWhileInUse", __LINE__, L"wait for %s given up: stopped", file.c_str());
            SetLastError(ERROR_CANCELLED);
            return false;
        }
        waited += step;
        pause = std::min(pause * 2, kInUseMaxPauseMs);
    }
}

bool moveFileWaiting(const std::wstring& from, const std::wstring& to, DWORD flags, const StopCheck& stop)
{
    // The name that is held is the one being replaced when there is one.
    const std::wstring& named = GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES ? to : from;
    // MoveFileExW leaves its own last error on failure, which the loop reads.
    return retryWhileInUse(
        named, [&] { return MoveFileExW(from.c_str(), to.c_str(), flags) != FALSE; }, stop);
}

bool deleteFileWaiting(const std::wstring& path, const StopCheck& stop)
{
    return retryWhileInUse(
        path,
        [&] {
            if (DeleteFileW(path.c_str()))
                return true;
            const DWORD error = GetLastError();
            // A file or folder already gone counts as deleted, so a retry after a holder removed
            // it succeeds.
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return true;
            // Set again so the loop sees the delete's own failure.
            SetLastError(error);
            return false;
        },
        stop);
}

}  // namespace ufile
}  // namespace utility
