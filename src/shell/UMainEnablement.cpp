// The window's update passes: the state record is read once, the answers come
// from the pure function of UMainActionUpdate, and the group commands' captions
// and tags follow the selection. A pass runs once per event-loop turn after a
// change and before the application menu shows.
#include "FormMain.h"
#include "FrameProjectPanel.h"
#include "UMainActionUpdate.h"
#include "UMainCommandServices.h"

#include <components/UZorvComCoverFlow.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvMaster.h>
#include <controls/UZorvColorsManager.h>
#include <document/UZorvCompositeComBase.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <document/UZorvProjectManager.h>
#include <editor/UTextInput.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>


namespace {

/** Components that host only what they are made with: a selection inside them is not
 *  turned into an image. */
bool IsHostOnlyGroup(const TZorvGroupBase *AGroup)
{
    auto *g = dynamic_cast<const TZorvComponent *>(AGroup);
    if (!g)
        return false;
    const QString &t = g->TypeID();
    return t == QLatin1String("AlertWindow") || t == QLatin1String("SlidingDrawer") ||
           t == QLatin1String("PopupMenu") || t == QLatin1String("CompositeComboBox");
}

} // namespace

void TFrm_Main::GatherActionState(TMainActionState &S) const
{
    S = TMainActionState();
    TZorvPageWorker *w = PageWorker();
    S.Editor = w != nullptr;
    S.Project = FProjectManager != nullptr;
    S.TeamProject = CurrentProjectType == ptTeamProject;
    S.Viewer = IsPreviewApp;
    S.PropContainer = FPropPanelContainer != nullptr;
    S.ColorPopupOpen = ColorsManager()->IsPopup();
    if (FProjectManager) {
        // Text typed in place is a change the save commits first: Save is not greyed meanwhile.
        ITextInputer *typing = w ? WorkerTextInputer(*w) : nullptr;
        S.CanSave = FProjectManager->CanSave() ||
                    (typing && typing->IsVisible() && !FProjectManager->IsReadOnly() && !IsPreviewApp);
        if (TZorvDocument *d = FProjectManager->Document()) {
            S.HasDocument = true;
            S.HasTeamSyncID = !d->EnterpriseParams().SyncID.isEmpty();
        }
    }
    S.TeamSyncRunning = MainCommandServices().IsTeamSyncRunning();
    S.PersonalSyncRunning = MainCommandServices().IsPersonalSyncRunning();
    if (!w)
        return;
    S.Preview = w->GetIsPreview();
    S.Locked = IsOpenPageLockedForMe();
    S.HasStyleSource = w->CurrentSourceStyleCom() != nullptr;
    if (TUndoManager *u = w->UndoManager()) {
        S.CanUndo = u->CanUndo();
        S.CanRedo = u->CanRedo();
    }
    TZorvGroup *g = w->ActiveGroup();
    if (!g)
        return;
    S.Items = !g->Items().isEmpty();
    const QList<TZorvComponent *> &sel = g->SelItems();
    S.SelCount = int(sel.size());
    S.EditingChildGroup = g != w->RootGroup() && g->IsEditing();
    if (sel.isEmpty())
        return;
    // Master instances are made only as their own type: the type name answers without a class
    // test per selected component, and the answer holds until the selection changes. A master
    // is made of components of the page itself (the component menu asks the same).
    auto facts = [&sel, g, w] {
        TSelectionFacts f;
        f.CanBecomeMaster = g == static_cast<TZorvGroup *>(w->RootGroup());
        for (TZorvComponent *c : sel) {
            f.AnyMaster = f.AnyMaster || c->TypeID() == QLatin1String("Master");
            f.CanBecomeMaster = f.CanBecomeMaster && TZorvFactory::CanTranstlateToMaster(c);
        }
        return f;
    };
    TSelectionFacts f;
    if (FActionUpdate) {
        FActionUpdate->WatchSelection(g);
        TSelectionFacts &kept = FActionUpdate->Facts;
        if (kept.Group != g || kept.Serial != FActionUpdate->SelectionSerial || kept.Size != sel.size() ||
            kept.Data != sel.constData() || kept.First != sel.first() || kept.Last != sel.last()) {
            kept = facts();
            kept.Group = g;
            kept.Serial = FActionUpdate->SelectionSerial;
            kept.Size = sel.size();
            kept.Data = sel.constData();
            kept.First = sel.first();
            kept.Last = sel.last();
        }
        f = kept;
    } else {
        f = facts();
    }
    S.AnySelMaster = f.AnyMaster;
    S.SelCanBecomeMaster = f.CanBecomeMaster;
    S.GroupAcceptsGrouping = g == w->RootGroup() || g->IsAllowEmpty() || sel.size() < g->Items().size();
    if (S.SelCount != 1)
        return;
    TZorvComponent *c = g->SelItems().first();
    auto *image = qobject_cast<TZorvImage *>(c);
    S.SingleImage = image != nullptr;
    S.SingleImageHasSource = image && image->SourceBmp2();
    S.SingleCoverFlow = qobject_cast<TZorvCoverFlow *>(c) != nullptr;
    S.SingleInvisual = dynamic_cast<TZorvInvisualInteractiveCom *>(c) != nullptr;
    S.SingleMaster = dynamic_cast<TZorvMaster *>(c) != nullptr;
    S.SingleCanTrans = c->IsCanTransToOtherCom();
    S.SingleInHostOnlyGroup = IsHostOnlyGroup(c->ParentGroup());
    S.SingleAtTop = c->ZOrder() == int(g->Items().size()) - 1;
    S.SingleAtBottom = c->ZOrder() == 0;
    if (auto *one = dynamic_cast<TZorvGroup *>(c)) {
        S.SingleIsGroup = true;
        S.SingleIsComposite = dynamic_cast<ICompositeCom *>(one) != nullptr;
        S.SingleGroupEditable = one != w->RootGroup() && one->EditMode() != emReadonly &&
                                !dynamic_cast<TZorvMaster *>(one) && !dynamic_cast<IContentPanelCom *>(one);
    }
}

QAction *TFrm_Main::UpdateTarget(const QString &AName) const
{
    // A command, or an entry of the window's own menus (the export and image-fit submenus).
    if (QAction *a = Action(AName))
        return a;
    return findChild<QAction *>(AName);
}

void TFrm_Main::ActionListUpdate()
{
    if (!FActionUpdate) {
        FActionUpdate = std::make_unique<TMainActionUpdateData>();
        ResolveMainActionTargets(FActionUpdate->Targets, [this](const QString &AName) { return UpdateTarget(AName); });
        FActionUpdate->Group = Action(QStringLiteral("Act_Group"));
        FActionUpdate->EditGroup = Action(QStringLiteral("Act_EditGroup"));
        FActionUpdate->Contributors = Action(QStringLiteral("Act_EnterpriseContributors"));
        FActionUpdate->Revision = Action(QStringLiteral("Act_EnterpriseRevision"));
    }
    // Another window shown modally holds the keys: the list waits until this one is active again.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this)
        FActionListState = TActionListState::asSuspended;
    if (FActionListState != TActionListState::asNormal)
        return;
    GatherActionState(FActionUpdate->State);
    MainActionAnswers(FActionUpdate->State, FActionUpdate->Answers);
    ApplyMainActionAnswers(FActionUpdate->Targets, FActionUpdate->Answers);
    GroupActionsUpdate();
}

void TFrm_Main::ActionList_EnterpriseUpdate()
{
    if (!FActionUpdate || FEnterpriseListState != TActionListState::asNormal)
        return;
    GatherActionState(FActionUpdate->State);
    EnterpriseActionAnswers(FActionUpdate->State, FActionUpdate->Answers);
    ApplyMainActionAnswers(FActionUpdate->Targets, FActionUpdate->Answers);
    if (FActionUpdate->State.TeamProject && FActionUpdate->Contributors && FActionUpdate->Revision)
        FActionUpdate->Contributors->setEnabled(FActionUpdate->Revision->isEnabled());
}

void TFrm_Main::GroupActionsUpdate()
{
    // The captions follow the tags, which change only with the kind of selection.
    const TMainActionAnswers &a = FActionUpdate->Answers;
    if (QAction *group = FActionUpdate->Group; a.GroupTag >= 0 && group->data().toInt() != a.GroupTag) {
        group->setData(int(a.GroupTag));
        group->setText(MessageTable[a.GroupTag ? msgUnGroup : msgCombineGroup]);
    }
    if (QAction *edit = FActionUpdate->EditGroup; a.EditGroupTag >= 0 && edit->data().toInt() != a.EditGroupTag) {
        edit->setData(int(a.EditGroupTag));
        edit->setText(MessageTable[a.EditGroupTag ? msgEndEditGroup : msgEditGroup]);
    }
}

void TFrm_Main::UpdateActionsNow()
{
    ActionListUpdate();
    ActionList_EnterpriseUpdate();
    if (TFrame_ProjectPanel *panel = ProjectPanel())
        panel->ActionListUpdate();
}

void TFrm_Main::RequestActionUpdate()
{
    if (FActionUpdatePending)
        return;
    FActionUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FActionUpdatePending = false;
            UpdateActionsNow();
        },
        Qt::QueuedConnection);
}

void TFrm_Main::SetActPasteVisible()
{
    bool visible = !TCopyHelper().GetClipboartValidXML().isEmpty();
    if (!visible) {
        const QMimeData *m = QGuiApplication::clipboard()->mimeData();
        visible = m && ((m->hasUrls() && !m->urls().isEmpty()) || m->hasImage() || m->hasText());
    }
    for (const char *name : {"Act_PasteCom", "Act_PasteComFromMousePoint"})
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setVisible(visible);
}

void TFrm_Main::SetActUnlockVisible(bool AValue)
{
    if (QAction *a = Action(QStringLiteral("Act_UnLockCom")))
        a->setVisible(AValue);
}
