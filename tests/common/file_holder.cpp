// A stand-in for the programs that open a file for a moment after another
// program wrote it: security scanners, the search indexer, backup tools.
//
//   zul_file_holder.exe <folder> <holdMs> [<name part>]
//
// Watches <folder> and every folder below it (ReadDirectoryChangesW). Each
// file added, renamed into the tree or written there (with <name part>:
// only one whose path below <folder> holds it) is opened with GENERIC_READ
// and FILE_SHARE_READ only, as soon as its writer has closed it, and held
// for <holdMs> milliseconds: meanwhile no one may write, rename, replace or
// delete it (sharing violation 32, access denied 5). A file changed again
// after that is held again.
//
// Once it watches, it sets the event "Local\ZulFileHolder.<its process id>".
// It ends when it is killed or when the process that started it ends.
// In a test: testutil::FileHolder (common/test_util.h) starts it, waits for
// that event and ends it again.
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

// A file seen changed that its writer still has open: tried again after a
// growing pause, for a minute at most.
struct Waiting {
    DWORD since;
    DWORD nextTry;
    DWORD pause;
};

struct Held {
    HANDLE file;
    DWORD until;
};

const DWORD kFirstRetryMs = 10;
const DWORD kMaxRetryMs = 200;
const DWORD kGiveUpMs = 60000;

bool due(DWORD now, DWORD at) { return static_cast<LONG>(now - at) >= 0; }

HANDLE openParent()
{
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    PROCESSENTRY32W entry = {sizeof(entry)};
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent ? OpenProcess(SYNCHRONIZE, FALSE, parent) : nullptr;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3)
        return 2;
    std::wstring folder = argv[1];
    if (folder.back() != L'\\')
        folder += L'\\';
    const DWORD holdMs = wcstoul(argv[2], nullptr, 10);
    const std::wstring namePart = argc > 3 ? argv[3] : L"";

    HANDLE dir = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (dir == INVALID_HANDLE_VALUE)
        return 3;
    HANDLE parent = openParent();
    OVERLAPPED overlapped = {};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<DWORD> buffer(64 * 1024 / sizeof(DWORD));
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                         FILE_NOTIFY_CHANGE_CREATION;
    auto watch = [&] {
        ResetEvent(overlapped.hEvent);
        return ReadDirectoryChangesW(dir, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(DWORD)), TRUE,
                                     filter, nullptr, &overlapped, nullptr) != FALSE;
    };
    if (!watch())
        return 4;
    HANDLE ready = CreateEventW(nullptr, TRUE, TRUE, (L"Local\\ZulFileHolder." + std::to_wstring(GetCurrentProcessId())).c_str());
    (void)ready;  // kept open (set) while this program runs

    std::map<std::wstring, Waiting> waiting;
    std::map<std::wstring, Held> held;
    for (;;) {
        DWORD now = GetTickCount();
        DWORD timeout = INFINITE;
        for (const auto& entry : waiting)
            timeout = std::min<DWORD>(timeout, due(now, entry.second.nextTry) ? 0 : entry.second.nextTry - now);
        for (const auto& entry : held)
            timeout = std::min<DWORD>(timeout, due(now, entry.second.until) ? 0 : entry.second.until - now);
        HANDLE events[2] = {overlapped.hEvent, parent};
        const DWORD woke = WaitForMultipleObjects(parent ? 2 : 1, events, FALSE, timeout);
        if (woke == WAIT_OBJECT_0 + 1)
            return 0;
        now = GetTickCount();
        DWORD bytes = 0;
        if (woke == WAIT_OBJECT_0 && GetOverlappedResult(dir, &overlapped, &bytes, FALSE)) {
            // bytes == 0: more changes than the buffer held; those are missed.
            const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());
            for (DWORD offset = 0; bytes != 0;) {
                const FILE_NOTIFY_INFORMATION* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at + offset);
                if (info->Action == FILE_ACTION_ADDED || info->Action == FILE_ACTION_MODIFIED ||
                    info->Action == FILE_ACTION_RENAMED_NEW_NAME) {
                    const std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
                    const std::wstring path = folder + name;
                    if (name.find(namePart) != std::wstring::npos && held.count(path) == 0 &&
                        waiting.count(path) == 0)
                        waiting[path] = Waiting{now, now, kFirstRetryMs};
                }
                if (info->NextEntryOffset == 0)
                    break;
                offset += info->NextEntryOffset;
            }
            if (!watch())
                return 4;
        }
        for (auto it = held.begin(); it != held.end();) {
            if (due(now, it->second.until)) {
                CloseHandle(it->second.file);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = waiting.begin(); it != waiting.end();) {
            Waiting& file = it->second;
            if (!due(now, file.nextTry)) {
                ++it;
                continue;
            }
            HANDLE handle = CreateFileW(it->first.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
            const DWORD error = GetLastError();
            if (handle != INVALID_HANDLE_VALUE) {
                held[it->first] = Held{handle, GetTickCount() + holdMs};
            } else if ((error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) &&
                       !due(now, file.since + kGiveUpMs)) {
                // Its writer still has it open.
                file.nextTry = now + file.pause;
                file.pause = std::min(file.pause * 2, kMaxRetryMs);
                ++it;
                continue;
            }
            // Held now, or gone, a folder, or never let go.
            it = waiting.erase(it);
        }
    }
}
