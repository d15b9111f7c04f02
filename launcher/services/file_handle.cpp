/*
 * Owns one read-write file handle. Opening and creating share openWith, which closes any earlier
 * handle first. write loops until every byte is down, and seekToEnd places the pointer at the end
 * so later writes append.
 */
#include "launcher/services/file_handle.h"

#include "foundation/log.h"

namespace utility {

bool FileHandle::openWith(const std::wstring& path, DWORD disposition, const char* function)
{
    // The old handle goes even when the new open fails, leaving the object closed.
    close();
    handle_.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle_.valid())
        return true;
    const DWORD error = GetLastError();
    common::log(function, __LINE__, L"CreateFile [ %s ] error = %d", path.c_str(), error);
    // Restored after logging so callers reading GetLastError see CreateFileW's error.
    SetLastError(error);
    return false;
}

bool FileHandle::open(const std::wstring& path, bool createIfMissing)
{
    return openWith(path, createIfMissing ? OPEN_ALWAYS : OPEN_EXISTING, "utility::FileHandle::open");
}

bool FileHandle::create(const std::wstring& path)
{
    return openWith(path, CREATE_ALWAYS, "utility::FileHandle::create");
}

bool FileHandle::write(const void* bytes, DWORD count)
{
    if (!handle_.valid())
        return false;
    if (count == 0)
        return true;
    if (!bytes)
        return false;
    // A short write is no error of its own (a drive that fills up writes what
    // fits): the rest is written, and a full drive then tells its error.
    const char* data = static_cast<const char*>(bytes);
    // Partial writes advance done. For example, with count 100 and 60 written, the next call asks
    // for the remaining 40 at data + 60.
    for (DWORD done = 0, written = 0; done < count; done += written) {
        const BOOL wrote = WriteFile(handle_.get(), data + done, count - done, &written, nullptr);
        if (!wrote || written == 0) {
            // A success that wrote nothing becomes ERROR_WRITE_FAULT, so the loop cannot spin
            // forever.
            const DWORD error = wrote ? ERROR_WRITE_FAULT : GetLastError();
            common::log("utility::FileHandle::write", __LINE__, L"WriteFile %d of %d bytes, error = %d", done, count,
                        error);
            SetLastError(error);
            return false;
        }
    }
    return true;
}

bool FileHandle::seekToEnd()
{
    if (!handle_.valid())
        return false;
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    // A zero offset from FILE_END puts the pointer at the current end, so the next write continues
    // the file.
    if (SetFilePointerEx(handle_.get(), zero, nullptr, FILE_END))
        return true;
    common::log("utility::FileHandle::seekToEnd", __LINE__, L"SetFilePointerEx error = %d", GetLastError());
    return false;
}

void FileHandle::close() { handle_.reset(); }

}  // namespace utility
