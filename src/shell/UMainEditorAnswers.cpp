/*
 * Keeps the main window in step with its page editor: status bar, zoom box, page position,
 * surrounding colours, page lock and link edits. The constructor builds the bar and the clip band
 * once; Hook then wraps the events of an editor so that they end in the handlers here, which ask
 * the window for its editor through Worker() and cope with having none. A page change runs in two
 * halves: the before-load handler switches the clip band off and leaves group editing, and
 * AfterPageShown lays the band out and switches it on again. Link changes, whether dragged or
 * chosen in a panel, meet in AssignComProperty, which sets the value with its undo data.
 */
#include "UMainEditorAnswers.h"

#include "FormCreateNewPageWithLink.h"
#include "FormMain.h"
#include "UClipScrolls.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragManager.h>
#include <editor/UPageWorkerRoutines.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>
#include <kinds/UZorvComGraffiti.h>
#include <panels/UZorvProjectTree.h>
#include <platform/ZvMessaging.h>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

namespace {

/** Halves go to the even neighbour, as the page sizes are rounded everywhere else. */
int RoundEven(double AValue)
{
    // With the default rounding mode, 100.5 gives 100 and 101.5 gives 102.
    return int(std::nearbyint(AValue));
}

} // namespace

// The window is the QObject parent, so it deletes this object with itself. Its status label must
// already exist and sit in a parent widget, because the new bar is built in that parent.
TMainEditorAnswers::TMainEditorAnswers(TFrm_Main *AWindow) : QObject(AWindow), FWindow(AWindow)
{
    // The status bar takes the status line's place under the work area.
    QLabel *status = AWindow->Lab_PageWokeStatus;
    QWidget *host = status->parentWidget();
    Rect_StatusBar = new QWidget(host);
    Rect_StatusBar->setObjectName(QStringLiteral("Rect_StatusBar"));
    Rect_StatusBar->setFixedHeight(26);
    // replaceWidget hands back the layout item that held the label, and the caller owns it, hence
    // the delete. The label itself survives and is moved into the new bar below. A host without a
    // layout just gets the bar as a child.
    if (QLayout *l = host->layout())
        delete l->replaceWidget(status, Rect_StatusBar);
    auto *bar = new QHBoxLayout(Rect_StatusBar);
    bar->setContentsMargins(0, 0, 8, 0);
    bar->setSpacing(12);
    status->setParent(Rect_StatusBar);
    // The stretch of 1 gives the spare width to the status text, which pushes the other items to
    // the right end.
    bar->addWidget(status, 1);
    Lab_GroupChain = new QLabel(QStringLiteral(" "), Rect_StatusBar);
    Lab_GroupChain->setObjectName(QStringLiteral("Lab_GroupChain"));
    bar->addWidget(Lab_GroupChain);
    Btn_ShowEditGroupBackground = new QToolButton(Rect_StatusBar);
    Btn_ShowEditGroupBackground->setObjectName(QStringLiteral("Btn_ShowEditGroupBackground"));
    Btn_ShowEditGroupBackground->setText(QStringLiteral("\u25A3"));
    Btn_ShowEditGroupBackground->setEnabled(false);
    Btn_ShowEditGroupBackground->setAutoRaise(true);
    bar->addWidget(Btn_ShowEditGroupBackground);
    Tx_SelComName = new QLabel(Rect_StatusBar);
    Tx_SelComName->setObjectName(QStringLiteral("Tx_SelComName"));
    bar->addWidget(Tx_SelComName);
    PercentComboEdit = new QComboBox(Rect_StatusBar);
    PercentComboEdit->setObjectName(QStringLiteral("PercentComboEdit"));
    PercentComboEdit->setEditable(true);
    PercentComboEdit->setFixedWidth(80);
    for (const char *v : {"25%", "50%", "75%", "100%", "150%", "200%", "400%"})
        PercentComboEdit->addItem(QString::fromLatin1(v));
    PercentComboEdit->setEditText(QStringLiteral("100%"));
    // textActivated comes from the user's choice, not from setEditText, so writing the zoom into
    // the box elsewhere does not set the scale again. " 150% " becomes "150" and then a scale of
    // 1.5; text that is no number, zero or a negative value leaves the zoom alone.
    connect(PercentComboEdit, &QComboBox::textActivated, this, [this](const QString &AText) {
        QString t = AText.trimmed();
        t.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = t.toDouble(&ok);
        if (TZorvPageWorker *w = Worker(); w && ok && percent > 0)
            w->SetScaleValue(percent / 100.0);
    });
    bar->addWidget(PercentComboEdit);

    FScrollClipMananger = new TScrollClipManager(this);
    FScrollClipMananger->OnCtrlPointPressDown = [this](TScrollClipManager *) {
        if (TZorvPageWorker *w = Worker(); w && w->ActiveGroup())
            w->ActiveGroup()->SelNone(true);
    };
    // The band's new rectangle goes straight into the open page's document and marks the page
    // modified. That is why the band has to be disabled while pages are swapped: a layout made by
    // the program would otherwise count as an edit.
    FScrollClipMananger->OnClipAreaRectChanged = [this](TScrollClipManager *, const QRectF &, const QRectF &ANew) {
        TZorvPageWorker *w = Worker();
        if (!w || !w->CurrentPage() || !w->CurrentPage()->PageDocument())
            return;
        w->CurrentPage()->PageDocument()->SetClipArea(ANew);
        w->CurrentPage()->SetIsModified(true);
    };
}

// Asked of the window on each call rather than read from FHooked, so a handler acts on the editor
// the window has at that moment. The result can be null.
TZorvPageWorker *TMainEditorAnswers::Worker() const
{
    return FWindow->PageWorker();
}

// Each editor event is chained: the present handler is copied, then replaced by one that calls the
// copy first and this object second. Call it once per editor, since a second call would wrap the
// wrappers and run the handlers here twice. The lambdas hold a QPointer because the editor may
// outlive this object; once it is gone, the earlier handlers still run.
void TMainEditorAnswers::Hook(TZorvPageWorker *AWorker)
{
    FHooked = AWorker;
    // Editors of other platforms, and a null editor, detach the band, so this comes before the
    // early return. Code that lays out the band tests ClipScrollWorker() first for the same
    // reason.
    FScrollClipMananger->SetPageWorker(AWorker && AWorker->ProjectParams().IsMobilePlatform() ? AWorker : nullptr);
    if (!AWorker)
        return;
    // The zoom box's steps are the editor's: zooming in and out walks them.
    QStringList steps;
    for (int i = 0; i < PercentComboEdit->count(); ++i)
        steps << PercentComboEdit->itemText(i);
    AWorker->SetScaleList(steps);
    // A new editor starts at its own zoom: the box must not keep the zoom of the project closed before.
    PercentComboEdit->setEditText(QStringLiteral("%1%").arg(RoundEven(AWorker->ScaleValue() * 100)));
    QPointer<TMainEditorAnswers> self(this);
    auto sizeChanged = AWorker->OnContentSizeChanged;
    AWorker->OnContentSizeChanged = [self, sizeChanged](TZorvPageWorker *S, float OW, float OH, float NW, float NH) {
        if (sizeChanged)
            sizeChanged(S, OW, OH, NW, NH);
        if (self)
            self->OnContentSizeChanged(OW, OH, NW, NH);
    };
    auto zoomed = AWorker->OnZoomChange;
    AWorker->OnZoomChange = [self, zoomed](TZorvPageWorker *S, double AOld, double ANew) {
        if (zoomed)
            zoomed(S, AOld, ANew);
        if (self)
            self->OnZoomChange(ANew);
    };
    auto chain = AWorker->OnGroupChainChange;
    AWorker->OnGroupChainChange = [self, chain](TZorvPageWorker *S, const QList<TZorvGroup *> &AChain) {
        if (chain)
            chain(S, AChain);
        if (self)
            self->OnGroupChainChange();
    };
    auto selected = AWorker->OnSelectedItemChange;
    AWorker->OnSelectedItemChange = [self, selected](TZorvPageWorker *S) {
        if (selected)
            selected(S);
        if (self)
            self->OnSelectionChange();
    };
    auto skip = AWorker->OnSkipToTargetPage;
    AWorker->OnSkipToTargetPage = [self, skip](TZorvPageWorker *S, const QString &AComID, const QString &APageID) {
        if (skip)
            skip(S, AComID, APageID);
        if (self)
            self->SkipToTargetPage(AComID, APageID);
    };
    auto loaded = AWorker->OnAfterPageLoad;
    AWorker->OnAfterPageLoad = [self, loaded](TZorvPageWorker *S, TZorvPage *APage) {
        if (loaded)
            loaded(S, APage);
        // The band is the editor's: the running prototype has none.
        if (self)
            self->FScrollClipMananger->SetIsPreview(S->GetIsPreview());
    };
    auto failed = AWorker->OnError;
    AWorker->OnError = [self, failed](TZorvPageWorker *S, const QString &AError) {
        if (failed)
            failed(S, AError);
        // A page that cannot be shown: the user learns whom to ask.
        if (self && AError == QLatin1String("ErrLoadPage"))
            ShowPageErrorHint(self->FWindow, S);
    };
    auto before = AWorker->OnBeforePageLoad;
    // Order matters here: the band is disabled before the page is swapped, so nothing it reports
    // during the load is written into a page document. It stays off until AfterPageShown has given
    // it the new page's clip area.
    AWorker->OnBeforePageLoad = [self, before](TZorvPageWorker *S, TZorvPage *APage) {
        if (before)
            before(S, APage);
        // Reports of the band while pages change are no user's change.
        if (self)
            self->FScrollClipMananger->Enabled = false;
        // A drawing board and groups entered on the page left are left with it.
        ExitGraffitiEdit(*S);
        if (self && S->ActiveGroupIsInEdit())
            S->EndEditAllGroup();
    };
    // The drag manager belongs to the window, not to the editor, so its handlers are assigned and
    // not chained. Hooking another editor replaces them instead of stacking a second set.
    if (TZorvLinkDragManager *m = FWindow->LinkDragManager()) {
        m->OnLinkPropertyChange = [self](const QList<TZorvComponent *> &AComs, const QString &APropName,
                                         const QVariant &AValue, int, bool, IUndoValue *AUndo, bool ARefresh) {
            if (self)
                self->AssignComProperty(AComs, APropName, ARefresh, AUndo, AValue);
        };
        m->OnLinkDragManagerStart = [self](QObject *) {
            if (self)
                self->LinkDragStarted();
        };
        m->OnLinkDragManagerEnd = [self](QObject *) {
            if (self)
                self->LinkDragEnded();
        };
    }
    HookRelays(AWorker);
    HookFollows(AWorker);
    // A lock set for the previous editor must not carry over. The two labels are refreshed by
    // hand, as the new editor may not have announced a selection or a group chain yet.
    FPageIsLocked = false;
    UpdateSelectionName();
    OnGroupChainChange();
}

// ---- status bar ----------------------------------------------------------------------

void TMainEditorAnswers::UpdatePageStatusLine(bool ARepaint, bool ASaving)
{
    TZorvPageWorker *w = Worker();
    TProjectManager *pm = FWindow->ProjectManager();
    if (!w || !w->CurrentPage() || !pm) {
        FWindow->Lab_PageWokeStatus->clear();
        return;
    }
    const QString name = pm->Name();
    const QString path = w->CurrentPage()->GetTreePath(QStringLiteral(" - "));
    QString text;
    // The cast gives null when there is no display or its control is not a project tree. The
    // saving notice is then skipped and the normal line is shown, even with ASaving set.
    auto *tree = pm->Display() ? qobject_cast<TZorvProjectTree *>(pm->Display()->GetControl()) : nullptr;
    if (ASaving && tree && tree->IsSavePropAlert()) {
        text = FormatMsg(msgProjectSaving, {name});
    } else {
        const TZorvProjectParams &P = w->ProjectParams();
        // Blank projects show no size. Phone and tablet projects show the default page size, or
        // the custom wording when its width is 0. The others show the measured content, rounded:
        // 1280.5 by 800 reads as 1280 x 800.
        switch (P.ZorvPlatform) {
        case MtBlank:
            text = QStringLiteral("%1 - %2").arg(name, path);
            break;
        case MtMobile:
        case MtPad:
            if (P.DefaultPageSize().width() != 0)
                text = QStringLiteral("%1 - %2 [ %3 \u00D7 %4 ]")
                           .arg(name, path)
                           .arg(P.DefaultPageSize().width())
                           .arg(P.DefaultPageSize().height());
            else
                text = QStringLiteral("%1 - %2 ").arg(name, path) + MessageTable[msgNewProjectCustom];
            break;
        default: {
            const QSizeF size = w->GetContentSize();
            text = QStringLiteral("%1 - %2 [ %3 x %4 ]")
                       .arg(name, path)
                       .arg(RoundEven(size.width()))
                       .arg(RoundEven(size.height()));
            break;
        }
        }
    }
    FWindow->Lab_PageWokeStatus->setText(text);
    if (ARepaint)
        w->viewport()->update();
}

void TMainEditorAnswers::UpdateSelectionName()
{
    TZorvPageWorker *w = Worker();
    TZorvGroup *g = w ? w->ActiveGroup() : nullptr;
    const QList<TZorvComponent *> sel = g ? g->SelItems() : QList<TZorvComponent *>();
    if (sel.isEmpty()) {
        Tx_SelComName->clear();
        return;
    }
    if (sel.size() == 1) {
        Tx_SelComName->setText(sel.first()->GetDisplayName());
        return;
    }
    // The first name is compared with the rest until one differs. Three components named A, A, A
    // give the text with name and count; A, A, B give the count alone.
    const QString first = sel.first()->GetDisplayName();
    bool same = true;
    for (TZorvComponent *c : sel)
        if (c->GetDisplayName() != first) {
            same = false;
            break;
        }
    Tx_SelComName->setText(same ? FormatMsg(msgComSelectedMultiSameTips, {first, int(sel.size())})
                                : FormatMsg(msgComSelectedMultiTips, {int(sel.size())}));
}

// The root's wording is put first and the root is skipped in the chain, so it cannot appear twice.
// With a group captioned "Header" holding an uncaptioned one, the text is the root wording, " >
// Header", then " > " and the general word for a group.
QString TMainEditorAnswers::GroupChainText(TZorvPageWorker *AWorker)
{
    if (!AWorker || !AWorker->RootGroup() || AWorker->ActiveGroup() == AWorker->RootGroup())
        return QStringLiteral(" ");
    QString text = MessageTable[msgRootGroup];
    for (TZorvGroup *g : AWorker->GroupChainItems()) {
        if (g == AWorker->RootGroup())
            continue;
        text += QStringLiteral(" > ") + (g->Caption().isEmpty() ? MessageTable[msgGroup] : g->Caption());
    }
    return text;
}

void TMainEditorAnswers::SetStatusBarVisible(bool AValue)
{
    // Never quite 0: the layout keeps its place.
    Rect_StatusBar->setFixedHeight(AValue ? 26 : 0);
    Rect_StatusBar->setVisible(AValue);
}

// ---- the page in the work area -----------------------------------------------------------

void TMainEditorAnswers::CenterPage(bool ARealign, bool AKeepScroll)
{
    TZorvPageWorker *w = Worker();
    if (!w || w->GetIsPreview())
        return;
    const TZorvProjectParams &P = w->ProjectParams();
    // Other platforms keep the alignment they have, but still get the colours and rulers updated
    // below.
    if ((P.IsMobilePlatform() || P.ZorvPlatform == MtWeb) && FIsNeedResizeScrollChange) {
        // The page sits in the middle while it is narrower than the view, at the left edge otherwise.
        const double pageWidth = w->scene()->sceneRect().width() * w->ScaleValue();
        // Scene width times zoom is the width on screen. A 375 wide page at zoom 2 takes 750
        // pixels and is centred in a 900 pixel view; at zoom 3 it takes 1125 and is aligned left.
        const bool narrow = w->viewport()->width() > pageWidth;
        w->setAlignment((narrow ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        // A zoom keeps what the user looks at: only a page shown anew starts at its left edge.
        if (!narrow && !AKeepScroll)
            w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->minimum());
        // AKeepScroll governs the horizontal bar only, so a landscape page returns to its top
        // after a zoom too.
        if (P.IsMobilePlatform() && w->CurrentPage() && w->CurrentPage()->PageDocument() &&
            w->CurrentPage()->PageDocument()->ScreenOrientation() == MoLandscape)
            w->verticalScrollBar()->setValue(w->verticalScrollBar()->minimum());
    }
    if (ARealign)
        w->viewport()->update();
    UpdateWorkAreaColors();
    if (TZorvPageWorkContainer *c = FWindow->WorkContainer())
        c->UpdateRulersAndGuideLines();
}

void TMainEditorAnswers::UpdateWorkAreaColors()
{
    TZorvPageWorkContainer *c = FWindow->WorkContainer();
    if (!c)
        return;
    TZorvPageWorker *w = Worker();
    // A blank project has no distinct page edge once enlarged: up to 100% the surroundings are
    // grey, above that they take the page's own colour, or white without content. The result
    // depends on the zoom, which is why CenterPage calls this after each zoom change. The return
    // leaves the ruler edge and the preview colour below to the other platforms.
    if (w && w->ProjectParams().ZorvPlatform == MtBlank) {
        const quint32 page = w->Content() ? w->Content()->BackgroundColor() : 0xFFFFFFFFu;
        c->SetBackgroundColor(QColor::fromRgba(w->ScaleValue() <= 1.0 ? 0xFF949494u : page));
        return;
    }
    if (w)
        c->SetRulerEdgeColor(QColor::fromRgba(0xFF000000u));
    const bool preview = w && w->GetIsPreview();
    c->SetBackgroundColor(QColor::fromRgba(preview ? GetAppOption()->Preview()->PreviewBackgroundColor : 0xFFC4C4C4u));
}

void TMainEditorAnswers::UpdateGuideCaptions()
{
    TZorvPageWorkContainer *c = FWindow->WorkContainer();
    if (!c)
        return;
    // The caption names what a click will do, not the present state: visible lines give the "hide"
    // wording.
    if (QAction *a = FWindow->Action(QStringLiteral("Act_ShowGuideLines")))
        a->setText(MessageTable[c->IsShowGuideLines() ? msgMainHideAllGuideLine : msgMainDisplayGuideLines]);
    if (QAction *a = FWindow->Action(QStringLiteral("Act_ShowRuler")))
        a->setText(MessageTable[c->IsShowRuler() ? msgMainHideRuler : msgMainDisplayRuler]);
}

void TMainEditorAnswers::AfterPageShown(TZorvPage *APage)
{
    UpdatePageStatusLine(true, false);
    TZorvPageWorker *w = Worker();
    if (w && w->ProjectParams().IsMobilePlatform() && FScrollClipMananger->ClipScrollWorker() && !w->GetIsPreview() &&
        APage && APage->PageDocument()) {
        // ChangeLayout takes the bottom edge before the top edge, while the document stores top
        // and height. A clip area with top 60 and height 500 is passed as 560 and 60. Enabled is
        // set last, when the band already matches the page.
        const QRectF clip = APage->PageDocument()->ClipArea();
        FScrollClipMananger->Reset();
        FScrollClipMananger->ChangeLayout(true, clip.top() + clip.height(), clip.top());
        FScrollClipMananger->Enabled = true;
    }
    UpdateGuideCaptions();
    CenterPage(true);
    if (FWindow->LinkDragManager())
        FWindow->LinkDragManager()->HideLinkTargetIndicator();
    SendPageLockedMessage(APage);
    UpdateSelectionName();
    OnGroupChainChange();
}

void TMainEditorAnswers::SendPageLockedMessage(TZorvPage *APage)
{
    TZorvPageWorker *w = Worker();
    // Outside team projects the answer is yes, and so it is in a preview. While a team project is
    // being edited, the page must exist and report IsLockedEditor; a null page gives no.
    const bool canEdit = !(CurrentProjectType == ptTeamProject && !(w && w->GetIsPreview())) ||
        (APage && APage->IsLockedEditor());
    TMessageManager::DefaultManager().SendMessage(FWindow, new TZorvPageLockedMessage(canEdit));
}

void TMainEditorAnswers::SetPageLocked(bool AValue)
{
    // The request is overruled outside team projects, so PageIsLocked() can be true only after a
    // call made in a team project.
    if (CurrentProjectType != ptTeamProject)
        AValue = false;
    else if (AValue)
        if (TZorvPageWorker *w = Worker(); w && w->ActiveGroup())
            w->ActiveGroup()->SelNone(true);
    FPageIsLocked = AValue;
}

void TMainEditorAnswers::EndHandDrag()
{
    if (TZorvPageWorkContainer *c = FWindow->WorkContainer(); c && c->IsHandPanning())
        c->SetIsHandPanning(false);
}

void TMainEditorAnswers::OnContentSizeChanged(float, float AOldH, float ANewW, float ANewH)
{
    TZorvPageWorker *w = Worker();
    if (!w)
        return;
    UpdatePageStatusLine(false, false);
    // The fixed bottom keeps its height when the page grows or shrinks.
    TScrollClipManager *m = FScrollClipMananger;
    if (w->ProjectParams().IsMobilePlatform() && m->ClipScrollWorker()) {
        if (AOldH > 0 && m->Enabled) {
            // The distance from the band's bottom to the page's end is kept. With an old height of
            // 800 and a bottom of 740, the fixed part is 60, so a new height of 1000 puts the
            // bottom at 940. The minimum stops a bottom that lay below the old page from passing
            // the new one.
            const double bottom = std::min<double>(ANewH, ANewH - (AOldH - m->BottomValue()));
            m->ChangeLayout(true, bottom, m->TopValue());
            // The rectangle is read back from the band after the layout, so the document stores
            // what the band really shows.
            if (TZorvPage *page = w->CurrentPage(); page && page->PageDocument())
                page->PageDocument()->SetClipArea(m->ClipScrollWorker()->ClipAreaRect());
        } else {
            m->ChangeLayout(false, 0, 0);
        }
    }
    // Only a resize in the normal state is the page's new size. Sizes reported while a page is
    // loading must not overwrite the stored one.
    if (TZorvPage *page = w->CurrentPage(); page && page->PageDocument() && w->Status() == WsNormal)
        page->PageDocument()->SetPageSize(QSize(RoundEven(ANewW), RoundEven(ANewH)));
    CenterPage(w->Status() == WsLoadingPage);
}

void TMainEditorAnswers::OnZoomChange(double AScale)
{
    CenterPage(true, true);
    // A scale of 0.75 is shown as 75%. This also covers zooms made without the box, such as
    // stepping in and out.
    PercentComboEdit->setEditText(QStringLiteral("%1%").arg(RoundEven(AScale * 100)));
    if (TZorvLinkDragManager *m = FWindow->LinkDragManager())
        m->HideLinkTargetIndicator();
}

void TMainEditorAnswers::OnGroupChainChange()
{
    TZorvPageWorker *w = Worker();
    Lab_GroupChain->setText(GroupChainText(w));
    // Inside a group the page's properties are not what the user works on.
    if (w && w->ActiveGroup() && w->ActiveGroup() != w->RootGroup())
        LoadPagePropertiesIfRoot();
    // The button concerns an entered group, so it is off at the root and without an editor.
    Btn_ShowEditGroupBackground->setEnabled(w && w->ActiveGroup() && w->ActiveGroup() != w->RootGroup());
}

void TMainEditorAnswers::OnSelectionChange()
{
    TZorvPageWorker *w = Worker();
    TZorvGroup *g = w ? w->ActiveGroup() : nullptr;
    if (g && g->SelItems().size() == 1)
        if (TZorvLinkDragManager *m = FWindow->LinkDragManager())
            m->SetPageWorker(w);
    // Several components none of which can be resized: the panel offers no size to type.
    if (g && g->SelItems().size() > 1 && w->SelectFrame() && w->SelectFrame()->AllComsIsFixedSize() &&
        w->OnComEnableChangeFromInspector)
        for (const char *prop : {"Width", "Height"})
            w->OnComEnableChangeFromInspector(w, QString::fromLatin1(prop), false);
    UpdateSelectionName();
}

// ---- links --------------------------------------------------------------------------------

void TMainEditorAnswers::AssignComProperty(const QList<TZorvComponent *> &AComs, const QString &APropName,
                                           bool ARefresh, IUndoValue *AUndoValue, const QVariant &AValue)
{
    // The undo value must be filled by the caller before it touches the component: it carries the
    // old state, AValue the new one. An empty component list or a missing editor ends the call
    // with nothing changed.
    TZorvPageWorker *w = Worker();
    if (AComs.isEmpty() || !w)
        return;
    // Only these properties announce the selection again, and only with ARefresh set; a change of
    // "Width" does not.
    static const QStringList refreshing{QStringLiteral("Text"), QStringLiteral("MultilineText"),
                                        QStringLiteral("RemarkText"), QStringLiteral("LinkContent")};
    // The target pages learn who links to them; the index drops what the old links pointed at.
    const bool links = APropName == QLatin1String("LinkContent");
    if (links)
        for (TZorvComponent *c : AComs)
            UpdateComLinkSources(FWindow->ProjectManager(), w->CurrentPage(), c, false);
    w->AssignComPropValue(AComs, APropName, AValue, AUndoValue, ARefresh);
    // A changed text or link moves the link handles: the selection is announced again, and its
    // frame, handles and panels follow.
    if (ARefresh && refreshing.contains(APropName))
        w->UpdateSelection(true);
    if (links)
        for (TZorvComponent *c : AComs)
            UpdateComLinkSources(FWindow->ProjectManager(), w->CurrentPage(), c, true);
    // The handle just used stands where the old value put it: the bars come back, laid out
    // anew, when the pointer moves on.
    if (TZorvLinkBarList *bars = FindLinkBarList(*w))
        bars->HideLinkDragButtonbarsUntilMouseMove();
}

void TMainEditorAnswers::CreateGoBackLink(TZorvComponent *ACom, TZorvLink *ALink)
{
    TAppOption *o = GetAppOption();
    if (o->IsPromptShowLinkedSourcePage) {
        bool again = true;
        const TAlertResult r = TAlert::PromptAgain(TDialogButtonTypes{BtOk}, MessageTable[msgLinkLinkedSourcePageWill], again);
        // The answer to "ask again" is stored before the result is looked at, so it holds even
        // when the user closes the prompt without agreeing.
        o->IsPromptShowLinkedSourcePage = again;
        if (r != arOk)
            return;
    }
    TZorvPageWorker *w = Worker();
    TZorvGroup *g = w ? w->ActiveGroup() : nullptr;
    if (!ACom || !ALink || !g || g->SelItems().size() != 1)
        return;
    // The link list is saved as text before ALink is altered, and read again for the final call.
    // Swapping these steps would store the new target as the undo state.
    TUndoValueImpl undo;
    undo.SetPropName(QStringLiteral("LinkContent"));
    undo.AddValue(ACom->GetLinkListXMLStr());
    ALink->SetTargetPageID(ZorvLinkCommandBack);
    ALink->Title.clear();
    // A stack component passes the target on to its children, which has to happen before the new
    // link list is read below.
    if (auto *stack = dynamic_cast<IStackCom *>(ACom))
        stack->SetLinktoChildren(ALink->TargetPageID());
    AssignComProperty({ACom}, QStringLiteral("LinkContent"), true, &undo, ACom->GetLinkListXMLStr());
}

void TMainEditorAnswers::LinkTargetSelected(TZorvLink *ALink, TZorvPage *APage)
{
    TZorvPageWorker *w = Worker();
    TZorvGroup *g = w ? w->ActiveGroup() : nullptr;
    if (!g || g->SelItems().size() != 1)
        return;
    TZorvComponent *com = g->SelItems().first();
    // A component read without links gets its link from its first target.
    const bool make = !ALink && APage && com->Links().Count() == 0 && com->IsSupportSetAsSource();
    // A link is accepted only if it belongs to the component selected now, so a choice made for an
    // earlier selection changes nothing. A null link passes only in the case where a first link is
    // to be made.
    if (!make && (!ALink || !com->Links().Items().contains(ALink)))
        return;
    // Asked before the first change, so a refusal leaves the component without a half-made link.
    if (!w->CheckCanEdit("changing a link"))
        return;
    TUndoValueImpl undo;
    undo.SetPropName(QStringLiteral("LinkContent"));
    undo.AddValue(com->GetLinkListXMLStr());
    // Made after the old list was taken: one undo step takes it away again.
    if (make)
        ALink = com->____AddLink(QString(), nullptr);
    // A null page empties the target and the title but keeps the link in the component's list.
    ALink->SetTargetPageID(APage ? APage->ID() : QString());
    ALink->Title = APage ? APage->Title() : QString();
    if (auto *stack = dynamic_cast<IStackCom *>(com))
        stack->SetLinktoChildren(ALink->TargetPageID());
    AssignComProperty({com}, QStringLiteral("LinkContent"), true, &undo, com->GetLinkListXMLStr());
}

void TMainEditorAnswers::SkipToTargetPage(const QString &AComID, const QString &APageID)
{
    TProjectManager *pm = FWindow->ProjectManager();
    TZorvPageWorker *w = Worker();
    TZorvDocument *doc = pm ? pm->Document() : nullptr;
    TZorvComponent *com = w && w->RootGroup() ? w->RootGroup()->GetComByID(AComID, true) : nullptr;
    // A given page ID has two outcomes: the page exists and is opened after the selection is
    // cleared, or it is gone and the user is told while the link stays. The message is left out
    // when the component cannot be found under the root group.
    if (doc && !APageID.isEmpty()) {
        if (doc->FindAllPageByID(APageID)) {
            if (w && w->ActiveGroup())
                w->ActiveGroup()->SelNone(true);
            if (pm->Display())
                pm->Display()->OpenPage(APageID);
            return;
        }
        // The page went: the user is told, the link stays for the user to point elsewhere.
        if (com)
            TAlert::Ok(MessageTable[msgPreviewPageNotExist]);
        return;
    }
    // Reached with an empty page ID or without a document. The user is told first, then the
    // component's link is emptied; an unknown component ends the call silently.
    if (!com)
        return;
    TAlert::Ok(MessageTable[msgPreviewPageNotExist]);
    com->EmptyLink(APageID);
}

void TMainEditorAnswers::LinkDragStarted()
{
    // Must be paired with LinkDragEnded, which undoes both steps in reverse order. Until then the
    // application status stays suspended and CurrentPageNodeEnsureInViewAllowed() answers false.
    ZorvAppStatusManager()->SetAppStatus(TZorvAppStatus::asSuspend);
    FCurrentPageNodeEnsureInViewAllowed = false;
    if (TZorvLinkDragManager *m = FWindow->LinkDragManager())
        m->UpdateStartPos();
}

void TMainEditorAnswers::LinkDragEnded()
{
    FCurrentPageNodeEnsureInViewAllowed = true;
    ZorvAppStatusManager()->RestoreAppStatus(TZorvAppStatus::asSuspend);
}
