// KXPlayerUnpackRecord: the record, in a game folder, of an emulator package
// unpack that has not finished. The launcher writes it before the unpack
// and clears it only once the unpack, the repair tool and the driver set-up
// have run. A launcher that finds it knows the emulator in that folder is
// unfinished, whatever "playerversion" says, and unpacks the package named
// by the record again.
//
// The file is <game folder>playerunpack and holds the package's version text
// (rules::playerPackagePath); it is written whole or not at all. The game
// folder is one others may write to: the record is read, written and removed
// through a utility::GuardedFolder, never through a link planted there.
#pragma once

#include <string>

#include "foundation/file_in_use.h"

class KXPlayerUnpackRecord {
public:
    explicit KXPlayerUnpackRecord(const std::wstring& gameDir);

    bool exists() const;
    // True when the record is there. version is its text when that is a
    // plain version text (rules::isSafeVersionText), else empty.
    bool read(std::wstring& version) const;
    // Written under a temporary name, flushed, then renamed into place (the
    // game folder is made when missing); false logged, with the error in
    // GetLastError() (a full disk, a record still in use among them). The
    // rename, and the removal of clear, wait out a file that another program
    // holds, unless stop says so (utility::ufile::retryWhileInUse).
    bool write(const std::wstring& version, const utility::ufile::StopCheck& stop) const;
    // True when no record is left; a failure is logged.
    bool clear(const utility::ufile::StopCheck& stop) const;

private:
    std::wstring gameDir_;
    std::wstring path_;
};
