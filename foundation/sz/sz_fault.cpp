/*
 * Logs the exception that ended an extraction thread. A test build also keeps one-shot faults in
 * atomics that every thread shares: an armed fault point, which only the first thread to pass it
 * takes, and an armed flush error, which only the next flush takes.
 */
#include "foundation/sz/sz_fault.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <exception>
#include <new>

#include "foundation/log.h"

void SzNoteException(const char* function, int line) noexcept
{
    // The log needs memory too: its own failure is swallowed.
    try {
        try {
            // Rethrowing the exception being handled sorts it by type. Outside a catch block there
            // is none, and the process would end.
            throw;
        } catch (const std::exception& error) {
            common::log(function, line, L"extraction thread ended by an exception: %hs", error.what());
        } catch (...) {
            common::log(function, line, L"extraction thread ended by an unknown exception");
        }
    } catch (...) {
    }
}

#ifdef ZUL_TEST_HOOKS

namespace {
std::atomic<int> gArmed{static_cast<int>(SzFaultPoint::kNone)};
std::atomic<DWORD> gFlushError{ERROR_SUCCESS};
}

void SzArmFault(SzFaultPoint point) { gArmed = static_cast<int>(point); }

void SzPassFaultPoint(SzFaultPoint point)
{
    int armed = static_cast<int>(point);
    // Only one thread can swap the armed point for kNone, so one arming throws once however many
    // threads pass it. kNone never throws.
    if (point != SzFaultPoint::kNone && gArmed.compare_exchange_strong(armed, static_cast<int>(SzFaultPoint::kNone)))
        throw std::bad_alloc();
}

void SzArmFlushError(DWORD error) { gFlushError = error; }

bool SzFlushFileBuffers(HANDLE file)
{
    // The swap disarms as it reads, so only one flush fails.
    const DWORD error = gFlushError.exchange(ERROR_SUCCESS);
    if (error == ERROR_SUCCESS) {
        return FlushFileBuffers(file) != FALSE;
    }
    SetLastError(error);
    return false;
}

namespace {
DWORD environmentMs(const wchar_t* name)
{
    wchar_t value[16] = {0};
    const DWORD length = GetEnvironmentVariableW(name, value, 16);
    // Unset gives 0, and "250" gives 250. A value of 16 characters or more reports a size that is
    // not below 16, so it gives 0, as does text with no leading digits.
    return length > 0 && length < 16 ? static_cast<DWORD>(wcstoul(value, nullptr, 10)) : 0;
}
}  // namespace

void SzPassSlowWrite()
{
    static const DWORD pauseMs = environmentMs(L"ZUL_TEST_SLOW_UNPACK_MS");
    if (pauseMs != 0)
        Sleep(pauseMs);
}

void SzPassSlowPutInPlace(const utility::ufile::StopCheck& stop)
{
    const DWORD kSliceMs = 20;
    const DWORD pauseMs = environmentMs(L"ZUL_TEST_SLOW_PUT_IN_PLACE_MS");
    // Slices of 20 ms let a stop end the pause early. The total rounds up: 50 ms sleeps three
    // slices, 60 ms.
    for (DWORD slept = 0; slept < pauseMs && !(stop && stop()); slept += kSliceMs)
        Sleep(kSliceMs);
}

#endif
