#include "foundation/sz/sz_file_opener.h"

#include "foundation/log.h"
#include "foundation/sz/sz_fault.h"

namespace {
const wchar_t kPartMark[] = L".zul~";
// The kinds of file that Windows loads as program images, and so will not
// let anyone open for writing while one is loaded.
const wchar_t* const kProgramImages[] = {L".exe", L".dll", L".sys", L".ocx", L".cpl", L".drv", L".scr"};
// How often end() asks the caller's stop while the closing thread works.
const DWORD kStopPollMs = 20;
}  // namespace

bool SzIsProgramImage(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) {
        return false;
    }
    for (const wchar_t* kind : kProgramImages) {
        if (_wcsicmp(path.c_str() + dot, kind) == 0) {
            return true;
        }
    }
    return false;
}

std::wstring SzPartPath(const std::wstring& path, size_t index)
{
    return SzIsProgramImage(path) ? path + kPartMark + std::to_wstring(index) : path;
}

unsigned SzRemoveStaleParts(SzFolderMaker& folders, const std::wstring& path, const utility::ufile::StopCheck& stop)
{
    const size_t nameAt = path.rfind(L'\\') + 1;  // npos + 1 == 0: no folder
    const std::wstring stem = path.substr(nameAt) + kPartMark;
    std::vector<std::wstring> parts;
    WIN32_FIND_DATAW data;
    {
        utility::ScopedFind find(FindFirstFileW((path + kPartMark + L"*").c_str(), &data));
        if (!find.valid()) {
            return 0;
        }
        // The search also matches short names and any suffix: only
        // "<name>.zul~<digits>" is a part.
        do {
            const std::wstring name = data.cFileName;
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() > stem.size() &&
                _wcsnicmp(name.c_str(), stem.c_str(), stem.size()) == 0 &&
                name.find_first_not_of(L"0123456789", stem.size()) == std::wstring::npos) {
                parts.push_back(path.substr(0, nameAt) + name);
            }
        } while (FindNextFileW(find.get(), &data));
    }
    unsigned removed = 0;
    for (const std::wstring& part : parts) {
        removed += SzRemoveFile(folders, part, stop) ? 1 : 0;
    }
    return removed;
}

bool SzRemoveFile(SzFolderMaker& folders, const std::wstring& path, const utility::ufile::StopCheck& stop)
{
    if (utility::ufile::retryWhileInUse(
            path, [&] { return folders.removeFile(path); }, stop)) {
        return true;
    }
    const DWORD err = GetLastError();
    common::log("SzRemoveFile", __LINE__, L"cannot remove %s lastError = %d", path.c_str(), err);
    SetLastError(err);
    return false;
}

bool SzPutInPlace(SzFolderMaker& folders, const std::wstring& part, const std::wstring& path, ULONGLONG written,
                  const utility::ufile::StopCheck& stop)
{
    SzPassSlowPutInPlace(stop);
    utility::ScopedHandle file;
    // The name that is held is the one being replaced when there is one (a
    // look at the name only: nothing is opened or changed through it).
    const std::wstring& named = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? path : part;
    if (utility::ufile::retryWhileInUse(
            named,
            [&] {
                file = folders.openWritten(part, written);
                return file.valid() && folders.rename(file.get(), path);
            },
            stop)) {
        return true;
    }
    const DWORD err = GetLastError();
    common::log("SzPutInPlace", __LINE__, L"cannot replace %s lastError = %d", path.c_str(), err);
    // Only the file written goes; a part swapped for another file stays.
    if (file.valid()) {
        utility::setDeleteOnClose(file.get());
    }
    SetLastError(err);
    return false;
}

bool SzFileOpener::startThread(std::thread& thread, void (SzFileOpener::*work)())
{
    try {
        thread = std::thread(&SzFileOpener::runGuarded, this, work);
        return true;
    } catch (const std::exception&) {
        common::log("SzFileOpener::start", __LINE__, L"a thread did not start, lastError = %d",
                    static_cast<int>(GetLastError()));
        return false;
    }
}

// An exception (a path that could not be copied, a folder set that could not
// grow) ends the openers and the readier and wakes the writer, which then
// fails the extraction; the closer goes on closing what is given back.
void SzFileOpener::runGuarded(void (SzFileOpener::*work)())
{
    try {
        (this->*work)();
    } catch (...) {
        SzNoteException("SzFileOpener", __LINE__);
        broken_ = true;
        room_.wake();
        opened_.wake();
        ready_.wake();
    }
}

bool SzFileOpener::start(const std::vector<Item>& items, unsigned threads, bool flushFiles)
{
    flushFiles_ = flushFiles;
    items_ = &items;
    count_ = items.size();
    slots_.reset(new Slot[count_]);
    toClose_.reset(new Closing[count_]);
    if (!startThread(closer_, &SzFileOpener::closeBehind) || !startThread(readier_, &SzFileOpener::readyAhead)) {
        end();
        return false;
    }
    for (unsigned i = 0; i < threads; i++) {
        std::thread opener;
        if (!startThread(opener, &SzFileOpener::openAhead)) {
            break;
        }
        openers_.push_back(std::move(opener));
    }
    if (openers_.empty()) {
        end();
        return false;
    }
    return true;
}

void SzFileOpener::openAhead()
{
    for (;;) {
        const size_t index = next_++;
        if (index >= count_) {
            return;
        }
        room_.wait([this, index] { return ending_ || broken_ || index < taken_ + kAhead; });
        if (ending_ || broken_) {
            return;
        }
        SzPassFaultPoint(SzFaultPoint::kOpenerThread);
        const Item& item = (*items_)[index];
        Slot& slot = slots_[index];
        if (item.kind == kFolder) {
            folders_.make(item.path, false);
        } else if (item.kind == kFile && folders_.make(item.path.substr(0, item.path.rfind(L'\\')), false)) {
            // With DELETE, so that undoAhead can let a file it made go as
            // it closes (a program that reads it meanwhile must share its
            // deletion, as scanners do). A file there that cannot be
            // replaced gets no part: the writer then fails at it. A part
            // left by an extraction that was cut off is ours to empty.
            const std::wstring part = SzPartPath(item.path, index);
            if (part == item.path || folders_.replaceable(item.path)) {
                bool existed = false;
                slot.file = folders_.openFile(part, existed);
                slot.created = slot.file.valid() && !existed;
            }
        }
        slot.stage = kOpened;
        opened_.wake();
    }
}

void SzFileOpener::readyAhead()
{
    for (size_t index = 0; index < count_; index++) {
        Slot& slot = slots_[index];
        opened_.wait([this, &slot] { return ending_ || broken_ || slot.stage == kOpened; });
        if (ending_ || broken_) {
            return;
        }
        // The size tells whether the writer must empty the file; asking it
        // also readies the handle for writing.
        LARGE_INTEGER size = {};
        if (slot.file.valid() && GetFileSizeEx(slot.file.get(), &size)) {
            slot.hasData = size.QuadPart != 0;
        }
        slot.stage = kReady;
        ready_.wake();
    }
}

SzFileOpener::Opened SzFileOpener::take(size_t index)
{
    // The writer is here: the openers may go up to kAhead items beyond.
    taken_ = index;
    room_.wake();
    Slot& slot = slots_[index];
    ready_.wait([this, &slot] { return broken_ || slot.stage == kReady; });
    if (broken_) {
        // Left in its slot for end() to undo.
        return {INVALID_HANDLE_VALUE, false};
    }
    Opened opened = {slot.file.valid() ? slot.file.release() : INVALID_HANDLE_VALUE, slot.hasData};
    taken_ = index + 1;
    room_.wake();
    return opened;
}

void SzFileOpener::close(HANDLE file, const std::wstring& path, size_t index, bool keep)
{
    const size_t given = givenBack_;
    if (given >= count_) {
        // Never for one close per file item; the file then stays a part.
        common::log("SzFileOpener::close", __LINE__, L"more files closed than items: %s not put in place",
                    path.c_str());
        CloseHandle(file);
        noteFailure(index, ERROR_SUCCESS);
        return;
    }
    toClose_[given] = Closing{file, path, index, keep};
    givenBack_ = given + 1;
    givenBackPoint_.wake();
}

// Once the extraction ends, the files given back before it are closed and
// put in place, and the thread returns.
void SzFileOpener::closeBehind()
{
    // However the thread leaves (an exception included), end() hears of it.
    struct Done {
        SzFileOpener& opener;
        ~Done()
        {
            opener.closerDone_ = true;
            opener.closerDonePoint_.wake();
        }
    } done{*this};
    const utility::ufile::StopCheck stop = [this] { return stopped_.load(); };
    for (size_t closed = 0;; closed++) {
        givenBackPoint_.wait([this, closed] { return closed < givenBack_ || ending_; });
        if (closed >= givenBack_) {
            return;
        }
        Closing& closing = toClose_[closed];
        const std::wstring part = SzPartPath(closing.path, closing.index);
        if (flushFiles_ && closing.keep && !SzFlushFileBuffers(closing.file)) {
            DWORD err = GetLastError();
            common::log("SzFileOpener::closeBehind", __LINE__, L"cannot flush %s lastError = %d", closing.path.c_str(),
                        err);
            closing.keep = false;
            noteFailure(closing.index, err);
        }
        // Once closed, the part is known again by its identity: only the
        // file written is put in place.
        ULONGLONG written = 0;
        if (part != closing.path && closing.keep && !utility::fileIndexOf(closing.file, written)) {
            DWORD err = GetLastError();
            common::log("SzFileOpener::closeBehind", __LINE__, L"cannot identify %s lastError = %d",
                        closing.path.c_str(), err);
            closing.keep = false;
            noteFailure(closing.index, err);
        }
        // A close may write what the system still held, and fail doing so.
        if (!CloseHandle(closing.file) && closing.keep) {
            DWORD err = GetLastError();
            common::log("SzFileOpener::closeBehind", __LINE__, L"cannot close %s lastError = %d", closing.path.c_str(),
                        err);
            closing.keep = false;
            noteFailure(closing.index, err);
        }
        if (part == closing.path) {
            // Written under its own name.
        } else if (!closing.keep) {
            SzRemoveFile(folders_, part, stop);
        } else if (!SzPutInPlace(folders_, part, closing.path, written, stop)) {
            noteFailure(closing.index, GetLastError());
        }
        closing.path = std::wstring();
    }
}

void SzFileOpener::noteFailure(size_t index, DWORD error)
{
    if (!failed_) {
        failedIndex_ = index;
        failedError_ = error;
        failed_ = true;
    }
}

// A file the writer never took goes as it closes when this extraction made
// it, and a part always; one that was there is closed untouched. Up to
// kAhead may be waiting when a stop comes, which gives the job a second:
// marked for deletion through the handle held (opened through its folder
// and checked), a file goes without being opened again by its name, for a
// quarter of the cost of a delete by name under Wine. No other program can
// hold it without sharing its deletion (it is open here with DELETE), so
// nothing is waited for.
void SzFileOpener::undoAhead()
{
    unsigned removed = 0;
    for (size_t i = taken_; i < count_; i++) {
        Slot& slot = slots_[i];
        if (!slot.file.valid()) {
            continue;
        }
        const std::wstring part = SzPartPath((*items_)[i].path, i);
        if (slot.created || part != (*items_)[i].path) {
            if (utility::setDeleteOnClose(slot.file.get())) {
                removed++;
            } else {
                const DWORD err = GetLastError();
                common::log("SzFileOpener::end", __LINE__, L"cannot remove %s lastError = %d", part.c_str(), err);
            }
        }
        slot.file.reset();
    }
    if (removed != 0) {
        common::log("SzFileOpener::end", __LINE__, L"%u files opened ahead of the writer removed", removed);
    }
}

void SzFileOpener::end(const utility::ufile::StopCheck& stop)
{
    if (stop && stop()) {
        stopped_ = true;
    }
    ending_ = true;
    room_.wake();
    opened_.wake();
    ready_.wake();
    givenBackPoint_.wake();
    for (std::thread& opener : openers_) {
        opener.join();
    }
    openers_.clear();
    if (readier_.joinable()) {
        readier_.join();
    }
    if (slots_) {
        undoAhead();
    }
    if (closer_.joinable()) {
        // The closer may be waiting for a file in use: the caller's stop,
        // asked here on its own thread, is handed to it through stopped_.
        while (!closerDonePoint_.waitFor([this] { return closerDone_.load(); }, kStopPollMs)) {
            if (!stopped_ && stop && stop()) {
                stopped_ = true;
            }
        }
        closer_.join();
    }
}
