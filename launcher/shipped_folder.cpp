/*
 * Removes from a program folder every file a start could load that the package does not hold there
 * with the same bytes. keepOnlyShipped reads the package's item list and indexes it by lower-case
 * path. It then opens the folder through a GuardedFolder and hands it to cleanFolder. cleanFolder
 * walks the folder and recurses into folders the package lists. Each file is checked by comparing
 * it with its item through a handle that only admits readers. A failed removal makes the result
 * false, but the walk still goes on to the remaining entries.
 */
#include "launcher/shipped_folder.h"

#include <windows.h>

#include <map>
#include <vector>

#include "foundation/guarded_folder.h"
#include "foundation/log.h"
#include "foundation/scoped_handle.h"
#include "foundation/sz/sz_extract.h"
#include "foundation/sz/sz_file_opener.h"
#include "foundation/ustring.h"

namespace emulator {

namespace {

// The package's items by their path in lower case.
typedef std::map<std::wstring, SzArchiveItem> Shipped;

struct Entry {
    std::wstring name;
    bool isFolder;
};

// The path must already end with a separator, because the "*" pattern is appended directly. A
// missing folder and a failed search both give an empty list, which leaves nothing to remove. The
// "." and ".." entries are skipped.
std::vector<Entry> listFolder(const std::wstring& path)
{
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found;
    utility::ScopedFind search(FindFirstFileW((path + L"*").c_str(), &found));
    if (!search.valid())
        return entries;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back(Entry{name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search.get(), &found));
    return entries;
}

bool endsWith(const std::wstring& name, const wchar_t* suffix)
{
    const size_t length = wcslen(suffix);
    // Compares only the tail, ignoring case: "App.EXE.Manifest" matches ".manifest". A name
    // shorter than the suffix is never a match.
    return name.size() >= length && _wcsicmp(name.c_str() + name.size() - length, suffix) == 0;
}

// What a start may load from a program's folder: program images, and what
// redirects the loader.
bool mayLoad(const std::wstring& name)
{
    return SzIsProgramImage(name) || endsWith(name, L".manifest") || endsWith(name, L".local");
}

// The file at path is the item, read through a handle that shuts out
// writers while it is read (no link on the way or at its name).
bool holdsItem(const utility::GuardedFolder& folder, const std::wstring& path, const SzArchiveItem& item)
{
    utility::ScopedHandle file = folder.open(path, GENERIC_READ, FILE_SHARE_READ);
    return file.valid() && SzFileHoldsItem(file.get(), item);
}

// relative is either empty or ends with a backslash, so names append directly. With everyFile
// false, only entries mayLoad accepts are looked at: a folder "x.local" is checked and a folder
// "data" is not. Inside a listed folder every entry is checked.
bool cleanFolder(const utility::GuardedFolder& folder, const Shipped& shipped, const std::wstring& package,
                 const std::wstring& relative, bool everyFile)
{
    bool clean = true;
    for (const Entry& entry : listFolder(folder.fullPath(relative))) {
        if (!everyFile && !mayLoad(entry.name))
            continue;
        const std::wstring path = relative + entry.name;
        const Shipped::const_iterator item = shipped.find(utility::ustring::toLowerCopy(path));
        // The kind must match as well: a file where the package has a folder (or the reverse)
        // counts as not listed and is removed.
        const bool listed = item != shipped.end() && item->second.isFolder == entry.isFolder;
        if (listed && entry.isFolder) {
            // The recursion is written first, so it always runs even after an earlier failure has
            // set clean to false.
            clean = cleanFolder(folder, shipped, package, path + L"\\", true) && clean;
            continue;
        }
        if (listed && holdsItem(folder, path, item->second))
            continue;
        common::log("emulator::keepOnlyShipped", __LINE__,
                    listed ? L"%s is not as the package %s has it: it goes" : L"%s is not in the package %s: it goes",
                    folder.fullPath(path).c_str(), package.c_str());
        // A folder goes as a whole tree. A failure only clears clean, and the loop carries on with
        // the next entry.
        if (!(entry.isFolder ? folder.removeTree(path) : folder.removeFile(path))) {
            common::log("emulator::keepOnlyShipped", __LINE__, L"%s cannot be removed: no start lastError = %d",
                        folder.fullPath(path).c_str(), GetLastError());
            clean = false;
        }
    }
    return clean;
}

}  // namespace

bool keepOnlyShipped(const std::wstring& folder, const std::wstring& packagePath)
{
    std::vector<SzArchiveItem> items;
    if (SzListArchive(packagePath, items) != kSzOk) {
        common::log("emulator::keepOnlyShipped", __LINE__, L"the items of %s are unknown: no start",
                    packagePath.c_str());
        return false;
    }
    Shipped shipped;
    for (const SzArchiveItem& item : items)
        shipped[utility::ustring::toLowerCopy(item.path)] = item;
    const utility::GuardedFolder guarded(folder);
    // A folder that cannot be opened gives false without a log line here.
    return guarded.valid() && cleanFolder(guarded, shipped, packagePath, L"", false);
}

}  // namespace emulator
