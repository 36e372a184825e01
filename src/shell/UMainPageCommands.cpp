// The window's commands on the page and its selection that the keyboard and
// the menus reach besides moving and sizing: style paste, locks, text styles,
// images, the crop and break tools, masters and conversions, remarks, grid and
// rulers, guide lines, the page's orientation; and the commands that open the
// program's dialogs and web pages through the services that provide them.
// Each command on the page does nothing without an editor.
#include "FormMain.h"
#include "UHistoryProjectManager.h"
#include "UMainCommandServices.h"
#include "UMainKeyRouting.h"
#include "UMainWindowHooks.h"

#include <components/UZorvComCoverFlow.h>
#include <controls/UEntryLimits.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UCropTool.h>
#include <editor/UGroupSelection.h>
#include <editor/UTextInput.h>
#include <editor/UTransformCommands.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageID.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/USysUtils.h>
#include <panels/UMasterDisplay.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsView>

namespace {

/** The one selected component of the active group; nil for none or several. */
TZorvComponent *SingleSelected(TZorvPageWorker &AWorker)
{
    // A missing active group gives the same null as an empty or multiple selection, so callers
    // need a single check.
    TZorvGroup *g = AWorker.ActiveGroup();
    return g && g->SelItems().size() == 1 ? g->SelItems().first() : nullptr;
}

// Looks through the top-level widgets for a visible one of Qt's popup type, which an open QMenu
// is; hidden popups don't count. The remark command asks this so that its dialog does not open
// over one.
bool IsPopupWindowOpen()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::Popup)
            return true;
    return false;
}

} // namespace

void IMainCommandServices::OpenUrl(const QString &AUrl)
{
    // Without a browser the address is still worth having: shown where it can be copied.
    if (!OpenURL(AUrl))
        TAlert::Ok(FormatMsg(msgMainBrowserNotStarted, {AUrl}));
}

// Connects each action to its handler. The actions must exist before this runs, and it should run
// once per window: a second run would connect everything twice, and one click on the grid command
// would then flip its option on and straight back off.
void TFrm_Main::BuildPageCommandHandlers()
{
    // The editor is looked up when the action fires, not when it is connected, because
    // CreatePageWorker replaces it for each project. A captured pointer would outlive the editor
    // that ReleasePageWorker deletes.
    auto on = [this](const char *AName, std::function<void(TZorvPageWorker &)> AHandler) {
        connect(Action(QString::fromLatin1(AName)), &QAction::triggered, this, [this, AHandler] {
            if (TZorvPageWorker *w = PageWorker())
                AHandler(*w);
        });
    };
    on("Act_PasteStyle", [](TZorvPageWorker &w) { w.PasteComStyleFromCurrent(); });
    on("Act_UnlockAllComs", [](TZorvPageWorker &w) {
        if (!w.CheckCanEdit("unlocking components"))
            return;
        // The page counts as modified only when UnLockAllComs returns a non-empty result; an empty
        // one leaves the page's modified state alone.
        if (!w.RootGroup()->UnLockAllComs().isEmpty())
            if (TZorvPage *p = w.CurrentPage())
                p->SetIsModified(true);
    });
    struct TStyle
    {
        const char *Action, *Style;
    };
    for (const TStyle &s : {TStyle{"Act_TextComBold", "fsBold"}, TStyle{"Act_TextComItalic", "fsItalic"},
                            TStyle{"Act_TextComUnderline", "fsUnderline"}}) {
        // Copied into a QString that the handler captures by value, since the table and its loop
        // variable are gone by the time of the click.
        const QString style = QString::fromLatin1(s.Style);
        on(s.Action, [style](TZorvPageWorker &w) { w.SetSelectedTextComponentFontStyle(style); });
    }
    // The cast passes a null through, so no selection, several components and a component of
    // another kind all end as null, and the image commands then do nothing.
    auto image = [](TZorvPageWorker &w) { return dynamic_cast<TZorvImage *>(SingleSelected(w)); };
    on("Act_ImageComFitToWidth", [image](TZorvPageWorker &w) {
        if (TZorvImage *i = image(w))
            i->FitToWidth();
    });
    on("Act_ImageComFitToHeight", [image](TZorvPageWorker &w) {
        if (TZorvImage *i = image(w))
            i->FitToHeight();
    });
    on("Act_ImageComFitToActualSize", [image](TZorvPageWorker &w) {
        if (TZorvImage *i = image(w))
            i->ActualSize();
    });
    // An image is tried first, then a cover flow; any other single selection falls through both
    // casts and is left alone.
    on("Act_ImageComInsertPicture", [image](TZorvPageWorker &w) {
        if (TZorvImage *i = image(w))
            i->LoadImage();
        else if (auto *cover = dynamic_cast<TZorvCoverFlow *>(SingleSelected(w)))
            cover->LoadImage();
    });
    // Only the number of selected components is checked here, not their kind. The window is handed
    // on along with the editor.
    on("Act_CropImage", [this](TZorvPageWorker &w) {
        if (SingleSelected(w))
            StartCrop(w, this);
    });
    on("Act_BreakImage", [this](TZorvPageWorker &w) {
        if (SingleSelected(w))
            StartBreak(w, this);
    });
    on("Act_CopyComToBitmap", [](TZorvPageWorker &w) { w.CopyComBitmapToClipoard(false); });
    on("Act_Master", [this](TZorvPageWorker &w) { MakeMaster(w); });
    on("Act_UnMaster", [](TZorvPageWorker &w) { UnMasterSelection(w, true, true); });
    on("Act_TranstoPopupPanel", [](TZorvPageWorker &w) { ExecTransToPopupPanel(&w); });
    on("Act_TransToImg", [](TZorvPageWorker &w) { ExecTransToImage(&w); });
    on("Act_TranstoRepeater", [](TZorvPageWorker &w) { ExecTransToRepeater(&w); });
    on("Act_Remark", [](TZorvPageWorker &w) {
        TZorvComponent *c = SingleSelected(w);
        if (!c || IsPopupWindowOpen() || c->TypeID() == QLatin1String("StickyNote"))
            return;
        // The present remark is offered for editing; the dialog's outcome comes separately,
        // through LastResult, which has to be read before another alert is shown.
        const QString text = TAlert::InputText(true, c->RemarkText(), MessageTable[msgPropTitleRemark], QString(),
                                               ComMultilineTextMaxLength);
        // Confirming without a change ends here too, so an unchanged remark causes no property
        // assignment.
        if (TAlert::LastResult() != arOk || text == c->RemarkText())
            return;
        w.AssignComPropValue({c}, QStringLiteral("RemarkText"), text);
    });
    on("Act_DisplayTextinputer", [](TZorvPageWorker &w) {
        if (ITextInputer *inputer = WorkerTextInputer(w))
            ShowTextInputer(w, *inputer);
    });
    // The flag lives in the program's options, not in the editor. It is flipped first and the
    // frame is then set from it, so the stored value and the display agree.
    on("Act_DisplayGrid", [](TZorvPageWorker &w) {
        TWorkerData *o = GetAppOption()->Worker();
        o->IsShowGrid = !o->IsShowGrid;
        if (auto *frame = dynamic_cast<TZorvShellFrame *>(w.ShellFrame()))
            frame->SetIsShowGrid(o->IsShowGrid);
    });
    // Only the option changes; the editor parameter is unused, but the command still needs an open
    // editor because it is registered through the same helper.
    on("Act_AlignGrid", [](TZorvPageWorker &) {
        TWorkerData *o = GetAppOption()->Worker();
        o->IsSnapToGrid = !o->IsSnapToGrid;
    });
    on("Act_ChangeScreenOrint", [](TZorvPageWorker &w) {
        const TZorvPlatform p = w.ProjectPlatform();
        if (p != MtMobile && p != MtPad)
            return;
        const bool portrait = w.ScreenOrientation() == MoPortrait;
        // Only an empty page is turned. A portrait page with no components becomes landscape; with
        // three components it stays portrait and the message about rotating to landscape appears
        // instead.
        if (w.RootGroup()->GetComCount() > 0) {
            TAlert::Ok(MessageTable[portrait ? msgMainRotateToLandscape : msgMainRotateToPortrait]);
            return;
        }
        w.SetScreenOrientation(portrait ? MoLandscape : MoPortrait);
    });

    // Rulers and guide lines of the work area.
    auto area = [this](std::function<void(TZorvPageWorkContainer &)> AHandler) {
        // Returns the slot instead of connecting it, so the ruler modes can capture their own
        // action as well. Both checks are needed: the work area stays after ReleasePageWorker has
        // taken its editor away.
        return [this, AHandler] {
            if (TZorvPageWorkContainer *c = WorkContainer(); c && PageWorker())
                AHandler(*c);
        };
    };
    struct TMode
    {
        const char *Action;
        TZorvRulerMode Mode;
    };
    for (const TMode &m : {TMode{"Act_RulerModePixel", rmPixel}, TMode{"Act_RulerModePercent", rmPercent}}) {
        QAction *a = Action(QString::fromLatin1(m.Action));
        a->setCheckable(true);
        const TZorvRulerMode mode = m.Mode;
        connect(a, &QAction::triggered, this, area([a, mode](TZorvPageWorkContainer &c) {
                    c.SetRulerMode(mode);
                    // Clicking a checkable action toggles it, so choosing the mode that is already
                    // on would remove its mark; this puts it back. setChecked does not emit
                    // triggered, so the handler does not run again.
                    a->setChecked(true);
                    GetAppOption()->Worker()->RulerMode = mode;
                }));
    }
    connect(Action(QStringLiteral("Act_LockGuideLine")), &QAction::triggered, this,
            area([](TZorvPageWorkContainer &c) { c.LockGuideLine(); }));
    connect(Action(QStringLiteral("Act_DeleteGuideline")), &QAction::triggered, this,
            area([](TZorvPageWorkContainer &c) { c.DeleteGuideLine(); }));
    connect(Action(QStringLiteral("Act_DeleteAllGuidelines")), &QAction::triggered, this,
            area([](TZorvPageWorkContainer &c) {
                TAlert::YesNo(MessageTable[msgMainDeleteAllGuideLinePrompt], MessageTable[msgConfirm]);
                // Only an explicit yes deletes; closing the question in another way keeps the
                // guide lines.
                if (TAlert::LastResult() == arYes)
                    c.DeleteAllGuideLines();
            }));

    // The program's own lists, dialogs and web pages.
    connect(Action(QStringLiteral("Act_CleanRecent")), &QAction::triggered, this,
            [] { HistoryProjectManager()->CleanAll(); });
    connect(Action(QStringLiteral("Act_AddComToUserlib")), &QAction::triggered, this, [this] {
        TZorvPageWorker *w = PageWorker();
        TZorvGroup *g = w ? w->ActiveGroup() : nullptr;
        // With several components selected, the caption passed on is that of the first in the
        // group's list.
        if (g && !g->SelItems().isEmpty())
            MainCommandServices().AddComToUserLib(*this, g->SelItems().first()->Caption());
    });
    connect(Action(QStringLiteral("Act_Login")), &QAction::triggered, this, [this] {
        // Without the account services the user counts as signed in.
        IMainStartServices *s = MainStartServices();
        // The order matters: SignIn runs only when the services exist and report nobody signed in.
        // If it returns false, the action stays visible for another try; in the other cases it is
        // hidden.
        if (s && !s->IsSignedIn() && !s->SignIn(this))
            return;
        Action(QStringLiteral("Act_Login"))->setVisible(false);
    });
    // The addresses follow the language (the table is refilled on a switch): read at the click.
    struct TPage
    {
        const char *Action;
        const QString *Url;
    };
    for (const TPage &p : {TPage{"Act_HomePage", &TURLHelper::WebSiteUrl}, TPage{"Act_Blog", &TURLHelper::BlogUrl},
                           TPage{"Act_Support", &TURLHelper::SupportUrl}}) {
        // The pointer is copied out of the temporary table, while the string it points to is read
        // at the click. Capturing the string itself would keep the address of the language in use
        // at start.
        const QString *url = p.Url;
        connect(Action(QString::fromLatin1(p.Action)), &QAction::triggered, this,
                [url] { MainCommandServices().OpenUrl(*url); });
    }
}

// Asks for a name, turns the selection into a master, then titles the master page found through
// the new instance's ID. Cancelling the name dialog returns before anything on the page has
// changed.
void TFrm_Main::MakeMaster(TZorvPageWorker &AWorker)
{
    if (!AWorker.ActiveGroup() || AWorker.ActiveGroup()->SelItems().isEmpty())
        return;
    // The master is named before it is made; a name a file could not carry is asked again, as typed.
    QString name = MessageTable[msgMaster];
    // Repeats until a name passes or the user cancels. Typing only spaces trims to nothing and
    // becomes the default name, which goes through the same check; a refused name stays in the
    // variable and is offered again.
    for (;;) {
        name = TAlert::InputText(false, name, MessageTable[msgProjectMasterRenameDescription],
                                 MessageTable[msgProjectSetMasterAction], MasterNameMaxLength)
                   .trimmed();
        if (TAlert::LastResult() != arOk)
            return;
        if (name.isEmpty())
            name = MessageTable[msgMaster];
        if (IsValidFileName(name, false))
            break;
        TAlert::Ok(MessageTable[msgUserLibNameErrorByFormatHint]);
    }
    TZorvMaster *instance = MasterSelection(AWorker, true);
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    // The selection yields an instance placed on the page; the title belongs to the master page in
    // the document, hence the lookup by ID.
    TZorvMasterPage *master = instance && doc ? doc->FindMasterByID(instance->MasterID()) : nullptr;
    // Getting past this check also means that FProjectManager is set, which the panel call below
    // relies on.
    if (!master)
        return;
    // Set before the panel refreshes, so that the list is rebuilt with the chosen name.
    master->SetTitle(name);
    // The masters panel lists it at once.
    if (IMasterDisplay *panel = FProjectManager->Masters())
        panel->RefreshMasters();
}
