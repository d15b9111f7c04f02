/*
 * Implements the two body sinks and the downloader's entry points. CHttpClient feeds a sink in
 * order: a header slot, then data blocks, then completion or error. The memory sink appends blocks
 * to the caller's buffer under urlpolicy::kMaxDocumentBytes. The file sink picks at the header
 * between appending to the partial file and starting it anew, then counts, reports and writes each
 * block. download2file turns the file's size into a Range header, runs open() then send(), and
 * always ends the session afterwards; stop() sets the worker's stop before closeSession() wakes a
 * waiting transfer.
 */
#include "launcher/services/http_downloader.h"

#include "foundation/log.h"
#include "foundation/ufile.h"
#include "launcher/services/file_ex.h"

namespace utility {

// ---- memory sink ----

void CHttpDownload2MemSink::onHttpError(int stage, DWORD error)
{
    common::log("utility::CHttpDownload2MemSink::onHttpError", __LINE__, L"onHttpErro %d, %d", stage, error);
}

bool CHttpDownload2MemSink::onHttpRecvHeader(unsigned long long contentLength, DWORD status)
{
    // Any status outside 2xx abandons the transfer before any byte is kept.
    if (status < 200 || status > 299) {
        common::log("utility::CHttpDownload2MemSink::onHttpRecvHeader", __LINE__, L"onHttpErro status = %d", status);
        return false;
    }
    received_ = 0;
    // An unknown length is not checked here; onHttpRecvData counts the bytes as they arrive
    // instead.
    if (contentLength != CHttpClient::kUnknownLength &&
        !urlpolicy::withinCap(0, contentLength, urlpolicy::kMaxDocumentBytes)) {
        common::log("utility::CHttpDownload2MemSink::onHttpRecvHeader", __LINE__,
                    L"document refused: larger than %u bytes (%I64u announced)",
                    static_cast<unsigned>(urlpolicy::kMaxDocumentBytes), contentLength);
        return false;
    }
    return true;
}

bool CHttpDownload2MemSink::onHttpRecvData(const char* bytes, DWORD count)
{
    // Checked on each block, so a worker stop abandons the body between reads.
    if (worker_.isStopRequested())
        return false;
    // A document is small: more than this is no document of ours, and
    // taking it could exhaust the memory.
    if (!urlpolicy::withinCap(received_, count, urlpolicy::kMaxDocumentBytes)) {
        common::log("utility::CHttpDownload2MemSink::onHttpRecvData", __LINE__,
                    L"document refused: larger than %u bytes", static_cast<unsigned>(urlpolicy::kMaxDocumentBytes));
        return false;
    }
    received_ += count;
    buffer_.append(bytes, count);
    return true;
}

// ---- file sink ----

CHttpDownload2FileSink::CHttpDownload2FileSink(const std::wstring& path, const CHttpClient& client,
                                               const WorkerThread& worker, CHttpDownloader::IHttpDownloadSink* progress,
                                               unsigned long long resumeOffset, unsigned long long maxBytes)
    : path_(path),
      client_(client),
      worker_(worker),
      progress_(progress),
      resumeOffset_(resumeOffset),
      maxBytes_(maxBytes)
{
}

void CHttpDownload2FileSink::closeFile() { file_.close(); }

bool CHttpDownload2FileSink::openForAppend()
{
    if (!file_.open(path_, true)) {
        writeError_ = GetLastError();
        common::log("utility::CHttpDownload2FileSink::openForAppend", __LINE__,
                    L"downloader error open file error: lasterror %d", writeError_);
        return false;
    }
    // Writes must land after the bytes already held; on failure the file is closed, so a later
    // data block is refused by the isOpen check.
    if (!file_.seekToEnd()) {
        closeFile();
        return false;
    }
    return true;
}

bool CHttpDownload2FileSink::createEmpty()
{
    if (!file_.create(path_)) {
        writeError_ = GetLastError();
        common::log("utility::CHttpDownload2FileSink::createEmpty", __LINE__,
                    L"create file error; filename %s lasterror:%d", path_.c_str(), writeError_);
        return false;
    }
    return true;
}

// The server cannot serve the rest of this partial file: every later resume
// would fail the same way, so the next try starts clean.
void CHttpDownload2FileSink::deletePartialFile(const wchar_t* why)
{
    if (ufile::deleteIfPresent(path_))
        common::log("utility::CHttpDownload2FileSink::onHttpRecvHeader", __LINE__, L"%s, partial file %s deleted", why,
                    path_.c_str());
}

bool CHttpDownload2FileSink::onHttpRecvHeader(unsigned long long contentLength, DWORD status)
{
    if (status < 200 || status > 299) {
        common::log("utility::CHttpDownload2FileSink::onHttpRecvHeader", __LINE__, L"onHttpErro status = %d", status);
        // A 416 with nothing partial on disk leaves nothing to delete.
        if (status == 416 && resumeOffset_ > 0)
            deletePartialFile(L"range refused");
        return false;
    }

    // A length of 0 counts as unknown, and progress then reports against kAssumedTotal.
    bool known = contentLength != CHttpClient::kUnknownLength && contentLength != 0;
    total_ = known ? contentLength : CHttpDownloader::kAssumedTotal;
    received_ = 0;

    // Only a 206 to a resumed request continues the file. The cap check then passes resumeOffset_
    // as the bytes already held and the announced length as those still to come.
    const bool continues = resumeOffset_ > 0 && status == 206;
    if (known && !urlpolicy::withinCap(continues ? resumeOffset_ : 0, contentLength, maxBytes_)) {
        common::log("utility::CHttpDownload2FileSink::onHttpRecvHeader", __LINE__,
                    L"file refused: larger than %I64u bytes (%I64u announced)", maxBytes_, contentLength);
        if (resumeOffset_ > 0)
            deletePartialFile(L"file too large");
        return false;
    }
    if (continues) {
        if (!rangeContinuesFile(client_.contentRange(), resumeOffset_)) {
            // Appending bytes from elsewhere in the file would corrupt it.
            common::log("utility::CHttpDownload2FileSink::onHttpRecvHeader", __LINE__,
                        L"asked for bytes from %I64u, got range [%s]", resumeOffset_, client_.contentRange().c_str());
            deletePartialFile(L"range does not continue the file");
            return false;
        }
        // Progress covers the whole file: resuming at 600 with 400 announced gives received 600
        // and total 1000.
        received_ = resumeOffset_;
        total_ += resumeOffset_;
        return openForAppend();
    }
    // A 200 (or another 2xx) to a resumed request carries the full body, so the file is made anew
    // below.
    if (resumeOffset_ > 0) {
        // The range was ignored and the full body follows: appending it would
        // corrupt the file.
        common::log("utility::CHttpDownload2FileSink::onHttpRecvHeader", __LINE__,
                    L"range ignored (status %d), downloading %s from the start", status, path_.c_str());
    }
    return createEmpty();
}

bool CHttpDownload2FileSink::onHttpRecvData(const char* bytes, DWORD count)
{
    if (worker_.isStopRequested())
        return false;
    // Guards against data arriving for a response whose file was never opened or created.
    if (!file_.isOpen())
        return false;
    // A server may send no length, or more than it announced: the bytes are
    // counted as they come.
    if (!urlpolicy::withinCap(received_, count, maxBytes_)) {
        common::log("utility::CHttpDownload2FileSink::onHttpRecvData", __LINE__,
                    L"file refused: larger than %I64u bytes", maxBytes_);
        closeFile();
        deletePartialFile(L"file too large");
        return false;
    }
    received_ += count;
    // Raised when the server sends more than announced or assumed, so received never exceeds total
    // in progress reports.
    if (received_ > total_)
        total_ = received_;
    // The progress sink sees each block before it is written and can abandon the transfer.
    if (progress_ && !progress_->onDownloadProgress(bytes, count, received_, total_))
        return false;
    if (!file_.write(bytes, count)) {
        writeError_ = GetLastError();
        common::log("utility::CHttpDownload2FileSink::onHttpRecvData", __LINE__, L"write %s failed lastError = %d",
                    path_.c_str(), writeError_);
        return false;
    }
    return true;
}

void CHttpDownload2FileSink::onHttpError(int stage, DWORD error)
{
    // A failed stage ends the transfer, so the file is released here.
    closeFile();
    common::log("utility::CHttpDownload2FileSink::onHttpError", __LINE__, L"onHttpErro %d, %d", stage, error);
}

void CHttpDownload2FileSink::onHttpComplete() { closeFile(); }

// ---- downloader ----

bool CHttpDownloader::downloadMemory(const std::wstring& url, std::string& buffer)
{
    // Drops any Range left over from an earlier download2file, so the document is fetched whole.
    removeHeader(L"Range");
    CHttpDownload2MemSink sink(buffer, worker_);
    // endSession runs even when open() failed, so the session never outlives the call.
    bool ok = open(url, &sink) && send();
    endSession();
    return ok;
}

bool CHttpDownloader::download2file(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* progress,
                                    bool resume, unsigned long long maxBytes)
{
    removeHeader(L"Range");
    resumeOffset_ = 0;
    if (resume) {
        // The file's current size becomes the offset; it is logged even when it stays 0.
        utility::ufile::getFileSize(path, resumeOffset_);
        common::log("utility::CHttpDownloader::download2file", __LINE__, L"start size %I64u", resumeOffset_);
        // For example, 600 bytes on disk sends "bytes=600-", which asks for everything from byte
        // 600 to the end.
        if (resumeOffset_ > 0)
            setHeader(L"Range", L"bytes=" + std::to_wstring(resumeOffset_) + L"-");
    }
    CHttpDownload2FileSink sink(path, *this, worker_, progress, resumeOffset_, maxBytes);
    bool ok = open(url, &sink) && send();
    endSession();
    // Closes the file even when the transfer ended without onHttpComplete or onHttpError reaching
    // the sink.
    sink.closeFile();
    // Copied out because the sink is destroyed when this call returns.
    writeError_ = sink.writeError();
    return ok;
}

bool CHttpDownloader::start(Runable* task)
{
    // A stop ends the transfers of the task it stopped, not the next task's.
    if (!worker_.isRunning())
        allowTransfers();
    return worker_.start(task);
}

void CHttpDownloader::stop(DWORD waitMs)
{
    // The worker's stop is set first so the sinks refuse further blocks; closeSession then wakes
    // any wait in the client, and only then is the worker joined.
    worker_.requestStop();
    closeSession();
    worker_.join(waitMs);
}

bool CHttpDownloader::waitFor(DWORD ms)
{
    // A stop that is already pending returns at once without waiting.
    if (worker_.isStopRequested())
        return false;
    worker_.waitFor(ms);
    // Rechecked because the wait may have ended early through a stop.
    return !worker_.isStopRequested();
}

}  // namespace utility
