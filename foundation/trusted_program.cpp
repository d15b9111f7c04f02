/*
 * Decides whether a program file may be started and keeps it locked while it is held. The
 * constructor runs check, which opens the file without write or delete sharing and has
 * WinVerifyTrust verify the signature through that same handle. The signer taken from that
 * verification must then pass the Authenticode chain policy, match a configured publisher in
 * either order of its subject, and carry the code-signing usage. The wintrust and crypt32
 * functions come from trustApi, resolved once per process. Every failure goes through refuse,
 * which records the verdict and logs it, and only a trusted program keeps its handle.
 */
#include "trusted_program.h"

#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstring>

#include "log.h"
#include "system_dll.h"

namespace utility {

namespace {

// The publishers the build was configured with (foundation/CMakeLists.txt).
const wchar_t* const kTrustedPublishers[] = {
#include "trusted_publishers.inc"
    nullptr};

// The functions of wintrust.dll and crypt32.dll the check calls, from the
// system folder only. Loaded on first use and kept for the process's life.
struct TrustApi {
    // Each stays null when its library or export is missing; loaded() asks for all six, so one gap
    // refuses every check.
    decltype(&WinVerifyTrust) verifyTrust = nullptr;
    decltype(&WTHelperProvDataFromStateData) provDataFromStateData = nullptr;
    decltype(&WTHelperGetProvSignerFromChain) signerFromChain = nullptr;
    decltype(&CertVerifyCertificateChainPolicy) verifyChainPolicy = nullptr;
    decltype(&CertNameToStrW) nameToString = nullptr;
    decltype(&CertGetEnhancedKeyUsage) enhancedKeyUsage = nullptr;

    bool loaded() const
    {
        return verifyTrust && provDataFromStateData && signerFromChain && verifyChainPolicy && nameToString &&
               enhancedKeyUsage;
    }
};

template <typename F>
void lookUp(HMODULE module, const char* name, F& function)
{
    // GetProcAddress returns a FARPROC, cast through void* to the exact pointer type; a library
    // that failed to load gives null and a log line instead of a call on a null module.
    function = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    if (!function)
        common::log("utility::TrustedProgram", __LINE__, L"%S not found lastError = %d", name, GetLastError());
}

const TrustApi& trustApi()
{
    // The lambda runs once, on first use; a failed lookup is not retried later in the process.
    static const TrustApi api = [] {
        TrustApi loaded;
        HMODULE wintrust = loadSystemLibrary(L"wintrust.dll");
        HMODULE crypt32 = loadSystemLibrary(L"crypt32.dll");
        lookUp(wintrust, "WinVerifyTrust", loaded.verifyTrust);
        lookUp(wintrust, "WTHelperProvDataFromStateData", loaded.provDataFromStateData);
        lookUp(wintrust, "WTHelperGetProvSignerFromChain", loaded.signerFromChain);
        lookUp(crypt32, "CertVerifyCertificateChainPolicy", loaded.verifyChainPolicy);
        lookUp(crypt32, "CertNameToStrW", loaded.nameToString);
        lookUp(crypt32, "CertGetEnhancedKeyUsage", loaded.enhancedKeyUsage);
        return loaded;
    }();
    return api;
}

// What WinVerifyTrust's answer says about the file.
TrustVerdict verdictOf(HRESULT result)
{
    // Any code not listed, such as an expired certificate, falls to Refused; check turns that into
    // UntrustedRoot when it comes from the chain policy.
    switch (result) {
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
        return TrustVerdict::Unsigned;
    case TRUST_E_BAD_DIGEST:
    case CRYPT_E_HASH_VALUE:
    case NTE_BAD_SIGNATURE:
        return TrustVerdict::Altered;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
        return TrustVerdict::UntrustedRoot;
    case CERT_E_WRONG_USAGE:
        return TrustVerdict::NotForCodeSigning;
    default:
        return TrustVerdict::Refused;
    }
}

std::wstring subjectText(const TrustApi& api, CERT_NAME_BLOB* name, DWORD order)
{
    const DWORD type = CERT_X500_NAME_STR | order;
    // With no buffer the call returns the length with its terminator, so 1 is an empty name and 0
    // a failure.
    const DWORD length = api.nameToString(X509_ASN_ENCODING, name, type, nullptr, 0);
    if (length <= 1)
        return std::wstring();
    std::wstring text(length, L'\0');
    api.nameToString(X509_ASN_ENCODING, name, type, &text[0], length);
    // Drops the terminator the second call wrote: a length of 5 leaves 4 characters.
    text.resize(length - 1);
    return text;
}

// Whether the certificate itself says it is meant for code signing. Only its
// extension counts, not properties a store may have added; a certificate
// without the extension names no usage and so not code signing either.
bool forCodeSigning(const TrustApi& api, PCCERT_CONTEXT certificate)
{
    const DWORD flags = CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG;
    DWORD size = 0;
    // The first call only sizes the buffer; a size below the header struct leaves no list to read.
    if (!api.enhancedKeyUsage(certificate, flags, nullptr, &size) || size < sizeof(CERT_ENHKEY_USAGE)) {
        common::log("utility::TrustedProgram", __LINE__, L"no enhanced key usage lastError = %d", GetLastError());
        return false;
    }
    std::vector<BYTE> buffer(size);
    CERT_ENHKEY_USAGE* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
    if (!api.enhancedKeyUsage(certificate, flags, usage, &size)) {
        common::log("utility::TrustedProgram", __LINE__, L"enhanced key usage unreadable lastError = %d",
                    GetLastError());
        return false;
    }
    // Null identifiers are skipped, and only the exact code-signing OID string counts.
    for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) {
        if (usage->rgpszUsageIdentifier[i] && strcmp(usage->rgpszUsageIdentifier[i], szOID_PKIX_KP_CODE_SIGNING) == 0)
            return true;
    }
    return false;
}

// The verification's state, closed when the check ends.
class VerifyState {
public:
    VerifyState(const TrustApi& api, WINTRUST_DATA& data) : api_(api), data_(data) {}
    // WinVerifyTrust keeps state from WTD_STATEACTION_VERIFY until a matching close. This runs on
    // every return from check after the verification, including the failing and the trusted ones.
    ~VerifyState()
    {
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        data_.dwStateAction = WTD_STATEACTION_CLOSE;
        api_.verifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
    }
    VerifyState(const VerifyState&) = delete;
    VerifyState& operator=(const VerifyState&) = delete;

private:
    const TrustApi& api_;
    WINTRUST_DATA& data_;
};

}  // namespace

// Refused, and any value the switch does not name, read as "not trusted".
const wchar_t* trustVerdictText(TrustVerdict verdict)
{
    switch (verdict) {
    case TrustVerdict::Trusted:
        return L"trusted";
    case TrustVerdict::Unreadable:
        return L"cannot be opened against writes";
    case TrustVerdict::Unsigned:
        return L"unsigned";
    case TrustVerdict::Altered:
        return L"altered";
    case TrustVerdict::UntrustedRoot:
        return L"untrusted root";
    case TrustVerdict::OtherPublisher:
        return L"another publisher";
    case TrustVerdict::NotForCodeSigning:
        return L"not for code signing";
    case TrustVerdict::Refused:
        break;
    }
    return L"not trusted";
}

const std::vector<std::wstring>& trustedPublishers()
{
    // Copies entries up to the null that ends the included list.
    static const std::vector<std::wstring> publishers = [] {
        std::vector<std::wstring> list;
        for (const wchar_t* const* publisher = kTrustedPublishers; *publisher; ++publisher)
            list.push_back(*publisher);
        return list;
    }();
    return publishers;
}

TrustedProgram::TrustedProgram(const std::wstring& path) : TrustedProgram(path, trustedPublishers()) {}

// Only a trusted program keeps file_ open, so its file stays unwritable and undeletable while this
// object lives.
TrustedProgram::TrustedProgram(const std::wstring& path, const std::vector<std::wstring>& publishers) : path_(path)
{
    check(publishers);
    if (!trusted())
        file_.reset();
}

// detail follows the verdict text directly, which is why callers start it with a space or leave it
// empty.
void TrustedProgram::refuse(TrustVerdict verdict, HRESULT code, const std::wstring& detail)
{
    verdict_ = verdict;
    common::log("utility::TrustedProgram", __LINE__, L"%s refused: %s%s, error = 0x%08x", path_.c_str(),
                trustVerdictText(verdict), detail.c_str(), static_cast<unsigned>(code));
}

void TrustedProgram::check(const std::vector<std::wstring>& publishers)
{
    // No write and no delete sharing: the file checked is the file started.
    file_.reset(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    // Unreadable covers a missing file as well as one another handle holds open for writing, since
    // FILE_SHARE_READ refuses write access already granted.
    if (!file_.valid()) {
        const DWORD error = GetLastError();
        return refuse(TrustVerdict::Unreadable, HRESULT_FROM_WIN32(error));
    }
    const TrustApi& api = trustApi();
    if (!api.loaded())
        return refuse(TrustVerdict::Refused, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), L" (no verification)");

    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path_.c_str();
    // Passing the handle makes the verification read the file that the missing write sharing
    // protects.
    file.hFile = file_.get();
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // No revocation check and no network retrieval, so the result depends only on the file and
    // what the system already has cached.
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window means no user interface may be shown.
    const HRESULT verified = api.verifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // Constructed after the call, whatever its result, so the state is closed on the failing path
    // too.
    VerifyState state(api, data);
    if (verified != S_OK)
        return refuse(verdictOf(verified), verified);

    // The signer and its chain from the verification just made, not from a
    // second read of the file.
    CRYPT_PROVIDER_DATA* provider = api.provDataFromStateData(data.hWVTStateData);
    // Signer 0, not a countersigner; a missing signer, chain or leaf certificate counts as
    // unsigned.
    CRYPT_PROVIDER_SGNR* signer = provider ? api.signerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert)
        return refuse(TrustVerdict::Unsigned, TRUST_E_NOSIGNATURE, L" (no signer)");
    CERT_INFO* certificate = signer->pasCertChain[0].pCert->pCertInfo;
    // Kept in the default order for the log lines and the publisher comparison below.
    signer_ = subjectText(api, &certificate->Subject, 0);
    if (!signer->pChainContext)
        return refuse(TrustVerdict::UntrustedRoot, CERT_E_CHAINING, L" (no chain)");

    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof(policy);
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof(status);
    // A false return means the policy could not be evaluated at all, unlike a policy error
    // reported in status.
    if (!api.verifyChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, signer->pChainContext, &policy, &status))
        return refuse(TrustVerdict::Refused, HRESULT_FROM_WIN32(GetLastError()), L" (chain not checked)");
    if (status.dwError != 0) {
        const HRESULT chainError = static_cast<HRESULT>(status.dwError);
        const TrustVerdict verdict = verdictOf(chainError);
        // A chain error verdictOf does not name is reported as an untrusted root, since the chain
        // is what failed.
        return refuse(verdict == TrustVerdict::Refused ? TrustVerdict::UntrustedRoot : verdict, chainError,
                      L" (" + signer_ + L")");
    }

    // Windows shows a subject in either order of its parts; both name the same signer.
    const std::wstring reversed = subjectText(api, &certificate->Subject, CERT_NAME_STR_REVERSE_FLAG);
    bool named = false;
    for (const std::wstring& publisher : publishers)
        named = named || (!publisher.empty() && (publisher == signer_ || publisher == reversed));
    if (!named)
        return refuse(TrustVerdict::OtherPublisher, TRUST_E_SUBJECT_NOT_TRUSTED, L" (" + signer_ + L")");

    // The publisher's name on a certificate made for something else (a web
    // server) does not make its holder a signer of programs.
    if (!forCodeSigning(api, signer->pasCertChain[0].pCert))
        return refuse(TrustVerdict::NotForCodeSigning, CERT_E_WRONG_USAGE, L" (" + signer_ + L")");

    // Reached only after every test above passed; each earlier return left a refusal verdict.
    verdict_ = TrustVerdict::Trusted;
    common::log("utility::TrustedProgram", __LINE__, L"%s trusted: signed by %s", path_.c_str(), signer_.c_str());
}

}  // namespace utility
