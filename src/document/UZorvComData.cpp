/*
 * Component records form a tree under a document's invisible root, and the document frees whatever
 * is not attached to that tree. A record made for a document starts in the document's garbage set,
 * leaves it when a collection takes it in, and returns to it when that collection is cleared.
 * Collections only link records, so the lifetime of a record rests on moves between the tree and
 * the set. Reading and writing go to strategies picked by document or data type. A record with a
 * document reaches back into it while being destroyed, so the document must still exist then.
 */
#include "UZorvComData.h"

#include "UComDefaultData.h"
#include "UComDocTypes.h"
#include "UComPropMap.h"

#include <foundation/HalvikError.h>

#include <QBuffer>

// ---------------------------------------------------------------- TZorvComData

TZorvComData::TZorvComData(TAbstractDocument *document, TComDataType comType)
    : FDocument(document), FComDataType(comType), FItems(new TComponentCollection(this))
{
    // A record that is never put into a collection is freed by the next ClearTempGrabage, so a
    // pointer to it must not be kept beyond that.
    if (FDocument)
        FDocument->AddToTempGrabage(this);
}

TZorvComData::~TZorvComData()
{
    if (FOwnerCollection) {
        // Freed directly while still a child: leave the collection first so it
        // never holds a dangling record.
        FOwnerCollection->FItems.removeAll(this);
        FOwnerCollection = nullptr;
    }
    // During a clean-up the set has already been emptied into the queue, so there is no entry to
    // take out.
    if (FDocument && !(FDocument->FWorkingStatus & TAbstractDocument::wsClearGrabage))
        FDocument->FClearHashSet.remove(this);
    qDeleteAll(FObjects);
    FObjects.clear();
    // Deleting the collection runs its Clear, which hands the children to the document instead of
    // freeing them with their parent.
    delete FItems;
    FItems = nullptr;
}

void TZorvComData::SetTypeID(const QString &value)
{
    FTypeID = value;
    const TVariantReader *defaults = ComDefaultData().FindVariantBase(value);
    if (!defaults)
        throw EAssertionFailed(QStringLiteral("Assertion failure"));
    // The qualified call replaces the named values only; the override in this class would go on to
    // geometry and raise if the source were itself a record.
    TVariantReader::Assign(*defaults);
}

void TZorvComData::SetObjectValue(const QString &key, QObject *value)
{
    // The cast also fails for nullptr, so a key cannot be emptied by storing null.
    if (!dynamic_cast<IComObjectProperty *>(value))
        throw EZvException(QStringLiteral(" Object need to implement IComObjectProperty. "));
    QObject *old = FObjects.value(key, nullptr);
    // Storing the same object again must stop here, or the delete below would free the object
    // about to be inserted.
    if (old == value)
        return;
    delete old;
    FObjects.insert(key, value);
}

void TZorvComData::Assign(const TVariantReader &source)
{
    TVariantReader::Assign(source);
    // A plain bag of values ends here without an error. For a record the fields below are copied
    // before the raise, so a caller that catches it finds this record already changed; ID and type
    // stay as they were.
    auto *src = dynamic_cast<const TZorvComData *>(&source);
    if (!src)
        return;
    X = src->X;
    Y = src->Y;
    W = src->W;
    H = src->H;
    MeasureSize = src->MeasureSize;
    Locked = src->Locked;
    SizeLocked = src->SizeLocked;
    ZOrder = src->ZOrder;
    // Children and object-valued properties have no copy here; saying so is
    // better than handing back a record that silently lacks them.
    RaiseUnknownError();
}

TZorvComData *TZorvComData::Clone(TAbstractDocument *owner) const
{
    // Creating by data type keeps a master record a TZorvMasterComData. Without an owner the copy
    // has no document, and so no garbage set to catch it.
    TZorvComData *copy = owner ? owner->CreateComData(FComDataType)
                               : (FComDataType == cdtMaster ? new TZorvMasterComData(nullptr)
                                                            : new TZorvComData(nullptr, FComDataType));
    try {
        copy->Assign(*this);
        copy->ID = ID;
    } catch (...) {
        // The destructor also takes the copy out of the owner's garbage set, so no dangling
        // pointer stays there.
        delete copy;
        throw;
    }
    return copy;
}

QString TZorvComData::WriteToString(TComSaveMode saveMode) const
{
    return TDocumentStrategyFactory::Instance().GetComSaveStrategy(FComDataType).WriteToString(*this, saveMode);
}

// ---------------------------------------------------------------- TComponentCollection

void TComponentCollection::CheckAddable(TZorvComData *comData) const
{
    // The null test has to come first, as the later checks read the record's fields.
    CheckTrue(comData != nullptr);
    CheckTrue(!FItems.contains(comData));
    // A record in another collection, or without a document, has no owner
    // this collection could hand it back to: accepting it would free it twice.
    CheckTrue(comData->FOwnerCollection == nullptr);
    CheckTrue(comData->FDocument != nullptr);
}

void TComponentCollection::Add(TZorvComData *comData)
{
    // Checking comes before any change, so a refused record stays in the garbage set and still has
    // an owner.
    CheckAddable(comData);
    comData->FDocument->RemoveFromTempGrabage(comData);
    FItems.append(comData);
    comData->FOwnerCollection = this;
}

void TComponentCollection::Insert(int index, TZorvComData *comData)
{
    CheckAddable(comData);
    // An index equal to the size is valid and appends: with 3 items, 0 to 3 are accepted.
    if (index < 0 || index > FItems.size())
        throw EZvException(QStringLiteral("Argument out of range"));
    comData->FDocument->RemoveFromTempGrabage(comData);
    FItems.insert(index, comData);
    comData->FOwnerCollection = this;
}

void TComponentCollection::Clear()
{
    while (!FItems.isEmpty()) {
        TZorvComData *child = FItems.takeLast();
        child->FOwnerCollection = nullptr;
        // Clearing goes down the whole subtree, so it is flattened: if the collection holds A and
        // A holds B, both end up as separate garbage records and A no longer has B as a child.
        child->FItems->Clear();
        if (child->FDocument)
            child->FDocument->AddToTempGrabage(child);
    }
}

TZorvComData *TComponentCollection::operator[](int index) const
{
    // Unlike in Insert, an index equal to the size is refused, because no item stands there.
    if (index < 0 || index >= FItems.size())
        throw EZvException(QStringLiteral("Argument out of range"));
    return FItems.at(index);
}

// ---------------------------------------------------------------- TAbstractDocument

TAbstractDocument::TAbstractDocument(TComDocumentType documentType) : FDocumentType(documentType)
{
    FRoot = new TZorvComData(this, cdtNormal);
    // The constructor has just registered the root as garbage like any other record; it is taken
    // out because the destructor deletes it explicitly.
    FClearHashSet.remove(FRoot);
}

TAbstractDocument::~TAbstractDocument()
{
    ClearTempGrabage();
    TZorvComData *root = FRoot;
    // Cleared before the delete so that the second clean-up does not walk a freed root.
    FRoot = nullptr;
    delete root; // its children return to the garbage...
    ClearTempGrabage(); // ...and are freed with everything they hold
}

void TAbstractDocument::AddToTempGrabage(TZorvComData *item)
{
    if (FWorkingStatus & wsClearGrabage) {
        // Released by a record being freed: freed in the same clean-up. A
        // released child sits in no collection, so it cannot come twice.
        FReleasedWhileClearing.append(item);
        return;
    }
    FClearHashSet.insert(item);
}

void TAbstractDocument::RemoveFromTempGrabage(TZorvComData *item)
{
    if (FWorkingStatus & wsClearGrabage)
        return;
    FClearHashSet.remove(item);
}

TZorvComData *TAbstractDocument::CreateComData(const QString &typeID)
{
    TZorvComData *data = CreateComData(ComPropMap::GetComDataTypeByTypeID(typeID));
    // If the type has no defaults this raises, and the new record stays in the garbage set until
    // the next clean-up.
    data->SetTypeID(typeID);
    return data;
}

TZorvComData *TAbstractDocument::CreateComData(TComDataType dataType)
{
    switch (dataType) {
    case cdtNormal: return new TZorvComData(this, cdtNormal);
    case cdtMaster: return new TZorvMasterComData(this);
    }
    RaiseUnknownError();
}

QList<TZorvComData *> TAbstractDocument::ParseComXmlStr(const QString &comXmlStr)
{
    return TDocumentStrategyFactory::Instance().GetDocumentStrategy(FDocumentType).ParseComXmlStr(*this, comXmlStr);
}

void TAbstractDocument::LoadFormStream(QIODevice &stream)
{
    TDocumentStrategyFactory::Instance().GetDocumentStrategy(FDocumentType).LoadFormStream(*this, stream);
}

void TAbstractDocument::SaveToStream(QIODevice &stream, TComSaveMode saveMode)
{
    TDocumentStrategyFactory::Instance().GetDocumentStrategy(FDocumentType).SaveToStream(*this, stream, saveMode);
}

QString TAbstractDocument::WriteToString()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SaveToStream(buffer, csmSaveAll);
    // The buffer's whole content is taken whatever the current position, so no rewind is needed;
    // the strategy's output is read as UTF-8.
    return QString::fromUtf8(buffer.data());
}

void TAbstractDocument::TraversalAllComponentData(const std::function<void(TZorvComData *)> &proc,
                                                  TZorvComData *groupData) const
{
    TZorvComData *start = groupData ? groupData : FRoot;
    if (!start)
        return;
    // With children A and C under the start and B under A, the order is A, B, C. The callback must
    // not free the child or change a collection being walked, since the loop holds iterators and
    // descends into the child afterwards.
    for (TZorvComData *child : start->Items()) {
        if (proc)
            proc(child);
        TraversalAllComponentData(proc, child);
    }
}

void TAbstractDocument::TraversalAllLink(const std::function<void(TZorvComData *)> &proc) const
{
    Q_UNUSED(proc);
    TraversalAllComponentData([](TZorvComData *) { RaiseUnknownError(); });
}

void TAbstractDocument::ClearTempGrabage()
{
    // Whatever hangs under the root is taken out of the set first, so the clean-up cannot free a
    // live record.
    TraversalAllComponentData([this](TZorvComData *d) { FClearHashSet.remove(d); });
    if (FRoot)
        FClearHashSet.remove(FRoot);
    // From here on, destructors leave the set alone and AddToTempGrabage feeds the queue instead.
    FWorkingStatus |= wsClearGrabage;
    FReleasedWhileClearing = FClearHashSet.values();
    FClearHashSet.clear();
    // Freeing a record releases its children into the queue; they go too.
    while (!FReleasedWhileClearing.isEmpty()) {
        // The entry is taken out before the delete because the delete may append to this queue.
        // With garbage A holding B, the queue goes from A to empty, then to B as A is freed, then
        // to empty again.
        TZorvComData *d = FReleasedWhileClearing.takeFirst();
        delete d;
    }
    FWorkingStatus &= ~wsClearGrabage;
}
