/*
 * Helpers for the tests: temporary folders, environment variables, a filled drive, the
 * zul_file_holder.exe child process, whole-file reads and writes, language tables, message
 * pumping, UTF-8 conversion, trusted certificates and folder links. Waiting is done through
 * pumpUntil, so this thread's windows keep handling messages: FileHolder waits for the holder's
 * ready event and runUnix waits for the link to appear. readLines, writeTableSpeaking and
 * tableText build on readFile, fromUnixPath and widen. makeLink tries makeJunction first and falls
 * back to runUnix.
 */
#include "test_util.h"

#include <shellapi.h>
#include <wincrypt.h>
#include <winioctl.h>

#include <algorithm>
#include <vector>

#include "foundation/scoped_handle.h"

namespace testutil {

// The name joins the process id, a per-process counter bumped atomically and the tick count, so
// two TempDirs made by one process in the same millisecond still differ; the name ends in a
// backslash, which path() returns as is.
TempDir::TempDir()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static LONG counter = 0;
    wchar_t name[64];
    swprintf(name, 64, L"zult_%lu_%ld_%lu\\", GetCurrentProcessId(), InterlockedIncrement(&counter), GetTickCount());
    path_ = std::wstring(base) + name;
    CreateDirectoryW(path_.c_str(), nullptr);
}

// removeTree also deletes everything inside, but leaves a junction's target untouched.
TempDir::~TempDir() { removeTree(path_); }

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const wchar_t* name, const std::wstring& value) : name_(name)
{
    // 32768 characters is the largest an environment value can be. A result of 0 means unset, and
    // a result at or above the buffer size is the size needed, so both count as no earlier value
    // and the destructor then deletes the variable.
    wchar_t previous[32768] = {0};
    const DWORD length = GetEnvironmentVariableW(name, previous, 32768);
    hadPrevious_ = length > 0 && length < 32768;
    if (hadPrevious_)
        previous_.assign(previous, length);
    SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    // A null value deletes the variable.
    SetEnvironmentVariableW(name_.c_str(), hadPrevious_ ? previous_.c_str() : nullptr);
}

std::wstring smallDrive()
{
    wchar_t value[64] = {0};
    const DWORD length = GetEnvironmentVariableW(L"ZUL_WORLD_SMALL_DRIVE", value, 64);
    // Only a value that starts with a drive letter and colon counts: "S:200M" gives "S:\\". A
    // shorter value, or one too long for the buffer (the call then returns the size it needs),
    // gives "".
    if (length < 2 || length >= 64 || value[1] != L':')
        return std::wstring();
    return std::wstring(value, 2) + L"\\";
}

unsigned long long freeBytes(const std::wstring& folder)
{
    ULARGE_INTEGER available = {};
    // Counts only the bytes the calling user may use.
    return GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) ? available.QuadPart : 0;
}

DriveFiller::DriveFiller(const std::wstring& root, unsigned long long left) : path_(root + L"filler.bin")
{
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // Real bytes: a file only sized would take no space on most drives.
    const std::vector<char> zeros(65536, 0);
    filled_ = true;
    // Each pass writes 64 KiB, or only the gap to left when that is smaller, and then measures
    // again. The loop ends once free space is at or below left.
    for (unsigned long long room = freeBytes(root); room > left;) {
        // Example: room 70000 and left 50000 give a step of 20000 rather than 65536.
        const unsigned long long step = room - left < zeros.size() ? room - left : zeros.size();
        DWORD written = 0;
        if (!WriteFile(file, zeros.data(), static_cast<DWORD>(step), &written, nullptr) || written == 0) {
            filled_ = false;
            break;
        }
        // Flushed so the drive has counted these bytes before freeBytes is asked again.
        FlushFileBuffers(file);
        const unsigned long long now = freeBytes(root);
        // Without this check the free space would never fall, and the loop would never end.
        if (now >= room) {  // the drive does not count what was written
            filled_ = false;
            break;
        }
        room = now;
    }
    CloseHandle(file);
}

DriveFiller::~DriveFiller() { release(); }

// Also run by the destructor; a second delete of a file already gone does nothing.
void DriveFiller::release() { DeleteFileW(path_.c_str()); }

FileHolder::FileHolder(const std::wstring& folder, DWORD holdMs, const std::wstring& namePart)
{
    wchar_t holder[MAX_PATH];
    // The holder is expected in the parent of the test executable's folder.
    GetFullPathNameW((exeDir() + L"..\\zul_file_holder.exe").c_str(), MAX_PATH, holder, nullptr);
    // Without its last backslash, which would escape the closing quote.
    std::wstring watched = folder;
    if (!watched.empty() && watched.back() == L'\\')
        watched.pop_back();
    // Example: "C:\b\zul_file_holder.exe" "C:\tmp\x" 500, followed by the quoted name part when
    // one is given.
    std::wstring command = L"\"" + std::wstring(holder) + L"\" \"" + watched + L"\" " + std::to_wstring(holdMs);
    if (!namePart.empty())
        command += L" \"" + namePart + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION started = {};
    // On failure process_ stays null and watching_ false, so the destructor does nothing.
    if (!CreateProcessW(holder, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return;
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    // This is the same name the holder gives the event it sets, built from its own process id.
    const std::wstring readyName = L"Local\\ZulFileHolder." + std::to_wstring(started.dwProcessId);
    // The event is made by the holder once it watches; it ends at once on a bad folder.
    pumpUntil(
        [&] {
            // Until the holder makes the event, opening it fails and the check repeats about every
            // 10 ms.
            HANDLE ready = OpenEventW(SYNCHRONIZE, FALSE, readyName.c_str());
            if (ready) {
                watching_ = WaitForSingleObject(ready, 0) == WAIT_OBJECT_0;
                CloseHandle(ready);
            }
            // A holder that already ended (a bad folder, bad arguments) also stops the wait, with
            // watching_ still false.
            return watching_ || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
        },
        30000);
}

FileHolder::~FileHolder()
{
    if (!process_)
        return;
    // Waiting for the process to end closes the handles it holds, so the test's files can be
    // removed afterwards.
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 10000);
    CloseHandle(process_);
}

void removeTree(const std::wstring& path)
{
    std::wstring dir = path;
    if (!dir.empty() && dir.back() == L'\\')
        dir.pop_back();
    // "C:\\" becomes "C:" (2 characters) and is refused; "C:\a" (4 characters) goes on.
    if (dir.size() < 4)
        return;  // never a drive root
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = dir + L"\\" + name;
            // Real subfolders are emptied first. Reparse-point folders (junctions, Wine links) are
            // removed as links only, so their targets are never entered.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                removeTree(child);
            } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryW(child.c_str());
            } else {
                // Clearing the attributes lets a read-only file be deleted.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // Only an empty folder can be removed; whatever remains (a file still held open) keeps it.
    RemoveDirectoryW(dir.c_str());
}

bool writeFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // For empty bytes WriteFile is skipped and written stays 0, which equals the size, so an empty
    // file counts as written.
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool readFile(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    // Write sharing lets a file still open in its writer be read.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[65536];
    DWORD read = 0;
    // Stops at end of file (read 0) or on a failed read; either way it returns true with the bytes
    // read so far.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return true;
}

std::string readFile(const std::wstring& path)
{
    std::string bytes;
    // A missing file and an empty file both give "".
    readFile(path, bytes);
    return bytes;
}

std::vector<std::wstring> readLines(const std::wstring& path)
{
    const std::wstring text = widen(readFile(path));
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Only CR LF ends a line: text after the last CR LF is not returned, so "a\r\nb" gives {"a"}.
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool fileExists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool dirExists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring exeDir()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir = path;
    // Keeps the last backslash: "C:\b\t.exe" gives "C:\b\".
    return dir.substr(0, dir.find_last_of(L'\\') + 1);
}

std::wstring fromUnixPath(const std::string& path)
{
    // "/work/x" gives "Z:\work\x".
    std::wstring windowsPath = L"Z:" + widen(path);
    std::replace(windowsPath.begin(), windowsPath.end(), L'/', L'\\');
    return windowsPath;
}

bool writeTableSpeaking(const std::string& unixSource, const std::wstring& path, const std::string& language)
{
    std::string table;
    if (!readFile(fromUnixPath(unixSource), table))
        return false;
    const size_t rowEnd = table.find_first_of("\r\n");
    std::string row = table.substr(0, rowEnd);
    // Only the header row is touched. Both names are 5 characters long, so the first replace
    // leaves the other offset valid.
    const size_t english = row.find("\ten_US");
    const size_t other = row.find("\t" + language);
    if (english == std::string::npos || other == std::string::npos || language.size() != 5)
        return false;
    // Example: header "key\ten_US\tde_DE" with de_DE becomes "key\tde_DE\ten_US", and the rest of
    // the table, line endings included, follows unchanged.
    row.replace(other + 1, 5, "en_US");
    row.replace(english + 1, 5, language);
    return writeFile(path, row + table.substr(rowEnd));
}

std::wstring tableText(const std::string& unixSource, const std::string& key, const std::string& language)
{
    std::string table;
    if (!readFile(fromUnixPath(unixSource), table))
        return L"";
    // Splits on tabs and keeps empty cells: "a\t\tb" gives {"a", "", "b"}.
    auto cells = [](const std::string& line) {
        std::vector<std::string> cells;
        for (size_t at = 0;;) {
            const size_t tab = line.find('\t', at);
            cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos)
                return cells;
            at = tab + 1;
        }
    };
    std::vector<std::string> header;
    size_t at = 0;
    while (at < table.size()) {
        size_t end = table.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = table.size();
        const std::vector<std::string> row = cells(table.substr(at, end - at));
        // Skipping every CR and LF after a row passes both the CR LF pair and any blank lines;
        // npos means the table has ended.
        at = table.find_first_not_of("\r\n", end);
        // The first row read is the header. Later rows match on their second cell, and the first
        // match decides even when its language cell is missing.
        if (header.empty()) {
            header = row;
        } else if (row.size() > 1 && row[1] == key) {
            for (size_t i = 0; i < header.size() && i < row.size(); i++) {
                if (header[i] == language)
                    return widen(row[i]);
            }
            return L"";
        }
        if (at == std::string::npos)
            break;
    }
    return L"";
}

std::vector<ScreenshotLanguage> screenshotLanguages()
{
    const std::vector<ScreenshotLanguage> all = {{L"en", "en_US"}, {L"tw", "zh_TW"}, {L"cn", "zh_CN"}, {L"kr", "ko_KR"},
                                                 {L"jp", "ja_JP"}, {L"vn", "vi_VN"}, {L"th", "th_TH"}, {L"pt", "pt_PT"},
                                                 {L"id", "in_ID"}, {L"en", "ar_IL"}};
    // A process with 8-byte pointers gets all ten. Otherwise it gets en_US, zh_TW, th_TH and
    // ar_IL, the last reached through region "en" and a table.
    if (sizeof(void*) == 8)
        return all;
    return {all[0], all[1], all[6], all[9]};
}

std::vector<std::string> longestTextLanguages()
{
    if (sizeof(void*) == 8)
        return {"de_DE", "ja_JP"};
    return {"de_DE"};
}

// With no buffer the call returns the size needed, which is nonzero whenever DISPLAY is set.
bool hasDisplay() { return GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0; }

bool pumpUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // Messages are drained before pred runs, so pred sees what they changed. pred runs at
        // least once, even with a timeout of 0.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (pred())
            return true;
        // Unsigned subtraction keeps this right when the tick count wraps.
        if (GetTickCount() - start >= timeoutMs)
            return false;
        // Sleeps up to 10 ms, or less when new input arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void pumpFor(DWORD ms)
{
    pumpUntil([] { return false; }, ms);
}

std::wstring widen(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    // Two passes: the first asks for the length, the second converts into a string of exactly that
    // size.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string narrow(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}

bool trustRootCertificate(const std::wstring& derFile)
{
    const std::string der = readFile(derFile);
    if (der.empty())
        return false;
    // The machine's Root store. CERT_STORE_ADD_USE_EXISTING counts an identical certificate
    // already there as added and changes nothing.
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!root)
        return false;
    const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING,
                                                        reinterpret_cast<const BYTE*>(der.data()),
                                                        static_cast<DWORD>(der.size()), CERT_STORE_ADD_USE_EXISTING,
                                                        nullptr);
    CertCloseStore(root, 0);
    return added != FALSE;
}

// Makes "link" (a new empty folder) a junction to the full path "target".
static bool makeJunction(const std::wstring& link, const std::wstring& target)
{
    // The link folder must not exist yet.
    if (!CreateDirectoryW(link.c_str(), nullptr))
        return false;
    // Backup semantics are needed to open a folder; OPEN_REPARSE_POINT opens the folder itself
    // rather than anything it points to.
    utility::ScopedHandle dir(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // Mount-point data: tag, length, reserved, then substitute and print
    // name (offset, length) and both names with terminators.
    const std::wstring names = L"\\??\\" + target + L'\0' + target + L'\0';
    const USHORT substitute = static_cast<USHORT>((target.size() + 4) * sizeof(wchar_t));
    const USHORT print = static_cast<USHORT>(target.size() * sizeof(wchar_t));
    const USHORT fields[6] = {static_cast<USHORT>(8 + names.size() * sizeof(wchar_t)), 0,    0, substitute,
                              static_cast<USHORT>(substitute + sizeof(wchar_t)),       print};
    std::vector<BYTE> buffer(4 + sizeof(fields) + names.size() * sizeof(wchar_t));
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    memcpy(&buffer[0], &tag, 4);
    memcpy(&buffer[4], fields, sizeof(fields));
    memcpy(&buffer[4 + sizeof(fields)], names.data(), names.size() * sizeof(wchar_t));
    DWORD returned = 0;
    // When the folder could not be opened, the result is false and makeLink removes the empty
    // folder.
    return dir.valid() && DeviceIoControl(dir.get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                                          static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
}

// Runs "/bin/<command>" on the Unix side of Wine on the two paths (false
// when not under Wine) and waits until link's presence is as wanted.
bool runUnix(const char* command, const std::wstring& a, const std::wstring& link, bool present)
{
    typedef char*(CDECL * UnixNameFn)(LPCWSTR);
    // This export is found only under Wine. It returns a heap string, which is freed with HeapFree
    // below.
    UnixNameFn unixName = reinterpret_cast<UnixNameFn>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!unixName)
        return false;
    std::string line = std::string("/bin/sh -c \"") + command;
    for (const std::wstring* path : {&a, &link}) {
        char* name = unixName(path->c_str());
        // Each path is single-quoted for sh; a path Wine cannot name becomes ''.
        line += std::string(" '") + (name ? name : "") + "'";
        HeapFree(GetProcessHeap(), 0, name);
    }
    std::wstring wide = widen(line + "\"");
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info;
    // Z:\bin\sh is the Unix /bin/sh through Wine's Z: drive.
    if (!CreateProcessW(L"Z:\\bin\\sh", &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // Wine does not wait for Unix programs: watch for the result instead.
    return pumpUntil([&] { return (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) == present; }, 5000);
}

// A folder link to target: a junction where the system makes them, else
// (Wine) a Unix symbolic link, which Wine shows as a reparse-point folder.
// Returns false when neither could be made.
bool makeLink(const std::wstring& link, const std::wstring& target, bool& unixLink)
{
    // After a failed junction, the empty folder that makeJunction may have made is removed, so ln
    // -s can create the link under that name.
    unixLink = !makeJunction(link, target);
    if (unixLink)
        RemoveDirectoryW(link.c_str());
    return !unixLink || runUnix("ln -s", target, link, true);
}

}  // namespace testutil
