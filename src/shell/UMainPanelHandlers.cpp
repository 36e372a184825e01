// The side panels of the main window: showing and hiding them (the left one
// comes back at its remembered width), the button that hides or shows both,
// the key that steps through the library panels, the library tabs and how the
// left panel is split between tree and libraries, the right panel's page and
// the work area shown only with a project.
#include "FormMain.h"
#include "FrameLibButtonBar.h"
#include "FrameProjectPanel.h"
#include "UMainPanelLayout.h"
#include "UMainToolMenus.h"

#include <assets/UIconManager.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/UZorvHints.h>

#include <QEvent>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

/** The narrowest the left panel comes back. */
constexpr int MinLeftPanelWidth = 210;

} // namespace

void TFrm_Main::SetLeftPanelHidden(bool AHide)
{
    TAppOption *o = GetAppOption();
    o->IsLeftPanelVisible = !AHide;
    if (AHide) {
        if (Rect_LeftPanel->isVisible())
            o->LeftPanelExpandWidth = Rect_LeftPanel->width();
        Rect_LeftPanel->setVisible(false);
    } else {
        Rect_LeftPanel->setVisible(true);
        const int width = std::max(MinLeftPanelWidth, o->LeftPanelExpandWidth);
        QList<int> sizes = Spl_Main->sizes();
        const int i = Spl_Main->indexOf(Rect_LeftPanel);
        if (i >= 0 && i + 1 < sizes.size()) {
            // The work area gives or takes the difference.
            sizes[i + 1] = std::max(0, sizes[i + 1] - (width - sizes[i]));
            sizes[i] = width;
            Spl_Main->setSizes(sizes);
        }
    }
    UpdateLayExpandButton();
    if (FLinkDragManager)
        FLinkDragManager->SetProjectPanelVisible(!AHide);
}

void TFrm_Main::SetRightPanelHidden(bool AHide)
{
    GetAppOption()->IsRightPanelVisible = !AHide;
    Lay_RightPanel->setVisible(!AHide);
    UpdateLayExpandButton();
}

void TFrm_Main::UpdateLayExpandButton()
{
    const bool anyShown = GetAppOption()->IsLeftPanelVisible || GetAppOption()->IsRightPanelVisible;
    Btn_LayExpand->setProperty("Tag", anyShown ? 1 : 0);
    if (THintManager *hints = GetHintManager())
        hints->SetHint(Btn_LayExpand, MessageTable[anyShown ? msgMainHideSidebar : msgMainShowSidebar]);
}

void TFrm_Main::OnLayExpandClick()
{
    const bool hide = Btn_LayExpand->property("Tag").toInt() == 1;
    SetLeftPanelHidden(hide);
    SetRightPanelHidden(hide);
    if (TZorvPageWorker *w = PageWorker())
        w->viewport()->update();
}

void TFrm_Main::SwitchToNextLibType()
{
    switch (FCurrentLibType) {
    case LtCom: SwitchLibType(LtIcon); break;
    case LtIcon: SwitchLibType(LtUserLibs); break;
    case LtUserLibs: SwitchLibType(LtMaster); break;
    case LtMaster: SwitchLibType(LtCom); break;
    }
}

namespace {

/** Runs a handler for one kind of event of the widgets it watches (the event goes on). */
class TPanelEventHook : public QObject
{
public:
    TPanelEventHook(QObject *AOwner, QEvent::Type AType, std::function<void(QObject *)> AHandler)
        : QObject(AOwner), FType(AType), FHandler(std::move(AHandler)) {}

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == FType)
            FHandler(AWatched);
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QEvent::Type FType;
    std::function<void(QObject *)> FHandler;
};

} // namespace

void TFrm_Main::InitPanelHandlers()
{
    // A double click on a side panel's splitter shows or hides that panel.
    QSplitterHandle *left = Spl_Main->handle(Spl_Main->indexOf(Rect_LeftPanel) + 1);
    QSplitterHandle *right = Spl_Main->handle(Spl_Main->indexOf(Lay_RightPanel));
    auto *dbl = new TPanelEventHook(this, QEvent::MouseButtonDblClick, [this, left](QObject *AHandle) {
        if (AHandle == left)
            SetLeftPanelHidden(Rect_LeftPanel->isVisible());
        else
            SetRightPanelHidden(Lay_RightPanel->isVisible());
        SavePanelLayout(*this);
        ResetEditorLayout();
    });
    left->installEventFilter(dbl);
    right->installEventFilter(dbl);
    // Dragging the left splitter remembers the panel's width; the editor lays out again.
    connect(Spl_Main, &QSplitter::splitterMoved, this, [this](int, int AIndex) {
        if (AIndex == Spl_Main->indexOf(Rect_LeftPanel) + 1 && Rect_LeftPanel->isVisible())
            GetAppOption()->LeftPanelExpandWidth = Rect_LeftPanel->width();
        ResetEditorLayout();
    });
    // The split between the project tree and the libraries is remembered as the libraries' height.
    connect(VaskSplitter_Project, &QSplitter::splitterMoved, this, [this](int, int) {
        if (LibsExpandState() == esNormal)
            GetAppOption()->MainView()->ProjectSpliterPosition = Lay_Libs->height();
    });
}

void TFrm_Main::ResetEditorLayout()
{
    if (TZorvPageWorker *w = PageWorker())
        w->viewport()->update();
}

// ---- the remembered panel layout ---------------------------------------------------------

void SavePanelLayout(TFrm_Main &AWindow)
{
    // Kept on the window itself: the record lives and dies with it.
    AWindow.setProperty("ZvPanelLayLeft", AWindow.Rect_LeftPanel->isVisibleTo(&AWindow));
    AWindow.setProperty("ZvPanelLayRight", AWindow.Lay_RightPanel->isVisibleTo(&AWindow));
}

TPanelLayoutRecord PanelLayout(const TFrm_Main &AWindow)
{
    TPanelLayoutRecord r;
    const QVariant left = AWindow.property("ZvPanelLayLeft");
    const QVariant right = AWindow.property("ZvPanelLayRight");
    if (left.isValid())
        r.LeftVisible = left.toBool();
    if (right.isValid())
        r.RightVisible = right.toBool();
    return r;
}

void TFrm_Main::SwitchLibType(TLibType AValue)
{
    if (FIsRuningSwitchLeftPanel)
        return;
    FIsRuningSwitchLeftPanel = true;
    // A switch the strip itself reports has its tabs drawn already.
    if (FLibsButtonBar && !FLibsButtonBar->IsBlocked())
        FLibsButtonBar->SetLibType(AValue);
    Pnl_Coms->setVisible(AValue == LtCom);
    Pnl_Icons->setVisible(AValue == LtIcon);
    if (AValue == LtIcon && FIconManager)
        FIconManager->BuildLibrary();
    Pnl_MyLibs->setVisible(AValue == LtUserLibs);
    Pnl_Master->setVisible(AValue == LtMaster);
    FCurrentLibType = AValue;
    FIsRuningSwitchLeftPanel = false;
}

void TFrm_Main::SetLibsExpandState(TLibsExpandState AValue)
{
    if (FIsSettingLibsExpandState)
        return;
    FIsSettingLibsExpandState = true;
    FLibsExpandState = AValue;
    GetAppOption()->MainView()->LibsPanelExpandState = AValue;
    AdjustLibsLayout();
    // The project panel's switch and the tab bar's button show the same state; the one
    // the change came from reports nothing more (this call is still running).
    if (TFrame_ProjectPanel *panel = ProjectPanel())
        panel->SetLibsExpandState(AValue);
    if (FLibsButtonBar)
        FLibsButtonBar->SetLibsExpandState(AValue);
    FIsSettingLibsExpandState = false;
}

int TFrm_Main::LibsBarHeight() const
{
    return Lay_LibsBar ? Lay_LibsBar->sizeHint().height() : 0;
}

void TFrm_Main::AdjustLibsLayout()
{
    if (!FProjectManager || !VaskSplitter_Project)
        return;
    AdjustLibsLayoutFor(VaskSplitter_Project->height() - VaskSplitter_Project->handleWidth());
}

void TFrm_Main::AdjustLibsLayoutFor(double AAvail)
{
    TMainLayoutData *o = GetAppOption()->MainView();
    double h = 0;
    switch (FLibsExpandState) {
    case esMax:
        h = AAvail;
        break;
    case esMin:
        h = 0;
        break;
    case esNormal:
        if (AAvail < 270 + 138)
            h = std::max<double>(LibsBarHeight(), AAvail - 138);
        else
            h = std::min<double>(std::max(o->ProjectSpliterPosition, 270), AAvail - 138);
        o->ProjectSpliterPosition = int(std::lround(h));
        break;
    }
    FLibsHeight = h;
    const int total = int(AAvail);
    VaskSplitter_Project->setSizes({std::max(0, total - int(h)), int(h)});
    VaskSplitter_Project->handle(1)->setEnabled(FLibsExpandState == esNormal);
}

void TFrm_Main::SetFuncPanelType(TFuncPanelType AValue)
{
    Pnl_Right->setVisible(AValue == fpProject);
    Pnl_Help->setVisible(AValue == fpHelp);
    FCurrentFuncPanelType = AValue;
    if (Mu_HelpPanel)
        Mu_HelpPanel->setChecked(AValue == fpHelp);
}

void TFrm_Main::SetWorkAreaVisible(bool AVisible)
{
    FWorkAreaVisible = AVisible;
    Lay_WorkArea->setVisible(AVisible);
    Lab_PageWokeStatus->setVisible(AVisible);
    Lay_Libs->setEnabled(AVisible);
    Lay_WorkMain->setVisible(AVisible);
    Rect_LeftPanel->setVisible(GetAppOption()->IsLeftPanelVisible);
    Lay_RightPanel->setVisible(GetAppOption()->IsRightPanelVisible);
    for (QToolButton *b : FToolButtons)
        if (b != Btn_LayExpand)
            b->setVisible(AVisible);
    if (TMainToolMenus *m = ToolMenus()) {
        TZorvPageWorker *w = PageWorker();
        m->Btn_QRCode->setVisible(AVisible && w && w->ProjectParams().IsMobilePlatform());
        // The centre bar's buttons (links shown, export, share, sync) act on the open
        // project: the start page shows none of them.
        m->Lay_Toolbar_center->setVisible(AVisible);
        m->Lay_Toolbar_center->setEnabled(AVisible);
        m->Lay_WorkAreaResize();
    }
}
