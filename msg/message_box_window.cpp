/*
 * A skinned message box that disables its parent while it is open. A shared count per parent keeps
 * the parent disabled until its last box lets go. setContent fills the description label, and
 * FitContent grows the body and window to the text, within limits. Buttons go into the bottom bar.
 * A click on one stores its callback and closes the box. OnClose takes the callback into a local
 * and destroys the window, whose final message deletes the object. Only then does the callback
 * run, so it may open a new box.
 */
#include "msg/message_box_window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "foundation/log.h"
#include "msg/selection_ui.h"
#include "skinui/controls/container_ui.h"

namespace msg {

using SkinUI::CControlUI;
using SkinUI::CUiString;

namespace {

// How many boxes keep each parent window disabled (UI thread only).
std::map<HWND, int>& OpenBoxesPerParent()
{
    // A function-local static, created on first use.
    static std::map<HWND, int> counts;
    return counts;
}

}  // namespace

// A null parent is never counted or disabled, so ReleaseParent does nothing for it.
MessageBoxWindow::MessageBoxWindow(HWND parent, const CUiString& skin)
    : m_hParent(parent), m_skin(skin), m_bHoldsParent(parent != nullptr), m_pDeleted(nullptr), m_grown(0)
{
    if (m_bHoldsParent) {
        ++OpenBoxesPerParent()[parent];
        ::EnableWindow(parent, FALSE);
    }
}

MessageBoxWindow::~MessageBoxWindow()
{
    unregisterMessage(m_content);
    ReleaseParent();
}

void MessageBoxWindow::ReleaseParent()
{
    // The flag makes repeated calls harmless. Notify, OnClose and the destructor may all reach
    // this method.
    if (!m_bHoldsParent) {
        return;
    }
    m_bHoldsParent = false;
    std::map<HWND, int>& counts = OpenBoxesPerParent();
    auto it = counts.find(m_hParent);
    // Two boxes on one parent give a count of 2. The first release leaves 1 and returns; the
    // second reaches 0, erases the entry and enables the parent.
    if (it != counts.end() && --it->second > 0) {
        return;  // another box still holds it
    }
    if (it != counts.end()) {
        counts.erase(it);
    }
    // The parent may already have been destroyed.
    if (::IsWindow(m_hParent)) {
        ::EnableWindow(m_hParent, TRUE);
    }
}

void MessageBoxWindow::InitWindow() { m_pm.InitFontSet(SkinUI::CUiManager::GetLanguageTextA("font_name")); }

void MessageBoxWindow::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // m_pDeleted lets a holder of a flag learn that the object has gone.
    if (m_pDeleted != nullptr) {
        *m_pDeleted = true;
    }
    delete this;
}

LRESULT MessageBoxWindow::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // The parent is enabled before the box window is destroyed.
    ReleaseParent();
    // The callback is moved into a local because DestroyWindow deletes this object before the
    // callback runs.
    std::function<void()> callback = std::move(m_pendingCallback);
    HWND hWnd = m_hWnd;
    LRESULT lRes = 0;
    m_pm.MessageHandler(uMsg, wParam, lParam, lRes);
    // The window and this object go here; from now on only locals are used.
    ::DestroyWindow(hWnd);
    if (callback) {
        callback();
    }
    return 0;
}

void MessageBoxWindow::Notify(SkinUI::UiNotify& msg)
{
    if (msg.sType == L"click" && msg.pSender != nullptr) {
        // This is non-null only for selection buttons. The close button is matched by name first.
        CSelectionUI* selection = static_cast<CSelectionUI*>(msg.pSender->GetInterface(L"Selection"));
        if (msg.pSender->GetName() == L"closebtn") {
            // The base handling closes the box; the callback runs once it is gone.
            ReleaseParent();
            // Copied rather than moved, so m_closeCallback is still there if the box is closed
            // again.
            m_pendingCallback = m_closeCallback;
        } else if (selection != nullptr) {
            ReleaseParent();
            ShowWindow(false);
            m_pendingCallback = selection->GetInfo().callback;
            Close(1);
        }
    }
    // The base handling still runs for every notification, including the clicks handled above.
    WindowImplBase::Notify(msg);
}

void MessageBoxWindow::setIcon(const CUiString& path)
{
    CControlUI* icon = m_pm.FindControl(L"msgiconimage");
    if (icon == nullptr) {
        common::log("MessageBoxWindow::setIcon", __LINE__, L"skin %s has no msgiconimage", m_skin.GetData());
        return;
    }
    if (!path.IsEmpty()) {
        icon->SetBkImage(path);
        return;
    }
    // Without an icon, the label takes a width of 340 and the height is fitted again.
    icon->SetVisible(false);
    CControlUI* label = m_pm.FindControl(L"descriptlabel");
    if (label != nullptr) {
        label->SetAttribute(L"width", L"340");
        FitContent();
    }
}

void MessageBoxWindow::setTitle(const CUiString& text)
{
    CControlUI* title = m_pm.FindControl(L"titlelabel");
    if (title == nullptr) {
        common::log("MessageBoxWindow::setTitle", __LINE__, L"skin %s has no titlelabel", m_skin.GetData());
        return;
    }
    title->SetText(text);
}

void MessageBoxWindow::setContent(const CUiString& text)
{
    // Kept for the log line FitContent writes when the text does not fit.
    m_content = text;
    CControlUI* label = m_pm.FindControl(L"descriptlabel");
    if (label == nullptr) {
        common::log("MessageBoxWindow::setContent", __LINE__, L"skin %s has no descriptlabel", m_skin.GetData());
        return;
    }
    label->SetAttribute(L"align", L"center");
    label->SetAttribute(L"valign", L"vcenter");
    label->SetAttribute(L"multiline", L"true");
    label->SetAttribute(L"showhtml", L"true");
    label->SetText(text);
    FitContent();
}

void MessageBoxWindow::FitContent()
{
    CControlUI* label = m_pm.FindControl(L"descriptlabel");
    CControlUI* body = label != nullptr ? label->GetParent() : nullptr;
    CControlUI* root = m_pm.GetRoot();
    if (body == nullptr || body->GetFixedHeight() <= 0 || root == nullptr || !::IsWindow(m_hWnd)) {
        common::log("MessageBoxWindow::FitContent", __LINE__, L"skin %s has no label in a body of fixed height",
                    m_skin.GetData());
        return;
    }
    // Laid out as it stands, the label has the width its text wraps in and the height it shows.
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    root->SetPos(client, false);
    const RECT at = label->GetPos();
    const int shown = at.bottom - at.top;
    const int needed = label->EstimateSize(SkinUI::CUiSize(at.right - at.left, shown)).cy;
    RECT window = {};
    ::GetWindowRect(m_hWnd, &window);
    // Growth already applied is taken off, so each call measures from the skin's own height.
    const int skinHeight = window.bottom - window.top - m_grown;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    // The box may grow at most to twice the skin height, and no taller than the work area.
    int limit = 2 * skinHeight;
    if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        limit = std::min<int>(limit, monitor.rcWork.bottom - monitor.rcWork.top);
    }
    // This is the total growth over the skin, not the step. With m_grown 40, shown 100 and needed
    // 70, wanted is 10, so the box shrinks.
    const int wanted = std::max(0, m_grown + needed - shown);
    // With skinHeight 200, m_grown 0, shown 60 and needed 100: wanted is 40, and the room is 400 -
    // 200, so grow is 40.
    const int grow = std::max(0, std::min(wanted, limit - skinHeight));
    if (grow < wanted) {
        common::log("MessageBoxWindow::FitContent", __LINE__, L"text needs %d pixels more than the box can grow: %s",
                    wanted - grow, m_content.GetData());
    }
    if (grow == m_grown) {
        return;
    }
    // Fixed heights are set in skin units, scaled in enlarge mode: the window
    // follows the height the body took.
    const float scale = SkinUI::CUiManager::IsEnlargeMode() ? SkinUI::CUiManager::GetEnlargeScale() : 1.0f;
    const int bodyHeight = body->GetFixedHeight();
    // At scale 1, a body of 120 becomes 120 - 0 + 40 = 160, and the window becomes 240.
    body->SetFixedHeight(static_cast<int>(std::ceil((bodyHeight - m_grown + grow) / scale)));
    // The growth is read back from the body, because rounding through the scale may differ from
    // grow.
    const int grown = m_grown + body->GetFixedHeight() - bodyHeight;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, skinHeight + grown,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_grown = grown;
    CenterWindow();
}

void MessageBoxWindow::setCloseCallback(std::function<void()> callback) { m_closeCallback = std::move(callback); }

void MessageBoxWindow::addSelection(const SelectionInfo& info) { InsertSelection(new CSelectionUI(info)); }

void MessageBoxWindow::addRemoteSelection(const SelectionInfo& info) { InsertSelection(new CSelectionUIRemote(info)); }

void MessageBoxWindow::InsertSelection(CControlUI* button)
{
    CControlUI* bar = m_pm.FindControl(L"bottombar");
    SkinUI::IContainerUI* container = bar != nullptr
                                          ? static_cast<SkinUI::IContainerUI*>(bar->GetInterface(L"IContainer"))
                                          : nullptr;
    // Before the last child (the closing spacer); first in an empty bar.
    const int index = container != nullptr && container->GetCount() > 0 ? container->GetCount() - 1 : 0;
    if (container == nullptr || !container->AddAt(button, index)) {
        common::log("MessageBoxWindow::InsertSelection", __LINE__, L"button %s not added to bottombar of %s",
                    button->GetText().GetData(), m_skin.GetData());
        // A button the bar did not take is deleted here.
        button->Delete();
    }
}

}  // namespace msg
