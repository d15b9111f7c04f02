// Whether the install folder's drive has room for the payload, asked before
// the first byte is written, and the words for a drive that has none.
#pragma once

#include <windows.h>

#include <string>

#include "install/drive_info.h"

namespace spacecheck {

// The language-table key of the no-space text; its {drive}, {needed} and
// {free} are filled by describe.
extern const wchar_t kNoSpaceKey[];

// A drive too small for the installation.
struct Shortage {
    std::wstring drive;  // "D:"
    unsigned long long needed = 0;
    unsigned long long free = 0;
};

// The folder itself when it exists, else its nearest parent that does; empty
// when not even the drive's root exists.
std::wstring nearestExistingFolder(const std::wstring& folder);

// The drive of a folder ("D:") and the bytes free on it for this user, asked
// of the folder's nearest existing folder. False (logged) when the drive
// cannot tell.
bool freeSpace(DriveInfoSource& drives, const std::wstring& folder, std::wstring& drive, unsigned long long& freeBytes);

// True when the folder's drive has room for needed bytes, or cannot tell its
// free space (the unpack finds out then). Else shortage says what lacks and
// the log says "not enough space on D:: N bytes needed, M bytes free".
bool hasRoom(DriveInfoSource& drives, const std::wstring& folder, unsigned long long needed, Shortage& shortage);

// The unpacked size of a payload archive; 0 (logged) when it cannot be read,
// which the unpack then reports as a damaged package.
unsigned long long payloadSize(const void* data, DWORD size);
// The same of this program's own payload (resource 130).
unsigned long long ownPayloadSize();

// The text with {drive}, {needed} and {free} filled in, the sizes in MB with
// one decimal.
std::wstring describe(const std::wstring& text, const Shortage& shortage);

}  // namespace spacecheck
