/*
 * Runs one file download to its end. downloadToFile checks the address, derives the partial path
 * and loops over WinINet tries, then libcurl tries, each continuing the partial file; finish
 * checks a completed file and moves it onto the target. tryWinInet and tryCurl give both
 * transports one shape: success plus the write error that decides between another try and
 * kNoSpace. CurlProgress turns libcurl's running totals into the per-call byte counts that
 * IDownloadProgress expects.
 */
#include <winsock2.h>  // before windows.h, for libcurl

#include "launcher/services/file_download.h"

#include <stdlib.h>

#include "foundation/log.h"
#include "foundation/ufile.h"
#include "foundation/ustring.h"
#include "foundation/worker_thread.h"
#include "launcher/services/curl_downloader.h"
#include "launcher/services/file_ex.h"
#include "launcher/services/http_downloader.h"

namespace utility {

namespace {

// Replaces an existing target, and lets the move fall back to a copy when the target lies on
// another volume.
const DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;

bool stopRequested(const FileDownloadRequest& request) { return request.worker && request.worker->isStopRequested(); }

// libcurl reports the bytes so far at most once a second; the progress
// hears the bytes since its last call.
class CurlProgress {
public:
    // previous_ starts at the partial file's size, the total that came before this try, so the
    // first report counts only new bytes.
    CurlProgress(IDownloadProgress* progress, unsigned long long onDisk) : progress_(progress), previous_(onDisk) {}

    void operator()(int, unsigned long long done, unsigned long long total)
    {
        // A total below the last one yields 0 rather than wrapping. With onDisk 1000, done 1500
        // reports 500, then done 1800 reports 300.
        const unsigned long long count = done > previous_ ? done - previous_ : 0;
        previous_ = done;
        if (progress_)
            progress_->onDownloadProgress(nullptr, static_cast<DWORD>(count > MAXDWORD ? MAXDWORD : count), done,
                                          total);
    }

private:
    IDownloadProgress* progress_;
    unsigned long long previous_;
};

// One try over either transport, continuing the partial file; true when it
// is complete. writeError: the error of a failed write to the file, else 0.
bool tryWinInet(const FileDownloadRequest& request, const std::wstring& partial, DWORD& writeError)
{
    const bool done = request.wininet->download2file(request.url, partial, request.progress, true, request.maxBytes);
    writeError = request.wininet->writeError();
    return done;
}

bool tryCurl(const FileDownloadRequest& request, const std::wstring& partial, const std::string& ansiPartial,
             DWORD& writeError)
{
    unsigned long long onDisk = 0;
    // getFileSize zeroes the size first, so a missing partial file leaves onDisk at 0.
    ufile::getFileSize(partial, onDisk);
    KXCurlDownloader downloader(request.worker);
    const CurlProgress progress(request.progress, onDisk);
    const bool done = downloader.downloadFile(ansiPartial, ustring::toUtf8(request.url),
                                              KXCurlDownloader::ProgressCallback(progress), request.maxBytes);
    writeError = downloader.writeError();
    return done;
}

// Checks the finished partial file and moves it onto the target.
DownloadResult finish(const FileDownloadRequest& request, const std::wstring& partial)
{
    // The caller's check runs first; a refused file is deleted, so a later resumable call starts
    // from nothing.
    if (request.accept && !request.accept(partial)) {
        ufile::deleteIfPresent(partial);
        return DownloadResult::kFailed;
    }
    unsigned long long size = 0;
    if (!ufile::getFileSize(partial, size) || size == 0) {
        common::log("utility::downloadToFile", __LINE__, L"%s %s is empty", request.what, request.url.c_str());
        ufile::deleteIfPresent(partial);
        return DownloadResult::kFailed;
    }
    // A failed move also deletes the partial file, as every failure in finish does.
    if (!ufile::moveFile(partial, request.target, kMoveFlags)) {
        common::log("utility::downloadToFile", __LINE__, L"%s %s not moved into place lastError = %d", request.what,
                    request.target.c_str(), GetLastError());
        ufile::deleteIfPresent(partial);
        return DownloadResult::kFailed;
    }
    return DownloadResult::kDone;
}

}  // namespace

bool rangeContinuesFile(const std::wstring& contentRange, unsigned long long offset)
{
    const size_t digits = contentRange.find_first_of(L"0123456789*");
    if (digits == std::wstring::npos || contentRange[digits] == L'*')
        return false;
    wchar_t* end = nullptr;
    const unsigned long long first = _wcstoui64(contentRange.c_str() + digits, &end, 10);
    return end && *end == L'-' && first == offset;
}

std::wstring partialPathOf(const std::wstring& target) { return target + L".tmp"; }

DownloadResult downloadToFile(const FileDownloadRequest& request)
{
    // The address comes from a remote document: only a web address is
    // fetched (a file:// one would copy a local file into the folder).
    if (!urlpolicy::isAllowed(request.url, request.schemes)) {
        common::log("utility::downloadToFile", __LINE__, L"%s address refused: %s", request.what, request.url.c_str());
        return DownloadResult::kFailed;
    }
    const std::wstring partial = partialPathOf(request.target);
    std::string ansiPartial;
    // libcurl takes a narrow path, so a path without an exact ANSI form rules out curl tries;
    // WinINet tries still run.
    const bool curlPossible = request.curlTries > 0 && ufile::toAnsiPath(partial, ansiPartial);
    if (request.curlTries > 0 && !curlPossible)
        common::log("utility::downloadToFile", __LINE__, L"path %s has no ANSI form, no curl try", partial.c_str());

    // A fresh download first clears an earlier call's partial file; if that fails, no try is made.
    if (!request.resume && !ufile::deleteIfPresent(partial))
        return DownloadResult::kFailed;
    const int wininetTries = request.wininet ? request.wininetTries : 0;
    const int curlTries = curlPossible ? request.curlTries : 0;
    // WinINet tries come first, then curl's. With 2 and 1, attempts 0 and 1 use WinINet and
    // attempt 2 uses curl. A request without a wininet downloader gets curl tries only.
    for (int attempt = 0; attempt < wininetTries + curlTries; ++attempt) {
        // No pause before the first try, and none at all without a worker.
        if (attempt > 0 && request.worker)
            request.worker->waitFor(request.retryPauseMs);
        // Checked before every try, the first included, so a stop never starts another transfer.
        if (stopRequested(request))
            break;
        const bool wininet = attempt < wininetTries;
        DWORD writeError = 0;
        if (wininet ? tryWinInet(request, partial, writeError) : tryCurl(request, partial, ansiPartial, writeError)) {
            common::log("utility::downloadToFile", __LINE__,
                        wininet ? L"ie download file sucess %s" : L"curl download file sucess %s",
                        request.target.c_str());
            return finish(request, partial);
        }
        // Any other failure, a stop included, moves on to the next attempt, whose check above ends
        // the loop, or the loop simply runs out.
        if (ufile::isDiskFullError(writeError)) {
            // Also a resumable one's: it would hold the space the drive lacks.
            ufile::deleteIfPresent(partial);
            common::log("utility::downloadToFile", __LINE__, L"%s download failed, no space for %s lastError = %d",
                        request.what, partial.c_str(), writeError);
            return DownloadResult::kNoSpace;
        }
    }
    const bool stopped = stopRequested(request);
    // A resumable download keeps its bytes when every try failed or it was stopped.
    if (!request.resume)
        ufile::deleteIfPresent(partial);
    common::log("utility::downloadToFile", __LINE__, stopped ? L"%s download stopped: %s" : L"%s download failed: %s",
                request.what, request.url.c_str());
    return stopped ? DownloadResult::kStopped : DownloadResult::kFailed;
}

}  // namespace utility
