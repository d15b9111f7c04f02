// Putting a set of program files into an install folder so that a cut-off at
// any moment (a power loss, a killed process) leaves the old set or the new
// one, never a mix and never a cut file.
//
// The files are unpacked into a stage inside the install folder (same
// volume), flushed, then listed in a journal written through to the disk.
// Only then does each file move into place with one rename over the file
// it replaces, which is first kept in a backup folder under a second name
// (a hard link; moved there where the volume has none). A running program
// or a loaded library, whose name Windows keeps, is renamed aside into the
// backups and the new file takes the free name. When every file is in place
// the backups, the stage and the journal go. Whoever finds a journal at its
// start (the installer, the launcher) finishes the moves or puts the backups
// back, and logs which.
//
// Every step goes through a GuardedFolder on the install folder: no link is
// followed, and a file another program holds for a moment is waited out.
// The journal's direction is on the disk before the first move in that
// direction: a rollback that cannot say "rollback" moves nothing, and the
// next run carries the commit on. A journal is trusted only as the installer
// writes it; any other is moved aside and left alone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/guarded_folder.h"
#include "foundation/scoped_handle.h"

namespace installtx {

// Names inside the install folder.
extern const wchar_t kStageFolder[];   // "~zul.stage": the new files before they move
extern const wchar_t kBackupFolder[];  // "~zul.backup": the files they replace
extern const wchar_t kJournalFile[];   // "zulinst.journal": what is under way

// A journal larger than this, or naming a longer path, is not the
// installer's.
const DWORD kMaxJournalBytes = 1024 * 1024;
const size_t kMaxJournalPath = MAX_PATH;

// One line of the journal: a path relative to the install folder.
struct JournalEntry {
    enum Kind : wchar_t {
        kFolder = L'd',     // a folder of the payload the install folder has
        kNewFolder = L'D',  // a folder it lacks: moved in whole, with all it holds
        kNewFile = L'+',    // a file the install folder did not have
        kReplacing = L'=',  // a file that replaces one of the same name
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
    kRecoveryFailed,      // a file could not move: logged, the journal stays for the next run
    kRecoveryBusy,        // an installer holds the change: left to it
    kRecoveryRefused,     // a journal that is not the installer's: moved aside, nothing moved
};

// Held while a change of the install folder is under way, by the installer
// for its whole job and by a recovery, and released when it goes. Only
// administrators and the system can open it. Waits up to waitMs for another
// holder.
class TransactionLock {
public:
    explicit TransactionLock(DWORD waitMs = 0);
    ~TransactionLock();
    TransactionLock(const TransactionLock&) = delete;
    TransactionLock& operator=(const TransactionLock&) = delete;
    bool acquired() const { return acquired_; }

private:
    utility::ScopedHandle mutex_;
    bool acquired_ = false;
};

class InstallTransaction {
public:
    // inUseWaitMs: how long one file that another program holds is waited
    // for (file_in_use.h).
    explicit InstallTransaction(const std::wstring& installFolder, DWORD inUseWaitMs = utility::ufile::kInUseWaitMs);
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
    // Moves every staged file into place, waiting while another program
    // holds one. When a file still cannot move, onBlocked(its relative path)
    // is called once and the move tried again; false when it still fails:
    // the caller then calls rollback().
    bool commit(const std::function<void(const std::wstring&)>& onBlocked);
    // Puts the backups back and removes what the change added, once the
    // journal says "rollback" on the disk. False when it cannot say so (then
    // nothing moved and the journal still says "commit") or a file could not
    // move back; the next run carries on either way.
    bool rollback();
    // After a successful commit: the stage, the backups and then the journal
    // go. False (logged) when something stays: the files are in place all
    // the same, and the next run removes the rest.
    bool finish();
    // After a failed unpack, before any journal: the stage goes.
    void discardStage();

    // The Windows error that stopped the last commit or rollback (an in-use
    // error when another program held a file to the end).
    DWORD lastError() const { return lastError_; }
    // Whether a file this process has loaded (its own image, a library)
    // was replaced or restored: the process then runs a set that is no
    // longer the one on the disk, and starts again.
    bool replacedLoadedModule() const { return replacedLoadedModule_; }

private:
    bool finishEntry(const JournalEntry& entry);
    bool rollbackEntry(const JournalEntry& entry);
    // Puts from in place of to, renaming to aside into the backups when
    // Windows keeps its name (a running program, a loaded library).
    bool replaceFile(const std::wstring& from, const std::wstring& to);
    bool removeAddedFile(const std::wstring& path);
    bool writeJournal(JournalState state);
    bool removeLeftovers();
    void noteLoaded(const std::wstring& path);
    bool fail();

    utility::GuardedFolder folder_;
    std::wstring stage_;
    std::vector<JournalEntry> entries_;
    DWORD inUseWaitMs_;
    DWORD lastError_ = ERROR_SUCCESS;
    bool replacedLoadedModule_ = false;

    friend RecoveryResult recoverInterruptedInstall(const std::wstring& installFolder, bool* replacedLoadedModule);
};

// At the start of the installer's job and of the launcher: finishes or
// rolls back a change of installFolder that a cut-off interrupted, and logs
// which ("finished the interrupted update of <folder>" / "rolled back the
// interrupted update of <folder>"). Safe to cut off itself: the next call
// carries on. A journal that is not the installer's (its owner, its size,
// its text, a path that would leave the folder or names one of the working
// files by another name) is moved aside under a name of its own and nothing
// moves. replacedLoadedModule: see InstallTransaction.
RecoveryResult recoverInterruptedInstall(const std::wstring& installFolder, bool* replacedLoadedModule = nullptr);

// The extraction's progress (bytes unpacked so far), for the test builds'
// cut-off hook; does nothing in other builds.
void noteBytesStaged(uint64_t bytesDone);

}  // namespace installtx
