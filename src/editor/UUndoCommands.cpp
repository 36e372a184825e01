/*
 * Records page edits as undoable steps and replays them against whatever components exist at that
 * moment. The recording helpers at the end serialize or describe live components, build a command
 * and hand it to the worker's undo manager. On replay a command resolves its stored group paths
 * and control IDs through the page worker, then re-creates, deletes or alters what it finds.
 * Component snapshots and long property values are kept zlib-compressed, so both directions pass
 * through the same pair of byte helpers.
 */
#include "UUndoCommands.h"

#include "UComIDIndex.h"
#include "UZorvGroupCmd.h"
#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <document/UZorvInteractiveData.h>
#include <foundation/UXmlNodeHelper.h>

#include <QHash>
#include <QPointer>

#include <sstream>

#include <zlib.h>

namespace {

const char *const NotAPageWorkerCommand = "\"Worker\" not a TZorvPageWorker object.";

/** The node as the page writes it, byte for byte: a text form of it would replace what a
 *  page stores that is not UTF-8, and an undo would not give back what its step took. */
QByteArray NodeBytes(pugi::xml_node ANode)
{
    std::ostringstream out;
    ANode.print(out, "  ", XmlIndentFormat(ANode));
    return QByteArray::fromStdString(out.str());
}

/** The snapshot of a component element: the element under a "ZorvAsset" root. */
QByteArray BuildSnapshot(const QByteArray &bytes, int &AZOrder)
{
    pugi::xml_document src;
    if (!src.load_buffer(bytes.constData(), size_t(bytes.size())) || !src.document_element())
        RaiseError(QStringLiteral("The component XML is not well-formed."));
    pugi::xml_document snap;
    snap.append_child("ZorvAsset").append_copy(src.document_element());
    // The snapshot must hold a "control" element directly under its root, because the z-order that
    // later sorts the entries is read from it.
    pugi::xml_node control = XmlFindChild(snap.document_element(), "control");
    bool ok = false;
    // A missing attribute reads as an empty string, which fails to parse just as "3a" does, so
    // both raise below; "3" gives 3.
    AZOrder = QString::fromUtf8(control.attribute("zOrder").value()).toInt(&ok);
    if (!control || !ok)
        RaiseError(QStringLiteral("The component XML has no numeric zOrder."));
    return NodeBytes(snap);
}

QByteArray CompressUndoBytes(const QByteArray &raw)
{
    // compressBound gives the worst-case size for the buffer. compress2 then overwrites size with
    // the bytes really written, and the resize below cuts the unused tail.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
                  uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        RaiseError(QStringLiteral("Compressing an undo snapshot failed."));
    out.resize(qsizetype(size));
    return out;
}

// Expands a stream of unknown length by draining it through a fixed buffer: 40000 bytes of output
// arrive as 16384, 16384 and 7232. Empty input gives empty output, which matches entries stored
// without a snapshot.
QByteArray DecompressUndoBytes(const QByteArray &AData)
{
    if (AData.isEmpty())
        return QByteArray();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        RaiseError(QStringLiteral("Expanding an undo snapshot failed."));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AData.constData()));
    zs.avail_in = uInt(AData.size());
    QByteArray out;
    char buf[16384];
    int rc = Z_OK;
    // inflate returns Z_OK while it makes progress. Truncated or damaged data ends the loop with
    // another code than Z_STREAM_END, which raises after the loop.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, qsizetype(sizeof buf - zs.avail_out));
    }
    // The inflate state is released before the result is tested, so the raising path does not leak
    // it.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        RaiseError(QStringLiteral("Expanding an undo snapshot failed."));
    return out;
}

} // namespace

// Stores the UTF-16 code units as they lie in memory, two bytes each, so "AB" goes in as 4 bytes.
// Unlike a trip through UTF-8, this also preserves unpaired surrogates.
QByteArray CompressUndoText(const QString &AText)
{
    return CompressUndoBytes(QByteArray(reinterpret_cast<const char *>(AText.utf16()), AText.size() * 2));
}

QString DecompressUndoText(const QByteArray &AData)
{
    const QByteArray out = DecompressUndoBytes(AData);
    // The byte count is halved to get back to code units. This constructor copies the characters,
    // so the result does not depend on the local buffer.
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size() / 2);
}

QByteArray DecompressUndoSnapshot(const QByteArray &AData)
{
    return DecompressUndoBytes(AData);
}

QString ComGroupPath(TZorvComponent *ACom)
{
    return ACom ? ACom->GetGroupPathToRootGroup() : QString();
}

QByteArray ComXmlBytes(TZorvComponent *ACom)
{
    pugi::xml_document doc;
    // The element name must stay "control", since BuildSnapshot looks for it by that name. ACom
    // must not be null.
    pugi::xml_node n = doc.append_child("control");
    ACom->SaveToXmlNode(n);
    return NodeBytes(doc);
}

// Swaps some children of a group for others given as XML. The old ones go first, so replacements
// carrying the same IDs do not meet them in the group; IDs that are not found are skipped. The
// order is applied last, when the new children are in place. Returns the components created.
QList<TZorvComponent *> ReplaceChildrenByXmlBytes(TZorvGroup *AGroup, const QStringList &AIDs,
                                                  const QByteArray &AElements, const QStringList &AOrder)
{
    for (const QString &id : AIDs)
        if (TZorvComponent *c = AGroup->GetComByID(id, false))
            AGroup->DeleteCom2(c, false, false, false);
    QList<TZorvComponent *> made;
    // AElements may be several sibling elements, while an XML document needs a single root, hence
    // the wrapper.
    AGroup->CreateComItemsByXMLBytes("<controls>" + AElements + "</controls>", &made, QPointF(), zmForceEqual);
    AGroup->ApplyChildOrder(AOrder);
    return made;
}

// Bytes that are not valid UTF-8 are replaced in this text, so the recording helpers use
// ComXmlBytes where the exact content has to come back.
QString ComXmlText(TZorvComponent *ACom)
{
    return QString::fromUtf8(ComXmlBytes(ACom));
}

// ---- base -------------------------------------------------------------------

void TPageCommandBase::SetPageWorker(IUndoHost *Worker)
{
    // The cast of a null pointer gives null, so a missing host and a host of another kind are
    // refused alike, before the base class stores anything.
    if (!dynamic_cast<TZorvPageWorker *>(Worker))
        throw EZvException(QString::fromUtf8(NotAPageWorkerCommand));
    TCommandBase::SetPageWorker(Worker);
}

// The base class keeps only the IUndoHost interface, so the concrete worker is recovered on each
// call. Using a command before SetPageWorker has succeeded raises here.
TZorvPageWorker *TPageCommandBase::PageWorker() const
{
    auto *w = dynamic_cast<TZorvPageWorker *>(FPageWorker);
    if (!w)
        throw EZvException(QString::fromUtf8(NotAPageWorkerCommand));
    return w;
}

// Callers in this file take a null result to mean that the component is gone and pass over it.
TZorvComponent *TPageCommandBase::FindCom(const QString &AGroupPath, const QString &AControlID) const
{
    return PageWorker()->GetComByGroupIDPath(AGroupPath, AControlID, false);
}

void TComponentCommandBase::AddComponent(TZorvComponent *ACom, const QString &AContent)
{
    AddComponentXml(ACom, AContent.toUtf8());
}

// Adds an entry in one of two forms. Without content it holds just the component's identity and
// goes to the end with z-order 0; with content it carries a compressed snapshot and is inserted by
// z-order. A null component is ignored.
void TComponentCommandBase::AddComponentXml(TZorvComponent *ACom, const QByteArray &AContent)
{
    if (!ACom)
        return;
    TComEntry e{ACom->TypeID(), ComGroupPath(ACom), ACom->ID(), {}, 0};
    if (AContent.isEmpty()) {
        FList.append(e);
        return;
    }
    // This call also fills e.ZOrder, so it has to come before the search for the insertion place.
    const QByteArray snap = BuildSnapshot(AContent, e.ZOrder);
    if (snap.isEmpty())
        return;
    e.Source = CompressUndoBytes(snap);
    // Keeps the list ascending, so that re-creating runs from the lowest z-order up. Entries of
    // equal z-order stay in the order they were added: with 1, 3, 3 stored, a new 2 goes to index
    // 1 and a new 3 to index 3.
    qsizetype at = 0;
    while (at < FList.size() && FList[at].ZOrder <= e.ZOrder)
        ++at;
    FList.insert(at, e);
}

QString TComponentCommandBase::ToString() const
{
    QStringList ids;
    for (const TComEntry &e : FList)
        ids << MakeKey(e.GroupPath, e.ControlID);
    return QStringLiteral("%1 [%2]").arg(QString::fromUtf8(typeid(*this).name()), ids.join(QLatin1Char(',')));
}

// ---- add / delete ------------------------------------------------------------------

void TAddCmd::DeleteThem()
{
    TZorvPageWorker *w = PageWorker();
    // Each entry is looked up afresh, so a component that has vanished since, perhaps along with
    // an earlier one, is skipped.
    for (const TComEntry &e : FList) {
        TZorvComponent *c = FindCom(e.GroupPath, e.ControlID);
        if (!c)
            continue;
        auto *parent = qobject_cast<TZorvGroup *>(c->ParentGroup());
        // Without the root group option the deletion goes through the direct parent; if that is
        // not a TZorvGroup, the component is left alone.
        TZorvGroup *through = IsUseRootGroup ? w->RootGroup() : parent;
        if (through)
            through->DeleteCom2(c, false, IsAutoUnGroup, false);
    }
    w->ActiveGroup()->SelNone(true);
}

void TAddCmd::CreateThem()
{
    if (FList.isEmpty())
        return;
    TZorvPageWorker *w = PageWorker();
    // Only the first entry's group has its order notifications held back and is told of the
    // additions, so the entries are expected to share one group. If it is gone, the step raises
    // before anything is created.
    auto *group = qobject_cast<TZorvGroup *>(w->GetComByGroupIDPath(FList.first().GroupPath, QString(), false));
    if (!group)
        RaiseError(QStringLiteral("The group of the components to re-create no longer exists."));
    // Holds back z-order notifications during the loop, so that one sent at the end covers all the
    // components. The flag must be lowered on the failing path too, or the group would stay muted
    // after the error.
    group->SetIsStopZOrdeChangedNotify(true);
    QList<TZorvComponent *> created;
    QStringList ids;
    try {
        for (const TComEntry &e : FList) {
            QList<TZorvComponent *> made;
            w->CreateComInSpecifiedGroup(e.GroupPath, DecompressUndoSnapshot(e.Source), &made);
            created << made;
            ids << e.ControlID;
        }
    } catch (...) {
        group->SetIsStopZOrdeChangedNotify(false);
        throw;
    }
    group->NotificationComsAdd(created);
    // The flag is lowered before the final z-order notification, which is the one meant to get
    // through.
    group->SetIsStopZOrdeChangedNotify(false);
    group->NotificationComsZOrderChanged();
    if (!ids.isEmpty())
        w->SelComsInSpecifiedGroup(FList.last().GroupPath, ids);
}

// ---- properties --------------------------------------------------------------------------

void TPropertyCmd::AddPropValue(TZorvComponent *ACom, const QString &APropName, const QVariant &AOldValue,
                                const QVariant &ANewValue, bool IsCompress, bool IsCompareEqual)
{
    // With IsCompareEqual set, an unchanged value leaves no entry. Without it equal values are
    // stored as well, and HasContent decides later whether they count.
    if (!ACom || (IsCompareEqual && AOldValue == ANewValue))
        return;
    const QString key = MakeKey(ComGroupPath(ACom), ACom->ID());
    // FKeys lists each component once, in order of first mention; ApplyValues walks it to replay
    // in that order.
    if (!FPropContent.contains(key))
        FKeys << key;
    QList<TPropEntry> &list = FPropContent[key];
    // The first pair recorded for a property stands. After 10 to 20 has been added, adding 20 to
    // 30 for the same component and property changes nothing.
    for (const TPropEntry &e : list)
        if (e.PropName == APropName)
            return;
    // The new value comes before the old one here, the reverse of the parameter order.
    TPropEntry e{ACom->TypeID(), APropName, ANewValue, AOldValue, IsCompress};
    if (IsCompress) {
        e.Value = CompressUndoText(ANewValue.toString());
        e.OldValue = CompressUndoText(AOldValue.toString());
    }
    list.append(e);
}

// Tells the undo manager whether the step is worth keeping, as it drops commands without content.
// A compressed entry counts without comparison, so whoever adds one should have checked that the
// values differ.
bool TPropertyCmd::HasContent() const
{
    for (const auto &list : FPropContent)
        for (const TPropEntry &e : list)
            if (e.IsCompress || e.Value != e.OldValue)
                return true;
    return false;
}

void TPropertyCmd::ApplyValues(bool AIsUndo)
{
    // ids, paths and coms run parallel to FKeys: the same index means the same component in all of
    // them.
    QStringList ids, paths;
    for (const QString &key : FKeys) {
        QString path, id;
        ParseKey(key, path, id);
        ids << id;
        paths << path;
    }
    // A step over a whole page names hundreds of components of one group: each group's
    // children are walked once for all of them, not searched once for each.
    QList<QPointer<TZorvComponent>> coms(ids.size());
    // Remembers the group each component was found in, so the loop below can notice one that has
    // moved. The QPointers turn null if setting a value destroys a component or group on the way.
    QHash<QString, QPointer<TZorvGroupBase>> groups;
    {
        // Collects key positions per group. For the keys "p|1", "q|2" and "p|3" this gives p the
        // positions 0 and 2 and q the position 1.
        QHash<QString, QList<qsizetype>> byPath;
        for (qsizetype i = 0; i < paths.size(); ++i)
            byPath[paths[i]].append(i);
        for (auto it = byPath.cbegin(); it != byPath.cend(); ++it) {
            auto *group = qobject_cast<TZorvGroupBase *>(PageWorker()->GetComByGroupIDPath(it.key(), QString(), false));
            groups.insert(it.key(), group);
            if (!group)
                continue;
            QStringList wanted;
            for (qsizetype i : it.value())
                wanted << ids[i];
            // The result is read by position: found[j] has to answer wanted[j], and it.value()[j]
            // leads back to the index in FKeys. In the example above, the second hit for p lands
            // in coms[2].
            const QList<TZorvComponent *> found = FindComsByIDs(*group, wanted);
            for (qsizetype j = 0; j < found.size(); ++j)
                coms[it.value()[j]] = found[j];
        }
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString &path = paths[i], &id = ids[i];
        TZorvComponent *c = coms[i];
        // What the values set so far rebuilt or moved is searched for as before.
        if (!c || c->ID() != id || c->ParentGroup() != groups.value(path))
            c = FindCom(path, id);
        // A component that no longer exists is skipped, and the rest of the step still applies.
        if (!c)
            continue;
        // A popup container open for editing covers the page: its bounds then are
        // not its own, so it is left (editing is not part of the history) before a
        // position recorded while it was closed is put back.
        if (auto *popup = qobject_cast<TZorvInvisualInteractiveCom *>(c); popup && popup->IsOpened())
            LeaveEditedGroupsUpTo(*PageWorker(), qobject_cast<TZorvGroup *>(popup->ParentGroup()));
        for (const TPropEntry &e : FPropContent.value(FKeys[i])) {
            QVariant v = AIsUndo ? e.OldValue : e.Value;
            // Compressed values come back as strings whatever type they had when recorded, so the
            // property setter must accept text for them.
            if (e.IsCompress)
                v = DecompressUndoText(v.toByteArray());
            c->SetComponentPropValue(e.PropName, v);
        }
    }
    if (IsAutoSelected && !FKeys.isEmpty())
        PageWorker()->SelComsInSpecifiedGroup(paths.last(), ids);
}

QString TPropertyCmd::ToString() const
{
    return QStringLiteral("TPropertyCmd [%1]").arg(FKeys.join(QLatin1Char(',')));
}

// ---- order ---------------------------------------------------------------------------------

void TOrderCmd::Apply(const QStringList &AOrder)
{
    TZorvPageWorker *w = PageWorker();
    auto *group = qobject_cast<TZorvGroup *>(w->GetComByGroupIDPath(FGroupPath, QString(), false));
    // A missing group makes the step do nothing, whereas re-creating components in a missing group
    // raises.
    if (!group)
        return;
    group->ApplyChildOrder(AOrder);
}

QString TOrderCmd::ToString() const
{
    return QStringLiteral("TOrderCmd %1: [%2] -> [%3]").arg(FGroupPath, FBefore.join(','), FAfter.join(','));
}

// ---- locks ---------------------------------------------------------------------------------

void TLockCmd::ApplyLock(bool IsUndo)
{
    QStringList ids;
    QString lastPath;
    // For an LtLock command, undo computes true != true and unlocks, while redo computes true !=
    // false and locks. For the other lock type both results are reversed.
    for (const TComEntry &e : FList) {
        TZorvComponent *c = FindCom(e.GroupPath, e.ControlID);
        if (!c)
            continue;
        // Undo reverses what the designer did; redo repeats it.
        const bool lock = (LockType == LtLock) != IsUndo;
        if (FSizeLock) {
            c->SetSizeLocked(lock);
        } else {
            c->SetLocked(lock);
            // The canvas finds a component by its hit test as well: the lock took it away, and
            // the step back gives it back, as loading the page would (members of a group not
            // being edited are never hit on their own).
            TZorvGroupBase *g = c->ParentGroup();
            c->SetHitTest(!lock && (!g || g->IsRootGroup() || g->IsEditing()));
        }
        c->update();
        ids << e.ControlID;
        lastPath = e.GroupPath;
    }
    // Only undoing a lock selects the components again. The list holds just those that were found,
    // and the path is that of the last one.
    if (!ids.isEmpty() && LockType == LtLock && IsUndo)
        PageWorker()->SelComsInSpecifiedGroup(lastPath, ids);
}

// ---- interaction entries -------------------------------------------------------------------

TInteractiveCmd::TInteractiveCmd(TZorvComponent *ACom, const TInteractiveData &AOldData, int AEntryIndex)
    : FOldData(std::make_shared<TInteractiveData>()), FNewData(std::make_shared<TInteractiveData>()),
      FComID(ACom ? ACom->ID() : QString()), FEntryIndex(AEntryIndex)
{
    // The caller supplies the data from before the edit, while the new state is read from the
    // component itself, so the command must be constructed after the edit. With an index out of
    // range the new data stays default-constructed.
    AOldData.AssignTo(*FOldData);
    if (ACom && AEntryIndex >= 0 && AEntryIndex < ACom->InteractiveEntries().Count())
        ACom->InteractiveEntries().Items(AEntryIndex)->Data()->AssignTo(*FNewData);
    SaveLastSelection(ACom);
}

// Notes which event, target and command were current as type, ID and name instead of pointers,
// because ApplyData overwrites the entry those pointers lead into. Where the component's record
// has a gap, the first item at that level is used instead.
void TInteractiveCmd::SaveLastSelection(TZorvComponent *ACom)
{
    // The step's own entry, not the first one: entries are addressed by index.
    FLastEntryIndex = FEntryIndex;
    FLastEventType.clear();
    FLastTargetID.clear();
    FLastCmdName.clear();
    if (!ACom || FEntryIndex < 0 || FEntryIndex >= ACom->InteractiveEntries().Count())
        return;
    TInteractiveData *data = ACom->InteractiveEntries().Items(FEntryIndex)->Data();
    const TInteractiveRecord &rec = ACom->LastInteractiveRec;
    TInteractiveTarget *target = rec.Target.get();
    TInteractiveCommand *command = rec.Command.get();
    if (TInteractiveEvent *ev = rec.Event.get())
        FLastEventType = ev->EventType;
    else {
        if (data && data->EventItems.Count() > 0)
            FLastEventType = data->EventItems[0]->EventType;
        // A target without its event cannot be trusted to belong to the fallback event, so it is
        // dropped and looked up again below.
        target = nullptr;
    }
    if (FLastEventType.isEmpty())
        return;
    if (!target) {
        // The command belongs to the target that was missing, so it is dropped too; the new
        // target's first command takes its place.
        command = nullptr;
        TInteractiveEvent *ev = data ? data->GetEvent(FLastEventType) : nullptr;
        if (ev && ev->BehaviourItems.Count() > 0 && ev->BehaviourItems[0]->TargetItems.Count() > 0)
            target = ev->BehaviourItems[0]->TargetItems[0];
    }
    if (!target)
        return;
    FLastTargetID = target->TargetID;
    if (command)
        FLastCmdName = command->CmdName;
    else if (target->CommandItems.Count() > 0)
        FLastCmdName = target->CommandItems[0]->CmdName;
}

// Turns the saved names back into a record that points into the entry's present data. The search
// goes from event to target to command, and a level that is not found leaves the ones below it
// unset.
void TInteractiveCmd::RestoreLastSelection(TZorvComponent *ACom)
{
    TInteractiveRecord rec;
    rec.EntryIndex = FLastEntryIndex;
    if (FLastEntryIndex >= 0 && FLastEntryIndex < ACom->InteractiveEntries().Count()) {
        if (TInteractiveData *data = ACom->InteractiveEntries().Items(FLastEntryIndex)->Data()) {
            TInteractiveEvent *ev = data->GetEvent(FLastEventType);
            rec.Event = ev;
            if (ev && ev->BehaviourItems.Count() > 0) {
                rec.Behaviour = ev->BehaviourItems[0];
                TInteractiveTarget *target = data->FindTarget(FLastEventType, FLastTargetID);
                rec.Target = target;
                if (target)
                    rec.Command = target->CommandItems.FindByName(FLastCmdName);
            }
        }
    }
    // Assigned even when nothing matched, so that the component does not keep a record describing
    // the data just replaced.
    ACom->LastInteractiveRec = rec;
}

TInteractiveCmd::~TInteractiveCmd() = default;

void TInteractiveCmd::ApplyData(const TInteractiveData &AData)
{
    TZorvPageWorker *w = PageWorker();
    TZorvComponent *c = w->RootGroup()->GetComByID(FComID, true);
    // The entry is addressed by index, so a component that has lost entries since may no longer
    // have it; the step then does nothing.
    if (!c || FEntryIndex < 0 || FEntryIndex >= c->InteractiveEntries().Count())
        return;
    AData.AssignTo(*c->InteractiveEntries().Items(FEntryIndex)->Data());
    // Must follow the data assignment, because the names are resolved against the data just put
    // in.
    RestoreLastSelection(c);
    // Selects the component unless it is already the only one selected in its group; this comes
    // before the refresh below.
    if (auto *g = qobject_cast<TZorvGroup *>(c->ParentGroup()); g && (!c->IsSelected() || g->SelItems().size() > 1))
        g->SelOneItem(c);
    w->UpdateInteractiveFaceData();
}

QString TInteractiveCmd::ToString() const
{
    return QStringLiteral("TInteractiveCmd %1 entry %2").arg(FComID).arg(FEntryIndex);
}

// ---- recording helpers ---------------------------------------------------------------------

namespace {

// Builds and adds a command without letting a std::exception disturb the edit being recorded: the
// failure is logged, the edit stands, and the history lacks that step. ABuild runs inside the try,
// so errors while serializing components are covered too.
template <typename F>
void Record(TZorvPageWorker *AWorker, const char *AName, F ABuild)
{
    if (!AWorker)
        return;
    try {
        std::unique_ptr<TCommandBase> cmd = ABuild();
        if (cmd)
            AWorker->UndoManager()->AddCommand(std::move(cmd));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("%1: %2").arg(QString::fromUtf8(AName), QString::fromUtf8(e.what())));
    }
}

} // namespace

// Call this once the components are on the page and complete, since their XML is taken here and is
// what a later re-creation uses.
void AddComsAddUndoCommand(TZorvPageWorker *AWorker, const QList<TZorvComponent *> &AComs)
{
    if (AComs.isEmpty())
        return;
    Record(AWorker, "AddComsAddUndoCommand", [&] {
        auto cmd = std::make_unique<TAddCmd>();
        for (TZorvComponent *c : AComs)
            cmd->AddComponentXml(c, ComXmlBytes(c));
        return cmd;
    });
}

// Call this before the components are deleted: they are serialized from the live objects.
void AddComsDeleteUndoCommand(TZorvPageWorker *AWorker, const QList<TZorvComponent *> &AComs)
{
    if (AComs.isEmpty())
        return;
    Record(AWorker, "AddComsDeleteUndoCommand", [&] {
        auto cmd = std::make_unique<TDeleteCmd>();
        for (TZorvComponent *c : AComs)
            cmd->AddComponentXml(c, ComXmlBytes(c));
        return cmd;
    });
}

// Gives the geometry as text with the size appended, so a box of 120 by 40.5 ends in
// "|(120,40.5)". Nine significant digits suffice to bring back any single-precision value. A null
// component, or one without the property, yields an invalid QVariant.
QVariant ComGeometryContent(TZorvComponent *ACom)
{
    static const char *const name = "CoordinateContent";
    if (!ACom || ACom->metaObject()->indexOfProperty(name) < 0)
        return QVariant();
    // With the size, so that undo puts back the very box and does not fit it again.
    return ACom->GetComponentPropValue(QString::fromLatin1(name)).toString() +
           QStringLiteral("|(%1,%2)").arg(double(ACom->Width()), 0, 'g', 9).arg(double(ACom->Height()), 0, 'g', 9);
}

// AOld is what ComGeometryContent returned before the change, and the present geometry is read
// here, so call this after the change. An invalid AOld means there was no geometry to record.
void AddGeometryContent(TPropertyCmd &ACmd, TZorvComponent *ACom, const QVariant &AOld)
{
    if (!AOld.isValid())
        return;
    const QVariant now = ComGeometryContent(ACom);
    // The texts are compared here because a compressed entry counts as content even when nothing
    // changed; AddPropValue therefore need not compare again.
    if (now.toString() != AOld.toString())
        ACmd.AddPropValue(ACom, QStringLiteral("CoordinateContent"), AOld, now, true, false);
}

void AddComsLockUndoCommand(TZorvPageWorker *AWorker, const QList<TZorvComponent *> &AComs, TLockType AType)
{
    if (AComs.isEmpty())
        return;
    Record(AWorker, "AddComsLockUndoCommand", [&] {
        auto cmd = std::make_unique<TLockCmd>(AType);
        // Empty content stores only the path and ID, which is all that ApplyLock needs.
        for (TZorvComponent *c : AComs)
            cmd->AddComponent(c, QString());
        return cmd;
    });
}
