// Editing a master instance in place: asking first, writing the edit back after.

#include "UZorvMasterEdit.h"

#include "UUserLibTransfer.h"
#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <sstream>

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

void UpdateMasterAfterEdit(TZorvPageWorker &AWorker, TZorvGroup *AGroup)
{
    auto *m = qobject_cast<TZorvMaster *>(AGroup);
    if (!m || AWorker.Status() == WsClearingPage || AWorker.Status() == WsDestroy)
        return;
    if (TZorvGroup *a = AWorker.ActiveGroup())
        a->SelNone(true);
    TZorvAbstractDocument *doc = AWorker.WorkerDocument();
    TZorvMasterPage *master = doc ? doc->FindMasterByID(m->MasterID()) : nullptr;
    if (!master)
        return;
    std::ostringstream os;
    m->GetXmlNode().print(os, "", pugi::format_raw);
    master->MasterDocument()->LoadFromXml(QString::fromStdString(os.str()));
    const QImage thumb = SnapComponentsBitmap({m}, true, 1.0);
    if (!thumb.isNull())
        master->SetThumb(thumb);
    master->SetIsModified(true);
    for (const QString &id : master->ToPageReferenceArray())
        if (TZorvPage *p = doc->FindPageByID(id))
            p->SetIsModified(true);
    const QString instanceID = m->ID();
    // The page is written and rebuilt, so every instance of the master on it shows the edit.
    AWorker.SavePageComsData(false);
    AWorker.Reload();
    TZorvRootGroup *root = AWorker.RootGroup();
    if (!root)
        return;
    for (TZorvComponent *c : root->Items())
        if (c->ID() == instanceID && qobject_cast<TZorvMaster *>(c)) {
            root->SelOneItem(c);
            break;
        }
}
