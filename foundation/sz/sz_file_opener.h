// Opens a folder extraction's output files ahead of the thread that writes
// them and closes them behind it, on threads of its own, so that the writer
// is left with the writes. Opening and closing a file cost more than
// writing most files (round trips to the server under Wine, the scanner's
// turn on Windows); here they overlap with the decoding and in part with
// each other.
//
// Several threads open the files. One thread then readies each handle for
// writing, in item order: under Wine a handle's first use fetches its file
// descriptor from the server under a process-wide lock, which one thread
// takes quickly and eight threads take slowly, each in turn. One thread
// closes the files the writer is done with.
//
// Program images (.exe, .dll, .sys, .ocx, .cpl, .drv, .scr) are written
// under a part name of their own in the same folder (SzPartPath) and put in
// place under their real name only once written whole and closed
// (SzPutInPlace, on the closing thread): a process ended in the middle of an
// extraction leaves no empty or cut program, and a program being replaced
// keeps its old bytes until the new ones are complete (Windows opens no
// loaded image for writing). Other files are written under their own
// name (renaming each costs too much under Wine): they are opened without
// truncating what is there, and the writer empties a file with bytes in it
// when it takes it. When the extraction ends, every file opened ahead that
// the writer never took is closed, and its part, or the file when this
// extraction made it, removed. Every file is made, opened, renamed and
// removed through its folder's handle (SzFolderMaker): nothing follows a
// link planted below the target folder. Every rename and delete waits out a
// file that another program holds (utility::ufile::retryWhileInUse), unless
// the caller asked to stop.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_in_use.h"
#include "foundation/scoped_handle.h"
#include "foundation/sz/sz_folder_maker.h"
#include "foundation/sz/sz_sync.h"

// Whether path names a file that Windows loads as a program image.
bool SzIsProgramImage(const std::wstring& path);
// The name item index of an extraction is written under until it is whole:
// for a program image "<path>.zul~<index>" beside it (the index keeps two
// items of one path apart), else path itself.
std::wstring SzPartPath(const std::wstring& path, size_t index);
// Removes the files "<path>.zul~<digits>" beside path: parts of the
// program or library at path that an extraction ended mid-way left, and
// that one of another index never writes over. One search of the folder;
// nothing else is touched, and a part that is a link stays (logged).
// Failures are logged; the number removed.
unsigned SzRemoveStaleParts(SzFolderMaker& folders, const std::wstring& path, const utility::ufile::StopCheck& stop);
// Removes a file this extraction made (a part, a file opened ahead), a file
// in use waited for unless stop says so. A failure is logged; false.
bool SzRemoveFile(SzFolderMaker& folders, const std::wstring& path, const utility::ufile::StopCheck& stop);
// Renames a written and closed part to path, replacing a file there, when
// the part is still the file written (written: its index before it was
// closed). A file in use (a program that is ending, a scanner) is waited
// for unless stop says so. On failure the part is removed (unless it is not
// the file written), a file at path stays as it was, and the error is
// logged and left in GetLastError() (ERROR_CANCELLED after a stop); false.
bool SzPutInPlace(SzFolderMaker& folders, const std::wstring& part, const std::wstring& path, ULONGLONG written,
                  const utility::ufile::StopCheck& stop);

class SzFileOpener {
public:
    // How many items the openers may run ahead of the writer: more than
    // they open while the writer writes a large file, and few enough that a
    // stop takes back what they opened well within its second (some 0.1 s
    // under emulated 32-bit Wine).
    static constexpr size_t kAhead = 1024;


    explicit SzFileOpener(SzFolderMaker& folders) : folders_(folders) {}
    ~SzFileOpener() { end(); }
    SzFileOpener(const SzFileOpener&) = delete;
    SzFileOpener& operator=(const SzFileOpener&) = delete;

    // What the openers do for an item.
    enum Kind { kSkip, kFolder, kFile };
    struct Item {
        Kind kind;
        std::wstring path;
    };

    // Makes the folders and opens the files of items, in item order, on up
    // to `threads` threads, and starts the readying and closing threads.
    // With flushFiles the closing thread flushes each whole file to the disk
    // before it closes it. False when no thread could start: the writer then
    // opens its files itself.
    bool start(const std::vector<Item>& items, unsigned threads, bool flushFiles);
    bool started() const { return !openers_.empty(); }
    struct Opened {
        HANDLE file;   // INVALID_HANDLE_VALUE when the open failed
        bool hasData;  // a file was there with bytes in it
    };
    // Writer: waits for item index's folder or file, and returns the
    // handle of the file (SzPartPath), which the caller then owns. Items
    // are taken in order; taking one lets the openers go on. A folder comes
    // with no handle, and so does any item once broken() is true.
    Opened take(size_t index);
    // True once an exception ended an opening thread: the extraction
    // cannot go on as planned and fails (out of memory).
    bool broken() const { return broken_; }
    // Writer: closes the part of item index (whose real name is path) on
    // the closing thread, then puts it in place when keep is true (the file
    // is whole) or removes it.
    void close(HANDLE file, const std::wstring& path, size_t index, bool keep);
    // Stops opening, undoes what was opened ahead and never taken, and
    // returns once every handle given out or opened here is closed and
    // every whole file is in place. stop is the caller's, asked on this
    // thread now and while it waits for the closing thread: once it says
    // so, no wait for a file in use goes on (such a file keeps its old
    // bytes; a part left is removed by the next extraction that ends well).
    void end(const utility::ufile::StopCheck& stop = utility::ufile::StopCheck());
    // A whole file could not be put in place (logged); read after end().
    bool failed() const { return failed_; }
    // The item of the first such file, and the Windows error that failed
    // it (ERROR_SUCCESS when it is not known, ERROR_CANCELLED after a stop).
    size_t failedIndex() const { return failedIndex_; }
    DWORD failedError() const { return failedError_; }

private:
    // An item goes from kWaiting to kOpened (by an opener) to kReady (by
    // the readying thread); the writer takes it when ready. The stage is the
    // handshake: a slot's other fields are written before its stage is
    // stored and read after it is loaded (both sequentially consistent, so
    // release and acquire), and only by the thread whose turn the stage
    // says it is. toClose_ and givenBack_ pair the same way.
    enum Stage { kWaiting, kOpened, kReady };
    struct Slot {
        utility::ScopedHandle file;
        bool created = false;
        bool hasData = false;
        std::atomic<int> stage{kWaiting};
    };
    void openAhead();
    void readyAhead();
    void closeBehind();
    // Keeps the first whole file that could not be put in place.
    void noteFailure(size_t index, DWORD error);
    void undoAhead();
    void runGuarded(void (SzFileOpener::*work)());
    bool startThread(std::thread& thread, void (SzFileOpener::*work)());

    SzFolderMaker& folders_;
    const std::vector<Item>* items_ = nullptr;
    std::unique_ptr<Slot[]> slots_;
    size_t count_ = 0;
    std::vector<std::thread> openers_;
    std::thread readier_;
    std::thread closer_;

    std::atomic<size_t> next_{0};   // the next item an opener takes
    std::atomic<size_t> taken_{0};  // items the writer is done with
    std::atomic<bool> ending_{false};
    // The caller asked to stop (set by end() on the writer's thread): the
    // closer's waits for files in use end.
    std::atomic<bool> stopped_{false};
    SzWaitPoint room_;    // openers: the writer took items
    SzWaitPoint opened_;  // readier: an item was opened
    SzWaitPoint ready_;   // writer: an item was readied

    // Files the writer gave back, closed in order; one per file item at
    // most.
    struct Closing {
        HANDLE file;
        std::wstring path;
        size_t index;
        bool keep;
    };
    std::unique_ptr<Closing[]> toClose_;
    std::atomic<size_t> givenBack_{0};
    SzWaitPoint givenBackPoint_;  // closer: the writer gave a handle back
    std::atomic<bool> closerDone_{false};
    SzWaitPoint closerDonePoint_;  // end(): the closer returned
    std::atomic<bool> failed_{false};
    std::atomic<size_t> failedIndex_{0};
    std::atomic<DWORD> failedError_{ERROR_SUCCESS};
    std::atomic<bool> broken_{false};
    bool flushFiles_ = false;  // set before the threads start
};
