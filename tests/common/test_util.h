// Helpers shared by the tests: temporary folders, files, the folder of the
// running test executable, and running the UI thread's queue.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testutil {

// A fresh folder under %TEMP%, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder with a trailing backslash.
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

// Sets an environment variable of this process (and so of the programs it
// starts) while it lives, then restores the earlier value.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const wchar_t* name, const std::wstring& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::wstring name_;
    std::wstring previous_;
    bool hadPrevious_ = false;
};

// The small drive of this test's world ("S:\\"), asked for with
// ZUL_WORLD_SMALL_DRIVE=S:SIZE in the test's CTest environment
// (tests/tools/test_world.py); empty when it has none.
std::wstring smallDrive();
// Bytes free on the drive of a folder; 0 when unknown.
unsigned long long freeBytes(const std::wstring& folder);
// Fills a drive with a file of zeros until about `left` bytes stay free
// (within a page); the file goes when this does.
class DriveFiller {
public:
    DriveFiller(const std::wstring& root, unsigned long long left);
    ~DriveFiller();
    DriveFiller(const DriveFiller&) = delete;
    DriveFiller& operator=(const DriveFiller&) = delete;
    bool filled() const { return filled_; }
    // Removes the file: the drive has its space again.
    void release();

private:
    std::wstring path_;
    bool filled_ = false;
};

// zul_file_holder.exe (common/file_holder.cpp) watching folder: each file
// added or changed below it (with namePart: each whose path holds it) is
// held for holdMs with read sharing only, as a scanner holds a file it looks
// at. Returns once it watches (watching() says so); it ends with this
// object. A test using it depends on the target zul_file_holder, built
// beside the test folders.
class FileHolder {
public:
    FileHolder(const std::wstring& folder, DWORD holdMs, const std::wstring& namePart = std::wstring());
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool watching() const { return watching_; }

private:
    HANDLE process_ = nullptr;
    bool watching_ = false;
};

void removeTree(const std::wstring& path);
bool writeFile(const std::wstring& path, const std::string& bytes);
bool readFile(const std::wstring& path, std::string& bytes);
std::string readFile(const std::wstring& path);
// The lines of a UTF-8 file whose lines end with CR LF (as the recording
// stand-ins write them); empty when the file is missing.
std::vector<std::wstring> readLines(const std::wstring& path);
bool fileExists(const std::wstring& path);
bool dirExists(const std::wstring& path);
// Folder of the running executable, with a trailing backslash.
std::wstring exeDir();
// A path of this machine ("/work/.../x") as Wine names it ("Z:\\work\\...\\x").
std::wstring fromUnixPath(const std::string& path);
// A program's language table (unixSource, a file of the source tree) written
// to path with the columns of `language` and "en_US" trading places: beside a
// program that speaks English, it makes the program speak that language.
bool writeTableSpeaking(const std::string& unixSource, const std::wstring& path, const std::string& language);
// The text of row key in column language of a language table (unixSource);
// empty when either is missing.
std::wstring tableText(const std::string& unixSource, const std::string& key, const std::string& language);
// The languages the programs' screenshots are kept in: each reachable one
// (by its region code), and Arabic through a table beside the program (the
// region "en" with writeTableSpeaking). Under emulated 32-bit Wine, several
// times slower, one language of each kind of script.
struct ScreenshotLanguage {
    const wchar_t* region;
    const char* locale;
};
std::vector<ScreenshotLanguage> screenshotLanguages();
// The languages whose notices fill their message boxes the most (German the
// widest, Japanese the tallest lines), for screenshots of those boxes; each
// spoken through a table beside the program (writeTableSpeaking). Under
// emulated 32-bit Wine, German alone.
std::vector<std::string> longestTextLanguages();
// False when this process runs without a display (under Wine: DISPLAY unset),
// as the tests' no-display entries start it; the programs it starts then
// cannot make a window either.
bool hasDisplay();
// Pumps this thread's messages until pred() is true or timeoutMs passes.
bool pumpUntil(const std::function<bool()>& pred, DWORD timeoutMs);
// Pumps this thread's messages for the given time.
void pumpFor(DWORD ms);
std::wstring widen(const std::string& utf8);
// Adds a certificate (a DER file) to the machine's trusted roots of this Wine
// prefix, where every process of the test finds it; true when it is there.
// Adding it again changes nothing.
bool trustRootCertificate(const std::wstring& derFile);
std::string narrow(const std::wstring& wide);
// Runs "/bin/<command>" on the Unix side of Wine on the two paths (false
// when not under Wine) and waits until link's presence is as wanted.
bool runUnix(const char* command, const std::wstring& a, const std::wstring& link, bool present);
// A link to target: a junction where the system makes them and target is a
// folder, else (Wine) a Unix symbolic link, which Wine shows as a reparse-
// point folder (a link to a file, as a plain file). unixLink tells which.
// Returns false when neither could be made.
bool makeLink(const std::wstring& link, const std::wstring& target, bool& unixLink);

}  // namespace testutil
