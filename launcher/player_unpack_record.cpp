/*
 * Keeps the record file of an unfinished unpack inside one game folder. The constructor fixes the
 * folder and the record path. read, write and clear each open the folder as a
 * utility::GuardedFolder before touching the file, while exists only checks the joined path.
 */
#include "launcher/player_unpack_record.h"

#include <memory>

#include "foundation/guarded_folder.h"
#include "foundation/log.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"
#include "launcher/launcher_rules.h"
#include "launcher/services/file_ex.h"

namespace {
// A version text is at most 32 characters; anything longer is not ours.
const DWORD kRecordMaxBytes = 64;
const wchar_t kRecordName[] = L"playerunpack";
}  // namespace

KXPlayerUnpackRecord::KXPlayerUnpackRecord(const std::wstring& gameDir)
    : gameDir_(gameDir), path_(utility::ufile::joinPath(gameDir, kRecordName))
{
}

bool KXPlayerUnpackRecord::exists() const { return utility::ufile::exists(path_); }

bool KXPlayerUnpackRecord::read(std::wstring& version) const
{
    // Cleared first, so a missing or unusable record always leaves version empty.
    version.clear();
    if (!exists())
        return false;
    DWORD size = 0;
    const utility::GuardedFolder game(gameDir_);
    // A folder that cannot be opened leaves bytes null: the record then still counts as present,
    // only with no version.
    std::unique_ptr<BYTE[]> bytes = game.valid() ? game.readWholeFile(kRecordName, size, kRecordMaxBytes) : nullptr;
    if (bytes) {
        const std::wstring text =
            utility::ustring::fromUtf8(std::string(reinterpret_cast<const char*>(bytes.get()), size));
        if (rules::isSafeVersionText(text))
            version = text;
    }
    if (version.empty())
        common::log("KXPlayerUnpackRecord::read", __LINE__, L"%s names no package version", path_.c_str());
    // True whenever the file exists, even with no version taken, since presence alone marks the
    // unpack as unfinished.
    return true;
}

bool KXPlayerUnpackRecord::write(const std::wstring& version, const utility::ufile::StopCheck& stop) const
{
    // The result is not checked here; a folder that still cannot be opened fails at the valid()
    // check below.
    utility::ufile::makeDir(gameDir_);
    const utility::GuardedFolder game(gameDir_, stop);
    if (!game.valid()) {
        // Gives the caller a reason in GetLastError(), as the header promises for a false result.
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return game.replaceWholeFile(kRecordName, utility::ustring::toUtf8(version));
}

bool KXPlayerUnpackRecord::clear(const utility::ufile::StopCheck& stop) const
{
    const utility::GuardedFolder game(gameDir_, stop);
    if (game.valid() && game.removeFile(kRecordName))
        return true;
    common::log("KXPlayerUnpackRecord::clear", __LINE__, L"cannot remove %s lastError = %d", path_.c_str(),
                GetLastError());
    return false;
}
