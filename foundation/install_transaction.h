// Putting a set of program files into an install folder so that a cut-off at
// any moment (a power loss, a killed process) leaves the old set or the new
// one, never a mix and never a cut file.
//
// The files are unpacked into a stage inside the install folder (same
// volume), flushed, then listed in a journal written through to the disk.
// Only then does each file move into place with one rename over the file
// it replaces, which is first kept in a backup folder under a second name
// (a hard link; moved there where the volume has none, or where Windows
// keeps the name of a running program). When every file is in place
// the backups, the stage and the journal go. Whoever finds a journal at its
// start (the installer, the launcher) finishes the moves or puts the backups
// back, and logs which.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/scoped_handle.h"

namespace installtx {

// Names inside the install folder.
extern const wchar_t kStageFolder[];   // "~zul.stage": the new files before they move
extern const wchar_t kBackupFolder[];  // "~zul.backup": the files they replace
extern const wchar_t kJournalFile[];   // "zulinst.journal": what is under way

// One line of the journal: a path relative to the install folder.
struct JournalEntry {
    enum Kind : wchar_t {
        kFolder = L'd',    // a folder of the payload the install folder has
        kNewFolder = L'D', // a folder it lacks: moved in whole, with all it holds
        kNewFile = L'+',   // a file the install folder did not have
        kReplacing = L'=', // a file that replaces one of the same name
    };
    Kind kind;
    std::wstring path;
};

// Which way an interrupted change goes.
enum JournalState { kJournalCommit, kJournalRollback };

enum RecoveryResult {
    kRecoveryNone,        // no journal: nothing was under way
    kRecoveryFinished,    // every staged file is now in place
    kRecoveryRolledBack,  // the old files are back
    kRecoveryFailed,      // the journal was refused or a file could not move: logged, tried again next run
    kRecoveryBusy,        // an installer holds the change: left to it
};

// Held while a change of the install folder is under way, by the installer
// for its whole job and by a recovery; a process that ends releases it.
// Waits up to waitMs for another holder.
class TransactionLock {
public:
    explicit TransactionLock(DWORD waitMs = 0);
    bool acquired() const { return acquired_; }

private:
    utility::ScopedHandle mutex_;
    bool acquired_ = false;
};

class InstallTransaction {
public:
    explicit InstallTransaction(const std::wstring& installFolder);
    InstallTransaction(const InstallTransaction&) = delete;
    InstallTransaction& operator=(const InstallTransaction&) = delete;

    // The folder to unpack the payload into (with a trailing backslash).
    const std::wstring& stageFolder() const { return stage_; }
    // Removes what an earlier run left in the stage and the backups, and
    // makes an empty stage. Call only after recoverInterruptedInstall.
    bool prepareStage();
    // After the payload is unpacked into the stage, each file flushed to the
    // disk (SzExtractToDir's flushFiles): lists the stage and writes the
    // journal through. Nothing has moved yet.
    bool seal();
    // Moves every staged file into place. When a file cannot move,
    // onBlocked(its relative path) is called once and the move tried again;
    // false when it still fails: the caller then calls rollback().
    bool commit(const std::function<void(const std::wstring&)>& onBlocked);
    // Puts the backups back and removes what the change added.
    bool rollback();
    // After a successful commit: the backups, the stage and the journal go.
    bool finish();
    // After a failed unpack, before any journal: the stage goes.
    void discardStage();

private:
    bool finishEntry(const JournalEntry& entry);
    bool rollbackEntry(const JournalEntry& entry);
    bool writeJournal(JournalState state);
    bool removeLeftovers();

    std::wstring folder_;
    std::wstring stage_;
    std::wstring backup_;
    std::vector<JournalEntry> entries_;

    friend RecoveryResult recoverInterruptedInstall(const std::wstring& installFolder);
};

// At the start of the installer's job and of the launcher: finishes or
// rolls back a change of installFolder that a cut-off interrupted, and logs
// which ("finished the interrupted update of <folder>" / "rolled back the
// interrupted update of <folder>"). Safe to cut off itself: the next call
// carries on. Journal entries that would leave the folder are refused.
RecoveryResult recoverInterruptedInstall(const std::wstring& installFolder);

// The extraction's progress (bytes unpacked so far), for the test builds'
// cut-off hook; does nothing in other builds.
void noteBytesStaged(uint64_t bytesDone);

}  // namespace installtx
