// The window's shortcut sets: the component commands' keys act on the canvas
// only while it has the focus and reach text inputs otherwise; the format
// painter switches every key but its own off and gives them back afterwards.
#include "FormMain.h"
#include "UMainKeyRouting.h"
#include "UMainViewModes.h"

#include <assets/UIconManager.h>
#include <controls/VaskAction.h>
#include <editor/UCanvasEditing.h>
#include <editor/UCanvasKeyBindings.h>
#include <editor/UTextInput.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorker.h>
#include <components/UZorvGroup.h>
#include <foundation/UAppStatus.h>

#include <document/UZorvPages.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

namespace {

const char *const SelectionSet[] = {
    "Act_CopyCom", "Act_CutCom", "Act_PasteStyle", "Act_CloneCom", "Act_DeleteCom", "Act_LockCom", "Act_Group",
    "Act_EditGroup", "Act_MoveComLeft", "Act_MoveComRight", "Act_MoveComUp", "Act_MoveComDown",
    "Act_MoveComSnapGridLeft", "Act_MoveComSnapGridRight", "Act_MoveComSnapGridUp", "Act_MoveComSnapGridDown",
    "Act_SizeComByOnePixelLeft", "Act_SizeComByOnePixelRight", "Act_SizeComByOnePixelUp",
    "Act_SizeComByOnePixelDown", "Act_SetComSizeLarge", "Act_SetComSizeSmall", "Act_BringToFront", "Act_SendToBack",
    "Act_MoveUpLayer", "Act_MoveDownLayer", "Act_UnSelAllCom", "Act_ComLeftAlign", "Act_ComTopAlign",
    "Act_ComRightAlign", "Act_ComBottomAlign", "Act_ComHoriCenterAlign", "Act_ComVertCenterAlign",
    "Act_ComSpaceHori", "Act_ComSpaceVert", "Act_TextComBold", "Act_TextComItalic", "Act_TextComUnderline"};
const char *const PageSet[] = {"Act_PasteCom", "Act_SelAllCom", "Act_DisplayGrid", "Act_AlignGrid"};

/** How far the component commands' keys may act while a control has the focus. */
enum class TComKeys { None, PageOnly, All, Unchanged };

/** The window's containers that decide it. */
struct TComKeysPlaces {
    const QWidget *Form, *ProjectPanel, *WorkContainer, *RightPanel, *Libs;
};

bool Inside(const QWidget *W, const QWidget *AContainer)
{
    return W && AContainer && (W == AContainer || AContainer->isAncestorOf(W));
}

TComKeys ComKeysFor(const QWidget *AFocus, const TComKeysPlaces &APlaces)
{
    if (!AFocus || AFocus->window() != APlaces.Form)
        return TComKeys::Unchanged;
    if (IsTextInputControl(AFocus) || Inside(AFocus, APlaces.ProjectPanel))
        return TComKeys::None;
    if (Inside(AFocus, APlaces.WorkContainer) || Inside(AFocus, APlaces.RightPanel))
        return TComKeys::All;
    // The library and master lists delete, rename and select their own items: the
    // selection's keys must not reach the page behind them.
    if (Inside(AFocus, APlaces.Libs))
        return TComKeys::PageOnly;
    return TComKeys::Unchanged;
}

} // namespace

template <size_t N>
static void SetSet(const TFrm_Main &AForm, const char *const (&ANames)[N], bool AOn)
{
    for (const char *name : ANames)
        if (auto *a = qobject_cast<TAcrossAction *>(AForm.Action(QString::fromLatin1(name))))
            a->SetIsUseShortCut(AOn);
}

void TFrm_Main::ActiveComActionShortCuts()
{
    TZorvPageWorker *w = PageWorker();
    if (!w)
        return;
    // A second pop-up over the first keeps its keys.
    int popups = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::Popup)
            ++popups;
    if (popups > 1)
        return;
    if (ITextInputer *inputer = WorkerTextInputer(*w); inputer && inputer->IsVisible()) {
        DeactiveAllComActionShortCuts();
        return;
    }
    // Turned on again by something other than a focus move (the window activated, a
    // dialog or the sync overlay gone): the control that still has the focus keeps the
    // keys it takes itself, or one Delete would act on the page and on that control.
    switch (ComKeysFor(QApplication::focusWidget(), {this, FMainProjectPanel, FPageWorkContainer, Lay_RightPanel, Lay_Libs})) {
    case TComKeys::None:
        DeactiveAllComActionShortCuts();
        return;
    case TComKeys::PageOnly:
        SetSet(*this, SelectionSet, false);
        SetSet(*this, PageSet, true);
        return;
    case TComKeys::All:
    case TComKeys::Unchanged:
        break;
    }
    SetSet(*this, SelectionSet, true);
    SetSet(*this, PageSet, true);
}

void TFrm_Main::DeactiveAllComActionShortCuts()
{
    SetSet(*this, SelectionSet, false);
    SetSet(*this, PageSet, false);
}

void TFrm_Main::DeactiveSelectedComActionShortCuts()
{
    SetSet(*this, SelectionSet, false);
}

void TFrm_Main::SuspendShortCutsExcept(const QStringList &ANames)
{
    FActionEnableList.clear();
    for (QAction *a : ActionList) {
        auto *across = qobject_cast<TAcrossAction *>(a);
        if (!across || ANames.contains(a->objectName(), Qt::CaseInsensitive))
            continue;
        FActionEnableList.append({across, across->IsUseShortCut()});
        across->SetIsUseShortCut(false);
    }
}

void TFrm_Main::RestoreShortCuts()
{
    for (const auto &saved : FActionEnableList)
        if (saved.first)
            saved.first->SetIsUseShortCut(saved.second);
}

bool TFrm_Main::DispatchShortCut(quint16 AShortCut)
{
    if (AShortCut == 0)
        return false;
    const std::pair<const QList<QAction *> *, TActionListState> lists[] = {{&ActionList, FActionListState},
                                                                          {&ActionList_Enterprise, FEnterpriseListState}};
    for (const auto &[list, state] : lists) {
        if (state != TActionListState::asNormal)
            continue;
        for (QAction *a : *list) {
            auto *across = qobject_cast<TAcrossAction *>(a);
            if (!across || !across->IsUseShortCut() || across->ShortCut() != AShortCut)
                continue;
            // Typed text is committed first: it may be what makes the command available (Save).
            CommitTextInput();
            // Whether the command may run is asked now, not read from the last pass: what
            // turned it off may have ended without any input since (the cloud check that
            // runs as a project opens), and the key would then do nothing.
            if (!across->isEnabled())
                UpdateActionsNow();
            if (across->isEnabled()) {
                across->trigger();
                return true;
            }
        }
    }
    return false;
}

void TFrm_Main::FocusLibrarySearch()
{
    QWidget *panel = nullptr;
    switch (FCurrentLibType) {
    case LtCom: panel = Pnl_Coms; break;
    case LtIcon:
        if (FIconManager && FIconManager->LibPanel()) {
            FIconManager->SetSearchFocus();
            return;
        }
        panel = Pnl_Icons;
        break;
    case LtMaster: panel = ProjectManager() ? Pnl_Master : nullptr; break;
    case LtUserLibs: panel = Pnl_MyLibs; break;
    }
    if (!panel)
        return;
    // Each library keeps its search box in its own panel ("Edt_Search..." by name).
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>())
        if (edit->objectName().startsWith(QLatin1String("Edt_Search")) && edit->isVisibleTo(panel)) {
            edit->setFocus(Qt::ShortcutFocusReason);
            return;
        }
}

QPoint TFrm_Main::LastMouseScreenPos() const
{
    return FKeyRouter ? FKeyRouter->LastScreenPos() : QPoint();
}

bool TFrm_Main::IsFormatPainterOpen() const
{
    return FFormatPainterLayer && FFormatPainterLayer->isVisible();
}

void TFrm_Main::OpenFormatPainter()
{
    // The view modes own the painter: its layer, its host and the keys it leaves on.
    if (FViewModes)
        FViewModes->StartFormatPainter();
}

void TFrm_Main::CloseFormatPainter()
{
    if (!IsFormatPainterOpen())
        return;
    if (TFormatPainterLayer *layer = FViewModes ? FViewModes->FormatPainterLayer() : nullptr)
        layer->SetIsOpen(false);
    else
        FFormatPainterLayer->setVisible(false);
}

bool TFrm_Main::IsOpenPageLockedForMe() const
{
    TZorvPageWorker *w = PageWorker();
    return w && CurrentProjectType == ptTeamProject && !(w->CurrentPage() && w->CurrentPage()->IsLockedEditor());
}

void TFrm_Main::AdoptPageWorkerKeys(TZorvPageWorker *AWorker)
{
    // The window's key path takes the canvas's keys: its own bindings give way.
    if (AWorker)
        delete AWorker->findChild<TCanvasKeyBindings *>(QString(), Qt::FindDirectChildrenOnly);
    ActiveComActionShortCuts();
    if (AWorker && AWorker->RootGroup())
        AWorker->RootGroup()->AddComsSelectedChangedNotify(this, [this] { RequestActionUpdate(); });
    // A page just opened: its commands are ready before the next turn of the loop (a menu or a
    // command run at once must not find them still off from the empty window).
    UpdateActionsNow();
}

void TFrm_Main::InstallKeyRouting()
{
    // Qt's shortcut map never fires the table's keys: the key path dispatches them.
    for (QAction *a : ActionList + ActionList_Enterprise)
        a->setShortcutContext(Qt::WidgetShortcut);
    FKeyRouter = std::make_unique<TMainKeyRouter>(this);
    // The application menu shows what the commands can do now.
    connect(Mnu_App, &QMenu::aboutToShow, this, [this] {
        UpdateActionsNow();
    });
    UpdateActionsNow();
}

void TFrm_Main::ShortCutsFocusChanged(QWidget *AOld, QWidget *ANow)
{
    if (!ANow || ANow->window() != this)
        return;
    switch (ComKeysFor(ANow, {this, FMainProjectPanel, FPageWorkContainer, Lay_RightPanel, Lay_Libs})) {
    case TComKeys::None:
        DeactiveAllComActionShortCuts();
        break;
    case TComKeys::All:
        ActiveComActionShortCuts();
        break;
    case TComKeys::PageOnly:
        DeactiveSelectedComActionShortCuts();
        break;
    case TComKeys::Unchanged:
        if (Inside(AOld, FPageWorkContainer) && !FIsMouseOverProjectTree)
            DeactiveSelectedComActionShortCuts();
        break;
    }
}
