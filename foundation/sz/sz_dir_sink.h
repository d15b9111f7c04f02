// The output side of a folder extraction: creates folders and files below
// the target folder and writes the decoded bytes into them, checking each
// file's CRC and reporting progress to the caller's callback.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "7z.h"
#include "foundation/scoped_handle.h"
#include "foundation/sz/sz_extract.h"
#include "foundation/sz/sz_extract_all.h"
#include "foundation/sz/sz_fault.h"
#include "foundation/sz/sz_file_opener.h"
#include "foundation/sz/sz_folder_maker.h"
#include "foundation/sz/sz_item_path.h"

// Owns the output file being written (under the name SzPartPath gives).
class SzOutFile {
public:
    // Creates the file at path, or opens and empties the one there once it
    // passed the checks of folders; false with the error in GetLastError().
    bool create(SzFolderMaker& folders, const std::wstring& path);
    // Takes a file opened elsewhere.
    void adopt(HANDLE file) { handle_.reset(file); }
    // Cuts the file to nothing; false with the error in GetLastError().
    bool empty() { return SetEndOfFile(handle_.get()) != FALSE; }
    // Flushes what was written to the disk; false with the error in GetLastError().
    bool flush() { return SzFlushFileBuffers(handle_.get()); }
    // Writes all bytes; false with the error in GetLastError().
    bool write(const Byte* data, size_t size);
    HANDLE release() { return handle_.release(); }
    // Which file it is (utility::fileIndexOf); false with the error in GetLastError().
    bool index(ULONGLONG& index) const { return utility::fileIndexOf(handle_.get(), index); }
    // Closes the file; false with the error in GetLastError() (a close may
    // write what the system still held).
    bool close();
    bool isOpen() const { return handle_.valid(); }

private:
    utility::ScopedHandle handle_;
};

// Writes on the thread that calls it; with openers, that many threads open
// the files ahead of it and one closes them behind it. Each file is written
// under the name SzPartPath gives, and a part put in place once whole
// (sz_file_opener.h).
class SzDirSink : public SzOutSink {
public:
    // flushFiles: each whole file is flushed to the disk before it closes.
    SzDirSink(const std::wstring& targetDir, SzExtractCallback* callback, unsigned openers, bool flushFiles);
    ~SzDirSink() { end(SZ_ERROR_FAIL); }
    SzDirSink(const SzDirSink&) = delete;
    SzDirSink& operator=(const SzDirSink&) = delete;

    void attach(const CSzArEx* db) override;
    size_t write(const Byte* data, size_t size) override;
    SRes finish() override;
    // Asks the callback, as before a write.
    bool keepGoing() override;
    // Closes every file. An extraction that did not reach its last item
    // also removes the files and folders opened ahead of the writer; one
    // that went well removes the parts that earlier ones cut off left of its
    // programs and libraries (SzRemoveStaleParts).
    void end(SRes result) override;

    // 0, or 1005, 1015, 1016, 1017, 1018, 1019: the first error wins.
    SzResultCode errorCode() const { return errorCode_; }
    // The last item handled.
    const wchar_t* itemName() const { return itemName_; }

private:
    bool openNextFile();
    bool openFile(UInt32 index, const std::wstring& path);
    // Makes the part of the file at path (item index) to write.
    bool createFile(const std::wstring& path, UInt32 index);
    bool takeFolder(UInt32 index, const std::wstring& path);
    // Closes the open file; puts it in place when whole, else removes its
    // part. Without openers here, a failure to put it in place fails the
    // extraction.
    void closeFile(bool whole);
    bool itemPath(UInt32 index, std::wstring& path);
    // The item's path below the target folder, without a word in the log.
    bool safePath(UInt32 index, std::vector<UInt16>& name, std::wstring& path) const;
    bool foldersReady();
    bool makeFolder(const std::wstring& path);
    // What the openers do: every folder item, and every file item but for
    // refused names and the second of two items with the same path.
    void planOpening();
    void fail(SzResultCode code);
    // A write, flush or close of an output file failed with err: 1018 for
    // lack of space, else 1016.
    void failWriting(DWORD err);
    // Creating an output file or putting it in place failed with err: 1018
    // for lack of space, 1019 for a file still in use after its wait, 1017
    // after a stop, else 1015.
    void failPlacing(DWORD err);
    // The caller's stop for the waits for files in use (asked on this
    // thread only): the callback said not to go on.
    utility::ufile::StopCheck stopCheck();
    void removeStaleParts();

    SzResultCode errorCode_ = 0;
    const CSzArEx* db_ = nullptr;
    wchar_t itemName_[kSzItemNameChars];
    UInt32 itemIndex_ = 0;
    UInt64 bytesWritten_ = 0;
    UInt64 bytesLeft_ = 0;
    SzOutFile file_;
    std::wstring filePath_;  // the open file's real name
    UInt32 fileIndex_ = 0;   // and its item
    UInt32 crc_ = 0;
    UInt32 expectedCrc_ = 0;
    SzExtractCallback* callback_;
    std::wstring targetDir_;

    UInt64 totalBytes_ = 0;
    SzFolderMaker folders_;
    bool foldersTried_ = false;
    bool foldersMade_ = false;
    unsigned openers_;
    bool flushFiles_;
    std::vector<SzFileOpener::Item> plan_;
    SzFileOpener opener_;
    bool ended_ = false;
};
