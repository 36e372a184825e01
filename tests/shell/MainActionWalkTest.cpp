// Every command of the action table, run once on a window with a project: it does what
// its entry says (the page, the view, the window or the clipboard changes, a dialog or
// another window opens, an address or a file dialog is asked for) or, where the feature
// is not built, it says so. A command that runs and leaves no trace fails.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "ClipboardGuard.h"

#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <shell/FormShortCuts.h>
#include <shell/UHistoryProjectManager.h>
#include <shell/UMainActionTable.h>
#include <shell/UShellPreview.h>
#include <shell/UMainActionLinks.h>
#include <shell/UMainToolMenus.h>

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UCropTool.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <kinds/ZvKindsRegistration.h>

#include <pugixml.hpp>

#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMetaProperty>
#include <QMimeData>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace {

using pagexml::Control;
using zvtest::MainWindowFixture;

/** What a command may change; a row names the ones its entry promises. */
enum TTrace : unsigned {
    // A bit's position is also its index: State writes the trace's text to the list slot of that
    // number and TraceNames holds its name there. tView is 1 << 2, so it is compared through s[2]
    // and printed as "view". A new trace needs the bit, the name and the slot added together, at
    // the same position.
    tPage = 1 << 0,      ///< the page's components or the project's pages
    tSelection = 1 << 1, ///< which components are selected or edited
    tView = 1 << 2,      ///< zoom, scroll, rulers, guides, grid and the editor's options
    tWindow = 1 << 3,    ///< the window's panels, tabs, full screen, project, recent list
    tClipboard = 1 << 4,
    tDialog = 1 << 5,    ///< a modal dialog came up
    tOther = 1 << 6,     ///< another window or a pop-up menu came up
    tMessage = 1 << 7,   ///< a message box
    tAddress = 1 << 8,   ///< an address handed to the system
    tFileAsk = 1 << 9,   ///< a file dialog
    // No row in the three tables asks for this one. It is still recorded, so that a failing row
    // lists it among what did change.
    tUndo = 1 << 10,
    tFocus = 1 << 11,   ///< which control has the keyboard focus
    tPicture = 1 << 12, ///< the canvas as drawn
};

// In the order of the TTrace bits. The size of this array sets the length of State's list and the
// end of each loop over the promised bits, so a name added or dropped here moves all of them.
const char *const TraceNames[] = {"page", "selection", "view", "window", "clipboard", "dialog",
                                  "other window", "message", "address", "file dialog", "undo",
                                  "focus", "picture"};

/** Closes each modal dialog and pop-up menu as it comes up, noting its class. */
class TUpCloser
{
public:
    // A command that opens a modal dialog with its own event loop does not return from trigger()
    // until the dialog ends, so the test cannot close it in the line after. The timer keeps firing
    // inside that nested loop and closes the dialog from there. An instance must therefore exist
    // before the command is triggered.
    TUpCloser()
    {
        FTimer.setInterval(5);
        // The lambda holds this, but the connection ends with FTimer, which is a member, so it
        // cannot fire after the closer is gone.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // One modal widget is handled per tick, the active one. If closing it uncovers
            // another, the next tick, 5 ms later, takes that one.
            if (QWidget *m = QApplication::activeModalWidget()) {
                Modals << QString::fromLatin1(m->metaObject()->className());
                // A dialog is rejected, so the code that opened it goes down its cancel path and
                // changes nothing on the strength of an accepted answer. A modal widget that is
                // not a QDialog has no such result and is just closed.
                if (auto *d = qobject_cast<QDialog *>(m))
                    d->reject();
                else
                    m->close();
            }
            if (QWidget *p = QApplication::activePopupWidget()) {
                Popups << QString::fromLatin1(p->metaObject()->className());
                p->close();
            }
        });
        FTimer.start();
    }
    // The names are only ever appended. State joins them into the dialog and other-window traces,
    // so what came up before the first reading stands in both texts and only a later arrival
    // counts as a change.
    QStringList Modals, Popups;

private:
    QTimer FTimer;
};

/** The page: A (image), T (button), G (a group of two images), a second page. */
enum TSel { sNone, sImage, sButton, sGroup, sTwo, sThree };

// One command of the walk. The test makes Selection on a freshly opened copy of the project, then
// calls Before, then reads the state, so whatever Before changes is part of the starting point and
// is not credited to the command.
struct TRow
{
    const char *Name;
    TSel Selection;
    unsigned Traces; ///< at least one of them changes
    /** Run before, on the window with the selection made: what the command needs first. */
    void (*Before)(TFrm_Main &) = nullptr;
};

// Triggers a command the way the Before steps need it. The actions are refreshed first because
// trigger() does nothing on an action that is switched off, and a selection or a page change made
// just before may not have reached the action yet. The events run afterwards let queued work
// finish before the next step.
void Run(TFrm_Main &W, const char *AName)
{
    W.UpdateActionsNow();
    W.Action(QString::fromLatin1(AName))->trigger();
    QCoreApplication::processEvents();
}

TZorvPageWorkContainer *Area(TFrm_Main &W) { return W.WorkContainer(); }

void MoveFirst(TFrm_Main &W) { Run(W, "Act_MoveComRight"); }
// Redo has work only after an undo, and undo only after a change, so both are done here in that
// order. The page is then back where it began, and the redo under test moves the image again.
void MoveAndUndo(TFrm_Main &W)
{
    Run(W, "Act_MoveComRight");
    Run(W, "Act_Undo");
}
// Looks a component up by ID for the Before steps. They are plain functions that get only the
// window, so they cannot use the fixture's Com.
TZorvComponent *Find(TFrm_Main &W, const char *AID)
{
    return W.PageWorker()->RootGroup()->GetComByID(QString::fromLatin1(AID), true);
}
void CopyFirst(TFrm_Main &W) { Run(W, "Act_CopyCom"); }
/** The image's style copied, the button selected. */
void CopyImageSelectButton(TFrm_Main &W)
{
    // Both selections go through the root group, so the copy acts on A alone and the style is then
    // pasted on T alone. The selection the row asked for is replaced.
    TZorvGroup *root = W.PageWorker()->RootGroup();
    root->SelOneItem(Find(W, "A"));
    Run(W, "Act_CopyCom");
    root->SelOneItem(Find(W, "T"));
}
/** The image shows a picture of 40 x 20. */
void GivePicture(TFrm_Main &W)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    // The cast is not checked: it relies on the project of the test holding a component A of the
    // image kind, as both projects in these tests do.
    qobject_cast<TZorvImage *>(Find(W, "A"))->SetNewBitmap(picture);
}
/** The image locked, and the page menu opened over it (a locked component is unlocked from there). */
void LockAndMenuOverIt(TFrm_Main &W)
{
    // The lock comes first, while the image is still selected, as the command works on the
    // selection. The menu is opened second, so that it finds a locked component under the pointer.
    Run(W, "Act_LockCom");
    TZorvPageWorker *w = W.PageWorker();
    // The point 10, 10 inside the image is taken to the scene and from there to the viewport. The
    // result is in viewport coordinates, which is why the event is sent to the viewport and not to
    // the view itself.
    const QPoint at = w->mapFromScene(Find(W, "A")->mapToScene(QPointF(10, 10)));
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w->viewport(), &e);
    QCoreApplication::processEvents();
    // The closer of the running row is already ticking and may have closed the menu during
    // processEvents, so finding no pop-up here is normal.
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
}
void LockFirst(TFrm_Main &W) { Run(W, "Act_LockCom"); }
// The rows hold plain function pointers, which cannot capture the fixture. SetUp points this at
// the fixture's Boxes and TearDown clears it, so the steps that use it may run only between the
// two.
zvtest::TScriptedAlerts *GBoxes = nullptr;
/** The image made a master, its name taken as offered. */
void MasterFirst(TFrm_Main &W)
{
    // The answer is queued before the command runs, because the box is asked for while trigger()
    // is still executing and there is no later moment to give it.
    GBoxes->Answers << arOk;
    Run(W, "Act_Master");
}
void GuideFirst(TFrm_Main &W)
{
    // The ruler is shown, then a line is added and made the current one, which gives the commands
    // for a single guide line something to act on.
    Area(W)->SetIsShowRuler(true);
    Area(W)->SetCurrentGuideLine(Area(W)->AddGuideLine(TGuideLineValue{true, false, 120}, true));
}
/** A guide line, and the question whether to delete them all answered yes. */
void GuideAndYes(TFrm_Main &W)
{
    GuideFirst(W);
    GBoxes->Answers << arYes;
}

// The walk of the commands with a project open. Several bits in a row mean that one of them is
// enough: Act_CutCom has tPage | tClipboard, 1 + 16 = 17, and passes when either text differs.
// Each row gets its own copy of the project, so the order of the rows carries no meaning. A
// command of the action table that is not internal and has no row here fails the test before the
// walk starts.
const TRow Rows[] = {
    {"Act_BringToFront", sImage, tPage},
    {"Act_SendToBack", sButton, tPage},
    {"Act_MoveUpLayer", sImage, tPage},
    {"Act_MoveDownLayer", sButton, tPage},
    {"Act_DeleteCom", sImage, tPage},
    {"Act_MoveComUp", sImage, tPage},
    {"Act_MoveComLeft", sImage, tPage},
    {"Act_MoveComRight", sImage, tPage},
    {"Act_MoveComDown", sImage, tPage},
    {"Act_MoveComSnapGridUp", sImage, tPage},
    {"Act_MoveComSnapGridLeft", sImage, tPage},
    {"Act_MoveComSnapGridRight", sImage, tPage},
    {"Act_MoveComSnapGridDown", sImage, tPage},
    {"Act_SizeComByOnePixelUp", sImage, tPage},
    {"Act_SizeComByOnePixelLeft", sImage, tPage},
    {"Act_SizeComByOnePixelRight", sImage, tPage},
    {"Act_SizeComByOnePixelDown", sImage, tPage},
    {"Act_SetComSizeLarge", sButton, tPage},
    {"Act_SetComSizeSmall", sButton, tPage},
    {"Act_CopyCom", sImage, tClipboard},
    {"Act_CutCom", sImage, tPage | tClipboard},
    {"Act_PasteCom", sImage, tPage, CopyFirst},
    {"Act_PasteComFromMousePoint", sImage, tPage, CopyFirst},
    {"Act_CloneCom", sImage, tPage},
    {"Act_PasteStyle", sButton, tPage, CopyImageSelectButton},
    {"Act_FormatPainter", sButton, tWindow | tOther},
    {"Act_AddComToUserlib", sImage, tMessage | tDialog | tWindow},
    {"Act_LockCom", sImage, tPage},
    {"Act_UnLockCom", sImage, tPage, LockAndMenuOverIt},
    {"Act_UnlockAllComs", sImage, tPage, LockFirst},
    {"Act_LockComSizeSwitch", sImage, tPage | tView},
    {"Act_SelAllCom", sImage, tSelection},
    {"Act_UnSelAllCom", sImage, tSelection},
    {"Act_TextComBold", sButton, tPage},
    {"Act_TextComItalic", sButton, tPage},
    {"Act_TextComUnderline", sButton, tPage},
    {"Act_ComLeftAlign", sTwo, tPage},
    {"Act_ComHoriCenterAlign", sTwo, tPage},
    {"Act_ComRightAlign", sTwo, tPage},
    {"Act_ComTopAlign", sTwo, tPage},
    {"Act_ComVertCenterAlign", sTwo, tPage},
    {"Act_ComBottomAlign", sTwo, tPage},
    {"Act_ComSpaceHori", sThree, tPage},
    {"Act_ComSpaceVert", sThree, tPage},
    {"Act_ImageComFitToWidth", sImage, tPage, GivePicture},
    {"Act_ImageComFitToHeight", sImage, tPage, GivePicture},
    {"Act_ImageComFitToActualSize", sImage, tPage, GivePicture},
    {"Act_ImageComInsertPicture", sImage, tMessage | tDialog},
    {"Act_CropImage", sImage, tOther | tWindow | tMessage, GivePicture},
    {"Act_BreakImage", sImage, tOther | tDialog | tMessage, GivePicture},
    {"Act_CopyComToBitmap", sImage, tClipboard},
    {"Act_SaveAsComsToImage", sImage, tFileAsk},
    {"Act_Master", sImage, tPage | tMessage},
    {"Act_UnMaster", sImage, tPage, MasterFirst},
    {"Act_TranstoPopupPanel", sImage, tPage | tMessage},
    {"Act_TransToImg", sButton, tPage},
    {"Act_TranstoRepeater", sImage, tPage},
    {"Act_Remark", sImage, tMessage}, // asks for the remark's text
    {"Act_ExportControlFragment", sImage, tFileAsk},
    {"Act_ImportControlFragment", sNone, tFileAsk},
    {"Act_Group", sTwo, tPage},
    {"Act_EditGroup", sGroup, tSelection},
    {"Act_ProjectNew", sNone, tDialog},
    {"Act_ProjectOpen", sNone, tFileAsk},
    {"Act_ProjectClose", sNone, tWindow},
    {"Act_ProjectSave", sImage, tWindow, MoveFirst},
    {"Act_ProjectSaveAs", sNone, tFileAsk},
    {"Act_ProjectNewPage", sNone, tPage},
    {"Act_ProjectNewModule", sNone, tPage},
    {"Act_ProjectHistory", sNone, tDialog},
    {"Act_Preview", sNone, tWindow | tOther},
    {"Act_Run", sNone, tMessage | tOther},
    {"Act_ZoomIn", sNone, tView},
    {"Act_ZoomOut", sNone, tView},
    {"Act_ZoomNone", sNone, tView, [](TFrm_Main &W) { Run(W, "Act_ZoomIn"); }},
    {"Act_DisplayGrid", sNone, tPicture},
    {"Act_AlignGrid", sNone, tView},
    {"Act_PrintAllPages", sNone, tDialog | tMessage},
    {"Act_PrintCurrentPage", sNone, tDialog | tMessage},
    {"Act_DisplayTextinputer", sButton, tOther},
    {"Act_Undo", sImage, tPage, MoveFirst},
    {"Act_Redo", sImage, tPage, MoveAndUndo},
    {"Act_Sketch", sNone, tView, [](TFrm_Main &W) { Run(W, "Act_Wireframe"); }},
    {"Act_Wireframe", sNone, tView, [](TFrm_Main &W) { Run(W, "Act_Sketch"); }},
    {"Act_Exit", sNone, tWindow},
    {"Act_CleanRecent", sNone, tWindow},
    {"Act_Display_Setting", sNone, tDialog},
    {"Act_FullScreen", sNone, tWindow},
    {"Act_RightSwitchLib", sNone, tWindow},
    {"Act_ZorvWechat", sNone, tOther | tDialog | tAddress},
    {"Act_Tutorial", sNone, tAddress},
    {"Act_shortCuts", sNone, tDialog},
    {"Act_About", sNone, tDialog},
    {"Act_CheckForUpdate", sNone, tMessage | tDialog},
    {"Act_HomePage", sNone, tAddress},
    {"Act_Blog", sNone, tAddress},
    {"Act_Support", sNone, tAddress},
    {"Act_ShowRuler", sNone, tView},
    {"Act_ShowGuideLines", sNone, tView, GuideFirst},
    {"Act_RulerModePixel", sNone, tView, [](TFrm_Main &W) { Run(W, "Act_RulerModePercent"); }},
    {"Act_RulerModePercent", sNone, tView},
    {"Act_LockGuideLine", sNone, tView, GuideFirst},
    {"Act_DeleteGuideline", sNone, tView, GuideFirst},
    {"Act_DeleteAllGuidelines", sNone, tView, GuideAndYes},
    {"Act_ExportImages", sNone, tDialog | tFileAsk | tMessage},
    {"Act_ExportHtml", sNone, tDialog | tFileAsk | tMessage},
    {"Act_ExportApp", sNone, tDialog | tFileAsk | tMessage},
    {"Act_ExportTree", sNone, tDialog | tFileAsk | tMessage},
    {"Act_CloudProjectSync", sNone, tMessage | tDialog},
    {"Act_CloudProjectShare", sNone, tMessage | tDialog},
    {"Act_CloudProjectVersion", sNone, tMessage | tDialog},
    {"Act_CloudProjectManage", sNone, tMessage | tDialog | tAddress},
    {"Act_CloudProjectHelp", sNone, tMessage | tAddress},
    {"Act_EnterpriseProjects", sNone, tMessage | tDialog},
    {"Act_EnterpriseSync", sNone, tMessage | tDialog},
    {"Act_EnterpriseShare", sNone, tMessage | tDialog},
    {"Act_EnterpriseRevision", sNone, tMessage | tDialog},
    {"Act_EnterpriseContributors", sNone, tMessage | tDialog},
    {"Act_EnterpriseExportZV", sNone, tMessage | tDialog | tFileAsk},
    {"Act_EnterpriseUpdateToTeamFile", sNone, tMessage | tDialog},
    {"Act_EnterpriseHelp", sNone, tMessage | tAddress},
};

// Counts the rows below AParent at every depth, through the model, so rows of collapsed branches
// count too. A tree with one top row that has two children gives 1 + 2 = 3.
int RowCount(const QAbstractItemModel *AModel, const QModelIndex &AParent)
{
    int n = AModel->rowCount(AParent);
    // The bound c is a copy of the direct row count. n grows inside the loop as the deeper rows
    // are added, so looping up to n would ask for rows that do not exist.
    for (int i = 0, c = n; i < c; ++i)
        n += RowCount(AModel, AModel->index(i, 0, AParent));
    return n;
}

// Keeps one window and one prepared project for the walks. A test calls Open for a fresh copy,
// Select for the selection and State before the command, then StateOnceChanged after it, and
// compares the two lists slot by slot. What the application asks of the outside is caught on the
// way: message boxes in Boxes, file dialogs in Dialogs and addresses in Opened.
class MainActionWalkTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        GBoxes = &Boxes;
        // Addresses are noted and reported as opened, and no browser starts. The lambda holds
        // this, so TearDown has to put the old handler back before the fixture is destroyed.
        FOldOpener = SetShellOpenHandler([this](const QUrl &AUrl) {
            Opened << AUrl.toString();
            return true;
        });
        // The address of the update check is a static value shared by the whole process. It is
        // kept here, pointed at the local machine for the test and restored in TearDown.
        FOldUpdateUrl = TURLHelper::UpdateCheckUrl;
        TURLHelper::UpdateCheckUrl = QStringLiteral("http://127.0.0.1:9/v3/software/checkNewerVersionForZizazeV2");
        // Written once per test and never opened itself: Open works on copies, so a command that
        // edits or saves cannot affect the row after it.
        FProject = MakeProject(QStringLiteral("walk.zv"), {"R", "S"}, [](TZorvDocument *D) {
            TZorvPageDocument *page = D->GetFirstPage()->PageDocument();
            page->SetPageSize(QSize(1200, 2400));
            // The IDs A, T and G are the ones Select and the Before steps look up, so renaming one
            // here breaks them. G1 and G2 lie inside G, which gives the group something to edit.
            pagexml::AppendControls(page->ControlsData(),
                                    Control("A", "Image", 0, 100, 50) + Control("T", "Button", 1, 330, 400) +
                                        Control("G", "__group__", 2, 500, 300,
                                                Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 60, 0)));
            D->GetFirstPage()->SetIsModified(true);
        });
    }
    // The window is destroyed first, while the test's open handler and update address are still in
    // place, so nothing it does on its way out reaches the real ones. The base fixture is torn
    // down last.
    void TearDown() override
    {
        GBoxes = nullptr;
        Window.reset();
        TAppRuntimeOptions::SetValues(FRunTimeOptions); // the preview sets some
        TURLHelper::UpdateCheckUrl = FOldUpdateUrl;
        SetShellOpenHandler(FOldOpener);
        MainWindowFixture::TearDown();
    }

    /** The window (made again only when a command closed it) on a fresh copy of the project.
     *  One window as in the program: each new window loads the catalogue again. */
    void Open(int AIndex, const QString &AProject = QString())
    {
        // The index gives each copy its own name, such as walk-7.zv for the seventh row. An older
        // copy is removed first because QFile::copy does not overwrite and would fail the
        // assertion below.
        const QString copy = Dir.filePath(QStringLiteral("walk-%1.zv").arg(AIndex));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(AProject.isEmpty() ? FProject : AProject, copy));
        // A hidden window counts as closed: that is how a command such as Act_Exit leaves it. The
        // old one is destroyed before the new one is shown, so two never exist together.
        if (!Window || !Window->isVisible()) {
            Window.reset();
            ShowWindow();
        }
        // Full screen is a toggle and survives a change of project in the same window. It is
        // switched off here, so that a row meant to turn it on does not turn it off.
        if (Window->IsFullScreen())
            Window->Action(QStringLiteral("Act_FullScreen"))->trigger();
        Window->OpenProjectFromFile(copy, true);
        // A failed ASSERT leaves only this function, not the test that called it. Callers have to
        // look at HasFatalFailure after each call, or they would go on with no page.
        ASSERT_NE(Window->PageWorker(), nullptr);
        QCoreApplication::processEvents();
    }
    TZorvComponent *Com(const char *AID) const
    {
        return Window->PageWorker()->RootGroup()->GetComByID(QString::fromLatin1(AID), true);
    }
    // Replaces the selection on the canvas. sTwo takes A and T, sThree takes A, T and G, and the
    // single choices take one of them. sNone only clears.
    void Select(TSel ASel)
    {
        TZorvGroup *root = Window->PageWorker()->RootGroup();
        root->SelNone(true);
        const char *ids[] = {"A", "T", "G"};
        // With a count of 1 the component comes from one, otherwise from the start of ids. For
        // sGroup the count is 1 and one is "G", so G is added; for sTwo the count is 2 and the
        // loop adds "A", then "T".
        const int count = ASel == sTwo ? 2 : ASel == sThree ? 3 : ASel == sNone ? 0 : 1;
        const char *one = ASel == sButton ? "T" : ASel == sGroup ? "G" : "A";
        for (int i = 0; i < count; ++i)
            root->AddComToSelItems(Com(count == 1 ? one : ids[i]));
        root->SelCurrentItems();
        // Gives the canvas the keyboard focus, so each row starts with the focus in the same
        // place. The shortcut test sends its keys to whichever widget has it.
        Window->PageWorker()->setFocus();
        QCoreApplication::processEvents();
    }

    /** Each trace's state as text. */
    QStringList State(const TUpCloser &ACloser) const
    {
        // One text per trace, 13 in all, empty at the start. A part that is absent, such as the
        // page after its project was closed, leaves its slot shorter or empty, and that by itself
        // reads as a change. Window must not be null here, though it may be hidden.
        QStringList s(std::size(TraceNames));
        TZorvPageWorker *w = Window->PageWorker();
        if (w && w->RootGroup()) {
            QList<TZorvComponent *> all;
            w->RootGroup()->GetAllChildComs(all);
            pugi::xml_document doc;
            for (TZorvComponent *c : all) {
                pugi::xml_node n = doc.append_child("c");
                c->SaveToXmlNode(n);
                // The z value is written after the component's XML, so a change of stacking order
                // shows in the page trace whether or not the saved form carries it.
                s[0] += pagexml::NodeXml(n) + QString::number(c->zValue());
            }
            for (TZorvComponent *c : w->ActiveGroup()->SelItems())
                s[1] += c->ID() + QLatin1Char(' ');
            // The active group's ID follows the selected IDs. Entering a group therefore changes
            // the text even when the selected items would read the same.
            s[1] += w->ActiveGroup()->ID();
            s[2] += QStringLiteral("%1 %2 %3 ").arg(w->ScaleValue()).arg(w->horizontalScrollBar()->value()).arg(w->verticalScrollBar()->value());
            // Just the two flags are kept, not the depth of the history. A second change on a page
            // that can already be undone leaves this text as it was.
            s[10] = QStringLiteral("%1 %2").arg(w->UndoManager()->CanUndo()).arg(w->UndoManager()->CanRedo());
        }
        if (Doc())
            for (TZorvPage *p : Doc()->GetAllPages())
                s[0] += QLatin1Char('|') + p->Title();
        // The project tree's rows: pages and modules.
        for (QAbstractItemView *v : Window->findChildren<QAbstractItemView *>())
            if (v->model() && v->isVisible())
                s[0] += QStringLiteral(" rows %1").arg(RowCount(v->model(), QModelIndex()));
        if (TZorvPageWorkContainer *a = Window->WorkContainer()) {
            s[2] += QStringLiteral("ruler %1 %2 guides %3 ").arg(a->IsShowRuler()).arg(int(a->RulerMode())).arg(a->IsShowGuideLines());
            for (const TWorkGuideLine &g : a->GuideLines())
                s[2] += QStringLiteral("%1/%2/%3 ").arg(g.IsHori).arg(g.IsLocked).arg(g.Value);
        }
        s[2] += QString::number(int(GetAppOption()->ComponentSkinType)) + QLatin1Char(' ');
        // Reads the options through their meta object, from propertyOffset on, so properties
        // inherited from QObject or another base are left out. A property added to that class is
        // compared without any change here.
        QObject *options = GetAppOption()->Worker();
        for (int i = options->metaObject()->propertyOffset(); i < options->metaObject()->propertyCount(); ++i)
            s[2] += options->metaObject()->property(i).read(options).toString() + QLatin1Char(' ');
        s[3] = QStringLiteral("%1 %2 %3 %4 ").arg(Window->isVisible()).arg(Window->IsFullScreen()).arg(Window->IsFormatPainterOpen())
                   .arg(Window->ProjectManager() ? Window->ProjectManager()->FileName() : QString());
        if (Window->ProjectManager()) {
            // How a save is seen: the file's size or its time in milliseconds differs. The
            // QFileInfo is made anew on every call because it caches what it has read, and a kept
            // one would go on showing the old file.
            const QFileInfo file(Window->ProjectManager()->FileName());
            s[3] += QString::number(file.size()) + file.lastModified().toString(Qt::ISODateWithMs);
        }
        // Stacks and tab widgets are told apart by their current index, read as a property so that
        // both classes share one line. Of the other widgets, just those directly on the central
        // widget are noted, by whether they are visible.
        for (QWidget *c : Window->findChildren<QWidget *>())
            if (qobject_cast<QStackedWidget *>(c) || qobject_cast<QTabWidget *>(c))
                s[3] += QString::number(c->property("currentIndex").toInt());
            else if (c->isWindow() == false && c->parentWidget() == Window->centralWidget())
                s[3] += QString::number(c->isVisible());
        for (QWidget *c : Window->Lay_Libs->findChildren<QWidget *>())
            if (!c->objectName().isEmpty())
                s[3] += QString::number(c->isVisible());
        if (HasHistoryProjectManager())
            s[3] += HistoryProjectManager()->HistoryList().join(QLatin1Char(','));
        // Each format's name is kept with the first 200 hex digits of its data, which is 100
        // bytes. Two contents with the same formats that differ only after those bytes read as the
        // same.
        if (const QMimeData *m = QApplication::clipboard()->mimeData())
            for (const QString &f : m->formats())
                s[4] += f + QString::fromLatin1(m->data(f).toHex().left(200));
        s[5] = ACloser.Modals.join(QLatin1Char(','));
        // Counts a window that is still open at the time of reading. Pop-ups that were closed in
        // the meantime are added below from the closer's notes, since they are no longer visible
        // by now.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != Window.get() && t->isVisible())
                s[6] += QString::fromLatin1(t->metaObject()->className()) + QLatin1Char(' ');
        s[6] += ACloser.Popups.join(QLatin1Char(','));
        // What a command lays over the window or the page (tools, the text input), without the
        // selection's own decorations.
        static const QStringList decorations{QStringLiteral("QScrollBar"), QStringLiteral("TZorvLinkDragButtonBar"),
                                             QStringLiteral("TZorvLinkDragButton"), QStringLiteral("TPageDropTarget")};
        // Looks only at direct children of the window, the view and its viewport. That is where
        // something laid on top appears, and the parts inside each of them would only add noise.
        QList<QWidget *> layers = Window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        if (w)
            layers += w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly) +
                      w->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *c : layers)
            if (c->isVisible() && !c->isWindow() && !decorations.contains(QString::fromLatin1(c->metaObject()->className())))
                s[6] += QString::fromLatin1(c->metaObject()->className()) + QLatin1Char(' ');
        s[7] = Boxes.Texts.join(QLatin1Char('|'));
        // The list is not emptied between rows, so the text grows with every address. Two commands
        // that open the same address therefore both show a change.
        s[8] = Opened.join(QLatin1Char('|'));
        // A running count, so a second file dialog shows as well as the first.
        s[9] = QString::number(Dialogs.Asked);
        if (QWidget *f = QApplication::focusWidget())
            s[11] = QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName() +
                    QStringLiteral(" %1").arg(f->isVisible());
        // The project tree's rows in the order shown, and which are selected.
        if (auto *tree = Window->ProjectManager() ? dynamic_cast<QTreeWidget *>(Window->ProjectManager()->Display()) : nullptr)
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                // The row texts are taken in tree order, so moving a page changes this text even
                // though the set of titles and the number of rows stay the same.
                s[0] += QStringLiteral(" row ") + (*it)->text(0);
                s[1] += (*it)->isSelected() ? QStringLiteral(" +") : QStringLiteral(" -");
            }
        if (w && w->isVisible()) {
            const QImage drawn = w->viewport()->grab().toImage();
            // The hash is a short fingerprint of the pixels, so that pictures can be compared as
            // text like the other traces. The view points straight into the image's memory, so
            // drawn has to stay alive until the hash is made.
            s[12] = QString::fromLatin1(QCryptographicHash::hash(QByteArrayView(drawn.constBits(), drawn.sizeInBytes()),
                                                                 QCryptographicHash::Md5).toHex());
        }
        return s;
    }
    /** The state once one of ATraces differs from ABefore: what a command does may come after
     *  its trigger (a deferred call, a paint); the wait gives up after ten seconds. */
    QStringList StateOnceChanged(const TUpCloser &ACloser, const QStringList &ABefore, unsigned ATraces) const
    {
        // Holds the last state read, whether or not the wait succeeded. The caller compares it
        // again and reports what changed, so running out of time here is not a failure by itself.
        QStringList after;
        // qWaitFor runs events between its tries, so deferred calls, paints and the closer's timer
        // go on working while this waits.
        QTest::qWaitFor([&] {
            after = State(ACloser);
            // Only the asked-for traces end the wait. With ATraces of 17, that is tPage |
            // tClipboard, the indexes 0 and 4 are compared; a change in the focus or the picture
            // alone does not stop it too early.
            for (int i = 0; i < int(std::size(TraceNames)); ++i)
                if ((ATraces & (1u << i)) && ABefore[i] != after[i])
                    return true;
            return false;
        }, 10000);
        return after;
    }

    // Filled by the handler that SetUp installs and read by State.
    QStringList Opened;

private:
    TShellOpenHandler FOldOpener;
    QString FOldUpdateUrl, FProject;
    // Read when the fixture is constructed, which is before SetUp and so before a window or a
    // preview can alter the options.
    QVariantMap FRunTimeOptions = TAppRuntimeOptions::Values();
};

// Walks Rows in one window. Each turn opens a copy, makes the selection, runs the Before step,
// reads the state, triggers the command and waits for a promised trace, then ends whatever the
// command left open, so that the next row starts clean.
TEST_F(MainActionWalkTest, EveryCommandRunOnAProjectLeavesTheTraceItsEntryPromises)
{
    zvtest::TClipboardGuard clipboard;
    QApplication::clipboard()->clear(); // a copy shows as a change of what it held
    QSet<QString> rowNames;
    for (const TRow &r : Rows)
        rowNames << QString::fromLatin1(r.Name);
    // This check keeps the table complete: a new command in the action table fails here until it
    // has a row. It expects instead of asserting, so all missing names are listed in one run.
    for (const TMainActionRow &row : MainActionTable())
        EXPECT_TRUE(row.Internal || rowNames.contains(QString::fromLatin1(row.Name)))
            << row.Name << " is not walked: give it a row saying what it does";

    int index = 0;
    for (const TRow &r : Rows) {
        SCOPED_TRACE(r.Name);
        Open(++index);
        if (HasFatalFailure())
            return;
        // The project type is a global that the sync actions are bound by, so it is set before
        // BindSyncActions and put back to personal at the end of the turn.
        CurrentProjectType = QByteArray(r.Name).startsWith("Act_Enterprise") ? ptTeamProject : ptPersonalProject;
        Window->BindSyncActions();
        Select(r.Selection);
        // Made before the Before step, because that step may itself open a menu or a dialog, and
        // destroyed at the end of the turn.
        TUpCloser closer;
        if (r.Before)
            r.Before(*Window);
        // Drops the messages the Before step caused, so the failure text below names only those of
        // the command.
        Boxes.Texts.clear();
        Window->UpdateActionsNow();
        QAction *a = Window->Action(QString::fromLatin1(r.Name));
        ASSERT_NE(a, nullptr);
        // The team commands stay off on a personal project; run, they say they are not built.
        if (!QByteArray(r.Name).startsWith("Act_Enterprise"))
            EXPECT_TRUE(a->isEnabled()) << "disabled where its entry applies";
        // Read as late as possible, after the selection, the Before step and the refresh of the
        // actions. Whatever differs later comes from the command or from what it set going.
        const QStringList before = State(closer);
        // Switched on by force, since trigger() does nothing on a disabled action. The team
        // commands are off at this point in some states and must still be run; for the others the
        // expectation above has already reported it.
        a->setEnabled(true);
        a->trigger();
        // Gives the closer, which ticks every 5 ms, and other short timers a chance to run before
        // the first comparison.
        QTest::qWait(20);
        QCoreApplication::processEvents();
        const QStringList after = StateOnceChanged(closer, before, r.Traces);
        QStringList changed;
        // Lists every trace that differs, promised or not. It serves the failure message: a
        // command that changed something other than its row says is recognised by it.
        for (int i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                changed << QString::fromLatin1(TraceNames[i]);
        bool promised = false;
        for (int i = 0; i < int(std::size(TraceNames)); ++i)
            if ((r.Traces & (1u << i)) && before[i] != after[i])
                promised = true;
        EXPECT_TRUE(promised) << r.Name << " changed: " << changed.join(QStringLiteral(", ")).toStdString()
                              << "; messages: " << after[7].toStdString() << "; dialogs: " << after[5].toStdString();
        // The tools and modes a command started end before the next one.
        if (Window) {
            StopMainWindowPreview(*Window);
            Window->CloseFormatPainter();
        }
        CloseCrop();
        // Closes windows the command opened beside the main one. Menus are passed over, and the
        // main window stays for the next row unless the command closed it.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != Window.get() && t->isVisible() && !qobject_cast<QMenu *>(t))
                t->close();
        QCoreApplication::processEvents();
        // A command such as Act_ProjectClose has already ended the project, so there may be none
        // left to close.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        CurrentProjectType = ptPersonalProject;
    }
}

// ---------------------------------------------------------------------------
// The start page: with no project open, the commands that need one are off, and each
// command still offered does what its entry says.

/** A command the start page offers, and what running it there changes. */
struct TNoProjectRow
{
    const char *Name;
    unsigned Traces;
    void (*Before)(TFrm_Main &) = nullptr;
};

// The commands that must be available with no project open. The table works in both directions: a
// command listed here has to be enabled and leave its trace, and one that is not listed and not
// internal has to be disabled.
const TNoProjectRow NoProjectRows[] = {
    {"Act_ProjectNew", tDialog},
    {"Act_ProjectOpen", tFileAsk},
    {"Act_ProjectHistory", tDialog},
    {"Act_Sketch", tView, [](TFrm_Main &W) { Run(W, "Act_Wireframe"); }},
    {"Act_Wireframe", tView, [](TFrm_Main &W) { Run(W, "Act_Sketch"); }},
    {"Act_Exit", tWindow},
    {"Act_CleanRecent", tWindow},
    {"Act_Display_Setting", tDialog},
    {"Act_FullScreen", tWindow},
    {"Act_ZorvWechat", tOther | tDialog | tAddress},
    {"Act_Tutorial", tAddress},
    {"Act_shortCuts", tDialog},
    {"Act_About", tDialog},
    {"Act_CheckForUpdate", tMessage | tDialog},
    {"Act_HomePage", tAddress},
    {"Act_Blog", tAddress},
    {"Act_Support", tAddress},
    {"Act_CloudProjectManage", tMessage | tDialog | tAddress},
    {"Act_CloudProjectHelp", tMessage | tAddress},
    {"Act_EnterpriseProjects", tMessage | tDialog},
    {"Act_EnterpriseHelp", tMessage | tAddress},
};

/** Every entry of the menu and of its submenus that the user can click. */
void LiveEntries(QMenu *AMenu, QList<QAction *> &AOut)
{
    for (QAction *a : AMenu->actions()) {
        // A disabled or hidden entry is dropped before its submenu is looked at, so everything
        // below it is dropped with it, as the user cannot reach it either.
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        // A submenu's own entry is not added, only what it leads to.
        if (a->menu())
            LiveEntries(a->menu(), AOut);
        else
            AOut << a;
    }
}

TEST_F(MainActionWalkTest, WithNoProjectTheCommandsThatNeedOneAreOffAndTheOthersDoWhatTheySay)
{
    // Holds pointers into the static table, which outlives the test. A name that is not found
    // later gives a null pointer, and that is what marks a command as not offered.
    QHash<QString, const TNoProjectRow *> offered;
    for (const TNoProjectRow &r : NoProjectRows)
        offered.insert(QString::fromLatin1(r.Name), &r);
    // A project opened and closed once: the start page lists it, so cleaning the list changes it.
    Open(0);
    if (HasFatalFailure())
        return;
    Window->CloseProject(false);
    QCoreApplication::processEvents();

    // What the start page shows: no centre bar (links, export, share, sync), and every live
    // entry of the application menu runs a command the start page offers.
    Window->UpdateActionsNow();
    TMainToolMenus *bars = Window->ToolMenus();
    ASSERT_NE(bars, nullptr);
    EXPECT_FALSE(bars->Lay_Toolbar_center->isVisibleTo(Window.get())) << "the centre bar on the start page";
    EXPECT_FALSE(Window->Mu_Export->menuAction()->isEnabled()) << "the export menu on the start page";
    QList<QAction *> entries;
    LiveEntries(Window->Mnu_App, entries);
    ASSERT_FALSE(entries.isEmpty());
    // Each live entry is traced to its command, either by its object name or through the link that
    // carries it. When neither finds one, command stays null and the entry is not checked.
    for (QAction *entry : entries) {
        // An entry of the window's own (a language, the help panel) runs no command.
        QAction *command = Window->Action(entry->objectName());
        // (The link has no meta object of its own: findChildren would take any object for one.)
        for (QObject *o : Window->findChildren<QObject *>())
            if (auto *link = dynamic_cast<TMainActionLink *>(o); link && link->Item() == entry)
                command = link->Action();
        if (command) {
            EXPECT_TRUE(offered.contains(command->objectName()))
                << entry->text().toStdString() << " (" << command->objectName().toStdString()
                << ") is live in the application menu with no project";
        }
    }

    // Every command of the table: off, or offered and doing what it says.
    for (const TMainActionRow &row : MainActionTable()) {
        if (row.Internal)
            continue;
        SCOPED_TRACE(row.Name);
        if (!Window || !Window->isVisible()) {
            Window.reset();
            ShowWindow();
        }
        if (Window->IsFullScreen())
            Window->Action(QStringLiteral("Act_FullScreen"))->trigger();
        // Every turn relies on this: with a project left open, the commands that need one would be
        // enabled and the checks below would mean nothing.
        ASSERT_EQ(Window->ProjectManager(), nullptr);
        QAction *a = Window->Action(QString::fromLatin1(row.Name));
        ASSERT_NE(a, nullptr);
        const TNoProjectRow *r = offered.value(QString::fromLatin1(row.Name));
        TUpCloser closer;
        if (r && r->Before)
            r->Before(*Window);
        Boxes.Texts.clear();
        Window->UpdateActionsNow();
        // A command the start page does not offer is only checked for being off. It is not
        // triggered.
        if (!r) {
            EXPECT_FALSE(a->isEnabled()) << "offered with no project open";
            continue;
        }
        // Unlike the walk with a project, nothing is switched on by force here. Being enabled is
        // part of what is tested, and a disabled action would ignore the trigger.
        ASSERT_TRUE(a->isEnabled()) << "off with no project open, where it has work to do";
        const QStringList before = State(closer);
        a->trigger();
        QTest::qWait(20);
        QCoreApplication::processEvents();
        const QStringList after = StateOnceChanged(closer, before, r->Traces);
        QStringList changed;
        bool promised = false;
        for (int i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) {
                changed << QString::fromLatin1(TraceNames[i]);
                // The loop index doubles as the bit number: a difference at i = 9 counts for
                // Act_ProjectOpen because its mask is 1 << 9.
                promised = promised || (r->Traces & (1u << i));
            }
        EXPECT_TRUE(promised) << "changed: " << changed.join(QStringLiteral(", ")).toStdString()
                              << "; messages: " << after[7].toStdString() << "; dialogs: " << after[5].toStdString();
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != Window.get() && t->isVisible() && !qobject_cast<QMenu *>(t))
                t->close();
        QCoreApplication::processEvents();
        // A command that opened a project (none should) would leave it for the next row.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
    }
}

// ---------------------------------------------------------------------------
// The shortcut list the user reads: each of its keys, pressed where it applies, does
// what its entry says.

/** Where the list's keys are pressed: on the canvas, or in the tree with the middle page's
 *  row clicked. */
enum TKeysAt { kaCanvas, kaTree };

// One entry of the shortcut list. The row says where the keys are pressed and what must change,
// while the keys themselves come from the list's text, so every way an entry names is held to the
// same Traces.
struct TKeyRow
{
    const char *Item; ///< the list's entry (its key)
    TKeysAt At;
    TSel Selection;
    unsigned Traces;
    void (*Before)(TFrm_Main &) = nullptr;
};

// Queues a yes for a question the key is going to raise. It has to be there before the key is
// pressed.
void AnswerYes(TFrm_Main &) { GBoxes->Answers << arYes; }
void ZoomInFirst(TFrm_Main &W) { Run(W, "Act_ZoomIn"); }

// Looked up by the entry's key, so the order does not matter. An entry of the list without a row
// here fails the test.
const TKeyRow KeyRows[] = {
    {"MainNewProject", kaCanvas, sNone, tDialog},
    {"MainOpenProject", kaCanvas, sNone, tFileAsk},
    {"MainCloseProject", kaCanvas, sNone, tWindow},
    {"Save", kaCanvas, sImage, tWindow, MoveFirst},
    {"SaveAs", kaCanvas, sNone, tFileAsk},
    {"MainCustomLibExportImages", kaCanvas, sNone, tDialog | tFileAsk | tMessage},
    {"Print", kaCanvas, sNone, tDialog | tMessage},
    {"ShortCutNewFolder", kaTree, sNone, tPage},
    {"ProjectNewPage", kaTree, sNone, tPage},
    {"ShortCutClonePage", kaTree, sNone, tPage},
    {"ShortCutRenamePage", kaTree, sNone, tFocus},
    {"ShortCutDeletePage", kaTree, sNone, tPage, AnswerYes},
    {"ShortCutMovePage", kaTree, sNone, tPage},
    {"Undo", kaCanvas, sImage, tPage, MoveFirst},
    {"Redo", kaCanvas, sImage, tPage, MoveAndUndo},
    {"Copy", kaCanvas, sImage, tClipboard},
    {"Cut", kaCanvas, sImage, tPage | tClipboard},
    {"Paste", kaCanvas, sImage, tPage, CopyFirst},
    {"Clone", kaCanvas, sImage, tPage},
    {"SelectAll", kaCanvas, sImage, tSelection},
    {"ShortCutDeselect", kaCanvas, sImage, tSelection},
    {"ShortCutEditComText", kaCanvas, sButton, tOther},
    {"ShortCutNudgeCom", kaCanvas, sImage, tPage},
    {"ShortCutNudgeComByGrid", kaCanvas, sImage, tPage},
    {"ShortCutComHeight", kaCanvas, sImage, tPage},
    {"ShortCutComWidth", kaCanvas, sImage, tPage},
    {"BringToFront", kaCanvas, sImage, tPage},
    {"SendToBack", kaCanvas, sButton, tPage},
    {"BringUp", kaCanvas, sImage, tPage},
    {"SendBack", kaCanvas, sButton, tPage},
    {"Delete", kaCanvas, sImage, tPage},
    {"ShortCutGroup", kaCanvas, sTwo, tPage},
    {"ShortCutEditGroup", kaCanvas, sGroup, tSelection},
    {"AlignLeft", kaCanvas, sTwo, tPage},
    {"AlignCenter", kaCanvas, sTwo, tPage},
    {"AlignRight", kaCanvas, sTwo, tPage},
    {"AlignTop", kaCanvas, sTwo, tPage},
    {"AlignMiddle", kaCanvas, sTwo, tPage},
    {"AlignBottom", kaCanvas, sTwo, tPage},
    {"ShortCutSpaceHori", kaCanvas, sThree, tPage},
    {"ShortCutSpaceVert", kaCanvas, sThree, tPage},
    {"Lock", kaCanvas, sImage, tPage},
    {"ShortCutRemark", kaCanvas, sImage, tMessage},
    {"ShortCutBold", kaCanvas, sButton, tPage},
    {"ShortCutItalic", kaCanvas, sButton, tPage},
    {"ShortCutUnderline", kaCanvas, sButton, tPage},
    {"ShortCutFontSizeUp", kaCanvas, sButton, tPage},
    {"ShortCutFontSizeDown", kaCanvas, sButton, tPage},
    {"ShortCutRun", kaCanvas, sNone, tWindow | tOther},
    {"CloudSync", kaCanvas, sNone, tMessage | tDialog},
    {"ShortCutGrid", kaCanvas, sNone, tPicture},
    {"AppSettingAlignGrid", kaCanvas, sNone, tView},
    {"InteractionZoomIn", kaCanvas, sNone, tView},
    {"ShortCutZoomOut", kaCanvas, sNone, tView},
    {"ShortCutZoomNormal", kaCanvas, sNone, tView, ZoomInFirst},
    {"ShortCutDragWorkArea", kaCanvas, sNone, tView},
    {"ShortCutScrollWorkArea", kaCanvas, sNone, tView},
    {"ShortCutRuler", kaCanvas, sNone, tView},
    {"ShortCutGuides", kaCanvas, sNone, tView, GuideFirst},
    {"ShortCutFocusSearch", kaCanvas, sNone, tFocus},
    {"ShortCutFullScreen", kaCanvas, sNone, tWindow},
    {"ShortCutSwitchLibrary", kaCanvas, sNone, tWindow},
    {"Help", kaCanvas, sNone, tAddress},
    {"ShortCutView", kaCanvas, sNone, tDialog},
};

/** One way the list says to do it: keys, or keys held with a wheel turn or a mouse drag. */
struct TPress
{
    enum TKind { Key, WheelUp, WheelDown, Drag } Kind = Key;
    // Stays unknown for wheel turns and drags, which need no key. For the kind Key, unknown means
    // the name could not be read, and the test stops on it.
    Qt::Key KeyCode = Qt::Key_unknown;
    Qt::KeyboardModifiers Mods;
    bool HoldSpace = false;
    // The way as the list writes it, shown in the trace of a failure.
    QString Text;
};

Qt::Key KeyNamed(const QString &AName)
{
    static const QHash<QString, Qt::Key> named = {
        {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("Del"), Qt::Key_Delete},
        {QStringLiteral("Backspace"), Qt::Key_Backspace}, {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Up"), Qt::Key_Up}, {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Left"), Qt::Key_Left}, {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral(","), Qt::Key_Comma}, {QStringLiteral("["), Qt::Key_BracketLeft},
        {QStringLiteral("]"), Qt::Key_BracketRight}, {QStringLiteral("+"), Qt::Key_Plus},
        {QStringLiteral("-"), Qt::Key_Minus}, {QStringLiteral("/"), Qt::Key_Slash}};
    if (named.contains(AName))
        return named.value(AName);
    // Qt's codes for letters and digits are those of the upper-case characters, so "z" becomes Z
    // and the code is Qt::Key_Z. A lone "F" is caught here as a letter and never reaches the
    // function keys below.
    if (AName.size() == 1 && AName.at(0).isLetterOrNumber())
        return Qt::Key(AName.at(0).toUpper().unicode());
    // "F11" gives 11 from the text after the F, and Key_F1 + 11 - 1 is Key_F11. Where no number
    // follows, toInt returns 0 and the name falls through to unknown.
    if (AName.size() >= 2 && AName.at(0) == QLatin1Char('F') && AName.mid(1).toInt() > 0)
        return Qt::Key(Qt::Key_F1 + AName.mid(1).toInt() - 1);
    return Qt::Key_unknown;
}

/** The ways the list's English text names ("Ctrl + Up / Down", "Del/Backspace", "Ctrl + + /
 *  Ctrl + Scroll up"): a way without keys held holds those of the first way. */
QList<TPress> PressesOf(const QString &AValue)
{
    const QString value = AValue.trimmed();
    // A slash separates the ways, except when it is the whole text: then it is the key itself.
    const QStringList ways = value == QLatin1String("/") ? QStringList{value} : value.split(QLatin1Char('/'));
    QList<TPress> out;
    for (const QString &way : ways) {
        // The split needs a plus with a space on each side, so a plus that is itself the key
        // survives: "Ctrl + +" gives "Ctrl" and "+".
        QStringList parts = way.trimmed().split(QStringLiteral(" + "));
        for (QString &p : parts)
            p = p.trimmed();
        TPress press;
        press.Text = way.trimmed();
        // The last part is the key or the gesture. What remains in parts is only what is held down
        // meanwhile.
        const QString last = parts.takeLast();
        bool held = false;
        for (const QString &m : parts) {
            held = true;
            if (m == QLatin1String("Ctrl"))
                press.Mods |= Qt::ControlModifier;
            else if (m == QLatin1String("Shift"))
                press.Mods |= Qt::ShiftModifier;
            else if (m == QLatin1String("Alt"))
                press.Mods |= Qt::AltModifier;
            else if (m == QLatin1String("Space"))
                press.HoldSpace = true;
            else
                press.KeyCode = Qt::Key_unknown, press.Text = QStringLiteral("?") + m;
        }
        // In "Ctrl + Up / Down" the second way names nothing to hold, so it takes Ctrl from the
        // first and becomes Ctrl + Down. In "Del/Backspace" the first way holds nothing either,
        // and Backspace stays a plain key.
        if (!held && !out.isEmpty()) {
            press.Mods = out.first().Mods;
            press.HoldSpace = out.first().HoldSpace;
        }
        // "Scroll" with no direction is taken as a turn downwards.
        if (last == QLatin1String("Scroll up"))
            press.Kind = TPress::WheelUp;
        else if (last == QLatin1String("Scroll down") || last == QLatin1String("Scroll"))
            press.Kind = TPress::WheelDown;
        else if (last == QLatin1String("Mouse drag"))
            press.Kind = TPress::Drag;
        else
            press.KeyCode = KeyNamed(last);
        out << press;
    }
    return out;
}

/** The list's entries by key, with their English value. */
QList<QPair<QString, QString>> ShortCutListEntries()
{
    QList<QPair<QString, QString>> out;
    const QByteArray xml = BuiltInShortCutTable();
    pugi::xml_document doc;
    // A table that cannot be parsed gives an empty list. The test asks for more than 50 entries,
    // so this cannot pass unnoticed as a walk of nothing.
    if (!doc.load_buffer(xml.constData(), size_t(xml.size())))
        return out;
    // In pugixml a missing child is an empty node on which further calls are allowed, so an item
    // lacking either level is skipped without a check of its own.
    for (pugi::xml_node item : doc.child("shortcut").children("item"))
        if (pugi::xml_node en = item.child("win").child("enUS"))
            out << qMakePair(QString::fromUtf8(item.attribute("key").value()), QString::fromUtf8(en.child("value").text().get()));
    return out;
}

// Sends one mouse event straight to the widget, with APos in that widget's coordinates. AButton is
// the button that caused the event and AButtons those held after it: a release of the left button
// passes the left button and then none.
void Mouse(QWidget *AWidget, QEvent::Type AType, QPoint APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons,
           Qt::KeyboardModifiers AMods)
{
    QMouseEvent e(AType, QPointF(APos), AWidget->mapToGlobal(QPointF(APos)), AButton, AButtons, AMods);
    QApplication::sendEvent(AWidget, &e);
}

// Takes the list as the user reads it, turns each entry into presses and carries out each one on
// its own copy of the project. As in the other walks, the state before is compared with the state
// after, against the traces of the entry's row.
TEST_F(MainActionWalkTest, EveryKeyOfTheShortcutListPressedWhereItAppliesDoesWhatTheListSays)
{
    zvtest::TClipboardGuard clipboard;
    QApplication::clipboard()->clear();
    // Three pages, where the project of SetUp has two. The rows pressed in the tree act on the
    // second child of the first top item.
    const QString project = MakeProject(QStringLiteral("keys.zv"), {"R", "S", "U"}, [](TZorvDocument *D) {
        TZorvPageDocument *page = D->GetFirstPage()->PageDocument();
        page->SetPageSize(QSize(1200, 2400));
        // A page of its own colour, as hand-made pages are: what the keys draw must show on it.
        page->SetBackgroundColor(0xFFFFFFFFu);
        pagexml::AppendControls(page->ControlsData(),
                                Control("A", "Image", 0, 100, 50) + Control("T", "Button", 1, 330, 400) +
                                    Control("G", "__group__", 2, 500, 300,
                                            Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 60, 0)));
        D->GetFirstPage()->SetIsModified(true);
    });
    QHash<QString, const TKeyRow *> rows;
    for (const TKeyRow &r : KeyRows)
        rows.insert(QString::fromLatin1(r.Item), &r);
    const QList<QPair<QString, QString>> entries = ShortCutListEntries();
    // Without this a list that failed to load would leave the loop empty and the test would pass.
    ASSERT_GT(entries.size(), 50);
    int index = 100;
    for (const auto &[item, value] : entries) {
        const TKeyRow *r = rows.value(item);
        // Reported without stopping, so the remaining entries are still walked and all the missing
        // rows show in one run.
        EXPECT_NE(r, nullptr) << item.toStdString() << " (" << value.toStdString() << ") is not walked: give it a row";
        if (!r)
            continue;
        // An entry with two ways, such as "Del/Backspace", is run twice, each time from a fresh
        // copy, so the second way cannot live on the effect of the first.
        for (const TPress &press : PressesOf(value)) {
            SCOPED_TRACE((item + QStringLiteral(": ") + press.Text).toStdString());
            ASSERT_FALSE(press.Kind == TPress::Key && press.KeyCode == Qt::Key_unknown) << "a key the walk does not know";
            Open(++index, project);
            if (HasFatalFailure())
                return;
            // Qt reports a focus widget only within the active window, and the keys below are sent
            // to the focus widget.
            QApplication::setActiveWindow(Window.get());
            Select(r->Selection);
            TZorvPageWorker *w = Window->PageWorker();
            QWidget *vp = w->viewport();
            if (r->At == kaTree) {
                auto *tree = dynamic_cast<QTreeWidget *>(Window->ProjectManager()->Display());
                ASSERT_NE(tree, nullptr);
                QTreeWidgetItem *middle = tree->topLevelItem(0)->child(1);
                // The rectangle is in the coordinates of the tree's viewport, so the click goes
                // there. It lands 30 pixels in from the left of the row, at half its height.
                const QRect at = tree->visualItemRect(middle);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(at.left() + 30, at.center().y()));
                QApplication::processEvents();
                // The click must have moved the focus from the canvas to the tree, or the keys
                // would act on the page's components.
                ASSERT_EQ(QApplication::focusWidget(), tree);
            }
            // The pointer rests on the canvas, as it does while one works there.
            Mouse(vp, QEvent::MouseMove, vp->rect().center(), Qt::NoButton, Qt::NoButton, {});
            TUpCloser closer;
            if (r->Before)
                r->Before(*Window);
            Boxes.Texts.clear();
            QApplication::processEvents();
            Window->UpdateActionsNow();
            const QStringList before = State(closer);
            // Keys go to whatever has the focus, as real typing would, and to the window itself
            // when nothing has it.
            QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : Window.get();
            switch (press.Kind) {
            case TPress::Key:
                QTest::keyClick(to, press.KeyCode, press.Mods);
                break;
            case TPress::WheelUp:
            case TPress::WheelDown: {
                const QPoint c = vp->rect().center();
                // An angle of 120 is one notch of an ordinary wheel, positive for a turn away from
                // the user. The pixel delta is left empty, as a plain wheel reports none.
                QWheelEvent wheel(QPointF(c), QPointF(vp->mapToGlobal(c)), QPoint(),
                                  QPoint(0, press.Kind == TPress::WheelUp ? 120 : -120), Qt::NoButton, press.Mods,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(vp, &wheel);
                break;
            }
            case TPress::Drag: {
                // From the selection's middle, else the view's.
                QPoint from = vp->rect().center();
                // The drag has to begin on the selected component to take hold of it. Its local
                // centre is mapped to the scene and then to the viewport; with nothing selected
                // the middle of the view is used.
                if (!w->ActiveGroup()->SelItems().isEmpty()) {
                    TZorvComponent *c = w->ActiveGroup()->SelItems().first();
                    from = w->mapFromScene(c->mapToScene(c->LocalRect().center()));
                }
                // Space goes down before the mouse button and comes up after it, so it is held for
                // the whole drag.
                if (press.HoldSpace)
                    QTest::keyPress(to, Qt::Key_Space);
                Mouse(vp, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, press.Mods);
                Mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, press.Mods);
                // Four moves of 20 left and 15 up with the button held, at -20, -15, then -40, -30
                // and so on to -80, -60. The release below is at that same last point.
                for (int i = 1; i <= 4; ++i)
                    Mouse(vp, QEvent::MouseMove, from + QPoint(-20 * i, -15 * i), Qt::NoButton, Qt::LeftButton, press.Mods);
                Mouse(vp, QEvent::MouseButtonRelease, from + QPoint(-80, -60), Qt::LeftButton, Qt::NoButton, press.Mods);
                // The focus may have moved during the drag, so the release goes to the widget that
                // has it now, and to the first one only if there is none.
                if (press.HoldSpace)
                    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : to, Qt::Key_Space);
                break;
            }
            }
            QTest::qWait(20);
            QApplication::processEvents();
            const QStringList after = StateOnceChanged(closer, before, r->Traces);
            QStringList changed;
            bool promised = false;
            for (int i = 0; i < before.size(); ++i)
                if (before[i] != after[i]) {
                    changed << QString::fromLatin1(TraceNames[i]);
                    promised = promised || (r->Traces & (1u << i));
                }
            EXPECT_TRUE(promised) << "changed: " << changed.join(QStringLiteral(", ")).toStdString()
                                  << "; messages: " << after[7].toStdString() << "; dialogs: " << after[5].toStdString();
            // The clean-up runs after every way, not just after every entry, because each way
            // opens a project of its own in the same window.
            if (Window) {
                StopMainWindowPreview(*Window);
                Window->CloseFormatPainter();
            }
            CloseCrop();
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t != Window.get() && t->isVisible() && !qobject_cast<QMenu *>(t))
                    t->close();
            QCoreApplication::processEvents();
            if (Window && Window->ProjectManager())
                Window->CloseProject(false);
        }
    }
}

} // namespace
