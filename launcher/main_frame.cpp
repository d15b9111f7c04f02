/*
 * The launcher's main window shows whether the game client is present and current, runs
 * download-and-unpack jobs on a worker thread, and shows their progress. _checkGameAndAppVersion
 * sets the Start text and the needPlayer_ and needApk_ flags from the game folder, the
 * unfinished-unpack record and the configured minimum versions; onStartBtnClicked then starts the
 * client or one of three jobs. Worker code never touches controls: it posts closures through
 * postToWindow, which run only while the anchor lives and no stop was asked. finishJob returns
 * workerState_ to idle on the UI thread.
 */
#include "launcher/main_frame.h"

#include <shlobj.h>
#include <stdlib.h>

#include "foundation/desktop_user.h"
#include "foundation/log.h"
#include "foundation/product.h"
#include "foundation/runable.h"
#include "foundation/ufile.h"
#include "foundation/usystem.h"
#include "launcher/emulator_process.h"
#include "launcher/folder_dialog.h"
#include "launcher/launcher_rules.h"
#include "launcher/player_unpack_record.h"
#include "launcher/services/config_data.h"
#include "launcher/services/file_ex.h"
#include "launcher/services/zul_model.h"
#include "launcher/tray_icon.h"
#include "msg/message_box.h"
#include "skinui/controls/button_ui.h"
#include "skinui/controls/edit_ui.h"
#include "skinui/controls/progress_ui.h"
#include "skinui/controls/tab_layout_ui.h"

using SkinUI::CControlUI;
using SkinUI::CUiManager;
using SkinUI::UiNotify;

// The seven link buttons share onLinkBtnClicked, which finds its URL by looking the sender's name
// up in kLinkButtons.
SKINUI_BEGIN_NOTIFY_MAP(KXZulMainFrame, SkinUI::WindowImplBase)
    SKINUI_ON_CLICK(L"startBtn", &KXZulMainFrame::onStartBtnClicked)
    SKINUI_ON_CLICK(L"setupBtn", &KXZulMainFrame::onSetupBtnClicked)
    SKINUI_ON_CLICK(L"pauseBtn", &KXZulMainFrame::onPauseBtnClicked)
    SKINUI_ON_CLICK(L"closebtn", &KXZulMainFrame::onCloseBtnClicked)
    SKINUI_ON_CLICK(L"chanagePathBtn", &KXZulMainFrame::onChangePathBtnClicked)
    SKINUI_ON_CLICK(L"homeBtn", &KXZulMainFrame::onLinkBtnClicked)
    SKINUI_ON_CLICK(L"facebookBtn", &KXZulMainFrame::onLinkBtnClicked)
    SKINUI_ON_CLICK(L"youtobeBtn", &KXZulMainFrame::onLinkBtnClicked)
    SKINUI_ON_CLICK(L"discordBtn", &KXZulMainFrame::onLinkBtnClicked)
    SKINUI_ON_CLICK(L"razeraduBtn", &KXZulMainFrame::onLinkBtnClicked)
    SKINUI_ON_CLICK(L"NBtn", &KXZulMainFrame::onLinkBtnClicked)
    SKINUI_ON_CLICK(L"buyBtn", &KXZulMainFrame::onLinkBtnClicked)
    SKINUI_ON_CLICK(L"maxbtnxx", &KXZulMainFrame::OnClick)
SKINUI_END_NOTIFY_MAP()

namespace {

// The language text of key, or the key itself when the table has none.
const wchar_t* text(const wchar_t* key)
{
    // A key missing from the language table is shown as the key itself.
    const wchar_t* found = CUiManager::GetLanguageText(key);
    return found ? found : key;
}

// A version file holds decimal text; no digits (or no file) reads as 0.
int readVersionFile(const std::wstring& path)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes = utility::ufile::readWholeFile(path, size, 64);
    if (!bytes)
        return 0;
    // The bytes are copied into a std::string so that atoi sees a terminated string. atoi reads
    // the leading digits, so "1203\r\n" gives 1203 and text without digits gives 0.
    std::string digits(reinterpret_cast<const char*>(bytes.get()), size);
    return atoi(digits.c_str());
}

struct LinkButton {
    const wchar_t* control;
    const wchar_t* urlKey;
};

const LinkButton kLinkButtons[] = {
    {L"homeBtn", L"url_home"},       {L"facebookBtn", L"url_facebook"}, {L"youtobeBtn", L"url_youtobe"},
    {L"discordBtn", L"url_discord"}, {L"razeraduBtn", L"url_Razeradu"}, {L"NBtn", L"url_N"},
    {L"buyBtn", L"url_store"},
};

const LinkButton kOptionalLinks[] = {{L"discordBtn", L"url_discord"},
                                     {L"razeraduBtn", L"url_Razeradu"},
                                     {L"NBtn", L"url_N"}};

}  // namespace

// anchor_ is a shared object pointing at this frame, and queued tasks hold only weak references to
// it. Resetting anchor_ in OnDestroy makes their lock fail. weakAnchor_ lets const members hand
// out weak references.
KXZulMainFrame::KXZulMainFrame() : anchor_(std::make_shared<Anchor>(Anchor{this})), weakAnchor_(anchor_) {}

KXZulMainFrame::~KXZulMainFrame()
{
    // A window closed without WM_DESTROY reaching this object (never in the
    // launcher) must still not leave its job running over a freed object.
    stopJob(kJobStopWaitOnCloseMs);
}

// ---- Window ----

void KXZulMainFrame::InitWindow()
{
    ::SetWindowTextW(m_hWnd, product::kName);
    m_pm.InitFontSet(text(L"font_name"));

    // Links that a language does not have (a short placeholder text) stay hidden.
    for (const LinkButton& link : kOptionalLinks) {
        if (CControlUI* button = m_pm.FindControl(link.control))
            button->SetVisible(wcslen(text(link.urlKey)) > 10);
    }
    KXZulModel& model = zulModel();
    if (CControlUI* rightBg = m_pm.FindControl(L"rightbgControl"))
        rightBg->SetBkImage((L"zul\\right_bg_" + model.getRegionProfile().code + L".png").c_str());
    setControlText(L"pathEdit", model.getPathDir());

    // The model's callbacks capture only a weak reference, so one that fires after the window is
    // gone does nothing.
    std::weak_ptr<Anchor> weak = weakAnchor_;
    model.setOnConfigLoaded([weak] {
        if (std::shared_ptr<Anchor> anchor = weak.lock())
            anchor->frame->_checkGameAndAppVersion();
    });
    model.setOnBackgroundChanged([weak] {
        if (std::shared_ptr<Anchor> anchor = weak.lock())
            anchor->frame->refreshBackground();
    });

    createWebViews();
    initSelfUpdate();
    // The first check uses whatever configuration the model already has; the config-loaded
    // callback repeats it once the configuration arrives.
    _checkGameAndAppVersion();
}

LRESULT KXZulMainFrame::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // The timer stops first, then the job: stopJob closes any active download session and waits.
    // After that the self update closes, the model callbacks are cleared and the anchor goes last.
    stopInstallProgress();
    stopJob(kJobStopWaitOnCloseMs);
    closeSelfUpdate();
    zulModel().setOnConfigLoaded(KXZulModel::Callback());
    zulModel().setOnBackgroundChanged(KXZulModel::Callback());
    // Tasks still queued for this window find it gone.
    anchor_.reset();
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void KXZulMainFrame::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // The frame deletes itself after its last message, and doing so ends the launcher's message
    // loop.
    delete this;
    ::PostQuitMessage(0);
}

void KXZulMainFrame::adjustLayout()
{
    for (const wchar_t* name : {L"left22Control", L"left11Control", L"speedLabel"}) {
        if (CControlUI* control = m_pm.FindControl(name))
            control->SetVisible(false);
    }
    if (CControlUI* rightBg = m_pm.FindControl(L"rightbgControl"))
        rightBg->SetBkImage(L"");
    if (CControlUI* right = m_pm.FindControl(L"rightxxControl"))
        right->SetFixedWidth(340);
    if (CControlUI* bottom = m_pm.FindControl(L"startBottomControl"))
        bottom->SetFixedHeight(30);
    moveWebViewsCompact();
}

// ---- Versions and the Start button ----

void KXZulMainFrame::_checkGameAndAppVersion()
{
    // While a job runs, the flags belong to it, so the check is skipped; showFolderPage runs it
    // again when the job ends.
    if (workerState_ == kWorkerRunning) {
        common::log("KXZulMainFrame::_checkGameAndAppVersion", __LINE__, L"a job runs: the check follows its end");
        return;
    }
    // Every check starts from nothing: a flag set by an earlier check must
    // not survive a game folder or a configuration that no longer calls for it.
    needApk_ = false;
    needPlayer_ = false;

    KXZulModel& model = zulModel();
    const std::wstring game = model.getPathDir();
    const std::wstring client = utility::ufile::joinPath(game, L"zulclient.exe");
    // An empty game folder counts as a missing client.
    const bool clientMissing = game.empty() || !utility::ufile::exists(client);
    setControlText(L"startBtn", text(clientMissing ? L"launcher_download_game" : L"launcher_start_game"));
    CControlUI* pathTab = m_pm.FindControl(L"pathTab");
    if (pathTab)
        pathTab->SetVisible(clientMissing);

    // An unpack that did not finish (its repair included) leaves the
    // emulator needed, whatever its files and version say. The click
    // unpacks the kept package again: an update. (A first unpack whose
    // package proved damaged, and went, is a download again.)
    std::wstring unfinished;
    // A record found here decides on its own. Start reads "update" when the package is still kept
    // or the client exists, and otherwise keeps the download text. needPlayer_ is set either way,
    // but a missing client still takes the full download on click.
    if (!game.empty() && KXPlayerUnpackRecord(game).read(unfinished)) {
        const bool kept =
            !unfinished.empty() && utility::ufile::exists(rules::playerPackagePath(model.appDir(), unfinished));
        if (kept || !clientMissing)
            setControlText(L"startBtn", text(L"update_window_text"));
        needPlayer_ = true;
        if (pathTab)
            pathTab->SetVisible(true);
        common::log("KXZulMainFrame::_checkGameAndAppVersion", __LINE__,
                    L"the unpack of package [%s] in %s did not finish (package kept %d): needPlayer 1",
                    unfinished.c_str(), game.c_str(), kept ? 1 : 0);
        return;
    }

    if (clientMissing || !utility::ufile::exists(game)) {
        common::log("KXZulMainFrame::_checkGameAndAppVersion", __LINE__, L"no player");
        return;
    }
    const int appVersion = readVersionFile(rules::localAppVersionPath(game));
    // A version below 1000, including the 0 of an unreadable file, is treated as a read error: no
    // flag is set and Start keeps the text set above.
    if (appVersion < 1000) {
        common::log("KXZulMainFrame::_checkGameAndAppVersion", __LINE__, L"read local version error:%d", appVersion);
        return;
    }
    // The two checks are independent, so both flags can be set at once.
    if (appVersion < model.getAppMinVersion()) {
        setControlText(L"startBtn", text(L"update_window_text"));
        needApk_ = true;
        if (pathTab)
            pathTab->SetVisible(true);
    }
    // A missing playerversion file reads as 0, which is below any positive minimum and so asks for
    // the emulator package.
    const int playerVersion = readVersionFile(game + L"playerversion");
    if (playerVersion < model.getPlayerMinVersion()) {
        setControlText(L"startBtn", text(L"update_window_text"));
        needPlayer_ = true;
        if (pathTab)
            pathTab->SetVisible(true);
    }
    common::log("KXZulMainFrame::_checkGameAndAppVersion", __LINE__,
                L"local app %d player %d, remote app %d player %d, needApk %d needPlayer %d", appVersion, playerVersion,
                model.getAppMinVersion(), model.getPlayerMinVersion(), needApk_ ? 1 : 0, needPlayer_ ? 1 : 0);
}

// The order of checks matters. A missing client means the full player download; needPlayer_ means
// the player job without data; no flag means the client starts; only needApk_ means the apk job.
// When both flags are set, the player job goes first.
void KXZulMainFrame::onStartBtnClicked(UiNotify& msg)
{
    const std::wstring client = utility::ufile::joinPath(zulModel().getPathDir(), L"zulclient.exe");
    if (!utility::ufile::exists(client)) {
        showInstallingState();
        startDownloadPlayer();
    } else if (needPlayer_) {
        showInstallingState();
        startDownloadPlayerNoData();
    } else if (!needApk_) {
        if (emulator::startClient(client, L"")) {
            // The window is only hidden once the client starts; the launcher keeps running.
            ShowWindow(false, false);
        } else {
            common::log("KXZulMainFrame::onStartBtnClicked", __LINE__, L"client %s not started", client.c_str());
            showNotice(L"launcher_start_failed");
        }
    } else {
        showInstallingState();
        startDownloadApk();
    }
}

void KXZulMainFrame::showInstallingState()
{
    // The pages are 0 for the folder, 1 while a download job runs and 2 for install progress.
    if (auto* pathTab = m_pm.FindControlAs<SkinUI::CTabLayoutUI>(L"pathTab", L"TabLayout")) {
        pathTab->SetVisible(true);
        pathTab->SelectItem(1);
    }
    if (CControlUI* start = m_pm.FindControl(L"startBtn")) {
        start->SetEnabled(false);
        start->SetText(text(L"launcher_btn_installing"));
    }
    setPauseImages(false);
}

void KXZulMainFrame::startDownloadPlayer() { startJob(kJobPlayer); }
void KXZulMainFrame::startDownloadPlayerNoData() { startJob(kJobPlayerNoData); }
void KXZulMainFrame::startDownloadApk() { startJob(kJobApk); }

void KXZulMainFrame::startJob(JobKind kind)
{
    // A second job is refused while one runs or the worker is busy; the log is the only sign of
    // it.
    if (workerState_ == kWorkerRunning || workerState_ == kWorkerBusy) {
        common::log("KXZulMainFrame::startJob", __LINE__, L"error!");
        return;
    }
    // stop_ is cleared first because postToWindow drops every task while it is set; a stop left
    // over from a pause would otherwise silence the new job's reports.
    stop_ = false;
    workerState_ = kWorkerRunning;
    lastJob_ = kind;
    // Waits up to kJobStopWaitMs for any earlier job the worker still holds before the new one is
    // started.
    worker_.join(kJobStopWaitMs);
    lastProgressTick_ = 0;
    bytesSinceProgress_ = 0;
    // The job keeps this folder to its end: a change while it runs stops it.
    const std::wstring game = zulModel().getPathDir();
    Runable* job = new FunctionRunable([this, kind, game] {
        if (kind == kJobApk)
            _threadDownloadApk(game);
        else
            _threadDownloadPlayer(kind == kJobPlayerNoData, game);
    });
    // On a refused start the job is released, the state returns to idle, and the folder page
    // appears with a failure notice.
    if (!worker_.start(job)) {
        job->release();
        workerState_ = kWorkerIdle;
        showFailure(L"launcher_download_failed");
    }
}

void KXZulMainFrame::stopJob(DWORD waitMs)
{
    // stop_ makes onDownloadProgress return false and silences posted tasks. The active download's
    // session is closed under the lock that guards activeDownload_. The state goes idle before the
    // wait, because finishJob's report is dropped once stop_ is set.
    stop_ = true;
    worker_.requestStop();
    {
        utility::ScopedLock guard(downloadLock_);
        if (activeDownload_)
            activeDownload_->closeSession();
    }
    workerState_ = kWorkerIdle;
    worker_.join(waitMs);
}

void KXZulMainFrame::onPauseBtnClicked(UiNotify& msg)
{
    // The state is read once. Presses while the worker is busy are ignored. A resume runs lastJob_
    // again through startJob.
    const int state = workerState_;
    if (state == kWorkerRunning) {
        paused_ = true;
        stopJob(kJobStopWaitMs);
        common::log("KXZulMainFrame::onPauseBtnClicked", __LINE__, L"download paused");
    } else if (state == kWorkerBusy) {
        return;
    } else {
        // Resume the job that was paused, not always the emulator package.
        paused_ = false;
        common::log("KXZulMainFrame::onPauseBtnClicked", __LINE__, L"download resumed, job %d", lastJob_);
        startJob(lastJob_);
    }
    setPauseImages(paused_);
}

void KXZulMainFrame::setPauseImages(bool paused)
{
    auto* pause = m_pm.FindControlAs<SkinUI::CButtonUI>(L"pauseBtn", L"Button");
    if (!pause)
        return;
    // The images follow the state: paused gives "zul\play_normal.png", "zul\play_hot.png" and
    // "zul\play_pushed.png".
    const wchar_t* kind = paused ? L"play" : L"pause";
    pause->SetNormalImage((std::wstring(L"zul\\") + kind + L"_normal.png").c_str());
    pause->SetHotImage((std::wstring(L"zul\\") + kind + L"_hot.png").c_str());
    pause->SetPushedImage((std::wstring(L"zul\\") + kind + L"_pushed.png").c_str());
}

// ---- Other buttons ----

void KXZulMainFrame::onSetupBtnClicked(UiNotify& msg) { showSetupFrame(); }

void KXZulMainFrame::onCloseBtnClicked(UiNotify& msg)
{
    // Hidden without a tray icon, nothing could bring the window back.
    if (KXZulSetupImpl::instance().minbyclose() && view::TrayiconControl::iconInTray()) {
        ShowWindow(false, false);
        return;
    }
    Close(IDOK);
}

void KXZulMainFrame::onLinkBtnClicked(UiNotify& msg)
{
    if (!msg.pSender)
        return;
    for (const LinkButton& link : kLinkButtons) {
        // The sender's name picks the URL key; a sender not in the table does nothing.
        if (msg.pSender->GetName() == link.control) {
            const std::wstring url = text(link.urlKey);
            common::log("KXZulMainFrame::onLinkBtnClicked", __LINE__, L"open %s", url.c_str());
            utility::process::openUrlAsDesktopUser(url);
            return;
        }
    }
}

void KXZulMainFrame::onChangePathBtnClicked(UiNotify& msg)
{
    const std::wstring path = view::browseForFolder(m_hWnd, zulModel().getPathDir());
    // An empty result, from a cancelled dialog or a choice the rules turn down, leaves the folder
    // and the edit as they were.
    const std::wstring folder = rules::gameFolderFromChoice(path);
    if (folder.empty()) {
        common::log("KXZulMainFrame::onChangePathBtnClicked", __LINE__, L"no folder chosen [%s]", path.c_str());
        return;
    }
    common::log("KXZulMainFrame::onChangePathBtnClicked", __LINE__, L"game folder %s", folder.c_str());
    setControlText(L"pathEdit", folder);
    // The folder is saved and then checked, so the Start text and the flags follow the new folder.
    zulModel().savePathDir(folder);
    _checkGameAndAppVersion();
}

// ---- Progress ----

bool KXZulMainFrame::onDownloadProgress(const char* bytes, DWORD count, unsigned long long received,
                                        unsigned long long total)
{
    // Runs on the worker thread. Bytes add up between reports, and a report is posted at most once
    // per kProgressIntervalMs, the first one at once; speed is the byte count since the last
    // report.
    bytesSinceProgress_ += count;
    const DWORD now = ::GetTickCount();
    // Unsigned subtraction still works when GetTickCount wraps. Tick 0 means never reported, so a
    // real tick of 0 is stored as 1.
    if (lastProgressTick_ == 0 || now - lastProgressTick_ >= kProgressIntervalMs) {
        const int percent = rules::downloadPercent(received, total);
        const unsigned long long speed = bytesSinceProgress_;
        postToWindow([percent, received, total, speed](KXZulMainFrame& frame) {
            frame.updateDownloadProgress(percent, received, total, speed);
        });
        lastProgressTick_ = now ? now : 1;
        bytesSinceProgress_ = 0;
    }
    // Returning false asks the download to end once stop_ is set.
    return !stop_;
}

void KXZulMainFrame::updateDownloadProgress(int percent, unsigned long long done, unsigned long long total,
                                            unsigned long long speed)
{
    setControlText(L"downloadLabel", text(L"launcher_downloading") + rules::downloadSizeText(done, total));
    setControlText(L"speedLabel", text(L"launcher_speed") + rules::downloadSpeedText(speed));
    // Nothing arrived in the last interval: the time left keeps its last value.
    std::wstring left;
    if (rules::downloadTimeLeftText(done, total, speed, left))
        setControlText(L"leftTimeLabel", text(L"launcher_lefttime") + left);
    if (auto* progress = m_pm.FindControlAs<SkinUI::CProgressUI>(L"downloadprogressControl", L"Progress"))
        progress->SetValue(percent);
    // The bar keeps its width until the percentage is above zero.
    if (percent > 0)
        setBarWidth(L"loadingSpaceControl", percent);
}

void KXZulMainFrame::startInstallProgress()
{
    // The install bar is simulated: each tick adds one and it stops at 99, so it never shows done;
    // showFolderPage ends it.
    installCounter_ = 0;
    if (auto* progress = m_pm.FindControlAs<SkinUI::CProgressUI>(L"installprogressControl", L"Progress"))
        progress->SetValue(0);
    if (CControlUI* bar = m_pm.FindControl(L"loadingSpaceControlInstall"))
        bar->SetFixedWidth(1);
    if (auto* pathTab = m_pm.FindControlAs<SkinUI::CTabLayoutUI>(L"pathTab", L"TabLayout")) {
        pathTab->SetVisible(true);
        pathTab->SelectItem(2);
    }
    // The timer task captures this; OnDestroy stops the timer before the frame goes.
    installTimer_.start(kInstallTickMs, new FunctionRunable([this] { onInstallTick(); }));
}

void KXZulMainFrame::onInstallTick()
{
    if (installCounter_ < 99)
        ++installCounter_;
    if (auto* progress = m_pm.FindControlAs<SkinUI::CProgressUI>(L"installprogressControl", L"Progress"))
        progress->SetValue(installCounter_);
    if (installCounter_ >= 1)
        setBarWidth(L"loadingSpaceControlInstall", installCounter_);
}

void KXZulMainFrame::stopInstallProgress() { installTimer_.stop(); }

void KXZulMainFrame::setBarWidth(const wchar_t* barName, int percent)
{
    if (CControlUI* bar = m_pm.FindControl(barName))
        bar->SetFixedWidth(percent * kBarSpan / 100 + kBarStart);
}

void KXZulMainFrame::showFolderPage()
{
    stopInstallProgress();
    if (auto* pathTab = m_pm.FindControlAs<SkinUI::CTabLayoutUI>(L"pathTab", L"TabLayout"))
        pathTab->SelectItem(0);
    // The saved folder is reloaded before it is shown, so the edit and the version check use what
    // the model stores.
    zulModel().loadPathDir();
    setControlText(L"pathEdit", zulModel().getPathDir());
    if (CControlUI* start = m_pm.FindControl(L"startBtn"))
        start->SetEnabled(true);
    _checkGameAndAppVersion();
}

void KXZulMainFrame::onGameInstalled()
{
    // The report ends the hand-over's install progress; it must not enable
    // Start in the middle of another job.
    if (workerState_ == kWorkerRunning) {
        common::log("KXZulMainFrame::onGameInstalled", __LINE__, L"a job runs: report ignored");
        return;
    }
    showFolderPage();
}

void KXZulMainFrame::showFailure(const wchar_t* key)
{
    // The folder page is shown before the notice, so it is already behind the message box.
    showFolderPage();
    showNotice(key);
}

void KXZulMainFrame::showNotice(const wchar_t* key)
{
    msg::showMessageBox(m_hWnd, msg::iconPathForType(2), text(L"prompt"), text(key),
                        {msg::makeConfirmSelection(nullptr)});
}

void KXZulMainFrame::refreshBackground()
{
    KXZulModel& model = zulModel();
    const std::wstring launch = model.launchBackgroundPath();
    if (utility::ufile::exists(launch)) {
        if (CControlUI* background = m_pm.FindControl(L"launchBGControl"))
            background->SetBkImage(launch.c_str());
    }
    const std::wstring player = model.playerBackgroundPath();
    const std::wstring game = model.getPathDir();
    // Only when both the background file and a game folder exist is it copied into the game's data
    // folder.
    if (utility::ufile::exists(player) && !game.empty())
        utility::ufile::copyFile(player, utility::ufile::joinPath(game, L"data\\launch_1920.jpg"), false);
}

void KXZulMainFrame::setControlText(const wchar_t* name, const std::wstring& value)
{
    if (CControlUI* control = m_pm.FindControl(name))
        control->SetText(value.c_str());
}

// ---- Posting to the window ----

void KXZulMainFrame::postToWindow(const std::function<void(KXZulMainFrame&)>& fn) const
{
    std::weak_ptr<Anchor> weak = weakAnchor_;
    // The anchor and stop_ are checked when the task runs on the UI thread, not when it is posted,
    // so a task queued before a pause or a destroy is dropped.
    postToUiThread(new FunctionRunable([weak, fn] {
        std::shared_ptr<Anchor> anchor = weak.lock();
        if (anchor && !anchor->frame->stop_)
            fn(*anchor->frame);
    }));
}

void KXZulMainFrame::finishJob(const std::function<void(KXZulMainFrame&)>& fn)
{
    // Whatever the job did, the worker is free again once the window hears of
    // its end; state changes stay on the UI thread.
    postToWindow([fn](KXZulMainFrame& frame) {
        // The state is reset before fn runs, so fn can start a new job or run the version check;
        // both refuse while a job is marked running.
        frame.workerState_ = kWorkerIdle;
        fn(frame);
    });
}
