// Exceptions on the extraction's threads. No exception may leave a thread
// function (std::terminate would end the process) or cross the LZMA SDK's C
// code: each thread and each callback the SDK calls catches what its work
// throws (std::bad_alloc from a container, std::system_error from a thread
// start), notes it here and ends its extraction as out of memory
// (SZ_ERROR_MEM, kSzErrorMem), waking whoever waits for it.
//
// A test build can make one of those places throw, once, as a failed
// allocation would, the flush of a whole output file fail, once, as a full
// disk would, the output files' writes slow, and the programs' parts slow to
// be put in place; a shipped build has no such points.
#pragma once

#include <windows.h>

#include "foundation/file_in_use.h"

enum class SzFaultPoint {
    kNone,
    kOpenerThread,    // a thread opening files ahead of the writer (SzFileOpener)
    kDecoderOutput,   // a decoder thread of the LZMA SDK handing out decoded bytes (SzDecodeLzma2Mt)
    kDecodingThread,  // the thread decoding the folders ahead of the writer (SzExtractAll)
};

// Logs the exception being handled under function; never throws itself.
// Call it from a catch block only.
void SzNoteException(const char* function, int line) noexcept;

#ifdef ZUL_TEST_HOOKS
// The next thread that passes point throws std::bad_alloc; kNone disarms.
void SzArmFault(SzFaultPoint point);
void SzPassFaultPoint(SzFaultPoint point);
// The next SzFlushFileBuffers fails with error (SetLastError) without
// flushing; ERROR_SUCCESS disarms.
void SzArmFlushError(DWORD error);
bool SzFlushFileBuffers(HANDLE file);
// Before each write of an output file: sleeps ZUL_TEST_SLOW_UNPACK_MS (read
// once) milliseconds when set, as a slow disk would, without a look at any
// stop, as a real write has none.
void SzPassSlowWrite();
// Before each part of a program is put in place: pauses
// ZUL_TEST_SLOW_PUT_IN_PLACE_MS (read each time, so that a test may set it
// for one extraction) milliseconds when set, long enough for another
// program to open the part just closed, as a scanner does; stop ends the
// pause, as it ends every wait of an extraction.
void SzPassSlowPutInPlace(const utility::ufile::StopCheck& stop);
#else
inline void SzPassFaultPoint(SzFaultPoint) {}
// FlushFileBuffers of an output file; false with the error in GetLastError().
inline bool SzFlushFileBuffers(HANDLE file) { return FlushFileBuffers(file) != FALSE; }
inline void SzPassSlowWrite() {}
inline void SzPassSlowPutInPlace(const utility::ufile::StopCheck&) {}
#endif
