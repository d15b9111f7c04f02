// One HTTP(S) GET over WinINet whose body streams into a sink. The session
// is asynchronous: every call that waits for the network (the request, the
// wait for data, the read) is waited for here, together with the stop that
// closeSession() sets, so that a stop ends a transfer at once even while the
// server sends nothing.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <map>
#include <string>

#include "foundation/scoped_handle.h"
#include "foundation/url_policy.h"
#include "foundation/worker_thread.h"

namespace utility {

// A WinINet session, connection or request.
typedef ScopedResource<NullMeansNone<HINTERNET, &InternetCloseHandle>> ScopedInternetHandle;

class CHttpClient {
public:
    // Receives one response. The slot order is part of the contract.
    class IHttpClientSink {
    public:
        // A stage of the request failed (see the stage codes below).
        virtual void onHttpError(int stage, DWORD error) = 0;
        // The header arrived; contentLength is kUnknownLength when the server
        // sent none. False abandons the transfer.
        virtual bool onHttpRecvHeader(unsigned long long contentLength, DWORD status) = 0;
        // One block of the body. False abandons the transfer.
        virtual bool onHttpRecvData(const char* bytes, DWORD count) = 0;
        // The body ended normally.
        virtual void onHttpComplete() = 0;

    protected:
        ~IHttpClientSink() {}
    };

    // Stage codes for onHttpError.
    static constexpr int kStageSession = 0;
    static constexpr int kStageUrl = 1;
    static constexpr int kStageConnect = 2;
    static constexpr int kStageRequest = 6;
    static constexpr int kStageStatus = 7;

    static constexpr unsigned long long kUnknownLength = ~0ull;
    static constexpr DWORD kReadBlockSize = 32768;
    // Always reload, never write the cache. Certificates are checked in
    // full: the chain and the host name.
    static constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                           INTERNET_FLAG_CACHE_ASYNC | 0x1;

    CHttpClient();
    virtual ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    void setHeader(const std::wstring& name, const std::wstring& value);
    void removeHeader(const std::wstring& name);
    // The addresses this client fetches (http and https unless set): the one
    // opened and the one a redirect ends at.
    void setSchemes(urlpolicy::Schemes schemes) { schemes_ = schemes; }

    // Opens the session and splits the URL. An address the schemes do not
    // allow is refused (stage kStageUrl, ERROR_INTERNET_UNRECOGNIZED_SCHEME).
    bool open(const std::wstring& url, IHttpClientSink* sink);
    // Connects, sends the GET and reads the body into the sink. A response
    // from an address the schemes do not allow (after a redirect) is refused
    // before the sink hears of it (stage kStageRequest).
    bool send();
    // Stops the transfer under way and every later one on this client until
    // allowTransfers(), and closes the session: at once when no transfer is
    // under way, else as that transfer ends, woken by the stop. Safe from
    // another thread.
    void closeSession();
    // Lets transfers run again after a closeSession().
    void allowTransfers();

    // Adds the default headers that are missing and returns the block sent.
    std::wstring buildHeaderBlock();
    // The request flags for the URL opened last.
    DWORD requestFlags() const;

    // The Content-Range header of the response being received, "" when none.
    const std::wstring& contentRange() const { return contentRange_; }
    // The Content-Length of the last response, kUnknownLength when none.
    unsigned long long contentLength() const { return contentLength_; }

    const std::wstring& host() const { return host_; }
    INTERNET_PORT port() const { return port_; }
    const std::wstring& path() const { return path_; }
    bool isSecure() const { return secure_; }

protected:
    // Closes the session of a transfer that has ended (no stop).
    void endSession();

private:
    class RequestContext;

    // Sends the GET on the request made by send() and reads the answer.
    bool sendRequest(HINTERNET request, RequestContext& context);
    bool readBody(HINTERNET request, RequestContext& context, unsigned long long contentLength);
    // After a call on the request that answered false: waits for the call to
    // end when it went on in the background, or for a stop. True when it
    // ended well; else false with its error (ERROR_INTERNET_OPERATION_CANCELLED
    // for a stop).
    bool awaitCall(RequestContext& context, DWORD& error);
    bool stopRequested() const { return WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0; }
    // Tells the sink that a stage failed; false.
    bool failStage(int stage, DWORD error);
    // Closes the handles held, children first: the request, the connection
    // and, with withSession, the session. The caller holds sessionLock_.
    void closeHandles(bool withSession);

    // The session and the connection and request of the transfer under way.
    // They are made and closed only under this lock, and a handle closed is
    // cleared with it, so each is closed once: WinINet may hand a value it
    // has freed to another client at once (the update check, the downloads
    // and the browser share the process), and a second close would close
    // that client's handle. Closing a parent closes its children in
    // WinINet, so nothing closes a parent while a child is held.
    //
    // The connection and the request belong to send(): its thread uses the
    // request outside the lock and closes both itself. A stop from another
    // thread closes the session only while they are not held; else it only
    // wakes the transfer, which closes the session with its own handles.
    // (open(), endSession() and the destructor, which never run during a
    // transfer, find them held only after a thread ended by force.)
    CriticalSection sessionLock_;
    ScopedInternetHandle session_;
    ScopedInternetHandle connection_;
    ScopedInternetHandle request_;
    // Set by closeSession, cleared by allowTransfers (manual reset).
    ScopedHandle stop_;
    std::wstring host_;
    INTERNET_PORT port_ = 0;
    std::wstring path_;
    bool secure_ = false;
    IHttpClientSink* sink_ = nullptr;
    std::map<std::wstring, std::wstring> headers_;
    std::wstring contentRange_;
    unsigned long long contentLength_ = kUnknownLength;
    urlpolicy::Schemes schemes_ = urlpolicy::Schemes::HttpOrHttps;
};

}  // namespace utility
