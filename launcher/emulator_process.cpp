/*
 * Stops the emulator's processes before a package replaces them, and starts the emulator client.
 * stopProcessesInFolder takes one snapshot of the running processes. For each stop-list entry, in
 * order, it terminates the processes with that image name whose executable lies inside the given
 * folder; it skips its own process and leaves same-named programs elsewhere running. Each
 * termination is followed by a bounded wait, which the caller's stop event can cut short, and that
 * event also ends the whole loop. startClient runs the client from its own folder.
 */
#include "launcher/emulator_process.h"

#include <list>
#include <vector>

#include "foundation/desktop_user.h"
#include "foundation/log.h"
#include "foundation/process.h"
#include "foundation/scoped_handle.h"
#include "foundation/trusted_program.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"
#include "foundation/usystem.h"
#include "launcher/services/process_ex.h"

namespace emulator {

const StopEntry kEmulatorStopList[] = {
    {L"zulclient.exe", 3000},
    {L"zulmulti.exe", 3000},
    {L"adb.exe", 3000},
    {L"aapt.exe", 3000},
    {L"bugreport.exe", 1000},
    {L"kx.exe", 3000},
    {L"kxconsole.exe", 3000},
    {L"vmware-vdiskmanager.exe", 3000},
    {L"TarnhubHeadless.exe", 10000},
    {L"TarnhubSVC.exe", 1000},
    {L"Tarnvm.exe", 1000},
    {L"driverconfig.exe", 3000},
    {L"kxrecord.exe", 1000},
    {L"zulrepairer.exe", 3000},
    {L"vbox-img.exe", 3000},
};
// The count is computed from the array, so an entry added to the list is counted with it.
const size_t kEmulatorStopCount = sizeof(kEmulatorStopList) / sizeof(kEmulatorStopList[0]);

namespace {

// The full, lower-case form of a path; empty when the system cannot make one.
std::wstring comparable(const std::wstring& path)
{
    // The buffer holds twice MAX_PATH; a longer full path yields empty, which isPathInFolder
    // treats as not inside.
    wchar_t full[MAX_PATH * 2] = {0};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 2)
        return std::wstring();
    // Lower-casing both sides is what makes the prefix compare ignore case.
    return utility::ustring::toLowerCopy(full);
}

// The folder of a file as a full path with its trailing separator (C:\g\ for
// C:\g\\zulclient.exe); empty when the system cannot make one.
std::wstring folderOf(const std::wstring& path)
{
    // A first call with no buffer returns the size needed, terminator included. The second call
    // fills the buffer and points name at the file part, so the folder is the text before it:
    // "C:\g\zulclient.exe" gives "C:\g\".
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::vector<wchar_t> full(size);
    wchar_t* name = nullptr;
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), &name);
    // A path that names a folder leaves name null and yields empty.
    if (length == 0 || length >= size || !name)
        return std::wstring();
    return std::wstring(full.data(), name);
}

// A test build can leave the processes running, as a program that does not
// end when told to would: the wait for them then lasts its whole time unless
// a stop cuts it short.
bool leftRunningForTests()
{
#ifdef ZUL_TEST_HOOKS
    wchar_t value[8] = {0};
    return GetEnvironmentVariableW(L"ZUL_TEST_PROCESSES_IGNORE_END", value, 8) != 0;
#else
    return false;
#endif
}

// A null event never counts as set; the zero timeout polls without blocking.
bool isSet(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

bool endProcess(DWORD processId, const wchar_t* image, DWORD waitMs, HANDLE stopEvent)
{
    // Only the rights to terminate and to wait on the process are asked for.
    utility::ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (!process.valid()) {
        common::log("emulator::stopProcessesInFolder", __LINE__, L"open %s (pid %d) failed lastError = %d", image,
                    processId, GetLastError());
        return false;
    }
    // With the test variable set, termination is skipped, and the wait below then runs until its
    // time is up or the stop event is set.
    if (!leftRunningForTests() && !TerminateProcess(process.get(), 1)) {
        common::log("emulator::stopProcessesInFolder", __LINE__, L"terminate %s (pid %d) failed lastError = %d", image,
                    processId, GetLastError());
        return false;
    }
    const HANDLE waited[2] = {process.get(), stopEvent};
    // Without a stop event only the process is waited on. WAIT_OBJECT_0 + 1 means the stop event
    // was set first.
    const DWORD wait = WaitForMultipleObjects(stopEvent ? 2 : 1, waited, FALSE, waitMs);
    if (wait == WAIT_OBJECT_0 + 1)
        common::log("emulator::stopProcessesInFolder", __LINE__, L"stopped while waiting for %s (pid %d) to end", image,
                    processId);
    else if (wait != WAIT_OBJECT_0)
        common::log("emulator::stopProcessesInFolder", __LINE__, L"%s (pid %d) did not end within %d ms lastError = %d",
                    image, processId, waitMs, GetLastError());
    // True means termination was asked for, not that the process has gone: a timed-out wait is
    // logged but still counted.
    return true;
}

}  // namespace

// The folder gets a trailing separator so that "C:\game" does not match "C:\games\x.exe". The file
// must also be longer than the folder, so the folder itself does not count as inside.
bool isPathInFolder(const std::wstring& path, const std::wstring& folder)
{
    std::wstring file = comparable(path);
    const std::wstring dir = utility::ufile::withSeparator(comparable(folder));
    if (file.empty() || dir.empty())
        return false;
    return file.size() > dir.size() && file.compare(0, dir.size(), dir) == 0;
}

int stopProcessesInFolder(const std::wstring& folder, const StopEntry* entries, size_t count, HANDLE stopEvent)
{
    std::list<utility::process::ProcessEntry> processes;
    // One snapshot serves every entry; a process started after it is not seen by this call.
    utility::process::enumProcess(processes);
    const DWORD self = GetCurrentProcessId();
    int ended = 0;
    // The stop list is the outer loop, so its order holds: every zulclient.exe is ended before any
    // zulmulti.exe.
    for (size_t i = 0; i < count; ++i) {
        for (const utility::process::ProcessEntry& entry : processes) {
            // Checked before each candidate, so a stop set during a wait returns before the next
            // process; the result counts only those already ended.
            if (isSet(stopEvent))
                return ended;
            if (entry.id == self || _wcsicmp(entry.exeName.c_str(), entries[i].image) != 0)
                continue;
            // The executable's path, not its image name, decides whether the process belongs to
            // the game folder.
            const std::wstring path = utility::process::GetProcessPath(entry.id);
            if (!isPathInFolder(path, folder)) {
                common::log("emulator::stopProcessesInFolder", __LINE__,
                            L"%s (pid %d) at [%s] is not the game's, left running", entries[i].image, entry.id,
                            path.c_str());
                continue;
            }
            common::log("emulator::stopProcessesInFolder", __LINE__, L"stopping %s (pid %d)", path.c_str(), entry.id);
            if (endProcess(entry.id, entries[i].image, entries[i].waitMs, stopEvent))
                ++ended;
        }
    }
    return ended;
}

bool startClient(const std::wstring& clientPath, const std::wstring& params)
{
    // The client runs in its own folder, the game folder.
    const std::wstring folder = folderOf(clientPath);
    // The folder is passed with the command. A return of -1 from the desktop-user start, or a
    // system older than Windows 8, falls through to the shell start.
    if (utility::usystem::isWin8OS() &&
        utility::process::createWithExplorerToken(clientPath, params.c_str(), folder, false) != -1) {
        common::log("emulator::startClient", __LINE__, L"client started as the desktop user in [%s]", folder.c_str());
        return true;
    }
    common::log("emulator::startClient", __LINE__, L"run player adminstror");
    // This way the client inherits the launcher's administrator rights.
    utility::TrustedProgram client(clientPath);
    return utility::process::shell(client, params, false, true, folder);
}

}  // namespace emulator
