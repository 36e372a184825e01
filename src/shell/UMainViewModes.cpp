/*
 * Carries out the main window's switches of view: full screen, sketch or wireframe drawing, the
 * format painter, and rulers with guide lines. The constructor ties the window's actions to the
 * methods, which change the window, its editor or its work container. Drawing style and ruler
 * choices are also written to the application options, while full screen rests on a flag in the
 * window. The format painter holds the shortcut states it changed until its layer closes, and the
 * ruler and guide-line setters call each other to stay consistent.
 */
#include "UMainViewModes.h"

#include "FormMain.h"
#include "UMainEditorAnswers.h"
#include "UShellPreview.h"

#include <controls/UPromptWindows.h>
#include <controls/VaskAction.h>
#include <document/UZorvComModels.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvPageWorkerClipboard.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/UZorvHints.h>
#include <panels/UZorvProjectTree.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>

#include <QActionGroup>
#include <QApplication>
#include <QLayout>
#include <QScopeGuard>
#include <QToolButton>

#include <memory>

namespace {

// Gives null when there is no project manager, no display, or a display whose control is of
// another type, so callers test the result.
TZorvProjectTree *ProjectTree(TFrm_Main *AWindow)
{
    TProjectManager *pm = AWindow->ProjectManager();
    return pm && pm->Display() ? qobject_cast<TZorvProjectTree *>(pm->Display()->GetControl()) : nullptr;
}

} // namespace

// The window's actions, tool bar and format painter layer must exist before this runs: they are
// looked up once here, and an action not found is simply left unconnected.
TMainViewModes::TMainViewModes(TFrm_Main *AWindow) : QObject(AWindow), FWindow(AWindow)
{
    // F11 and the button toggle; Escape only leaves.
    Btn_FullScreen = new QToolButton(AWindow->Rect_Toolbar);
    Btn_FullScreen->setObjectName(QStringLiteral("Btn_FullScreen"));
    Btn_FullScreen->setAutoRaise(true);
    if (QLayout *bar = AWindow->Rect_Toolbar->layout())
        bar->addWidget(Btn_FullScreen);
    connect(Btn_FullScreen, &QToolButton::clicked, this, [this] { ToggleFullScreen(); });
    // The window's key path runs F11 (the table's key) and ends full screen at the end of its Escape chain.
    if (QAction *full = Act("Act_FullScreen"))
        connect(full, &QAction::triggered, this, [this] { ToggleFullScreen(); });
    UpdateFullScreenButton();

    // Sketch and wireframe are one radio group.
    auto *styles = new QActionGroup(this);
    for (const char *name : {"Act_Sketch", "Act_Wireframe"})
        if (QAction *a = Act(name)) {
            a->setCheckable(true);
            styles->addAction(a);
        }
    // setChecked emits toggled but not triggered, so marking the stored style here starts no
    // switch.
    if (QAction *a = Act(GetAppOption()->ComponentSkinType == McSketch ? "Act_Sketch" : "Act_Wireframe"))
        a->setChecked(true);
    if (QAction *a = Act("Act_Sketch"))
        connect(a, &QAction::triggered, this, [this] { SwitchSkinType(McSketch); });
    if (QAction *a = Act("Act_Wireframe"))
        connect(a, &QAction::triggered, this, [this] { SwitchSkinType(McWireframe); });

    if (QAction *a = Act("Act_FormatPainter"))
        connect(a, &QAction::triggered, this, [this] { StartFormatPainter(); });
    // If this stays null, StartFormatPainter returns at once and IsFormatPainting is false.
    FLayer = qobject_cast<TFormatPainterLayer *>(AWindow->FFormatPainterLayer);

    if (QAction *a = Act("Act_ShowGuideLines"))
        connect(a, &QAction::triggered, this, [this] {
            if (TZorvPageWorkContainer *c = FWindow->WorkContainer())
                SetShowGuideLines(!c->IsShowGuideLines());
        });
    if (QAction *a = Act("Act_ShowRuler"))
        connect(a, &QAction::triggered, this, [this] {
            TZorvPageWorkContainer *c = FWindow->WorkContainer();
            if (!c)
                return;
            SetShowRuler(!c->IsShowRuler(), true);
        });
}

TMainViewModes::~TMainViewModes()
{
    // The layer can outlive this object, but FHost is freed with it, so the layer must drop its
    // pointer first.
    if (FLayer)
        FLayer->SetPageWorker(nullptr);
}

TFormatPainterLayer *TMainViewModes::FormatPainterLayer() const
{
    return FLayer.data();
}

QAction *TMainViewModes::Act(const char *AName) const
{
    return FWindow->Action(QString::fromLatin1(AName));
}

// ---- full screen ----------------------------------------------------------------------

bool TMainViewModes::IsFullScreen() const
{
    return FWindow->IsFullScreen();
}

void TMainViewModes::ToggleFullScreen()
{
    // Painting is held until the state and the button have both changed; the guard turns it on
    // again however the method ends.
    FWindow->setUpdatesEnabled(false);
    auto resume = qScopeGuard([this] { FWindow->setUpdatesEnabled(true); });
    // The window's flag is the one the Escape chain reads.
    const bool full = FWindow->FIsFullScreen = !FWindow->FIsFullScreen;
    if (full) {
        // The state is kept without the full-screen bit, so that leaving restores what was there
        // before. A maximized window saves 2, is set to 2 | 4 = 6, and returns to 2.
        FSavedState = FWindow->windowState() & ~Qt::WindowFullScreen;
        FWindow->setWindowState(FSavedState | Qt::WindowFullScreen);
    } else {
        FWindow->setWindowState(FSavedState);
    }
    UpdateFullScreenButton();
    if (TZorvPreviewSession *s = MainWindowPreview(*FWindow))
        if (TZorvPreviewController *c = s->Controller())
            c->SetIsFullScreen(full);
}

void TMainViewModes::UpdateFullScreenButton()
{
    QAction *full = Act("Act_FullScreen");
    // The hint shows the action's current key, for example " (Ctrl+F)", and falls back to F11 when
    // the action has none.
    auto *across = qobject_cast<TAcrossAction *>(full);
    const QString key = across && across->ShortCut() ? QStringLiteral(" (%1)").arg(across->ShortCutText())
                                                     : QStringLiteral(" (F11)");
    FFullScreenHint = MessageTable[IsFullScreen() ? msgExitFullscreen : msgFullscreen] + key;
    Btn_FullScreen->setText(MessageTable[IsFullScreen() ? msgExitFullscreen : msgFullscreen]);
    GetHintManager()->SetHint(Btn_FullScreen, FFullScreenHint);
    if (full)
        full->setText(MessageTable[IsFullScreen() ? msgExitFullscreen : msgFullscreen]);
}

// ---- drawing style ----------------------------------------------------------------------

void TMainViewModes::SwitchSkinType(TZorvComponentSkinType AType)
{
    if (QAction *a = Act(AType == McWireframe ? "Act_Wireframe" : "Act_Sketch"))
        a->setChecked(true);
    // The comparison is with the models in use, not with the stored option; choosing the style
    // already drawn only sets the check mark.
    if (ComModelManager().ComponentSkinType() == AType)
        return;
    auto overlay = std::make_unique<TFullScreenAlertWindow>(FWindow);
    overlay->SetPrompt(QString(), FormatMsg(msgSwitchSkinStyle, {MessageTable[AType == McWireframe ? msgWireframe : msgSketch]}));
    overlay->show();
    ++FOverlayShown;
    // The work below blocks the main thread, so the overlay gets its chance to paint now. It
    // disappears when the method returns.
    QCoreApplication::processEvents();
    GetAppOption()->ComponentSkinType = AType;
    TZorvPageWorker *w = FWindow->PageWorker();
    TZorvPage *page = w ? w->CurrentPage() : nullptr;
    // The page's components are saved before Clear removes them, because LoadPage makes them again
    // from the page at the end.
    if (w && w->RootGroup()) {
        w->RootGroup()->SelNone(true);
        w->SavePageComsData(false);
    }
    // The components draw from the models about to be replaced: they go first, so that no
    // paint between the two reaches a freed model.
    if (page)
        w->Clear(false, false);
    ComModelManager().Init(AType);
    const bool loaded = ComModelManager().Load();
    // The catalogue's items point at the models just replaced: they are made again from the
    // new ones (none when they failed to load), and so is the icon library of the style.
    FWindow->BuildCatalogueLists(ComModelManager().Models());
    FWindow->InitIconLibrary();
    // A failed load skips only the work-area colours; the page is still loaded again below.
    if (loaded)
        if (TMainEditorAnswers *answers = FWindow->EditorAnswers())
            answers->UpdateWorkAreaColors();
    // Every component is made again in the new style.
    if (page)
        w->LoadPage(page, false, false);
}

// ---- format painter -------------------------------------------------------------------------

bool TMainViewModes::IsFormatPainting() const
{
    return FLayer && FLayer->GetIsOpen();
}

// Turns off the project tree, the shortcuts and hand panning, then opens the layer. Its OnClose
// leads to DoFormatPainterClose, which gives back the tree and the shortcuts but does not resume
// panning. Refusing to start while the layer is open also protects the saved shortcut states from
// being replaced by the disabled ones.
void TMainViewModes::StartFormatPainter()
{
    TZorvPageWorker *w = FWindow->PageWorker();
    if (!w || !FLayer || FLayer->GetIsOpen())
        return;
    TAppOption *o = GetAppOption();
    if (o->IsPromptUseFormatPainter) {
        bool again = true;
        TAlert::PromptAgain(TDialogButtonTypes{BtOk}, MessageTable[msgAboutFormatPainter], again,
                            MessageTable[msgHowtoUseFormatPainter], TURLHelper::FormatPainterHelpUrl);
        // The prompt hands the user's answer back in the flag, which decides whether it appears
        // next time.
        o->IsPromptUseFormatPainter = again;
    }
    if (TZorvProjectTree *tree = ProjectTree(FWindow))
        tree->SetIsFunctionEnabled(false);
    // Only undo and redo keep their keys while painting.
    FSavedShortCuts.clear();
    for (const QList<QAction *> *list : {&FWindow->ActionList, &FWindow->ActionList_Enterprise})
        for (QAction *a : *list)
            if (auto *across = qobject_cast<TAcrossAction *>(a)) {
                if (a->objectName() == QLatin1String("Act_Undo") || a->objectName() == QLatin1String("Act_Redo"))
                    continue;
                // Each action's own state is saved, so a shortcut that was already off is still
                // off after painting.
                FSavedShortCuts.insert(a, across->IsUseShortCut());
                across->SetIsUseShortCut(false);
            }
    if (TZorvPageWorkContainer *c = FWindow->WorkContainer(); c && c->IsHandPanning())
        c->SetIsHandPanning(false);
    FLayer->setGeometry(FWindow->rect());
    // The layer receives only a raw pointer; the host is owned here and must live as long as the
    // layer uses it.
    FHost = std::make_unique<TPageWorkerFormatPainterHost>(*w, FLayer.data());
    FLayer->SetPageWorker(FHost.get());
    // The callback is set before the layer opens and guards against this object having gone before
    // the layer closes.
    FLayer->OnClose = [self = QPointer<TMainViewModes>(this)](TFormatPainterLayer *) {
        if (self)
            self->DoFormatPainterClose();
    };
    FLayer->SetIsOpen(true);
}

void TMainViewModes::DoFormatPainterClose()
{
    if (TZorvProjectTree *tree = ProjectTree(FWindow))
        tree->SetIsFunctionEnabled(true);
    for (auto it = FSavedShortCuts.cbegin(); it != FSavedShortCuts.cend(); ++it)
        if (auto *across = qobject_cast<TAcrossAction *>(it.key()))
            across->SetIsUseShortCut(it.value());
    // With the list emptied, a repeated close changes no shortcut.
    FSavedShortCuts.clear();
}

// ---- rulers and guide lines ---------------------------------------------------------------------

void TMainViewModes::SetShowGuideLines(bool AValue)
{
    TZorvPageWorkContainer *c = FWindow->WorkContainer();
    if (!c || !FWindow->PageWorker())
        return;
    c->SetIsShowGuideLines(AValue);
    TWorkerData &opt = *GetAppOption()->Worker();
    // The previous value must be copied before it is overwritten, since SetShowRuler reads it to
    // bring the guides back. With guides on, hiding the ruler stores last = true and shown =
    // false, so showing it again restores them. If the guides were already off, last becomes false
    // and they stay hidden.
    opt.IsLastShowGuideLines = opt.IsShowGuideLines;
    opt.IsShowGuideLines = AValue;
    // Guide lines are measured on the rulers: they bring them along.
    if (AValue && !c->IsShowRuler())
        SetShowRuler(true, false);
    if (TMainEditorAnswers *answers = FWindow->EditorAnswers())
        answers->UpdateGuideCaptions();
}

void TMainViewModes::SetShowRuler(bool AValue, bool ARestoreGuides)
{
    TZorvPageWorkContainer *c = FWindow->WorkContainer();
    if (!c || !FWindow->PageWorker())
        return;
    TWorkerData &opt = *GetAppOption()->Worker();
    const bool lastShown = opt.IsLastShowGuideLines;
    // The ruler is switched before the guide lines because SetShowGuideLines(true) looks at it and
    // would otherwise call back here.
    c->SetIsShowRuler(AValue);
    opt.IsShowRuler = AValue;
    if (AValue) {
        // SetShowGuideLines passes false for ARestoreGuides, having turned the guides on itself;
        // the ruler action passes true.
        if (ARestoreGuides && lastShown)
            SetShowGuideLines(true);
    } else {
        SetShowGuideLines(false);
    }
    if (TMainEditorAnswers *answers = FWindow->EditorAnswers())
        answers->UpdateGuideCaptions();
}
