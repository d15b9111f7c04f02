/*
 * Keeps the process's DLL searches out of the current folder and the PATH. restrictDllSearch
 * stores whether the program's folder may serve DLLs in one process-wide flag, then calls
 * SetDefaultDllDirectories (looked up at run time) with that choice, and the loaders read the same
 * flag. loadSystemLibrary looks only in the system folder. loadModuleByName accepts only a plain
 * file name and tries the program's folder, then the system folder, each by full path.
 * loadLibraryFromFolder opens the file through GuardedFolder and keeps it open while it loads it
 * by full path.
 */
#include "system_dll.h"

#include <atomic>
#include <string>

#include "guarded_folder.h"
#include "log.h"
#include "ufile.h"

namespace utility {

namespace {

// False means allowed, so programFolderServesDlls answers true until a program states Refused.
std::atomic<bool> g_programFolderRefused{false};

// The folder of a path with its trailing separator; empty when it has none.
std::wstring folderOf(const std::wstring& path)
{
    // Example: "C:\App\run.exe" has its last separator at index 6, giving "C:\App\".
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring systemFolder()
{
    wchar_t folder[MAX_PATH] = {0};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // A result of MAX_PATH or more is the size the buffer would need, so the name did not fit; the
    // folder is treated as unknown.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return ufile::withSeparator(std::wstring(folder, length));
}

std::wstring programFolder()
{
    wchar_t path[MAX_PATH] = {0};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A full buffer means the path was cut short; the empty result makes loadModuleByName skip the
    // program's folder.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return folderOf(std::wstring(path, length));
}

// A file name alone: no folder, no drive, no "." or ".." and nothing a path
// could be made of.
bool isPlainFileName(const std::wstring& name)
{
    // Any "..", even inside "a..b.dll", is refused; a separator or ":" rules out folders and drive
    // letters.
    return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos && name != L"." &&
           name.find(L"..") == std::wstring::npos;
}

}  // namespace

bool restrictDllSearch(ProgramFolderDlls programFolder)
{
    // Stored before the call so that the parameterless overload picks the system folder alone when
    // the program's folder is refused.
    g_programFolderRefused = programFolder == ProgramFolderDlls::Refused;
    return restrictDllSearch();
}

bool restrictDllSearch()
{
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    SetDefaultDllDirectoriesFn setDirectories =
        kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                     reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
               : nullptr;
    if (!setDirectories) {
        common::log("utility::restrictDllSearch", __LINE__, L"SetDefaultDllDirectories not available lastError = %d",
                    GetLastError());
        // The process keeps the system's default search order, and the caller sees false.
        return false;
    }
    // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS is the program's folder, the system
    // folder and the folders added with AddDllDirectory.
    const DWORD directories = programFolderServesDlls() ? LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                                                        : LOAD_LIBRARY_SEARCH_SYSTEM32;
    if (!setDirectories(directories)) {
        common::log("utility::restrictDllSearch", __LINE__, L"SetDefaultDllDirectories failed lastError = %d",
                    GetLastError());
        return false;
    }
    return true;
}

bool programFolderServesDlls() { return !g_programFolderRefused; }

HMODULE loadSystemLibrary(const wchar_t* name)
{
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module)
        return module;
    DWORD error = GetLastError();
    // Any other error is reported as it is; only this one triggers the full-path attempt.
    if (error == ERROR_INVALID_PARAMETER) {
        // A system that predates the search flags: name the file in full.
        const std::wstring folder = systemFolder();
        if (!folder.empty()) {
            module = LoadLibraryW((folder + name).c_str());
            if (module)
                return module;
        }
        // Read again so the log carries the error of the full-path attempt.
        error = GetLastError();
    }
    common::log("utility::loadSystemLibrary", __LINE__, L"load %s failed lastError = %d", name, error);
    return nullptr;
}

HMODULE loadModuleByName(const wchar_t* fileName)
{
    const std::wstring name = fileName ? fileName : L"";
    if (!isPlainFileName(name)) {
        common::log("utility::loadModuleByName", __LINE__,
                    L"[%s] refused: only a file name of the program's or the system folder "
                    L"lastError = %d",
                    name.c_str(), ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Each folder by full path: the same on systems without the search flags,
    // and nothing else (the PATH, the current folder) is ever searched.
    std::wstring folders[2] = {programFolderServesDlls() ? programFolder() : std::wstring(), systemFolder()};
    DWORD error = ERROR_MOD_NOT_FOUND;
    for (const std::wstring& folder : folders) {
        if (folder.empty())
            continue;
        const std::wstring path = folder + name;
        // A missing file moves on without changing error, so a name found in neither folder is
        // logged with ERROR_MOD_NOT_FOUND.
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        HMODULE module = LoadLibraryW(path.c_str());
        if (module)
            return module;
        error = GetLastError();
    }
    common::log("utility::loadModuleByName", __LINE__, L"%s not loaded lastError = %d", name.c_str(), error);
    return nullptr;
}

HMODULE loadLibraryFromFolder(const std::wstring& folder, const wchar_t* fileName)
{
    const std::wstring name = fileName ? fileName : L"";
    if (!isPlainFileName(name)) {
        common::log("utility::loadLibraryFromFolder", __LINE__, L"[%s] refused: not a file name lastError = %d",
                    name.c_str(), ERROR_BAD_PATHNAME);
        return nullptr;
    }
    const GuardedFolder guarded(folder);
    // The handle stays open until the function returns, so the checked file cannot be replaced
    // before LoadLibraryExW runs. An invalid folder yields an empty handle and the failure branch.
    const ScopedHandle held = guarded.valid() ? guarded.open(name, GENERIC_READ, FILE_SHARE_READ) : ScopedHandle();
    if (!held.valid()) {
        common::log("utility::loadLibraryFromFolder", __LINE__, L"%s not loaded lastError = %d",
                    guarded.fullPath(name).c_str(), GetLastError());
        return nullptr;
    }
    const std::wstring path = guarded.fullPath(name);
    // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR resolves the DLL's own dependencies from its folder, then
    // from the system folder.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
        // A system that predates the search flags: its own folder first.
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (!module)
        common::log("utility::loadLibraryFromFolder", __LINE__, L"load %s failed lastError = %d", path.c_str(),
                    GetLastError());
    return module;
}

}  // namespace utility
