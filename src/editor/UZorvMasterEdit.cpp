// Editing a master instance in place: asking first, writing the edit back after.

#include "UZorvMasterEdit.h"

#include "UUndo.h"
#include "UUndoCommands.h"
#include "UUserLibTransfer.h"
#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <optional>

QStringList MasterPageReferences(TZorvAbstractDocument *ADocument, const QString &AMasterID)
{
    QStringList out;
    TZorvMasterPage *master = ADocument ? ADocument->FindMasterByID(AMasterID) : nullptr;
    if (!master)
        return out;
    const QHash<QString, int> &refs = master->PageReferences();
    // The references are kept by page ID; the question lists them as the project lists its pages,
    // then any that name no page of the project.
    for (TZorvPage *p : ADocument->GetAllPages())
        if (p && refs.contains(p->ID()))
            out << p->ID();
    QStringList missing;
    for (auto it = refs.cbegin(); it != refs.cend(); ++it)
        if (!out.contains(it.key()))
            missing << it.key();
    missing.sort();
    return out + missing;
}

QString MasterEditPromptText(TZorvAbstractDocument *ADocument, const QStringList &ARefs,
                             const QString &ACurrentPageID, bool &ANeeded)
{
    QString text = MessageTable[msgProjectUpdateMasterMessages];
    ANeeded = false;
    int counter = 0;
    for (const QString &id : ARefs) {
        if (counter == 3) {
            text += QStringLiteral("\r\n...");
            break;
        }
        if (id != ACurrentPageID) {
            ANeeded = true;
            if (TZorvPage *p = ADocument ? ADocument->FindPageByID(id) : nullptr)
                text += QStringLiteral("\r\n") + p->GetTreePath(QStringLiteral("/"));
        }
        ++counter;
    }
    return text;
}

bool ConfirmEditMaster(TZorvPageWorker &AWorker, TZorvGroup *AGroup)
{
    auto *m = qobject_cast<TZorvMaster *>(AGroup);
    if (!m)
        return AGroup != nullptr;
    TZorvAbstractDocument *doc = AWorker.WorkerDocument();
    if (!GetAppOption()->IsPromptUpdateMaster || !doc)
        return true;
    const QString current = AWorker.CurrentPage() ? AWorker.CurrentPage()->ID() : QString();
    bool needed = false;
    const QString text = MasterEditPromptText(doc, MasterPageReferences(doc, m->MasterID()), current, needed);
    if (!needed)
        return true;
    bool again = true;
    const TAlertResult r = TAlert::PromptAgain(TDialogButtonTypes{BtOk, BtCancel}, text, again, QString(), QString(),
                                               MessageTable[msgProjectUpdateMasterPrompt]);
    if (r == arCancel || r == arNone)
        return false;
    GetAppOption()->IsPromptUpdateMaster = again;
    return true;
}

namespace {

/** The instance's property holding its write as it was entered. */
constexpr char EnteredContentProperty[] = "ZvMasterEnteredContent";

} // namespace

void NoteMasterEntered(TZorvGroup *AGroup)
{
    if (auto *m = qobject_cast<TZorvMaster *>(AGroup))
        m->setProperty(EnteredContentProperty, XmlNodeStr(m->GetXmlNode()));
}

bool IsMasterEditedSinceEntered(TZorvGroup *AGroup)
{
    auto *m = qobject_cast<TZorvMaster *>(AGroup);
    if (!m)
        return false;
    const QVariant entered = m->property(EnteredContentProperty);
    return !entered.isValid() || XmlNodeStr(m->GetXmlNode()) != entered.toString();
}

void ForgetMasterEntered(TZorvGroup *AGroup)
{
    if (auto *m = qobject_cast<TZorvMaster *>(AGroup))
        m->setProperty(EnteredContentProperty, QVariant());
}

namespace {

/** The master page's content takes AXml; it and every page using it are marked modified. */
void SetMasterContent(TZorvAbstractDocument *ADocument, TZorvMasterPage *AMaster, const QString &AXml)
{
    AMaster->MasterDocument()->LoadFromXml(AXml);
    AMaster->SetIsModified(true);
    for (const QString &id : AMaster->ToPageReferenceArray())
        if (TZorvPage *p = ADocument ? ADocument->FindPageByID(id) : nullptr)
            p->SetIsModified(true);
}

/**
 * The master page's content takes AXml, the master page and every page using it
 * are marked modified, and the page is written back and rebuilt (every instance
 * of the master on it shows the content); the instance AInstanceID is selected
 * again and its picture becomes the master's thumbnail.
 */
void WriteMasterContent(TZorvPageWorker &AWorker, TZorvMasterPage *AMaster, const QString &AXml,
                        const QString &AInstanceID, const std::optional<QPointF> &APlace = std::nullopt)
{
    SetMasterContent(AWorker.WorkerDocument(), AMaster, AXml);
    AWorker.SavePageComsData(false);
    AWorker.Reload();
    TZorvRootGroup *root = AWorker.RootGroup();
    if (!root)
        return;
    for (TZorvComponent *c : root->Items())
        if (c->ID() == AInstanceID && qobject_cast<TZorvMaster *>(c)) {
            if (APlace)
                c->SetPoisition(float(APlace->x()), float(APlace->y()));
            root->SelOneItem(c);
            const QImage thumb = SnapComponentsBitmap({c}, true, 1.0);
            if (!thumb.isNull())
                AMaster->SetThumb(thumb);
            break;
        }
}

/**
 * An edit of a master instance written into its master page: undo puts the
 * master's content from before back, redo the edited one (both written back
 * and the page rebuilt, as the edit did), the instance where leaving it put it.
 * The steps recorded inside the instance name its children, which get new IDs
 * whenever the page is read, so they cannot be redone: this step gives the
 * edit back whole (without it undo left the master page edited).
 */
class TMasterContentCmd : public TPageCommandBase
{
public:
    TMasterContentCmd(QString AMasterID, QString AInstanceID, QString ABefore, QString AAfter, QPointF APlace)
        : FMasterID(std::move(AMasterID)), FInstanceID(std::move(AInstanceID)), FBefore(std::move(ABefore)),
          FAfter(std::move(AAfter)), FPlace(APlace)
    {
    }
    int GetContentCount() const override { return 1; }
    void Execute() override { Apply(FBefore); }
    void UnExecute() override { Apply(FAfter); }
    QString ToString() const override { return QStringLiteral("TMasterContentCmd %1").arg(FMasterID); }

private:
    void Apply(const QString &AXml)
    {
        TZorvPageWorker *w = PageWorker();
        TZorvAbstractDocument *doc = w ? w->WorkerDocument() : nullptr;
        if (TZorvMasterPage *master = doc ? doc->FindMasterByID(FMasterID) : nullptr)
            WriteMasterContent(*w, master, AXml, FInstanceID, FPlace);
    }
    QString FMasterID, FInstanceID, FBefore, FAfter;
    QPointF FPlace;
};

} // namespace

void UpdateMasterAfterEdit(TZorvPageWorker &AWorker, TZorvGroup *AGroup)
{
    auto *m = qobject_cast<TZorvMaster *>(AGroup);
    if (!m || AWorker.Status() == WsClearingPage || AWorker.Status() == WsDestroy)
        return;
    // Nothing inside changed under the team lock: the master is not written back (nor the page reloaded).
    if (!AWorker.CheckCanEdit("writing a master back"))
        return;
    if (TZorvGroup *a = AWorker.ActiveGroup())
        a->SelNone(true);
    TZorvAbstractDocument *doc = AWorker.WorkerDocument();
    TZorvMasterPage *master = doc ? doc->FindMasterByID(m->MasterID()) : nullptr;
    if (!master)
        return;
    const QString before = XmlNodeStr(master->MasterDocument()->MasterCtrlData());
    const QString after = XmlNodeStr(m->GetXmlNode());
    const QString masterID = m->MasterID(), instanceID = m->ID();
    const QPointF place = m->pos();
    WriteMasterContent(AWorker, master, after, instanceID);
    if (TUndoManager *undo = AWorker.UndoManager())
        undo->AddCommand(std::make_unique<TMasterContentCmd>(masterID, instanceID, before, after, place));
}

void WriteEditedMaster(TZorvPageWorker &AWorker, TZorvGroup *AGroup)
{
    auto *m = qobject_cast<TZorvMaster *>(AGroup);
    // An instance only looked into leaves its master as it is (and every page using it unmarked).
    if (!m || !IsMasterEditedSinceEntered(m) || !AWorker.CheckCanEdit("writing a master back"))
        return;
    TZorvAbstractDocument *doc = AWorker.WorkerDocument();
    if (TZorvMasterPage *master = doc ? doc->FindMasterByID(m->MasterID()) : nullptr)
        SetMasterContent(doc, master, XmlNodeStr(m->GetXmlNode()));
}
