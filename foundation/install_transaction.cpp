#include "foundation/install_transaction.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwctype>

#include "foundation/file_in_use.h"
#include "foundation/log.h"
#include "foundation/sz/sz_item_path.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"

namespace installtx {

const wchar_t kStageFolder[] = L"~zul.stage";
const wchar_t kBackupFolder[] = L"~zul.backup";
const wchar_t kJournalFile[] = L"zulinst.journal";

namespace {

// Global: one lock for every session. Only administrators and the system
// may open it, so a standard user can neither hold it nor make it first
// (making a global object takes a right standard users lack).
const wchar_t kLockName[] = L"Global\\{4C1E8D52-7B0A-4F3E-9C61-2D8A5E7F0B13}-zul-install";
const wchar_t kLockAccess[] = L"D:P(A;;GA;;;BA)(A;;GA;;;SY)";
const char kJournalHeader[] = "zulinst journal 1";
const char kJournalEnd[] = "end";
// Where the old running programs and libraries go once renamed aside.
const wchar_t kAsideSuffix[] = L".aside";
// A clean-up waits for a file in use only briefly: what it leaves, the next
// run removes.
const DWORD kCleanUpWaitMs = 2000;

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

std::wstring parentOf(const std::wstring& relative)
{
    const size_t cut = relative.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : relative.substr(0, cut);
}

std::wstring staged(const std::wstring& path) { return std::wstring(kStageFolder) + L"\\" + path; }
std::wstring backedUp(const std::wstring& path) { return std::wstring(kBackupFolder) + L"\\" + path; }

// Every folder and file below the stage (relative paths, folders before
// what they hold). A folder that the install folder lacks is one entry: it
// moves in whole, with one rename, and what it holds is not listed. The
// stage is this run's own; a link in it all the same fails the listing.
bool listStage(const utility::GuardedFolder& folder, const std::wstring& relative, std::vector<JournalEntry>& entries)
{
    const std::wstring root = folder.fullPath(staged(relative));
    WIN32_FIND_DATAW data;
    utility::ScopedFind find(FindFirstFileW((root + L"*").c_str(), &data));
    if (!find.valid()) {
        common::log("installtx::listStage", __LINE__, L"cannot list %s lastError = %d", root.c_str(), GetLastError());
        return false;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = relative + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            common::log("installtx::listStage", __LINE__, L"%s%s refused: it is a link", root.c_str(), name.c_str());
            return false;
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const utility::GuardedFolder::Kind kind = folder.kind(path);
            if (kind == utility::GuardedFolder::kRefused)
                return false;
            if (kind == utility::GuardedFolder::kFolder) {
                entries.push_back(JournalEntry{JournalEntry::kFolder, path});
                if (!listStage(folder, path + L"\\", entries))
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

bool sameName(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// A component that is another name of something: a trailing dot or blank
// (which Windows drops), a short name ("PROGRA~1", "~ZULST~1.DLL"), or one
// of the working names (the stage, the backups, the journal and its kin).
bool isAlias(const std::wstring& component)
{
    if (component.back() == L'.' || component.back() == L' ')
        return true;
    for (size_t tilde = component.find(L'~'); tilde != std::wstring::npos; tilde = component.find(L'~', tilde + 1)) {
        size_t end = tilde + 1;
        while (end < component.size() && iswdigit(component[end]))
            ++end;
        if (end > tilde + 1 && (end == component.size() || component[end] == L'.'))
            return true;
    }
    return sameName(component, kStageFolder) || sameName(component, kBackupFolder) ||
           _wcsnicmp(component.c_str(), kJournalFile, wcslen(kJournalFile)) == 0;
}

// A journal path that stays inside the install folder, names each thing by
// its one real name, and is not one of our own working names.
bool isSafeJournalPath(const std::wstring& path)
{
    std::wstring relative;
    if (path.empty() || path.size() > kMaxJournalPath || !SzItemRelativePath(path.c_str(), relative) ||
        relative != path)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(L'\\', start);
        const std::wstring component = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (component.empty() || isAlias(component))
            return false;
        if (end == std::wstring::npos)
            return true;
        start = end + 1;
    }
}

// The text of one line, strictly UTF-8; false for anything else.
bool decodeLine(const char* text, size_t size, std::wstring& line)
{
    line.clear();
    if (size == 0)
        return true;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(size), nullptr, 0);
    if (length <= 0)
        return false;
    line.resize(length);
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(size), &line[0], length) == length;
}

bool isSid(PSID sid, WELL_KNOWN_SID_TYPE type) { return sid && IsWellKnownSid(sid, type); }

// Whether this volume keeps the owner a file is given: a file made here
// with the owner Administrators is read back. Wine, and file systems
// without access lists, keep none, and there an owner tells nothing.
bool volumeKeepsOwners(const utility::GuardedFolder& folder)
{
    const std::wstring probe = std::wstring(kJournalFile) + L".owner";
    folder.removeFile(probe);
    utility::ScopedHandle file = folder.create(probe, WRITE_OWNER | READ_CONTROL | DELETE, 0,
                                               FILE_FLAG_DELETE_ON_CLOSE);
    if (!file.valid())
        return false;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof(administrators);
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize) ||
        SetSecurityInfo(file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, administrators, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS)
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    utility::ScopedLocalMemory owned(descriptor);
    return isSid(owner, WinBuiltinAdministratorsSid);
}

// Whether the journal was written by an administrator or the system: a
// standard user who planted one owns it (where the volume keeps owners).
bool hasTrustedOwner(const utility::GuardedFolder& folder, HANDLE journal)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(journal, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) == ERROR_SUCCESS) {
        utility::ScopedLocalMemory owned(descriptor);
        if (isSid(owner, WinBuiltinAdministratorsSid) || isSid(owner, WinLocalSystemSid))
            return true;
    }
    if (volumeKeepsOwners(folder)) {
        common::log("installtx::readJournal", __LINE__, L"%s is owned by neither the administrators nor the system",
                    folder.fullPath(kJournalFile).c_str());
        return false;
    }
    common::log("installtx::readJournal", __LINE__, L"the volume of %s keeps no owners: the journal's is not checked",
                folder.path().c_str());
    return true;
}

// Reads the journal as the installer writes it, and only that; false
// (logged) for anything else.
bool readJournal(const utility::GuardedFolder& folder, JournalState& state, std::vector<JournalEntry>& entries)
{
    const char* fn = "installtx::readJournal";
    const std::wstring path = folder.fullPath(kJournalFile);
    utility::ScopedHandle journal = folder.open(kJournalFile, GENERIC_READ | READ_CONTROL, FILE_SHARE_READ);
    if (!journal.valid()) {
        common::log(fn, __LINE__, L"cannot read %s lastError = %d", path.c_str(), GetLastError());
        return false;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(journal.get(), &size) || size.QuadPart > kMaxJournalBytes) {
        common::log(fn, __LINE__, L"%s holds %I64d bytes, more than %u: refused", path.c_str(),
                    static_cast<long long>(size.QuadPart), kMaxJournalBytes);
        return false;
    }
    if (!hasTrustedOwner(folder, journal.get()))
        return false;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(journal.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        common::log(fn, __LINE__, L"short read of %s lastError = %d", path.c_str(), GetLastError());
        return false;
    }

    // Line by line: the header, the direction, the entries, "end", and
    // nothing after it.
    entries.clear();
    size_t at = 0;
    size_t number = 0;
    bool ended = false;
    while (at < bytes.size()) {
        const size_t newline = bytes.find('\n', at);
        if (newline == std::string::npos || ended)
            break;
        const char* text = bytes.data() + at;
        const size_t length = newline - at;
        at = newline + 1;
        const std::string line(text, length);
        ++number;
        if (number == 1) {
            if (line != kJournalHeader)
                break;
            continue;
        }
        if (number == 2) {
            if (line != "commit" && line != "rollback")
                break;
            state = line == "commit" ? kJournalCommit : kJournalRollback;
            continue;
        }
        if (line == kJournalEnd) {
            ended = true;
            continue;
        }
        std::wstring name;
        const char kind = length > 2 ? text[0] : 0;
        if ((kind != 'd' && kind != 'D' && kind != '+' && kind != '=') || text[1] != ' ' ||
            !decodeLine(text + 2, length - 2, name) || !isSafeJournalPath(name)) {
            common::log(fn, __LINE__, L"%s: entry %u [%s] refused", path.c_str(), static_cast<unsigned>(number),
                        utility::ustring::fromUtf8(line.substr(0, 300)).c_str());
            return false;
        }
        entries.push_back(JournalEntry{static_cast<JournalEntry::Kind>(kind), name});
    }
    if (!ended || at != bytes.size()) {
        common::log(fn, __LINE__, L"%s is not a whole journal: refused", path.c_str());
        return false;
    }
    return true;
}

// Whether no entry reaches its file, its staged copy or its backup through
// a link: the installer never writes such a journal, so one that does is
// refused whole rather than carried on in part.
bool namesOnlyOurFolders(const utility::GuardedFolder& folder, const std::vector<JournalEntry>& entries)
{
    for (const JournalEntry& entry : entries) {
        for (const std::wstring& path : {entry.path, staged(entry.path), backedUp(entry.path)}) {
            if (folder.kind(path) == utility::GuardedFolder::kRefused) {
                common::log("installtx::readJournal", __LINE__, L"%s: entry [%s] refused",
                            folder.fullPath(kJournalFile).c_str(), entry.path.c_str());
                return false;
            }
        }
    }
    return true;
}

// Moves a refused journal out of the way under a name of its own, where
// it stays for whoever wants to look at it.
void setJournalAside(const utility::GuardedFolder& folder)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    swprintf(stamp, 32, L".refused-%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    std::wstring aside = std::wstring(kJournalFile) + stamp;
    for (int n = 2; folder.kind(aside) != utility::GuardedFolder::kMissing && n < 100; ++n)
        aside = std::wstring(kJournalFile) + stamp + L"-" + std::to_wstring(n);
    if (folder.move(kJournalFile, aside, false))
        common::log("installtx::recoverInterruptedInstall", __LINE__, L"the refused journal is now %s",
                    folder.fullPath(aside).c_str());
}

}  // namespace

TransactionLock::TransactionLock(DWORD waitMs)
{
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kLockAccess, SDDL_REVISION_1,
                                                              &attributes.lpSecurityDescriptor, nullptr)) {
        common::log("installtx::TransactionLock", __LINE__, L"no security descriptor lastError = %d", GetLastError());
        return;
    }
    utility::ScopedLocalMemory descriptor(attributes.lpSecurityDescriptor);
    mutex_.reset(CreateMutexW(&attributes, FALSE, kLockName));
    if (!mutex_.valid()) {
        common::log("installtx::TransactionLock", __LINE__, L"CreateMutex failed lastError = %d", GetLastError());
        return;
    }
    const DWORD wait = WaitForSingleObject(mutex_.get(), waitMs);
    acquired_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

TransactionLock::~TransactionLock()
{
    // A mutex a thread owns stays owned until it is released or the thread
    // ends: closing the handle alone would keep it for the launcher's life.
    if (acquired_)
        ReleaseMutex(mutex_.get());
}

InstallTransaction::InstallTransaction(const std::wstring& installFolder, DWORD inUseWaitMs)
    : folder_(installFolder, utility::ufile::StopCheck(), inUseWaitMs),
      stage_(folder_.fullPath(kStageFolder) + L"\\"),
      inUseWaitMs_(inUseWaitMs)
{
}

bool InstallTransaction::prepareStage()
{
    entries_.clear();
    if (!folder_.removeTree(kStageFolder) || !folder_.removeTree(kBackupFolder))
        return false;
    return folder_.makeDirs(kStageFolder);
}

bool InstallTransaction::seal()
{
    entries_.clear();
    if (!listStage(folder_, std::wstring(), entries_))
        return false;
    for (JournalEntry& entry : entries_) {
        if (entry.kind == JournalEntry::kReplacing && folder_.kind(entry.path) == utility::GuardedFolder::kMissing)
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
    // whole or not at all. Its owner is the administrators, which a journal
    // a standard user planted cannot have.
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof(administrators);
    const bool haveSid = CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize) != FALSE;
    if (!folder_.replaceWholeFile(kJournalFile, text, haveSid ? administrators : nullptr))
        return false;
    stepDone();
    return true;
}

void InstallTransaction::noteLoaded(const std::wstring& path)
{
    if (GetModuleHandleW(folder_.fullPath(path).c_str()))
        replacedLoadedModule_ = true;
}

bool InstallTransaction::fail()
{
    lastError_ = GetLastError();
    return false;
}

bool InstallTransaction::replaceFile(const std::wstring& from, const std::wstring& to)
{
    noteLoaded(to);
    return utility::ufile::retryWhileInUse(
        folder_.fullPath(to),
        [&] {
            if (folder_.moveOnce(from, to, true))
                return true;
            const DWORD error = GetLastError();
            // A file being put in place that another program holds is waited
            // for; so is one being replaced that is held against deletion.
            if (!utility::ufile::isInUseError(error) || folder_.kind(to) != utility::GuardedFolder::kFile ||
                !folder_.open(from, DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
                     .valid()) {
                SetLastError(error);
                return false;
            }
            // Windows keeps the name of a running program and of a loaded
            // library: the file can only be renamed aside, and the other one
            // then takes the free name. Its backup keeps it for a rollback.
            std::wstring aside = backedUp(to) + kAsideSuffix;
            for (int n = 2; folder_.kind(aside) != utility::GuardedFolder::kMissing && n < 100; ++n)
                aside = backedUp(to) + kAsideSuffix + std::to_wstring(n);
            const std::wstring parent = parentOf(aside);
            if (!folder_.makeDirs(parent) || !folder_.moveOnce(to, aside, false))
                return false;
            common::log("InstallTransaction::replaceFile", __LINE__, L"%s in use (lastError %d): renamed aside to %s",
                        folder_.fullPath(to).c_str(), static_cast<int>(error), folder_.fullPath(aside).c_str());
            return folder_.moveOnce(from, to, true);
        },
        utility::ufile::StopCheck(), inUseWaitMs_);
}

bool InstallTransaction::finishEntry(const JournalEntry& entry)
{
    using utility::GuardedFolder;
    const std::wstring& target = entry.path;
    const GuardedFolder::Kind targetKind = folder_.kind(target);
    if (targetKind == GuardedFolder::kRefused)
        return fail();
    if (entry.kind == JournalEntry::kFolder)
        return targetKind == GuardedFolder::kFolder || folder_.makeDirs(target) || fail();
    const GuardedFolder::Kind stagedKind = folder_.kind(staged(target));
    if (stagedKind == GuardedFolder::kRefused)
        return fail();
    if (stagedKind == GuardedFolder::kMissing)
        return true;  // already in place
    if (entry.kind == JournalEntry::kNewFolder) {
        if (targetKind != GuardedFolder::kMissing) {
            common::log("InstallTransaction::finishEntry", __LINE__, L"%s appeared meanwhile lastError = %d",
                        folder_.fullPath(target).c_str(), ERROR_ALREADY_EXISTS);
            SetLastError(ERROR_ALREADY_EXISTS);
            return fail();
        }
        return folder_.move(staged(target), target, false) || fail();
    }
    // The old file is kept as a second name of itself in the backups: the
    // new one then takes its place in one rename, and no moment leaves the
    // name empty. Where the volume has no links it moves there instead.
    const std::wstring backup = backedUp(target);
    if (targetKind == GuardedFolder::kFile && folder_.kind(backup) == GuardedFolder::kMissing) {
        if (!folder_.makeDirs(parentOf(backup)))
            return fail();
        if (!folder_.hardLink(target, backup) && !folder_.move(target, backup, false))
            return fail();
    }
    return replaceFile(staged(target), target) || fail();
}

bool InstallTransaction::removeAddedFile(const std::wstring& path)
{
    noteLoaded(path);
    return utility::ufile::retryWhileInUse(
        folder_.fullPath(path),
        [&] {
            if (folder_.removeFileOnce(path))
                return true;
            const DWORD error = GetLastError();
            if (!utility::ufile::isInUseError(error) || folder_.kind(path) != utility::GuardedFolder::kFile) {
                SetLastError(error);
                return false;
            }
            // A program that runs, a library that is loaded: renamed aside.
            const std::wstring aside = backedUp(path) + kAsideSuffix;
            if (!folder_.makeDirs(parentOf(aside)) || !folder_.moveOnce(path, aside, true))
                return false;
            common::log("InstallTransaction::rollbackEntry", __LINE__, L"%s in use (lastError %d): renamed aside to %s",
                        folder_.fullPath(path).c_str(), static_cast<int>(error), folder_.fullPath(aside).c_str());
            return true;
        },
        utility::ufile::StopCheck(), inUseWaitMs_);
}

bool InstallTransaction::rollbackEntry(const JournalEntry& entry)
{
    using utility::GuardedFolder;
    if (entry.kind == JournalEntry::kFolder)
        return true;
    const std::wstring& target = entry.path;
    const GuardedFolder::Kind stagedKind = folder_.kind(staged(target));
    const GuardedFolder::Kind targetKind = folder_.kind(target);
    if (stagedKind == GuardedFolder::kRefused || targetKind == GuardedFolder::kRefused)
        return fail();
    // A folder that came whole: it goes whole, once it has left the stage.
    if (entry.kind == JournalEntry::kNewFolder) {
        if (stagedKind == GuardedFolder::kFolder || targetKind == GuardedFolder::kMissing)
            return true;
        return folder_.removeTree(target) || fail();
    }
    const std::wstring backup = backedUp(target);
    const GuardedFolder::Kind backupKind = folder_.kind(backup);
    if (backupKind == GuardedFolder::kRefused)
        return fail();
    if (backupKind == GuardedFolder::kFile) {
        // A second name of the file still in place: nothing moved yet.
        if (targetKind == GuardedFolder::kFile && folder_.sameFile(backup, target))
            return true;
        return replaceFile(backup, target) || fail();
    }
    // A file the folder did not have, already placed: it goes.
    if (entry.kind == JournalEntry::kNewFile && stagedKind == GuardedFolder::kMissing &&
        targetKind == GuardedFolder::kFile)
        return removeAddedFile(target) || fail();
    return true;
}

bool InstallTransaction::commit(const std::function<void(const std::wstring&)>& onBlocked)
{
    for (const JournalEntry& entry : entries_) {
        if (!finishEntry(entry)) {
            if (!onBlocked)
                return false;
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
    // The direction is on the disk before anything moves back: a journal
    // that still said "commit" after some files had moved back would have
    // the next run finish a change that had been half undone.
    if (!writeJournal(kJournalRollback)) {
        fail();
        common::log("InstallTransaction::rollback", __LINE__,
                    L"the journal of %s cannot say rollback lastError = %d: nothing moves back, the next run carries "
                    L"the update on",
                    folder_.path().c_str(), static_cast<int>(lastError_));
        return false;
    }
    bool ok = true;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        ok = rollbackEntry(*entry) && ok;
    if (!ok)
        return false;  // the journal stays: the next run tries again
    if (!removeLeftovers())
        common::log("InstallTransaction::rollback", __LINE__, L"the old files of %s are back; the rest goes next run",
                    folder_.path().c_str());
    return true;
}

bool InstallTransaction::finish()
{
    if (removeLeftovers())
        return true;
    common::log("InstallTransaction::finish", __LINE__,
                L"the files of %s are in place; what is left of the change goes next run", folder_.path().c_str());
    return false;
}

bool InstallTransaction::removeLeftovers()
{
    // The journal goes last: until then a cut-off is carried on by the next
    // run. A launcher that finished an update itself still runs from its old
    // image, now in the backups, which cannot go while it runs: the clean-up
    // waits only briefly, and the next run removes what it left.
    // What stays goes at the next run's start, which removes a stage or
    // backups that no journal names.
    folder_.setWait(std::min(kCleanUpWaitMs, inUseWaitMs_));
    const bool stageGone = folder_.removeTree(kStageFolder);
    stepDone();
    const bool backupGone = folder_.removeTree(kBackupFolder);
    stepDone();
    folder_.setWait(inUseWaitMs_);
    return folder_.removeFile(kJournalFile) && stageGone && backupGone;
}

void InstallTransaction::discardStage() { folder_.removeTree(kStageFolder); }

RecoveryResult recoverInterruptedInstall(const std::wstring& installFolder, bool* replacedLoadedModule)
{
    const char* fn = "installtx::recoverInterruptedInstall";
    if (replacedLoadedModule)
        *replacedLoadedModule = false;
    const std::wstring folderPath = utility::ufile::withSeparator(installFolder);
    const std::wstring journalPath = folderPath + kJournalFile;
    if (GetFileAttributesW(journalPath.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW((journalPath + L".tmp").c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW((folderPath + kStageFolder).c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW((folderPath + kBackupFolder).c_str()) == INVALID_FILE_ATTRIBUTES)
        return kRecoveryNone;

    TransactionLock lock;
    if (!lock.acquired()) {
        common::log(fn, __LINE__, L"an install of %s is under way: left to it", folderPath.c_str());
        return kRecoveryBusy;
    }
    InstallTransaction transaction(folderPath);
    const utility::GuardedFolder& folder = transaction.folder_;
    if (!folder.valid())
        return kRecoveryFailed;
    // A journal never renamed into place: nothing had moved yet.
    folder.removeFile(std::wstring(kJournalFile) + L".tmp");
    const utility::GuardedFolder::Kind journal = folder.kind(kJournalFile);
    if (journal == utility::GuardedFolder::kMissing) {
        // A stage no journal names never moved; backups no journal names are
        // what an earlier clean-up could not remove (a program still ran).
        common::log(fn, __LINE__, L"removing what an earlier change of %s left", folderPath.c_str());
        transaction.folder_.setWait(kCleanUpWaitMs);
        transaction.discardStage();
        transaction.folder_.removeTree(kBackupFolder);
        return kRecoveryNone;
    }

    JournalState state = kJournalCommit;
    if (journal != utility::GuardedFolder::kFile || !readJournal(folder, state, transaction.entries_) ||
        !namesOnlyOurFolders(folder, transaction.entries_)) {
        common::log(fn, __LINE__, L"the journal of %s is not the installer's: nothing moves", folderPath.c_str());
        setJournalAside(folder);
        transaction.discardStage();
        return kRecoveryRefused;
    }
    RecoveryResult result = kRecoveryFailed;
    if (state == kJournalCommit) {
        bool finished = true;
        for (const JournalEntry& entry : transaction.entries_) {
            if (!transaction.finishEntry(entry)) {
                finished = false;
                break;
            }
            stepDone();
        }
        if (finished) {
            transaction.finish();
            common::log(fn, __LINE__, L"finished the interrupted update of %s", folderPath.c_str());
            result = kRecoveryFinished;
        }
    }
    if (result != kRecoveryFinished) {
        if (transaction.rollback()) {
            common::log(fn, __LINE__, L"rolled back the interrupted update of %s", folderPath.c_str());
            result = kRecoveryRolledBack;
        } else {
            common::log(fn, __LINE__,
                        L"the interrupted update of %s is unfinished lastError = %d: the next run "
                        L"carries it on",
                        folderPath.c_str(), static_cast<int>(transaction.lastError()));
        }
    }
    if (replacedLoadedModule)
        *replacedLoadedModule = transaction.replacedLoadedModule();
    return result;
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
