/*
 * Runs the installer's window from the user's choices to the handover. The notify map routes each
 * skin control's click or notification to a handler by control name. Choices on the start page go
 * through applyPath, which reshapes the folder, checks its drive and stores it in the model.
 * startInstall then switches to the progress page and starts the model's job. The job reports
 * through the callback set in InitWindow, so onProgress either shows the finished page, which may
 * start the launcher and close the window, or shows the failure. The flags installing_ and
 * installed_ stop the job from being started twice and the window from closing while the job runs.
 */
#include "install/kxspace_main_frame.h"

#include <objbase.h>
#include <shlobj.h>

#include "foundation/desktop_user.h"
#include "foundation/log.h"
#include "foundation/product.h"
#include "foundation/ufile.h"
#include "install/drive_choice.h"
#include "install/kxspace_model.h"
#include "msg/message_box.h"
#include "skinui/controls/button_ui.h"
#include "skinui/controls/label_ui.h"
#include "skinui/controls/option_ui.h"
#include "skinui/controls/progress_ui.h"
#include "skinui/controls/tab_layout_ui.h"
#include "skinui/core/ui_manager.h"

namespace {

const int kStartPage = 0;
const int kInstallingPage = 1;
const int kFinishedPage = 2;
const int kPathPanelHeight = 60;
const DWORD kFailureTextColor = 0xFFE5484D;
// The folder picker: file-system folders only, with an edit box, new style.
const UINT kBrowseFlags = 0x51;

// This is the language table's text for a narrow key. The callers below pass its result on without
// checking it.
const wchar_t* languageText(const char* key) { return SkinUI::CUiManager::GetLanguageTextA(key); }

// Preselects the current install path when the folder picker opens.
int CALLBACK browseCallback(HWND hwnd, UINT message, LPARAM /*param*/, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data != 0)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace

// Handlers are matched by control name as written in the skin file, including case.
// "definePathBtn" and "definepathBtn" are two different entries.
SKINUI_BEGIN_NOTIFY_MAP(KXSpaceMainFrame, SkinUI::WindowImplBase)
    SKINUI_ON_CLICK(L"installnowbtn", &KXSpaceMainFrame::onInstallNow)
    SKINUI_ON_CLICK(L"tastenowbtn", &KXSpaceMainFrame::onTasteNow)
    SKINUI_ON_CLICK(L"cancelBtn", &KXSpaceMainFrame::onCancel)
    SKINUI_ON_CLICK(L"definePathBtn", &KXSpaceMainFrame::onTogglePathPanel)
    SKINUI_ON_CLICK(L"protocolBtn1", &KXSpaceMainFrame::onOpenTerms)
    SKINUI_ON_CLICK(L"protocolBtn2", &KXSpaceMainFrame::onOpenPrivacy)
    SKINUI_ON_CLICK(L"chanagePathBtn", &KXSpaceMainFrame::onBrowsePath)
    SKINUI_ON_CLICK(L"definepathBtn", &KXSpaceMainFrame::onToggleWindowHeight)
    SKINUI_ON_CLICK(L"startBtn", &KXSpaceMainFrame::onStartClicked)
    SKINUI_ON_NOTIFY_NAME(L"killfocus", L"pathEdit", &KXSpaceMainFrame::onPathEditKillFocus)
    SKINUI_ON_NOTIFY_NAME(L"selectchanged", L"protocolOption", &KXSpaceMainFrame::onProtocolChanged)
SKINUI_END_NOTIFY_MAP()

KXSpaceMainFrame::KXSpaceMainFrame(KXSpaceModel& model) : model_(model) {}

const wchar_t* KXSpaceMainFrame::GetWindowClassName() const { return L"KXZulMainFrame"; }

SkinUI::CUiString KXSpaceMainFrame::GetSkinFolder() { return L""; }

SkinUI::CUiString KXSpaceMainFrame::GetSkinFile()
{
    // Region code "id" loads its own layout file, and every other region shares mainframe.xml.
    return model_.regionProfile().code == L"id" ? L"mainframe_id.xml" : L"mainframe.xml";
}

void KXSpaceMainFrame::InitWindow()
{
    // Fonts come from the language table's font name, so each language can use its own face.
    m_pm.InitFontSet(languageText("font_name"));
    ::SetWindowTextW(m_hWnd, (std::wstring(product::kName) + L" ").c_str());
    if (SkinUI::CControlUI* edit = control(L"pathEdit"))
        edit->SetText(model_.getInstallPath().c_str());
    if (auto* option = m_pm.FindControlAs<SkinUI::COptionUI>(L"protocolOption", L"Option"))
        option->Selected(true, false);
    if (model_.getLanguage() == L"tw") {
        if (SkinUI::CControlUI* logo = control(L"logoControl"))
            logo->SetBkImage(L"zul\\tw_logo.png");
    }
    // Progress reaches the frame through this lambda, which holds this. OnFinalMessage clears it
    // before the frame is deleted.
    model_.setProgressCallback([this](int percent, const std::wstring& text) { onProgress(percent, text); });
}

// The order matters. The base class finishes with the window first, then the callback is dropped
// so the job can no longer call into the frame, then the frame deletes itself. PostQuitMessage
// touches no member, so it can still run and end the message loop.
void KXSpaceMainFrame::OnFinalMessage(HWND hWnd)
{
    SkinUI::WindowImplBase::OnFinalMessage(hWnd);
    model_.setProgressCallback(nullptr);
    delete this;
    ::PostQuitMessage(0);
}

LRESULT KXSpaceMainFrame::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // Setting bHandled and skipping the base class swallows the close request entirely.
    if (installing_) {
        common::log("KXSpaceMainFrame::OnClose", __LINE__, L"installing, close ignored");
        bHandled = true;
        return 0;
    }
    return SkinUI::WindowImplBase::OnClose(uMsg, wParam, lParam, bHandled);
}

void KXSpaceMainFrame::startInstall()
{
    // A second click, or a click after a finished install, does nothing.
    if (installing_ || installed_)
        return;
    if (auto* tabs = m_pm.FindControlAs<SkinUI::CTabLayoutUI>(L"maintab", L"TabLayout"))
        tabs->SelectItem(kInstallingPage);
    if (SkinUI::CControlUI* start = control(L"startBtn"))
        start->SetVisible(false);
    // An open path panel had made the window taller by kPathPanelHeight, so it is shrunk back by
    // the same amount.
    if (pathPanelOpen_) {
        pathPanelOpen_ = false;
        growWindow(-kPathPanelHeight);
    }
    // installing_ takes the job's start result. A job that fails to start leaves the window
    // closable.
    installing_ = model_.startInstallJob();
}

void KXSpaceMainFrame::onProgress(int percent, const std::wstring& text)
{
    // 100 means done: the start button is reused to run the player. A package, an update run or an
    // unattended run skips that page and starts the launcher at once.
    if (percent == 100) {
        installing_ = false;
        installed_ = true;
        if (auto* tabs = m_pm.FindControlAs<SkinUI::CTabLayoutUI>(L"maintab", L"TabLayout"))
            tabs->SelectItem(kFinishedPage);
        if (SkinUI::CControlUI* start = control(L"startBtn")) {
            start->SetText(languageText("install_run_player"));
            start->SetVisible(true);
        }
        if (!model_.getPackage().empty() || model_.isUpdateRun() || model_.isUnattendedRun())
            startLauncherAndClose();
        return;
    }
    // For -1, text carries the language key of the failure, which showFailure turns into shown
    // text.
    if (percent == -1) {
        installing_ = false;
        common::log("KXSpaceMainFrame::onProgress", __LINE__, L"install failed %d %s", model_.errorCode(),
                    text.c_str());
        // The updater's silent mode, and an unattended run that nobody sees.
        if ((model_.isUpdateRun() && model_.upgrade() == 2) || model_.isUnattendedRun()) {
            Close(1);
            return;
        }
        showFailure(text);
        return;
    }
    if (auto* progress = m_pm.FindControlAs<SkinUI::CProgressUI>(L"updateprogress", L"Progress"))
        progress->SetValue(percent);
}

void KXSpaceMainFrame::showFailure(const std::wstring& key)
{
    auto* status = m_pm.FindControlAs<SkinUI::CLabelUI>(L"updateStatusLabel", L"Label");
    if (status == nullptr)
        return;
    const wchar_t* text = SkinUI::CUiManager::GetLanguageText(key.c_str());
    std::wstring shownText = text != nullptr ? text : key;
    // For the no-space key, describe adds the shortage the model reported to the translated text.
    if (key == spacecheck::kNoSpaceKey)
        shownText = spacecheck::describe(shownText, model_.spaceShortage());
    status->SetTextColor(kFailureTextColor);
    status->SetText(shownText.c_str());
}

bool KXSpaceMainFrame::applyPath(const std::wstring& path)
{
    // Anything shorter than two characters is refused, including the empty text of a missing edit
    // control.
    if (path.size() < 2)
        return false;
    std::wstring folder = utility::ufile::withSeparator(path);
    const std::wstring productFolder = utility::ufile::withSeparator(product::kName);
    // The product folder is appended to a three-character folder, such as a drive root "D:\", and
    // to any folder whose path lacks the product name. For example, "D:\Games" becomes "D:\Games\"
    // plus the product folder.
    if (folder.size() == 3 || folder.find(product::kName) == std::wstring::npos)
        folder += productFolder;
    else if (KXSpaceModel::holdsOtherFiles(folder))
        // Someone else's folder: the uninstaller removes the whole install
        // folder, so never install into it directly.
        folder += productFolder;

    SkinUI::CControlUI* start = control(L"startBtn");
    // A refused folder also disables the start button, and the model's install path is left
    // unchanged.
    if (!checkFreeSpace(folder)) {
        if (start != nullptr)
            start->SetEnabled(false);
        return false;
    }
    if (start != nullptr)
        start->SetEnabled(true);
    model_.setInstallPath(folder);
    if (SkinUI::CControlUI* edit = control(L"pathEdit"))
        edit->SetText(folder.c_str());
    return true;
}

bool KXSpaceMainFrame::checkFreeSpace(const std::wstring& path)
{
    // The shortage is cleared first, so a failure of the drivechoice check leaves no drive set and
    // refusalText falls back to the invalid-path text.
    shortage_ = spacecheck::Shortage();
    if (!drivechoice::checkFreeSpace(model_.driveInfo(), path))
        return false;
    // The payload size is read only on the first check that gets this far, then reused for every
    // later folder.
    if (!payloadRead_) {
        payloadRead_ = true;
        payloadBytes_ = spacecheck::ownPayloadSize();
    }
    return spacecheck::hasRoom(model_.driveInfo(), path, payloadBytes_, shortage_);
}

std::wstring KXSpaceMainFrame::refusalText()
{
    // An empty drive means the last refusal was not about space.
    if (shortage_.drive.empty())
        return languageText("install_error1");
    const wchar_t* text = SkinUI::CUiManager::GetLanguageText(spacecheck::kNoSpaceKey);
    return spacecheck::describe(text != nullptr ? text : spacecheck::kNoSpaceKey, shortage_);
}

void KXSpaceMainFrame::startLauncherAndClose()
{
    model_.startLauncher(false);
    Close(1);
}

void KXSpaceMainFrame::onInstallNow(SkinUI::UiNotify& /*msg*/)
{
    if (!applyPath(pathEditText())) {
        showNoticeBox(m_hWnd, languageText("prompt"), refusalText());
        return;
    }
    startInstall();
}

void KXSpaceMainFrame::onTasteNow(SkinUI::UiNotify& /*msg*/) { startLauncherAndClose(); }

void KXSpaceMainFrame::onCancel(SkinUI::UiNotify& /*msg*/) { Close(1); }

void KXSpaceMainFrame::onTogglePathPanel(SkinUI::UiNotify& msg)
{
    SkinUI::CControlUI* panel = control(L"pathDefineLayout");
    // The sender is used only if it is a button. Any other control, or no sender, leaves the panel
    // as it is.
    auto* button = msg.pSender != nullptr ? static_cast<SkinUI::CButtonUI*>(msg.pSender->GetInterface(L"Button"))
                                          : nullptr;
    if (panel == nullptr || button == nullptr)
        return;
    const bool show = !panel->IsVisible();
    panel->SetVisible(show);
    if (show) {
        button->SetText(languageText("install_definepath_back"));
        button->SetNormalImage(L"file='direct_path.png' source='24,0,36,12' corner='9,2,2,2'");
        button->SetHotImage(L"file='direct_path.png' source='36,0,48,12' corner='9,2,2,2'");
    } else {
        button->SetText(languageText("install_definepath_custom"));
        button->SetNormalImage(L"file='direct_path.png' source='0,0,12,12' corner='2,2,9,2'");
        button->SetHotImage(L"file='direct_path.png' source='12,0,24,12' corner='2,2,9,2'");
    }
    RECT padding = button->GetTextPadding();
    // The two image sets put their wide corner on opposite sides, so the text padding is mirrored
    // to follow it at every toggle.
    std::swap(padding.left, padding.right);
    button->SetTextPadding(padding);
}

void KXSpaceMainFrame::onOpenTerms(SkinUI::UiNotify& /*msg*/)
{
    utility::process::openUrlAsDesktopUser(languageText("url_useprotocol"));
}

void KXSpaceMainFrame::onOpenPrivacy(SkinUI::UiNotify& /*msg*/)
{
    utility::process::openUrlAsDesktopUser(languageText("url_hideprotocol"));
}

void KXSpaceMainFrame::onBrowsePath(SkinUI::UiNotify& /*msg*/)
{
    const std::wstring current = model_.getInstallPath();
    BROWSEINFOW info = {};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = languageText("install_browse_title");
    info.ulFlags = kBrowseFlags;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(current.c_str());
    // A cancelled picker returns null and changes nothing.
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr)
        return;
    // The picker's item list is freed before the path is applied. A non-file-system choice gives
    // no path and is ignored.
    wchar_t path[MAX_PATH] = {0};
    const bool havePath = SHGetPathFromIDListW(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    if (havePath)
        applyPath(path);
}

void KXSpaceMainFrame::onToggleWindowHeight(SkinUI::UiNotify& /*msg*/)
{
    // This only resizes the window. The panel's visibility is handled separately by
    // onTogglePathPanel.
    pathPanelOpen_ = !pathPanelOpen_;
    growWindow(pathPanelOpen_ ? kPathPanelHeight : -kPathPanelHeight);
}

void KXSpaceMainFrame::growWindow(int dy)
{
    RECT rc = {};
    if (!::GetWindowRect(m_hWnd, &rc))
        return;
    ::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top + dy, TRUE);
}

void KXSpaceMainFrame::onStartClicked(SkinUI::UiNotify& /*msg*/)
{
    // After a finished install the same button starts the player.
    if (installed_) {
        startLauncherAndClose();
        return;
    }
    if (!isProtocolAccepted()) {
        showWarningBox(m_hWnd, languageText("error"), languageText("install_must_accept_protocol_notice"));
        return;
    }
    // What is checked is what is installed: the field's folder, with the
    // product folder rule applied.
    if (applyPath(pathEditText())) {
        startInstall();
        return;
    }
    showNoticeBox(m_hWnd, languageText("prompt"), refusalText());
}

// Focus leaving the field runs the full check. Its result shows only as the start button being
// enabled or disabled.
void KXSpaceMainFrame::onPathEditKillFocus(SkinUI::UiNotify& /*msg*/) { applyPath(pathEditText()); }

void KXSpaceMainFrame::onProtocolChanged(SkinUI::UiNotify& /*msg*/)
{
    // The start button is enabled only while the agreement option is selected.
    if (SkinUI::CControlUI* start = control(L"startBtn"))
        start->SetEnabled(isProtocolAccepted());
}

void KXSpaceMainFrame::showWarningBox(HWND parent, const std::wstring& title, const std::wstring& content)
{
    showMessageBox(parent, 2, title, content);
}

void KXSpaceMainFrame::showNoticeBox(HWND parent, const std::wstring& title, const std::wstring& content)
{
    showMessageBox(parent, 0, title, content);
}

void KXSpaceMainFrame::showMessageBox(HWND parent, int iconType, const std::wstring& title, const std::wstring& content)
{
    // Every box here gets a single confirm button.
    msg::showMessageBox(parent, msg::iconPathForType(iconType), title.c_str(), content.c_str(),
                        {msg::makeConfirmSelection(nullptr)});
}

std::wstring KXSpaceMainFrame::pathEditText()
{
    SkinUI::CControlUI* edit = control(L"pathEdit");
    // A missing edit control gives an empty string, which applyPath refuses.
    return edit != nullptr ? std::wstring(edit->GetText().GetData()) : std::wstring();
}

bool KXSpaceMainFrame::isProtocolAccepted()
{
    auto* option = m_pm.FindControlAs<SkinUI::COptionUI>(L"protocolOption", L"Option");
    return option != nullptr && option->IsSelected();
}

// This returns null when the loaded skin has no control of that name, so every caller checks the
// result.
SkinUI::CControlUI* KXSpaceMainFrame::control(const wchar_t* name) { return m_pm.FindControl(name); }
