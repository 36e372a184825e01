// The side panels of the main window: showing and hiding them (the left one
// comes back at its remembered width), the button that hides or shows both,
// and the key that steps through the library panels.
#include "FormMain.h"

#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/UZorvHints.h>

#include <QEvent>
#include <QSplitter>
#include <QToolButton>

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
