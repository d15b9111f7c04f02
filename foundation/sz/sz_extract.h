// 7z extraction: a whole archive into a folder (with progress, cancellation,
// CRC checks and one result code), or item by item into memory.
// Every call is self-contained and may run on any thread; callbacks are
// invoked on the calling thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Result of an extraction: 0 for success, else one of 1000..1019.
typedef int32_t SzResultCode;

enum {
    kSzOk = 0,
    kSzErrorOther = 1000,        // any other LZMA SDK error
    kSzErrorData = 1001,         // corrupt data
    kSzErrorMem = 1002,          // out of memory (also a folder larger than 4 GiB)
    kSzErrorUnsupported = 1003,  // unsupported method (PPMd, encryption, ...)
    kSzErrorParam = 1004,        // bad parameter
    kSzErrorCrc = 1005,          // CRC mismatch
    kSzErrorInputEof = 1006,     // input ended early
    kSzErrorOutputEof = 1007,    // output ended early (a short write)
    kSzErrorRead = 1008,         // read error
    kSzErrorWrite = 1009,        // write error
    kSzErrorProgress = 1010,     // progress error
    kSzErrorFail = 1011,         // failure
    kSzErrorThread = 1012,       // thread error
    kSzErrorArchive = 1013,      // archive error
    kSzErrorNoArchive = 1014,    // not an archive
    kSzErrorOpenFile = 1015,     // the next output file could not be opened (or its name was refused)
    kSzErrorWriteFile = 1016,    // writing an output file failed
    kSzErrorCancelled = 1017,    // the callback asked to stop
    kSzErrorDiskFull = 1018,     // creating or writing an output file failed for lack of space (112, 39)
    kSzErrorFileInUse = 1019,    // an output file, or the file it replaces, stayed in use by another program
                                 // (32, 33, 5) through the whole wait for it (utility::ufile::retryWhileInUse)
};

// Whether code says the archive itself is damaged: its bytes fail a check,
// end early, or do not form an archive this layer can read (1001, 1003,
// 1005, 1006, 1013, 1014). Only then is an archive worth fetching again;
// any other failure comes from the disk, the memory or a stop.
bool SzArchiveDamaged(SzResultCode code);

// Implemented by the caller of a folder extraction. Not owned by the layer.
class SzExtractCallback {
public:
    // Asked before every write to an output file, and now and then while
    // the extraction waits (for decoded bytes, for a file in use, for the
    // last files to be put in place); false stops the extraction (1017).
    virtual bool shouldContinue() = 0;
    // After every write: the current item, its index, the number of items,
    // the bytes written so far and the archive's whole unpacked size.
    virtual void onProcessing(const wchar_t* itemName, uint64_t itemIndex, uint64_t itemCount, uint64_t bytesDone,
                              uint64_t bytesTotal) = 0;
    // Once at the end of a folder extraction, with the last item handled.
    virtual void onResult(int32_t code, const wchar_t* itemName) = 0;

protected:
    ~SzExtractCallback() {}
};

// How a folder extraction may decode an LZMA2 stream made of independent
// blocks (7zz's "c=" block size): on up to `threads` threads, the decoder
// holding at most `memoryBudget` bytes at once. Fewer threads decode when
// the budget holds fewer blocks; with fewer than two, or a stream of one
// block, one thread decodes through a dictionary-sized window.
struct SzThreading {
    unsigned threads;
    uint64_t memoryBudget;
};

// Every processor of the process; a quarter of physical memory, at most
// 1 GiB (384 MiB in a 32-bit process).
SzThreading SzDefaultThreading();

// Receives each complete, CRC-checked file of an in-memory extraction.
typedef std::function<void(const std::wstring& itemName, const std::string& bytes)> SzItemCallback;

// Maps an LZMA SDK result (SZ_OK, SZ_ERROR_*) to a SzResultCode.
SzResultCode SzResultToCode(int sdkResult);

// Extracts an archive held in memory into targetDir (created when missing).
// callback may be null; when given, onResult is called exactly once.
// Items whose names would leave targetDir ("..", drive letters, leading
// separators, streams, device names) or exceed 259 characters stop the
// extraction with 1015; nothing is written outside targetDir.
// Files are written, and the callback called, on the calling thread only.
// With flushFiles, each whole file is flushed to the disk (FlushFileBuffers)
// before it is closed, on the thread that closes it; one that cannot be
// flushed fails the extraction at its item.
SzResultCode SzExtractToDir(const void* data, uint32_t size, const std::wstring& targetDir, SzExtractCallback* callback,
                            const SzThreading& threading = SzDefaultThreading(), bool flushFiles = false);

// Extracts the archive file at archivePath into targetDir. callback may be null.
SzResultCode SzExtractFileToDir(const std::wstring& archivePath, const std::wstring& targetDir,
                                SzExtractCallback* callback, const SzThreading& threading = SzDefaultThreading());

// The sum of the sizes of an archive's files, read from its database (no
// data is decoded) into *bytes. Result: 0, or 1000..1014 when the archive
// cannot be read.
SzResultCode SzArchiveUnpackedSize(const void* data, uint32_t size, uint64_t* bytes);

// One item of an archive as its database lists it: what the publisher put
// in the archive, to tell its files from others found beside them.
struct SzArchiveItem {
    std::wstring path;  // below the target folder, as an extraction names it (SzItemRelativePath)
    bool isFolder;
    uint64_t size;
    bool hasCrc;
    uint32_t crc;
};

// The items of the archive file at archivePath whose names an extraction
// writes, read from its database (no data is decoded). Result: 0, or
// 1000..1014 when the archive cannot be read.
SzResultCode SzListArchive(const std::wstring& archivePath, std::vector<SzArchiveItem>& items);

// Whether an open file, read from its start, holds a file item's bytes: its
// size and, when it has bytes, its CRC (an item without a CRC then never
// matches). False also when the file cannot be read (logged).
bool SzFileHoldsItem(HANDLE file, const SzArchiveItem& item);

// Hands every non-empty file of an archive held in memory to onItem, in
// archive order, with its name as stored ('/' between folders, e.g.
// "img/logo.png"). Folders and empty files are skipped. No progress, no
// cancellation. Result: 0 or 1000..1014 (1005 for a file whose CRC fails).
SzResultCode SzExtractInMemory(const void* data, uint32_t size, const SzItemCallback& onItem);
