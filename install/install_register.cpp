// Registering an installation: registry values, uninstall entry, autorun
// value, firewall rule, shortcuts; and starting the installed launcher.
#include "install/kxspace_model.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "foundation/firewall_rule.h"
#include "foundation/log.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/scoped_handle.h"
#include "foundation/ufile.h"
#include "launcher/services/reg_key_ex.h"
#include "zul_deployment.h"

namespace {

// PowerShell's firewall command gets 10000 ms, ten seconds, before executeSystemTool gives up
// waiting for it.
const DWORD kFirewallTimeoutMs = 10000;

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    // Each wrapper calls Release once, and only when receive() had a pointer written into it. An
    // empty wrapper releases nothing.
    ~ComRef()
    {
        if (ptr_)
            ptr_->Release();
    }
    // Copying is deleted, so a second Release can never come from a copied wrapper.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    // This hands out the address of the held pointer, so a COM call can write its out-parameter
    // into the wrapper. Call it on an empty wrapper only, since any pointer it already held is
    // overwritten without a Release.
    T** receive() { return &ptr_; }
    T* operator->() const { return ptr_; }
    T* get() const { return ptr_; }

private:
    T* ptr_ = nullptr;
};

// This makes an in-process shell link object, sets its target, working folder and description, and
// writes it to linkPath through IPersistFile. The calling thread must have COM initialised or
// CoCreateInstance fails. Only a failed create or save gives false and a log line; the setters'
// results are not checked.
bool saveShellLink(const std::wstring& linkPath, const std::wstring& target, const std::wstring& workingDir,
                   const std::wstring& description)
{
    ComRef<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.receive()));
    if (FAILED(hr)) {
        common::log("KXSpaceModel::createShortcuts", __LINE__, L"create shell link failed hr = %d",
                    static_cast<int>(hr));
        return false;
    }
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(workingDir.c_str());
    link->SetDescription(description.c_str());
    ComRef<IPersistFile> file;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.receive()));
    // The save runs only when the IPersistFile query succeeded. A failed query falls through to
    // the same failure log, with the query's HRESULT.
    if (SUCCEEDED(hr))
        hr = file->Save(linkPath.c_str(), TRUE);
    if (FAILED(hr)) {
        common::log("KXSpaceModel::createShortcuts", __LINE__, L"save link %s failed hr = %d", linkPath.c_str(),
                    static_cast<int>(hr));
        return false;
    }
    return true;
}

}  // namespace

// The per-user key gets the install folder, version and language, then the machine-wide key gets
// the uninstall entry. If either key can't be created, its values are skipped without an error,
// and the function returns nothing.
void KXSpaceModel::pathToReg()
{
    {
        // The braces end this key object's life before a second object of the same name is
        // declared below.
        utility::RegKeyEx key;
        if (key.RegCreate(HKEY_CURRENT_USER, product::kRegistryKey) == ERROR_SUCCESS) {
            common::log("KXSpaceModel::pathToReg", __LINE__, L"pathToReg installPath %s", installFolder_.c_str());
            key.RegWrite(L"InstallDir", installFolder_);
            key.RegWrite(L"Version", ZUL_VERSION_REGISTRY);
            key.RegWrite(L"Language", region_);
            key.RegWrite(L"LanguageLong", regionProfile_.locale);
        }
    }

    utility::RegKeyEx key;
    if (key.RegCreate(HKEY_LOCAL_MACHINE, product::kUninstallRegistryKey) != ERROR_SUCCESS)
        return;
    // Quoted: the system's program list runs it as a command line, where an
    // unquoted path with blanks names another program.
    key.RegWrite(L"UninstallString", L"\"" + installFolder_ + product::kUninstallerExe + L"\"");
    key.RegWrite(L"DisplayName", product::kName);
    // The icon value names the launcher itself and, unlike UninstallString, is not quoted.
    key.RegWrite(L"DisplayIcon", installFolder_ + product::kLauncherExe);
    key.RegWrite(L"Publisher", ZUL_PUBLISHER);
    key.RegWrite(L"DisplayVersion", ZUL_VERSION_TEXT);
}

// This writes to a Run key that must already exist, since it is opened, not created. The value is
// named after the product, so a second call overwrites it and never adds another.
void KXSpaceModel::autorun()
{
    utility::RegKeyEx key;
    if (key.RegRegOpen(HKEY_CURRENT_USER, product::kRunRegistryKey, KEY_SET_VALUE) != ERROR_SUCCESS)
        return;
    // The quotes keep a folder with blanks in one path, and "autorun" is passed to the launcher as
    // its argument.
    key.RegWrite(product::kName, L"\"" + installFolder_ + product::kLauncherExe + L"\" autorun");
}

// The outcome is only logged: exitCode is never read, and a failed or timed-out command does not
// stop the installation.
void KXSpaceModel::registerWindowDefinder()
{
    std::wstring exe = installFolder_ + product::kLauncherExe;
    common::log("KXSpaceModel::registerWindowDefinder", __LINE__, L"register firewall start %s", exe.c_str());
    // Neither the user's profile scripts nor a prompt: PowerShell runs with
    // the installer's administrator rights. An earlier install or update of
    // this folder added the rule already: it is replaced, not added again.
    DWORD exitCode = 0;
    bool ok = utility::process::executeSystemTool(L"WindowsPowerShell\\v1.0\\powershell.exe",
                                                  L"-NoProfile -NonInteractive " +
                                                      utility::firewall::replaceRuleCommand(exe),
                                                  false, kFirewallTimeoutMs, exitCode);
    common::log("KXSpaceModel::registerWindowDefinder", __LINE__, L"register firewall end %d", ok ? 1 : 0);
}

// Shortcuts are made in the desktop, the program-group folder and the start menu. Each location is
// tried only if the one before it could be found, so a missing start menu also means no uninstall
// shortcut.
void KXSpaceModel::createShortcuts(const std::wstring& folder, const std::wstring& product,
                                   const std::wstring& linkName, const std::wstring& uninstallLinkName)
{
    const std::wstring launcher = folder + product::kLauncherExe;
    const std::wstring uninstaller = folder + product::kUninstallerExe;

    std::wstring desktop = utility::ufile::getSpecialFolder(CSIDL_DESKTOPDIRECTORY);
    if (desktop.empty())
        return;
    saveShellLink(utility::ufile::joinPath(desktop, linkName), launcher, folder, product);

    std::wstring programs = utility::ufile::getSpecialFolder(CSIDL_PROGRAMS);
    if (programs.empty())
        return;
    // The group folder is the link name without its last extension. "Game.lnk" becomes "Game". A
    // name with no dot gives npos, and substr then keeps the whole name.
    size_t dot = linkName.rfind(L'.');
    std::wstring groupDir = utility::ufile::joinPath(programs, linkName.substr(0, dot));
    // The folder is made first because saving a link into a missing folder fails.
    utility::ufile::makeDir(groupDir);
    saveShellLink(utility::ufile::joinPath(groupDir, linkName), launcher, folder, product);

    std::wstring startMenu = utility::ufile::getSpecialFolder(CSIDL_STARTMENU);
    if (startMenu.empty())
        return;
    saveShellLink(utility::ufile::joinPath(startMenu, linkName), launcher, folder, product);

    // Only the program group gets the uninstaller shortcut.
    saveShellLink(utility::ufile::joinPath(groupDir, uninstallLinkName), uninstaller, folder, product);
}

// Nothing starts before an install folder is set. The argument is not read.
void KXSpaceModel::startLauncher(bool /*unused*/)
{
    if (installFolder_.empty()) {
        common::log("KXSpaceModel::startLauncher", __LINE__, L"no install folder yet");
        return;
    }
    // ScopedHandle only closes the returned process handle when it goes out of scope. Closing a
    // process handle does not end the launched process.
    utility::ScopedHandle process(
        utility::process::create(installFolder_ + product::kLauncherExe, L"from=install", true));
}
