#include "launcher/services/http_client.h"

#include <wchar.h>

#include <atomic>
#include <vector>

#include "foundation/log.h"
#include "foundation/ustring.h"

namespace utility {

namespace {

// One response header as text; "" when absent or longer than 255 characters.
std::wstring headerText(HINTERNET request, DWORD query)
{
    wchar_t text[256] = {0};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, query, text, &size, nullptr))
        return std::wstring();
    return text;
}

// The address a request was answered from, after any redirect; "" when unknown.
std::wstring requestUrl(HINTERNET request)
{
    DWORD size = 0;
    InternetQueryOptionW(request, INTERNET_OPTION_URL, nullptr, &size);
    if (size == 0)
        return std::wstring();
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!InternetQueryOptionW(request, INTERNET_OPTION_URL, text.data(), &size))
        return std::wstring();
    return text.data();
}

// This much data waiting means the sender keeps up: read whole blocks.
const DWORD kFlowingBytes = 8192;
// The block read while data flows: each read of the asynchronous session
// costs a hand-over between threads, which a larger block pays less often.
const DWORD kFlowingBlockSize = 8 * CHttpClient::kReadBlockSize;
// A whole-block read that takes longer means the sender has slowed down.
const DWORD kSlowReadMs = 100;

// The error a transfer ends with when it is stopped.
const DWORD kStoppedError = ERROR_INTERNET_OPERATION_CANCELLED;

// Logs why the body's transfer ended after received bytes: a stop, or the
// failure named; false.
bool bodyEnded(int line, const wchar_t* failure, unsigned long long received, DWORD err)
{
    if (err == kStoppedError)
        common::log("utility::CHttpClient::readBody", line, L"transfer stopped after %I64u bytes lastError = %d",
                    received, err);
    else
        common::log("utility::CHttpClient::readBody", line, L"%s failed after %I64u bytes lastError = %d", failure,
                    received, err);
    return false;
}

}  // namespace

// What the status callback of one request reaches: the end of the call under
// way and its result, and the memory that call writes into. A stopped
// transfer gives up waiting while WinINet may still end the call on its own
// thread and write the block, so the context has two owners: the request's
// sender and WinINet, whose share goes with the request's last callback
// (INTERNET_STATUS_HANDLE_CLOSING).
class CHttpClient::RequestContext {
public:
    // Null when its event cannot be made.
    static RequestContext* create()
    {
        RequestContext* context = new RequestContext();
        if (context->done_.valid())
            return context;
        delete context;
        return nullptr;
    }
    RequestContext(const RequestContext&) = delete;
    RequestContext& operator=(const RequestContext&) = delete;

    HANDLE done() const { return done_.get(); }
    DWORD_PTR id() { return reinterpret_cast<DWORD_PTR>(this); }
    // Before each call: a result is only ever the one of the call just made.
    void startCall() { ResetEvent(done_.get()); }
    void release()
    {
        if (--owners_ == 0)
            delete this;
    }

    static void CALLBACK statusCallback(HINTERNET, DWORD_PTR id, DWORD status, LPVOID info, DWORD infoLength)
    {
        // The session and the connection are made without a context.
        RequestContext* context = reinterpret_cast<RequestContext*>(id);
        if (!context)
            return;
        if (status == INTERNET_STATUS_REQUEST_COMPLETE && info && infoLength >= sizeof(INTERNET_ASYNC_RESULT)) {
            const INTERNET_ASYNC_RESULT* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
            context->result = result->dwResult;
            context->error = result->dwError;
            SetEvent(context->done_.get());
        } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
            context->release();
        }
    }

    // The last call's result, valid once done() is set.
    DWORD_PTR result = 0;
    DWORD error = 0;
    // What the calls read from and write into.
    std::wstring headers;
    DWORD available = 0;
    std::vector<char> block;
    INTERNET_BUFFERSW buffers;

private:
    RequestContext() : block(kFlowingBlockSize), done_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
        ZeroMemory(&buffers, sizeof(buffers));
        buffers.dwStructSize = sizeof(buffers);
    }
    ~RequestContext() {}

    ScopedHandle done_;
    std::atomic<int> owners_{2};
};

CHttpClient::CHttpClient() : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CHttpClient::~CHttpClient()
{
    // No transfer runs any more; one whose thread was ended by force left
    // its handles here.
    ScopedLock guard(sessionLock_);
    closeHandles(true);
}

void CHttpClient::setHeader(const std::wstring& name, const std::wstring& value) { headers_[name] = value; }

void CHttpClient::removeHeader(const std::wstring& name) { headers_.erase(name); }

bool CHttpClient::open(const std::wstring& url, IHttpClientSink* sink)
{
    sink_ = sink;
    contentLength_ = kUnknownLength;
    if (!urlpolicy::isAllowed(url, schemes_)) {
        common::log("utility::CHttpClient::open", __LINE__, L"address refused: %s", url.c_str());
        return failStage(kStageUrl, ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    }
    ScopedInternetHandle session(
        InternetOpenW(L"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC));
    if (!session.valid()) {
        DWORD err = GetLastError();
        common::log("utility::CHttpClient::open", __LINE__, L"InternetOpen failed lastError = %d", err);
        return failStage(kStageSession, err);
    }
    if (InternetSetStatusCallbackW(session.get(), &RequestContext::statusCallback) ==
        INTERNET_INVALID_STATUS_CALLBACK) {
        DWORD err = GetLastError();
        common::log("utility::CHttpClient::open", __LINE__, L"InternetSetStatusCallback failed lastError = %d", err);
        return failStage(kStageSession, err);
    }
    {
        ScopedLock guard(sessionLock_);
        closeHandles(true);
        session_.reset(session.release());
    }

    wchar_t hostName[256] = {0};
    std::vector<wchar_t> urlPath(url.size() + 1, L'\0');
    std::vector<wchar_t> extra(url.size() + 1, L'\0');
    URL_COMPONENTSW parts;
    ZeroMemory(&parts, sizeof(parts));
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = hostName;
    parts.dwHostNameLength = static_cast<DWORD>(sizeof(hostName) / sizeof(hostName[0]));
    parts.lpszUrlPath = urlPath.data();
    parts.dwUrlPathLength = static_cast<DWORD>(urlPath.size());
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
    if (url.empty() || !InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        DWORD err = GetLastError();
        common::log("utility::CHttpClient::open", __LINE__, L"InternetCrackUrl failed %s lastError = %d", url.c_str(),
                    err);
        return failStage(kStageUrl, err);
    }
    host_.assign(hostName, parts.dwHostNameLength);
    port_ = parts.nPort;
    path_.assign(urlPath.data(), parts.dwUrlPathLength);
    path_.append(extra.data(), parts.dwExtraInfoLength);
    if (path_.empty())
        path_ = L"/";
    secure_ = ustring::startsWithNoCase(url, L"https://");
    return true;
}

std::wstring CHttpClient::buildHeaderBlock()
{
    if (headers_.find(L"Content-Type") == headers_.end())
        headers_[L"Content-Type"] = L"application/x-www-form-urlencoded";
    if (headers_.find(L"User-Agent") == headers_.end())
        headers_[L"User-Agent"] = L"okhttp/3.5.0L";
    std::wstring block;
    for (const auto& header : headers_)
        block += header.first + L": " + header.second + L"\r\n";
    return block;
}

DWORD CHttpClient::requestFlags() const { return kRequestFlags | (secure_ ? INTERNET_FLAG_SECURE : 0); }

bool CHttpClient::send()
{
    if (stopRequested()) {
        common::log("utility::CHttpClient::send", __LINE__, L"transfer stopped before its request lastError = %d",
                    kStoppedError);
        return failStage(kStageRequest, kStoppedError);
    }
    RequestContext* context = RequestContext::create();
    if (!context) {
        DWORD err = GetLastError();
        common::log("utility::CHttpClient::send", __LINE__, L"CreateEvent failed lastError = %d", err);
        return failStage(kStageRequest, err);
    }
    // The connection and the request are this thread's until it closes them
    // below: a stop from another thread meanwhile leaves them alone (see
    // closeSession), so the request used outside the lock is never a value
    // closed under it.
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    bool haveSession = false;
    HINTERNET request = nullptr;
    HINTERNET connection = nullptr;
    DWORD error = 0;
    {
        ScopedLock guard(sessionLock_);
        haveSession = session_.valid();
        if (haveSession)
            connection_.reset(
                InternetConnectW(session_.get(), host_.c_str(), port_, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
        if (connection_.valid())
            request_.reset(HttpOpenRequestW(connection_.get(), L"GET", path_.c_str(), L"HTTP/1.1", nullptr, acceptTypes,
                                            requestFlags(), context->id()));
        error = GetLastError();
        connection = connection_.get();
        request = request_.get();
    }
    // Without a request WinINet never calls back: its share goes here.
    if (!request)
        context->release();
    bool ok = false;
    if (!haveSession) {
        common::log("utility::CHttpClient::send", __LINE__, L"no session lastError = %d", ERROR_INVALID_HANDLE);
        failStage(kStageConnect, ERROR_INVALID_HANDLE);
    } else if (!connection) {
        common::log("utility::CHttpClient::send", __LINE__, L"InternetConnect %s failed lastError = %d", host_.c_str(),
                    error);
        failStage(kStageConnect, error);
    } else if (!request) {
        common::log("utility::CHttpClient::send", __LINE__, L"send request %s failed lastError = %d", path_.c_str(),
                    error);
        failStage(kStageRequest, error);
    } else {
        ok = sendRequest(request, *context);
    }
    {
        // A stop made while the handles were held left the session to this
        // transfer. closeSession sets the stop before it takes the lock, and
        // its turn at the lock comes before the handles were made (it closed
        // the session, and none was made), while they were held (it left the
        // session, and its stop is seen here) or after this (it finds no
        // handle held): the session is closed once either way.
        ScopedLock guard(sessionLock_);
        closeHandles(stopRequested());
    }
    // This thread's share. WinINet's goes with the request's last callback,
    // which the close above brings, on this thread or later on one of its own.
    context->release();
    return ok;
}

bool CHttpClient::awaitCall(RequestContext& context, DWORD& error)
{
    error = GetLastError();
    if (error != ERROR_IO_PENDING)
        return false;
    const HANDLE waits[] = {context.done(), stop_.get()};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken != WAIT_OBJECT_0) {
        // The stop, or a wait that cannot be made: the transfer ends either way.
        error = woken == WAIT_OBJECT_0 + 1 ? kStoppedError : GetLastError();
        return false;
    }
    if (context.result == 0 && context.error != ERROR_SUCCESS) {
        error = context.error;
        return false;
    }
    return true;
}

bool CHttpClient::sendRequest(HINTERNET request, RequestContext& context)
{
    // The headers stay with the context: WinINet may read them until the call ends.
    context.headers = buildHeaderBlock();
    context.startCall();
    DWORD err = 0;
    if (!HttpSendRequestW(request, context.headers.c_str(), static_cast<DWORD>(context.headers.size()), nullptr, 0) &&
        !awaitCall(context, err)) {
        common::log("utility::CHttpClient::send", __LINE__,
                    err == kStoppedError ? L"transfer stopped during request %s lastError = %d"
                                         : L"send request %s failed lastError = %d",
                    path_.c_str(), err);
        return failStage(kStageRequest, err);
    }

    // WinINet follows redirects by itself: the address it ended at must be
    // one this client may fetch (an https download must not end over http).
    const std::wstring finalUrl = requestUrl(request);
    if (!urlpolicy::isAllowed(finalUrl, schemes_)) {
        common::log("utility::CHttpClient::send", __LINE__, L"redirected address refused: %s lastError = %d",
                    finalUrl.c_str(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return failStage(kStageRequest, ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    }

    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
        DWORD err = GetLastError();
        common::log("utility::CHttpClient::send", __LINE__, L"query status failed lastError = %d", err);
        return failStage(kStageStatus, err);
    }

    // Read as text: a length above 4 GiB does not fit the numeric query.
    unsigned long long contentLength = kUnknownLength;
    const std::wstring lengthText = headerText(request, HTTP_QUERY_CONTENT_LENGTH);
    wchar_t* end = nullptr;
    unsigned long long value = _wcstoui64(lengthText.c_str(), &end, 10);
    if (end != lengthText.c_str())
        contentLength = value;
    contentLength_ = contentLength;
    contentRange_ = headerText(request, HTTP_QUERY_CONTENT_RANGE);

    if (sink_ && !sink_->onHttpRecvHeader(contentLength, status))
        return false;
    return readBody(request, context, contentLength);
}

bool CHttpClient::readBody(HINTERNET request, RequestContext& context, unsigned long long contentLength)
{
    unsigned long long received = 0;
    // While data flows, read whole blocks. From a slow sender take only what
    // has arrived, so that progress is told as the bytes come.
    bool flowing = false;
    for (;;) {
        // Calls that end at once never wait: the stop is looked at here too.
        if (stopRequested())
            return bodyEnded(__LINE__, L"", received, kStoppedError);
        DWORD wanted = flowing ? kFlowingBlockSize : kReadBlockSize;
        DWORD err = 0;
        if (!flowing) {
            // Waits until data is there; 0 means the end. The count lives in
            // the context, not on this stack: a wait given up on a stop may
            // still end later on WinINet's thread, which then writes it.
            context.available = 0;
            context.startCall();
            if (!InternetQueryDataAvailable(request, &context.available, 0, 0)) {
                if (!awaitCall(context, err))
                    return bodyEnded(__LINE__, L"wait for data", received, err);
                // A call that ended in the background gives the count as its
                // result, or writes it where it was told to.
                if (context.available == 0)
                    context.available = static_cast<DWORD>(context.result);
            }
            const DWORD available = context.available;
            if (available >= kFlowingBytes)
                flowing = true;
            else if (available > 0)
                wanted = available;
        }
        DWORD started = GetTickCount();
        context.buffers.lpvBuffer = context.block.data();
        context.buffers.dwBufferLength = wanted;
        context.startCall();
        if (!InternetReadFileExW(request, &context.buffers, IRF_ASYNC, context.id()) && !awaitCall(context, err))
            return bodyEnded(__LINE__, L"read", received, err);
        const DWORD read = context.buffers.dwBufferLength;
        if (flowing && GetTickCount() - started > kSlowReadMs)
            flowing = false;
        if (read == 0) {
            // A connection that closes early also reads as 0 bytes: only a
            // body of the announced length is complete.
            if (contentLength != kUnknownLength && received < contentLength) {
                common::log("utility::CHttpClient::readBody", __LINE__,
                            L"body ended early: %I64u of %I64u bytes lastError = %d", received, contentLength,
                            ERROR_HANDLE_EOF);
                return false;
            }
            if (sink_)
                sink_->onHttpComplete();
            return true;
        }
        received += read;
        if (sink_ && !sink_->onHttpRecvData(context.block.data(), read))
            return false;
    }
}

bool CHttpClient::failStage(int stage, DWORD error)
{
    if (sink_)
        sink_->onHttpError(stage, error);
    return false;
}

void CHttpClient::closeSession()
{
    // The stop first: a transfer waiting on WinINet wakes on it at once.
    SetEvent(stop_.get());
    ScopedLock guard(sessionLock_);
    // A transfer under way closes its handles and the session itself as it
    // ends: closing them here would leave it calling on values WinINet may
    // already have handed to another client.
    if (!connection_.valid())
        closeHandles(true);
}

void CHttpClient::allowTransfers() { ResetEvent(stop_.get()); }

void CHttpClient::endSession()
{
    ScopedLock guard(sessionLock_);
    closeHandles(true);
}

void CHttpClient::closeHandles(bool withSession)
{
    request_.reset();
    connection_.reset();
    if (withSession)
        session_.reset();
}

}  // namespace utility
