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
// Programs and libraries (.exe, .dll) are written under a part name of
// their own in the same folder (SzPartPath) and put in place under their
// real name only once written whole and closed (SzPutInPlace, on the
// closing thread): a process ended in the middle of an extraction leaves no
// empty or cut program, and a program being replaced keeps its old bytes
// until the new ones are complete. Other files are written under their own
// name (renaming each costs too much under Wine): they are opened without
// truncating what is there, and the writer empties a file with bytes in it
// when it takes it. When the extraction ends, every file opened ahead that
// the writer never took is closed, and its part, or the file when this
// extraction made it, removed. Every file is made, opened, renamed and
// removed through its folder's handle (SzFolderMaker): nothing follows a
// link planted below the target folder.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/scoped_handle.h"
#include "foundation/sz/sz_folder_maker.h"
#include "foundation/sz/sz_sync.h"

// Whether path names a file that Windows loads as a program image.
bool SzIsProgramImage(const std::wstring& path);
// The name item index of an extraction is written under until it is whole:
// for a program or a library "<path>.zul~<index>" beside it (the index keeps
// two items of one path apart), else path itself.
std::wstring SzPartPath(const std::wstring& path, size_t index);
// Removes the files "<path>.zul~<digits>" beside path: parts of the
// program or library at path that an extraction ended mid-way left, and
// that one of another index never writes over. One search of the folder;
// nothing else is touched, and a part that is a link stays (logged).
// Failures are logged; the number removed.
unsigned SzRemoveStaleParts(SzFolderMaker& folders, const std::wstring& path);
// Renames a written and closed part to path, replacing a file there, when
// the part is still the file written (written: its index before it was
// closed). A file in use (a program that is ending, a scanner) is waited
// for a while, unless giveUp is or becomes true (a stopped extraction). On
// failure the part is removed (unless it is not the file written), a file
// at path stays as it was, and the error is logged; false.
bool SzPutInPlace(SzFolderMaker& folders, const std::wstring& part, const std::wstring& path, ULONGLONG written,
                  const std::atomic<bool>* giveUp = nullptr);

class SzFileOpener {
public:
    // How many items the openers may run ahead of the writer.
    static constexpr size_t kAhead = 4096;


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
    // every whole file is in place. An abandoned extraction (stopped or
    // failed) waits for no file in use: such a file keeps its old bytes.
    void end(bool abandoned = false);
    // A whole file could not be put in place (logged); read after end().
    bool failed() const { return failed_; }
    // The item of the first such file, and the Windows error that failed
    // it (ERROR_SUCCESS when it is not known).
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
    std::atomic<bool> abandoned_{false};  // set before ending_, read by the closer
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
    std::atomic<bool> failed_{false};
    std::atomic<size_t> failedIndex_{0};
    std::atomic<DWORD> failedError_{ERROR_SUCCESS};
    std::atomic<bool> broken_{false};
    bool flushFiles_ = false;  // set before the threads start
};
