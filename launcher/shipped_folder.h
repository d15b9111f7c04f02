// Before a program of the emulator package starts with administrator rights
// from the game folder, where a standard user may write.
//
// A program looks for the libraries it loads in its own folder first, and a
// "<program>.local" folder or file, or a manifest, there redirects what it
// loads: a library planted beside it would run with its rights, whatever
// signature the program itself carries. So before such a start the folder
// holds, of the files a start may load, only those the package put there,
// with the bytes it gave them. The package's own list of items, each with
// its CRC, says which; the package is the one kept beside the launcher, in
// the install folder.
#pragma once

#include <string>

namespace emulator {

// Removes from folder (a game folder, the programs' own) every program
// image, manifest and ".local" file or folder that the package at
// packagePath does not hold there, or holds with other bytes, each with a
// log line; in a ".local" folder the package holds, every file counts. False,
// logged, when the package cannot be read or such a file cannot be removed
// (a link among them): the start is then refused.
bool keepOnlyShipped(const std::wstring& folder, const std::wstring& packagePath);

}  // namespace emulator
