#include "launcher/player_unpack_record.h"

#include <memory>

#include "foundation/log.h"
#include "foundation/scoped_handle.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"
#include "launcher/launcher_rules.h"
#include "launcher/services/file_ex.h"

namespace {
// A version text is at most 32 characters; anything longer is not ours.
const DWORD kRecordMaxBytes = 64;
}  // namespace

KXPlayerUnpackRecord::KXPlayerUnpackRecord(const std::wstring& gameDir)
    : path_(utility::ufile::joinPath(gameDir, L"playerunpack"))
{
}

bool KXPlayerUnpackRecord::exists() const { return utility::ufile::exists(path_); }

bool KXPlayerUnpackRecord::read(std::wstring& version) const
{
    version.clear();
    if (!exists())
        return false;
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes = utility::ufile::readWholeFile(path_, size, kRecordMaxBytes);
    if (bytes) {
        const std::wstring text =
            utility::ustring::fromUtf8(std::string(reinterpret_cast<const char*>(bytes.get()), size));
        if (rules::isSafeVersionText(text))
            version = text;
    }
    if (version.empty())
        common::log("KXPlayerUnpackRecord::read", __LINE__, L"%s names no package version", path_.c_str());
    return true;
}

bool KXPlayerUnpackRecord::write(const std::wstring& version, const utility::ufile::StopCheck& stop) const
{
    utility::ufile::makeDir(utility::ufile::getParentDir(path_));
    return utility::ufile::replaceWholeFile(path_, utility::ustring::toUtf8(version), stop);
}

bool KXPlayerUnpackRecord::clear(const utility::ufile::StopCheck& stop) const
{
    if (utility::ufile::deleteFileWaiting(path_, stop))
        return true;
    common::log("KXPlayerUnpackRecord::clear", __LINE__, L"cannot remove %s lastError = %d", path_.c_str(),
                GetLastError());
    return false;
}
