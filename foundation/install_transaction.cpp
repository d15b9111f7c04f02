#include "foundation/install_transaction.h"

#include <atomic>
#include <cstdlib>

#include "foundation/log.h"
#include "foundation/sz/sz_item_path.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"

namespace installtx {

const wchar_t kStageFolder[] = L"~zul.stage";
const wchar_t kBackupFolder[] = L"~zul.backup";
const wchar_t kJournalFile[] = L"zulinst.journal";

namespace {

const wchar_t kLockName[] = L"Local\\{4C1E8D52-7B0A-4F3E-9C61-2D8A5E7F0B13}-zul-install";
const char kJournalHeader[] = "zulinst journal 1";
const char kJournalEnd[] = "end";
const DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

#ifdef ZUL_TEST_HOOKS
// ZUL_TEST_CUT_AFTER="files:N" ends this process as a power loss would after
// N steps (a staged file listed, the journal written, a file moved into
// place, a folder of the clean-up removed); "bytes:N" once N bytes are
// unpacked into the stage.
void cutAfter(const char* kind, uint64_t count)
{
    char value[64] = {};
    if (GetEnvironmentVariableA("ZUL_TEST_CUT_AFTER", value, sizeof(value)) == 0)
        return;
    const std::string text(value);
    const size_t colon = text.find(':');
    if (colon == std::string::npos || text.compare(0, colon, kind) != 0)
        return;
    if (count >= std::strtoull(text.c_str() + colon + 1, nullptr, 10)) {
        common::log("installtx::cutAfter", __LINE__, L"cut off after %s %s", utility::ustring::fromUtf8(kind).c_str(),
                    std::to_wstring(count).c_str());
        TerminateProcess(GetCurrentProcess(), 77);
    }
}
std::atomic<uint64_t> g_steps{0};
#endif

// One step of a change done: the place a test build may cut it off.
void stepDone()
{
#ifdef ZUL_TEST_HOOKS
    cutAfter("files", ++g_steps);
#endif
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether two names are one file (hard links of each other).
bool sameFile(const std::wstring& a, const std::wstring& b)
{
    auto identify = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
        utility::ScopedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return file.valid() && GetFileInformationByHandle(file.get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION infoA = {}, infoB = {};
    return identify(a, infoA) && identify(b, infoB) && infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

bool moveFile(const std::wstring& from, const std::wstring& to, DWORD flags)
{
    utility::ufile::makeDir(utility::ufile::getParentDir(to));
    if (MoveFileExW(from.c_str(), to.c_str(), flags))
        return true;
    common::log("installtx::moveFile", __LINE__, L"move %s to %s failed lastError = %d", from.c_str(), to.c_str(),
                GetLastError());
    return false;
}

// Deletes a folder of ours and everything in it (utility::ufile::removeDir:
// a link inside goes as a link, its target stays). A folder that is not
// there is gone already: a stage or backups never made, or removed by a run
// that was cut off after it. True when it is gone.
bool removeTree(const std::wstring& folder)
{
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES &&
        (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND))
        return true;
    return utility::ufile::removeDir(folder);
}

// Every folder and file below root (relative paths, folders before what
// they hold). A folder that the install folder lacks is one entry: it moves
// in whole, with one rename, and what it holds is not listed.
bool listStage(const std::wstring& root, const std::wstring& relative, const std::wstring& installFolder,
               std::vector<JournalEntry>& entries)
{
    WIN32_FIND_DATAW data;
    utility::ScopedFind find(FindFirstFileW(utility::ufile::joinPath(root + relative, L"*").c_str(), &data));
    if (!find.valid()) {
        common::log("installtx::listStage", __LINE__, L"cannot list %s lastError = %d", (root + relative).c_str(),
                    GetLastError());
        return false;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = relative + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (isFolder(installFolder + path)) {
                entries.push_back(JournalEntry{JournalEntry::kFolder, path});
                if (!listStage(root, path + L"\\", installFolder, entries))
                    return false;
            } else {
                entries.push_back(JournalEntry{JournalEntry::kNewFolder, path});
            }
            continue;
        }
        entries.push_back(JournalEntry{JournalEntry::kReplacing, path});
        stepDone();
    } while (FindNextFileW(find.get(), &data));
    return true;
}

// A journal path that stays inside the install folder and is not one of
// our own working names.
bool isSafeJournalPath(const std::wstring& path)
{
    std::wstring relative;
    if (!SzItemRelativePath(path.c_str(), relative) || relative != path)
        return false;
    const std::wstring first = utility::ustring::toLowerCopy(relative.substr(0, relative.find(L'\\')));
    return first != kStageFolder && first != kBackupFolder && first != kJournalFile;
}

bool readJournal(const std::wstring& path, JournalState& state, std::vector<JournalEntry>& entries)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes = utility::ufile::readWholeFile(path, size);
    if (!bytes) {
        common::log("installtx::readJournal", __LINE__, L"cannot read %s lastError = %d", path.c_str(),
                    GetLastError());
        return false;
    }
    std::vector<std::string> lines;
    std::string line;
    for (DWORD i = 0; i < size; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty() || lines.size() < 3 || lines.front() != kJournalHeader || lines.back() != kJournalEnd ||
        (lines[1] != "commit" && lines[1] != "rollback")) {
        common::log("installtx::readJournal", __LINE__, L"%s is not a whole journal: refused", path.c_str());
        return false;
    }
    state = lines[1] == "commit" ? kJournalCommit : kJournalRollback;
    entries.clear();
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string& text = lines[i];
        const std::wstring name = text.size() > 2 ? utility::ustring::fromUtf8(text.substr(2)) : std::wstring();
        const char kind = text.empty() ? 0 : text[0];
        if ((kind != 'd' && kind != 'D' && kind != '+' && kind != '=') || text[1] != ' ' || !isSafeJournalPath(name)) {
            common::log("installtx::readJournal", __LINE__, L"%s: entry [%s] refused", path.c_str(),
                        utility::ustring::fromUtf8(text).c_str());
            return false;
        }
        entries.push_back(JournalEntry{static_cast<JournalEntry::Kind>(kind), name});
    }
    return true;
}

}  // namespace

TransactionLock::TransactionLock(DWORD waitMs) : mutex_(CreateMutexW(nullptr, FALSE, kLockName))
{
    if (!mutex_.valid()) {
        common::log("installtx::TransactionLock", __LINE__, L"CreateMutex failed lastError = %d", GetLastError());
        return;
    }
    const DWORD wait = WaitForSingleObject(mutex_.get(), waitMs);
    acquired_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

InstallTransaction::InstallTransaction(const std::wstring& installFolder)
    : folder_(utility::ufile::withSeparator(installFolder)),
      stage_(folder_ + kStageFolder + L"\\"),
      backup_(folder_ + kBackupFolder + L"\\")
{
}

bool InstallTransaction::prepareStage()
{
    entries_.clear();
    if (!removeTree(stage_) || !removeTree(backup_))
        return false;
    if (!utility::ufile::makeDir(stage_)) {
        common::log("InstallTransaction::prepareStage", __LINE__, L"cannot make %s lastError = %d", stage_.c_str(),
                    GetLastError());
        return false;
    }
    return true;
}

bool InstallTransaction::seal()
{
    entries_.clear();
    if (!listStage(stage_, std::wstring(), folder_, entries_))
        return false;
    for (JournalEntry& entry : entries_) {
        if (entry.kind == JournalEntry::kReplacing && !utility::ufile::exists(folder_ + entry.path))
            entry.kind = JournalEntry::kNewFile;
    }
    return writeJournal(kJournalCommit);
}

bool InstallTransaction::writeJournal(JournalState state)
{
    std::string text = std::string(kJournalHeader) + "\n" + (state == kJournalCommit ? "commit" : "rollback") + "\n";
    for (const JournalEntry& entry : entries_)
        text += static_cast<char>(entry.kind) + std::string(" ") + utility::ustring::toUtf8(entry.path) + "\n";
    text += std::string(kJournalEnd) + "\n";

    // Written whole under another name, then renamed: the journal is there
    // whole or not at all.
    if (!utility::ufile::replaceWholeFile(folder_ + kJournalFile, text))
        return false;
    stepDone();
    return true;
}

bool InstallTransaction::finishEntry(const JournalEntry& entry)
{
    const std::wstring target = folder_ + entry.path;
    if (entry.kind == JournalEntry::kFolder)
        return isFolder(target) || utility::ufile::makeDir(target);
    const std::wstring staged = stage_ + entry.path;
    if (entry.kind == JournalEntry::kNewFolder) {
        if (!isFolder(staged))
            return true;  // already in place
        if (isFolder(target)) {
            common::log("InstallTransaction::finishEntry", __LINE__, L"%s appeared meanwhile lastError = %d",
                        target.c_str(), ERROR_ALREADY_EXISTS);
            return false;
        }
        return moveFile(staged, target, MOVEFILE_WRITE_THROUGH);
    }
    if (!isFile(staged))
        return true;  // already in place
    const std::wstring backup = backup_ + entry.path;
    const bool replacing = isFile(target);
    // A file held open against deletion can lose its name neither way.
    if (replacing) {
        utility::ScopedHandle held(CreateFileW(target.c_str(), DELETE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!held.valid()) {
            common::log("InstallTransaction::finishEntry", __LINE__, L"%s cannot be replaced lastError = %d",
                        target.c_str(), GetLastError());
            return false;
        }
    }
    // The old file is kept as a second name of itself in the backups: the
    // new one then takes its place in one rename, and no moment leaves the
    // name empty.
    if (replacing && !isFile(backup)) {
        utility::ufile::makeDir(utility::ufile::getParentDir(backup));
        if (!CreateHardLinkW(backup.c_str(), target.c_str(), nullptr)) {
            common::log("InstallTransaction::finishEntry", __LINE__, L"no second name for %s lastError = %d",
                        target.c_str(), GetLastError());
            if (!moveFile(target, backup, MOVEFILE_WRITE_THROUGH))
                return false;
        }
    }
    if (MoveFileExW(staged.c_str(), target.c_str(), kMoveFlags))
        return true;
    // Windows keeps the name of a running program: it can only move aside,
    // and the new file then takes the free name.
    common::log("InstallTransaction::finishEntry", __LINE__, L"%s not replaced in one step lastError = %d",
                target.c_str(), GetLastError());
    if (isFile(target) && sameFile(target, backup) && !DeleteFileW(backup.c_str())) {
        common::log("InstallTransaction::finishEntry", __LINE__, L"delete %s failed lastError = %d", backup.c_str(),
                    GetLastError());
        return false;
    }
    if (isFile(target) && !isFile(backup) && !moveFile(target, backup, MOVEFILE_WRITE_THROUGH))
        return false;
    return moveFile(staged, target, kMoveFlags);
}

bool InstallTransaction::rollbackEntry(const JournalEntry& entry)
{
    if (entry.kind == JournalEntry::kFolder)
        return true;
    const std::wstring target = folder_ + entry.path;
    // A folder that came whole: it goes whole, once it has left the stage.
    if (entry.kind == JournalEntry::kNewFolder)
        return isFolder(stage_ + entry.path) || !isFolder(target) || removeTree(target);
    const std::wstring backup = backup_ + entry.path;
    // A second name of the file still in place: nothing moved yet.
    if (isFile(backup) && isFile(target) && sameFile(backup, target))
        return true;
    if (isFile(backup))
        return moveFile(backup, target, kMoveFlags);
    // A file the folder did not have, already placed: it goes.
    if (entry.kind == JournalEntry::kNewFile && !isFile(stage_ + entry.path) && isFile(target) &&
        !DeleteFileW(target.c_str())) {
        common::log("InstallTransaction::rollbackEntry", __LINE__, L"delete %s failed lastError = %d", target.c_str(),
                    GetLastError());
        return false;
    }
    return true;
}

bool InstallTransaction::commit(const std::function<void(const std::wstring&)>& onBlocked)
{
    for (const JournalEntry& entry : entries_) {
        if (!finishEntry(entry)) {
            if (onBlocked)
                onBlocked(entry.path);
            if (!finishEntry(entry))
                return false;
        }
        if (entry.kind != JournalEntry::kFolder)
            stepDone();
    }
    return true;
}

bool InstallTransaction::rollback()
{
    // From here on a recovery rolls back too, whatever the moves left.
    writeJournal(kJournalRollback);
    bool ok = true;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        ok = rollbackEntry(*entry) && ok;
    if (!ok)
        return false;  // the journal stays: the next run tries again
    return removeLeftovers();
}

bool InstallTransaction::finish() { return removeLeftovers(); }

bool InstallTransaction::removeLeftovers()
{
    // The journal goes last: until then a cut-off is carried on by the next run.
    if (!removeTree(stage_))
        return false;
    stepDone();
    // Every file is in place. A launcher that finishes an update itself still
    // runs from its old image and libraries, now in the backups, which cannot
    // be deleted while they are in use: the next install's stage removes them.
    if (!removeTree(backup_))
        common::log("InstallTransaction::finish", __LINE__, L"old files stay in %s until the next install",
                    backup_.c_str());
    stepDone();
    return utility::ufile::deleteIfPresent(folder_ + kJournalFile);
}

void InstallTransaction::discardStage() { removeTree(stage_); }

RecoveryResult recoverInterruptedInstall(const std::wstring& installFolder)
{
    const char* fn = "installtx::recoverInterruptedInstall";
    InstallTransaction transaction(installFolder);
    const std::wstring& folder = transaction.folder_;
    const std::wstring journal = folder + kJournalFile;
    if (!utility::ufile::exists(journal) && !utility::ufile::exists(journal + L".tmp") &&
        !utility::ufile::exists(transaction.stage_))
        return kRecoveryNone;

    TransactionLock lock;
    if (!lock.acquired()) {
        common::log(fn, __LINE__, L"an install of %s is under way: left to it", folder.c_str());
        return kRecoveryBusy;
    }
    // A journal never renamed into place: nothing had moved yet.
    utility::ufile::deleteIfPresent(journal + L".tmp");
    if (!utility::ufile::exists(journal)) {
        common::log(fn, __LINE__, L"removing the unfinished stage of %s", folder.c_str());
        transaction.discardStage();
        return kRecoveryNone;
    }

    JournalState state = kJournalCommit;
    if (!readJournal(journal, state, transaction.entries_)) {
        common::log(fn, __LINE__, L"the interrupted update of %s is left as it is", folder.c_str());
        return kRecoveryFailed;
    }
    if (state == kJournalCommit) {
        bool finished = true;
        for (const JournalEntry& entry : transaction.entries_) {
            if (!transaction.finishEntry(entry)) {
                finished = false;
                break;
            }
            stepDone();
        }
        if (finished && transaction.finish()) {
            common::log(fn, __LINE__, L"finished the interrupted update of %s", folder.c_str());
            return kRecoveryFinished;
        }
        if (finished) {
            common::log(fn, __LINE__, L"the interrupted update of %s is in place, its clean-up failed lastError = %d",
                        folder.c_str(), GetLastError());
            return kRecoveryFailed;
        }
    }
    if (!transaction.rollback()) {
        common::log(fn, __LINE__, L"cannot roll back the interrupted update of %s lastError = %d", folder.c_str(),
                    GetLastError());
        return kRecoveryFailed;
    }
    common::log(fn, __LINE__, L"rolled back the interrupted update of %s", folder.c_str());
    return kRecoveryRolledBack;
}

void noteBytesStaged(uint64_t bytesDone)
{
#ifdef ZUL_TEST_HOOKS
    cutAfter("bytes", bytesDone);
#else
    (void)bytesDone;
#endif
}

}  // namespace installtx
