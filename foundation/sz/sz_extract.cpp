/*
 * Extracts 7z archives by reading the SDK's database through a look-ahead buffer, then decoding
 * every folder in order into an SzOutSink: either directly on the calling thread, or with a helper
 * thread decoding into a block queue that the calling thread drains into the sink. The sink is
 * attached before decoding, finished only when decoding succeeds, and ended exactly once on every
 * path, including an exception. The public entry points wrap memory or file input, prefer the
 * sink's own error code over the SDK result, and call the callback's onResult. Listing and size
 * queries read only the database, and SzFileHoldsItem checks an existing file against an item's
 * size and CRC.
 */
#include "foundation/sz/sz_extract.h"

#include <windows.h>

#include <cstdlib>
#include <thread>

#include "7z.h"
#include "7zCrc.h"
#include "foundation/log.h"
#include "foundation/sz/sz_block_queue.h"
#include "foundation/sz/sz_budget_alloc.h"
#include "foundation/sz/sz_crc.h"
#include "foundation/sz/sz_dir_sink.h"
#include "foundation/sz/sz_extract_all.h"
#include "foundation/sz/sz_fault.h"
#include "foundation/sz/sz_folder_decoder.h"
#include "foundation/sz/sz_item_path.h"
#include "foundation/sz/sz_mem_sink.h"
#include "foundation/sz/sz_streams.h"

namespace {

// The look-ahead reader's buffer.
const size_t kLookBufSize = 1 << 20;
// At most this many threads open output files ahead of the writer. With one
// more thread readying what they open, two keep well ahead of it; more only
// crowd the folders they create files in, and the decoder threads.
const unsigned kOpeners = 2;

// Called both before opening an archive and before checking a file's CRC, because SzFileHoldsItem
// never opens an archive.
void buildCrcTable()
{
    // Thread-safe once: the table is filled before any caller uses it.
    static const bool built = (CrcGenerateTable(), true);
    (void)built;
}

// Owns what SzExtractAll allocates around the SDK's database.
class SzArchive {
public:
    // Initialising here lets the destructor call SzArEx_Free even when opening failed part way.
    SzArchive() { SzArEx_Init(&db); }
    ~SzArchive()
    {
        // free of a null pointer does nothing, so buffers that were never allocated need no check.
        SzArEx_Free(&db, &kSzHeapAlloc);
        free(lookBuf);
        free(folderBuf);
    }
    SzArchive(const SzArchive&) = delete;
    SzArchive& operator=(const SzArchive&) = delete;

    CSzArEx db;
    Byte* lookBuf = nullptr;
    Byte* folderBuf = nullptr;
    // Capacity of folderBuf, kept equal to 0 whenever folderBuf is null or about to be replaced.
    size_t folderBufSize = 0;
};

// Decodes a folder the streaming decoder cannot stream into one buffer, kept
// across folders, and hands it to the sink at once.
SRes decodeBuffered(SzArchive& archive, UInt32 folderIndex, ILookInStream* look, SzOutSink* sink)
{
    const UInt64 unpackSize = SzAr_GetFolderUnpackSize(&archive.db.db, folderIndex);
    // The SDK decodes into a buffer of at most 4 GiB, and a 32-bit process has a smaller SIZE_MAX;
    // for example a 5 GiB folder returns SZ_ERROR_MEM, which maps to 1002.
    if (unpackSize > 0xFFFFFFFFu || unpackSize > static_cast<UInt64>(SIZE_MAX)) {
        common::log("SzExtractAll", __LINE__, L"folder %u too large to buffer: %I64u bytes", folderIndex, unpackSize);
        return SZ_ERROR_MEM;
    }
    const size_t size = static_cast<size_t>(unpackSize);
    // The buffer only grows: a 10 MB folder followed by a 4 MB one reuses the 10 MB buffer.
    if (size > archive.folderBufSize) {
        free(archive.folderBuf);
        // Cleared before malloc, so a failed allocation leaves a null buffer with size 0 for the
        // next folder and for the destructor.
        archive.folderBufSize = 0;
        archive.folderBuf = static_cast<Byte*>(malloc(size));
        if (!archive.folderBuf) {
            common::log("SzExtractAll", __LINE__, L"no memory to buffer folder %u (%I64u bytes)", folderIndex,
                        unpackSize);
            return SZ_ERROR_MEM;
        }
        archive.folderBufSize = size;
    }
    RINOK(SzAr_DecodeFolder(&archive.db.db, folderIndex, look, archive.db.dataPos, archive.folderBuf, size,
                            &kSzHeapAlloc))
    if (size != 0 && sink->write(archive.folderBuf, size) < size) {
        return SZ_ERROR_OUTPUT_EOF;
    }
    return SZ_OK;
}

// Every folder in order, each streamed when its chain allows, else buffered.
SRes decodeFolders(SzArchive& archive, ILookInStream* look, ISeekInStream* raw, SzOutSink* sink,
                   const SzThreading& threading)
{
    // One decoder serves every folder, so it can keep its state from one folder to the next.
    SzFolderDecoder decoder(&archive.db, look, raw, sink, threading);
    for (UInt32 i = 0; i < archive.db.db.NumFolders; i++) {
        SRes res = decoder.decode(i);
        // The buffered path is taken only when the result is unsupported and started() is false;
        // an unsupported result after started() is true is returned as a failure.
        if (res == SZ_ERROR_UNSUPPORTED && !decoder.started()) {
            common::log("SzExtractAll", __LINE__, L"folder %u is not streamed: decoding it into a buffer", i);
            res = decodeBuffered(archive, i, look, sink);
        }
        if (res != SZ_OK) {
            common::log("SzExtractAll", __LINE__, L"folder %u failed, SDK result %d", i, res);
            return res;
        }
    }
    return SZ_OK;
}

// The decoding thread's reader: once the writing side has stopped the queue,
// every further look or read fails. A folder decoded into a buffer hands
// nothing to the queue before its end, so this is where it learns to stop.
struct SzStoppableLook {
    // The callbacks receive &vt and turn it back into this struct through of(), which is valid
    // only while vt stays the first member.
    ILookInStream vt;  // first: the SDK hands &vt back to the callbacks
    ILookInStream* inner;
    SzBlockQueue* queue;

    SzStoppableLook(ILookInStream* innerStream, SzBlockQueue* stopQueue) : inner(innerStream), queue(stopQueue)
    {
        vt.Look = &look;
        vt.Skip = &skip;
        vt.Read = &read;
        vt.Seek = &seek;
    }

    static SzStoppableLook* of(ILookInStreamPtr p)
    {
        return reinterpret_cast<SzStoppableLook*>(const_cast<ILookInStream*>(p));
    }
    static SRes look(ILookInStreamPtr p, const void** buf, size_t* size)
    {
        SzStoppableLook* self = of(p);
        // Once stopped, a look returns no bytes and SZ_ERROR_PROGRESS, so the decoder ends with an
        // error instead of reading on.
        if (self->queue->stopped()) {
            *size = 0;
            return SZ_ERROR_PROGRESS;
        }
        return ILookInStream_Look(self->inner, buf, size);
    }
    // Only look and read check the stop; skip and seek pass straight to the inner stream.
    static SRes skip(ILookInStreamPtr p, size_t offset) { return ILookInStream_Skip(of(p)->inner, offset); }
    static SRes read(ILookInStreamPtr p, void* buf, size_t* size)
    {
        SzStoppableLook* self = of(p);
        if (self->queue->stopped()) {
            *size = 0;
            return SZ_ERROR_PROGRESS;
        }
        return ILookInStream_Read(self->inner, buf, size);
    }
    static SRes seek(ILookInStreamPtr p, Int64* pos, ESzSeek origin)
    {
        return ILookInStream_Seek(of(p)->inner, pos, origin);
    }
};

// Joins the decoding thread however the writing side leaves, telling it to
// stop first when the writing side did not drain the queue to its end.
class SzDecodingThread {
public:
    explicit SzDecodingThread(SzBlockQueue& queue) : queue_(queue) {}
    ~SzDecodingThread()
    {
        // The thread is still joinable only when the writing side left without joining it (an
        // early return or an exception). Stopping the queue first lets the decoding thread end,
        // and the join avoids std::terminate from destroying a joinable std::thread.
        if (thread_.joinable()) {
            queue_.stop();
            thread_.join();
        }
    }
    SzDecodingThread(const SzDecodingThread&) = delete;
    SzDecodingThread& operator=(const SzDecodingThread&) = delete;

    std::thread& thread() { return thread_; }

private:
    SzBlockQueue& queue_;
    std::thread thread_;
};

// The same on a helper thread, while this thread writes what it decoded.
SRes decodeFoldersPipelined(SzArchive& archive, ILookInStream* look, ISeekInStream* raw, SzOutSink* sink,
                            const SzThreading& threading)
{
    const SzThreading oneThread = {1, 0};
    // The queue's block count depends on the threads: with several, it is sized from the memory
    // budget, else kBlockCount.
    SzBlockQueue queue(threading.threads > 1 ? SzBlockQueue::manyThreadsBlockCount(threading.memoryBudget)
                                             : SzBlockQueue::kBlockCount);
    if (!queue.ready()) {
        // Without a queue, the folders are decoded synchronously straight into the sink on this
        // thread.
        return decodeFolders(archive, look, raw, sink, oneThread);
    }
    SRes decoded = SZ_OK;
    SzStoppableLook stoppable(look, &queue);
    // Declared after queue and stoppable, so it is destroyed first and the thread is joined while
    // both still exist; the lambda's references depend on that.
    SzDecodingThread decoding(queue);
    try {
        decoding.thread() = std::thread([&archive, &stoppable, raw, &queue, &decoded, &threading] {
            // The queue is closed however the decoding ends, so that the
            // writing side sees the end and the result instead of waiting.
            try {
                SzPassFaultPoint(SzFaultPoint::kDecodingThread);
                // The queue serves as the sink here, and the full threading is passed on, so the
                // folder decoder may still use its own threads.
                decoded = decodeFolders(archive, &stoppable.vt, raw, &queue, threading);
            } catch (...) {
                SzNoteException("SzExtractAll", __LINE__);
                decoded = SZ_ERROR_MEM;
            }
            queue.close();
        });
    } catch (const std::exception&) {
        common::log("SzExtractAll", __LINE__, L"no decoding thread, lastError = %d", static_cast<int>(GetLastError()));
        return decodeFolders(archive, look, raw, sink, oneThread);
    }
    // Runs on the calling thread, so the sink and its callback are only ever used here.
    SRes written = queue.drainInto(sink);
    // Joined explicitly on the normal path, so the destructor finds nothing to stop.
    decoding.thread().join();
    // A writing failure stops the queue, which makes the decoder fail with SZ_ERROR_PROGRESS;
    // returning the write result first reports the cause instead of that consequence.
    return written != SZ_OK ? written : decoded;
}

SzResultCode finishExtraction(const char* function, SRes res, SzResultCode sinkError)
{
    // The sink's code wins: a sink that recorded 1018 reports 1018 even when the SDK result alone
    // would map to a different code.
    SzResultCode code = sinkError != 0 ? sinkError : SzResultToCode(res);
    if (code != kSzOk) {
        common::log(function, __LINE__, L"extraction failed, result = %d (SDK result %d)", code, res);
    }
    return code;
}

SzResultCode extractToDir(const char* function, ISeekInStream* input, const std::wstring& targetDir,
                          SzExtractCallback* callback, const SzThreading& threading, bool flushFiles)
{
    // Files are opened ahead of the writer on a few threads when several
    // may run.
    const unsigned openers = threading.threads > 1 ? (threading.threads < kOpeners ? threading.threads : kOpeners) : 0;
    // Openers come from threads capped at kOpeners: 1 thread gives 0 openers, 2 or 8 threads give
    // 2.
    SzDirSink sink(targetDir, callback, openers, flushFiles);
    SRes res = SzExtractAll(input, &sink, true, threading);
    SzResultCode code = finishExtraction(function, res, sink.errorCode());
    // The single onResult call for this extraction; the earlier returns in the public functions
    // make their own.
    if (callback) {
        callback->onResult(code, sink.itemName());
    }
    return code;
}

// Reads the archive's database from input through look, whose buffer the
// archive owns. Returns an SDK result.
SRes openArchive(ISeekInStream* input, SzArchive& archive, CLookToRead2& look)
{
    buildCrcTable();
    // Owned by the archive and freed in its destructor, even when SzArEx_Open fails.
    archive.lookBuf = static_cast<Byte*>(malloc(kLookBufSize));
    if (!archive.lookBuf) {
        return SZ_ERROR_MEM;
    }
    LookToRead2_CreateVTable(&look, True);
    look.realStream = input;
    look.buf = archive.lookBuf;
    look.bufSize = kLookBufSize;
    // Resets the look stream's buffer positions before the first read.
    LookToRead2_INIT(&look)
    return SzArEx_Open(&archive.db, &look.vt, &kSzHeapAlloc, &kSzHeapAlloc);
}

SRes extractAll(ISeekInStream* input, SzOutSink* sink, bool pipelined, const SzThreading& threading)
{
    // The archive is freed when this function returns, so the sink's db pointer must not be used
    // after end().
    SzArchive archive;
    CLookToRead2 look;
    SRes res = openArchive(input, archive, look);
    if (res != SZ_OK) {
        common::log("SzExtractAll", __LINE__, L"cannot open the archive, SDK result %d", res);
        return res;
    }
    sink->attach(&archive.db);
    try {
        res = pipelined ? decodeFoldersPipelined(archive, &look.vt, input, sink, threading)
                        : decodeFolders(archive, &look.vt, input, sink, {1, 0});
        if (res == SZ_OK) {
            // finish runs only when every folder decoded; a failure goes straight to end with that
            // result.
            res = sink->finish();
        }
    } catch (...) {
        // end gets an out-of-memory result before the exception passes on; SzExtractAll then maps
        // it to SZ_ERROR_MEM as well.
        sink->end(SZ_ERROR_MEM);
        throw;
    }
    sink->end(res);
    return res;
}

}  // namespace

SzResultCode SzResultToCode(int sdkResult)
{
    switch (sdkResult) {
    case SZ_OK:
        return kSzOk;
    case SZ_ERROR_DATA:
        return kSzErrorData;
    case SZ_ERROR_MEM:
        return kSzErrorMem;
    case SZ_ERROR_CRC:
        return kSzErrorCrc;
    case SZ_ERROR_UNSUPPORTED:
        return kSzErrorUnsupported;
    case SZ_ERROR_PARAM:
        return kSzErrorParam;
    case SZ_ERROR_INPUT_EOF:
        return kSzErrorInputEof;
    case SZ_ERROR_OUTPUT_EOF:
        return kSzErrorOutputEof;
    case SZ_ERROR_READ:
        return kSzErrorRead;
    case SZ_ERROR_WRITE:
        return kSzErrorWrite;
    case SZ_ERROR_PROGRESS:
        return kSzErrorProgress;
    case SZ_ERROR_FAIL:
        return kSzErrorFail;
    case SZ_ERROR_THREAD:
        return kSzErrorThread;
    case SZ_ERROR_ARCHIVE:
        return kSzErrorArchive;
    case SZ_ERROR_NO_ARCHIVE:
        return kSzErrorNoArchive;
    default:
        // Any result not listed, including an unknown value, becomes 1000.
        return kSzErrorOther;
    }
}

bool SzArchiveDamaged(SzResultCode code)
{
    switch (code) {
    case kSzErrorData:
    case kSzErrorUnsupported:
    case kSzErrorCrc:
    case kSzErrorInputEof:
    case kSzErrorArchive:
    case kSzErrorNoArchive:
        return true;
    default:
        return false;
    }
}

// Evaluated on each call, as the default argument of the extraction functions.
SzThreading SzDefaultThreading() { return {SzProcessorCount(), SzDefaultMemoryBudget()}; }

SRes SzExtractAll(ISeekInStream* input, SzOutSink* sink, bool pipelined, const SzThreading& threading)
{
    // An exception of the caller's thread (a container that could not grow
    // in the sink or the folder decoder) ends the extraction the same way as
    // one of its helper threads: out of memory.
    try {
        return extractAll(input, sink, pipelined, threading);
    } catch (...) {
        SzNoteException("SzExtractAll", __LINE__);
        return SZ_ERROR_MEM;
    }
}

SzResultCode SzExtractToDir(const void* data, uint32_t size, const std::wstring& targetDir, SzExtractCallback* callback,
                            const SzThreading& threading, bool flushFiles)
{
    // Null data with size 0 is accepted and read as an empty input.
    if (!data && size != 0) {
        common::log("SzExtractToDir", __LINE__, L"no archive bytes");
        if (callback) {
            // An empty item name, since no item was reached.
            callback->onResult(kSzErrorParam, L"");
        }
        return kSzErrorParam;
    }
    SzMemInStream input(data, size);
    return extractToDir("SzExtractToDir", &input.vt, targetDir, callback, threading, flushFiles);
}

SzResultCode SzExtractFileToDir(const std::wstring& archivePath, const std::wstring& targetDir,
                                SzExtractCallback* callback, const SzThreading& threading)
{
    SzFileInStream input(archivePath);
    if (!input.isOpen()) {
        if (callback) {
            callback->onResult(kSzErrorRead, L"");
        }
        return kSzErrorRead;
    }
    // An extraction from a file never flushes its output files.
    return extractToDir("SzExtractFileToDir", &input.vt, targetDir, callback, threading, false);
}

SzResultCode SzExtractInMemory(const void* data, uint32_t size, const SzItemCallback& onItem)
{
    if (!data && size != 0) {
        common::log("SzExtractInMemory", __LINE__, L"no archive bytes");
        return kSzErrorParam;
    }
    SzMemInStream input(data, size);
    SzMemSink sink(onItem);
    // No pipelining and one thread: onItem is called on the calling thread.
    SRes res = SzExtractAll(&input.vt, &sink, false, {1, 0});
    return finishExtraction("SzExtractInMemory", res, sink.errorCode());
}

SzResultCode SzArchiveUnpackedSize(const void* data, uint32_t size, uint64_t* bytes)
{
    if ((!data && size != 0) || !bytes) {
        common::log("SzArchiveUnpackedSize", __LINE__, L"no archive bytes");
        return kSzErrorParam;
    }
    *bytes = 0;
    // Only the database is read; no folder is decoded.
    SzMemInStream input(data, size);
    SzArchive archive;
    CLookToRead2 look;
    const SRes res = openArchive(&input.vt, archive, look);
    if (res != SZ_OK) {
        return finishExtraction("SzArchiveUnpackedSize", res, 0);
    }
    for (UInt32 i = 0; i < archive.db.NumFiles; i++) {
        *bytes += SzArEx_GetFileSize(&archive.db, i);
    }
    return kSzOk;
}

SzResultCode SzListArchive(const std::wstring& archivePath, std::vector<SzArchiveItem>& items)
{
    // Cleared first, so every failure returns an empty list.
    items.clear();
    SzFileInStream input(archivePath);
    if (!input.isOpen()) {
        common::log("SzListArchive", __LINE__, L"cannot open %s lastError = %d", archivePath.c_str(), GetLastError());
        return kSzErrorRead;
    }
    SzArchive archive;
    CLookToRead2 look;
    const SRes res = openArchive(&input.vt, archive, look);
    if (res != SZ_OK) {
        return finishExtraction("SzListArchive", res, 0);
    }
    std::vector<UInt16> name;
    for (UInt32 i = 0; i < archive.db.NumFiles; i++) {
        // Sized from the length the first call returns, plus one, and zero-filled, so the name
        // copied by the second call always ends in a zero.
        name.assign(SzArEx_GetFileNameUtf16(&archive.db, i, nullptr) + 1, 0);
        SzArEx_GetFileNameUtf16(&archive.db, i, name.data());
        SzArchiveItem item;
        // Names the extraction would refuse are left out, so the list holds only paths an
        // extraction can write.
        if (!SzItemRelativePath(reinterpret_cast<const wchar_t*>(name.data()), item.path)) {
            continue;
        }
        item.isFolder = SzArEx_IsDir(&archive.db, i) != 0;
        item.size = SzArEx_GetFileSize(&archive.db, i);
        item.hasCrc = SzBitWithVals_Check(&archive.db.CRCs, i) != 0;
        item.crc = item.hasCrc ? archive.db.CRCs.Vals[i] : 0;
        items.push_back(item);
    }
    return kSzOk;
}

bool SzFileHoldsItem(HANDLE file, const SzArchiveItem& item)
{
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) {
        common::log("SzFileHoldsItem", __LINE__, L"no size of %s lastError = %d", item.path.c_str(), GetLastError());
        return false;
    }
    // A folder item never matches a file, and a size difference rules out a match without reading
    // any bytes.
    if (item.isFolder || static_cast<uint64_t>(size.QuadPart) != item.size) {
        return false;
    }
    // An empty file matches by its size alone, whether or not the item has a CRC.
    if (item.size == 0) {
        return true;
    }
    if (!item.hasCrc) {
        return false;
    }
    buildCrcTable();
    std::vector<Byte> buffer(1 << 20);
    UInt32 crc = CRC_INIT_VAL;
    for (;;) {
        DWORD read = 0;
        // Reads from the handle's current position until ReadFile reports 0 bytes, so a file
        // pointer away from the start changes the CRC.
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            common::log("SzFileHoldsItem", __LINE__, L"cannot read %s lastError = %d", item.path.c_str(),
                        GetLastError());
            return false;
        }
        if (read == 0) {
            break;
        }
        crc = SzCrcUpdate(crc, buffer.data(), read);
    }
    // CRC_GET_DIGEST gives the finished CRC from the running value, in the form the database
    // stores.
    return CRC_GET_DIGEST(crc) == item.crc;
}
