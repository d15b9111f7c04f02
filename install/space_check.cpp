/*
 * Answers, before the install job writes anything, whether the install folder's drive can hold the
 * unpacked payload, and builds the numbers for the no-space message. The folder usually does not
 * exist yet, so free space is asked of its nearest existing ancestor. A drive that cannot tell its
 * free space counts as having room. hasRoomForPayload keeps the payload's unpacked size in
 * payloadBytes_, so that failForFullDisk, called when the disk fills during the unpack, reports
 * the same need next to the space free at that moment. Both paths fill shortage_ and fail the job
 * with kInstallNoSpace.
 */
#include "install/space_check.h"

#include <cwchar>

#include "foundation/log.h"
#include "foundation/module_resource.h"
#include "foundation/sz/sz_extract.h"
#include "foundation/ufile.h"
#include "install/kxspace_model.h"
#include "launcher/services/file_ex.h"

namespace spacecheck {

const wchar_t kNoSpaceKey[] = L"install_failed_space";

namespace {

// The payload the install job unpacks.
const int kPayloadResourceId = 130;
const wchar_t kPayloadResourceType[] = L"zip";

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES covers both a missing path and a failed query, so either counts as
    // no folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring megabytes(unsigned long long bytes)
{
    wchar_t text[32] = {0};
    // Bytes shown as MiB with one decimal: 1572864 bytes gives "1.5".
    swprintf(text, sizeof(text) / sizeof(text[0]), L"%.1f", static_cast<double>(bytes) / 1048576.0);
    return text;
}

void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // The next search starts after the inserted text, so a replacement that contains from is not
    // replaced again and the loop ends.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// Trailing separators are stripped, then the last component is cut off until an existing folder is
// found. Example: for "D:\a\b\" where only the drive exists, the path goes "D:\a\b", then "D:\a",
// then "D:", and "D:\" is returned. A path with no separator left returns empty.
std::wstring nearestExistingFolder(const std::wstring& folder)
{
    std::wstring path = folder;
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    while (path.size() > 2) {
        if (isFolder(path))
            return path;
        const size_t slash = path.find_last_of(L"\\/");
        if (slash == std::wstring::npos)
            return std::wstring();
        path.erase(slash);
    }
    // "D:" stands for the root of the drive.
    const std::wstring root = utility::ufile::withSeparator(path);
    // Only a two-character remainder is tried as a root, with a separator added because "D:" alone
    // names the drive's current directory, not its root.
    return path.size() == 2 && isFolder(root) ? root : std::wstring();
}

bool freeSpace(DriveInfoSource& drives, const std::wstring& folder, std::wstring& drive, unsigned long long& freeBytes)
{
    // drive is the first two characters when the second is a colon ("D:\Games" gives "D:");
    // otherwise it is the whole folder text.
    drive = folder.size() >= 2 && folder[1] == L':' ? folder.substr(0, 2) : folder;
    freeBytes = 0;
    const std::wstring existing = nearestExistingFolder(folder);
    ULONGLONG bytes = 0;
    // On failure freeBytes stays 0 and the caller decides what an unknown amount means.
    if (existing.empty() || !drives.freeBytes(utility::ufile::withSeparator(existing), bytes)) {
        common::log("spacecheck::freeSpace", __LINE__, L"no free space known for %s lastError = %d", folder.c_str(),
                    GetLastError());
        return false;
    }
    freeBytes = bytes;
    return true;
}

bool hasRoom(DriveInfoSource& drives, const std::wstring& folder, unsigned long long needed, Shortage& shortage)
{
    shortage = Shortage();
    std::wstring drive;
    unsigned long long freeBytes = 0;
    // Unknown free space returns true and leaves shortage empty. Exactly as many free bytes as
    // needed counts as room.
    if (!freeSpace(drives, folder, drive, freeBytes) || freeBytes >= needed)
        return true;
    shortage.drive = drive;
    shortage.needed = needed;
    shortage.free = freeBytes;
    common::log("spacecheck::hasRoom", __LINE__, L"not enough space on %s: %I64u bytes needed, %I64u bytes free",
                drive.c_str(), needed, freeBytes);
    return false;
}

unsigned long long payloadSize(const void* data, DWORD size)
{
    uint64_t bytes = 0;
    if (SzArchiveUnpackedSize(data, size, &bytes) != kSzOk) {
        common::log("spacecheck::payloadSize", __LINE__, L"the payload's size is unreadable");
        // A zero size makes hasRoom pass on any drive that reports its free space, which leaves a
        // damaged archive for the unpack to report.
        return 0;
    }
    return bytes;
}

unsigned long long ownPayloadSize()
{
    utility::ResourceBytes payload;
    // The payload is resource 130 of type "zip" in this process's own module, named by the null
    // module handle.
    if (utility::findResource(nullptr, MAKEINTRESOURCEW(kPayloadResourceId), kPayloadResourceType, payload) !=
        utility::kResourceFound) {
        common::log("spacecheck::ownPayloadSize", __LINE__, L"no payload lastError = %d", GetLastError());
        return 0;
    }
    return payloadSize(payload.data, payload.size);
}

std::wstring describe(const std::wstring& text, const Shortage& shortage)
{
    std::wstring result = text;
    replaceAll(result, L"{drive}", shortage.drive);
    replaceAll(result, L"{needed}", megabytes(shortage.needed));
    replaceAll(result, L"{free}", megabytes(shortage.free));
    return result;
}

}  // namespace spacecheck

// ---- The install job's side ----

bool KXSpaceModel::hasRoomForPayload(const void* data, DWORD size)
{
    // The size is kept for failForFullDisk, which has no payload at hand.
    payloadBytes_ = spacecheck::payloadSize(data, size);
    if (spacecheck::hasRoom(*drives_, installFolder_, payloadBytes_, shortage_))
        return true;
    fail(kInstallNoSpace, spacecheck::kNoSpaceKey);
    return false;
}

void KXSpaceModel::failForFullDisk()
{
    std::wstring drive;
    unsigned long long freeBytes = 0;
    // The result is not checked: when the drive cannot tell its free space, drive is still filled
    // and the report shows 0 bytes free.
    spacecheck::freeSpace(*drives_, installFolder_, drive, freeBytes);
    shortage_.drive = drive;
    shortage_.needed = payloadBytes_;
    shortage_.free = freeBytes;
    common::log("KXSpaceModel::failForFullDisk", __LINE__,
                L"not enough space on %s: %I64u bytes needed, %I64u bytes free", drive.c_str(), payloadBytes_,
                freeBytes);
    fail(kInstallNoSpace, spacecheck::kNoSpaceKey);
}
