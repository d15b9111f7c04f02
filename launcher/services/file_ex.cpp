/*
 * Thin Windows file helpers. Each wraps one API call, logs a failure with its error code, and
 * reports success as a bool. Sizes come from an opened handle, and the ANSI conversion refuses any
 * path it cannot map exactly.
 */
#include "launcher/services/file_ex.h"

#include "foundation/log.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"
#include "foundation/scoped_handle.h"

namespace utility {
namespace ufile {

bool getFileSize(const std::wstring& path, unsigned long long& size)
{
    // Zeroed first, so callers see 0 on every failure path.
    size = 0;
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        // A file that is not there is no news: downloads ask before they start.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            common::log("utility::ufile::getFileSize", __LINE__, L"open [ %s ] error = %d", path.c_str(), error);
        return false;
    }
    LARGE_INTEGER value;
    if (!GetFileSizeEx(file.get(), &value)) {
        common::log("utility::ufile::getFileSize", __LINE__, L"size of [ %s ] error = %d", path.c_str(),
                    GetLastError());
        return false;
    }
    // QuadPart is signed, but a file size is never negative, so the cast keeps the value.
    size = static_cast<unsigned long long>(value.QuadPart);
    return true;
}

// The narrow overload widens the path and shares the wide one's logging.
bool getFileSize(const std::string& path, unsigned long long& size) { return getFileSize(ustring::toWide(path), size); }

bool moveFile(const std::wstring& from, const std::wstring& to, DWORD flags)
{
    if (MoveFileExW(from.c_str(), to.c_str(), flags))
        return true;
    common::log("utility::ufile::moveFile", __LINE__, L"move file from [ %s ] to [ %s ] flag = %d failed! error = %d.",
                from.c_str(), to.c_str(), flags, GetLastError());
    return false;
}

bool copyFile(const std::wstring& from, const std::wstring& to, bool failIfExists)
{
    if (CopyFileW(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE))
        return true;
    common::log("utility::ufile::copyFile", __LINE__, L"copy file from [ %s ] to [ %s ] flag = %d failed! error = %d.",
                from.c_str(), to.c_str(), failIfExists ? 1 : 0, GetLastError());
    return false;
}

std::wstring getExeDir()
{
    wchar_t path[MAX_PATH] = {0};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // GetModuleFileNameW returns MAX_PATH when it truncates, so that length also counts as
    // failure.
    if (length == 0 || length >= MAX_PATH) {
        common::log("utility::ufile::getExeDir", __LINE__, L"GetModuleFileName failed. length = %d, error = %d", length,
                    GetLastError());
        return std::wstring();
    }
    return getParentDir(path);
}

bool toAnsiPath(const std::wstring& path, std::string& out)
{
    out.clear();
    if (path.empty())
        return false;
    BOOL usedDefault = FALSE;
    // This sizing call converts path.size() characters without the terminator, so needed excludes
    // it. WC_NO_BEST_FIT_CHARS turns an unmappable character into the default one instead of a
    // look-alike, and usedDefault flags it.
    int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), static_cast<int>(path.size()), nullptr,
                                     0, nullptr, &usedDefault);
    if (needed <= 0 || usedDefault)
        return false;
    // The string holds exactly the converted bytes; std::string supplies its own terminator.
    out.resize(static_cast<size_t>(needed));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), static_cast<int>(path.size()), &out[0], needed,
                        nullptr, &usedDefault);
    // The second call's flag decides; out may still hold the lossy text when this returns false.
    return !usedDefault;
}

}  // namespace ufile
}  // namespace utility
