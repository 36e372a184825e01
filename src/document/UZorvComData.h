#pragma once

#include <foundation/HalvikReader.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;
class TAbstractDocument;
class TComponentCollection;

enum TComDataType { cdtNormal, cdtMaster };
enum TComDocumentType { cdtNormalDoc, cdtMasterDoc };
enum TComSaveMode { csmSaveAll, csmSaveDiffParts };

/**
 * The interface every object-valued property of component data implements.
 * Known by its identifier {2FF33BB1-3BB4-4590-B1D7-10CFBEA5B8CE}; its one
 * operation hands out an independent copy.
 */
class IComObjectProperty
{
public:
    virtual ~IComObjectProperty() = default;
    /** A new object equal to this one; the caller owns it. */
    virtual QObject *CopyObject() const = 0;
};

/**
 * The plain, UI-free record of one component: identifier, type, geometry,
 * locks, z-order, named values, object-valued properties and ordered
 * children. Every record belongs to a document, which owns it: a record is
 * either reachable from the document's root or kept as the document's
 * temporary garbage until the next clean-up.
 */
class TZorvComData : public TVariantReader
{
public:
    /** With a document the new record starts as that document's temporary garbage. */
    TZorvComData(TAbstractDocument *document, TComDataType comType = cdtNormal);
    ~TZorvComData() override;

    TAbstractDocument *Document() const { return FDocument; }
    TComDataType ComDataType() const { return FComDataType; }

    QString ID;
    QString TypeID() const { return FTypeID; }
    /** Stores the type and replaces every named value by the type's defaults;
     *  a type without defaults raises "Assertion failure" after it is stored. */
    void SetTypeID(const QString &value);

    TComponentCollection &Items() const { return *FItems; }

    bool Locked = false;
    bool SizeLocked = false;
    float X = 0, Y = 0, W = 0, H = 0;
    QSize MeasureSize;
    qint32 ZOrder = 0;

    /** Arguments: the record and the names of the changed properties. Nothing raises it here. */
    std::function<void(TZorvComData *, const QStringList &)> OnChange;

    /** Takes ownership. The object must implement IComObjectProperty, else
     *  " Object need to implement IComObjectProperty. " is raised and the
     *  caller keeps it. An earlier object under the name is freed. */
    void SetObjectValue(const QString &key, QObject *value);
    QObject *GetObjectValue(const QString &key) const { return FObjects.value(key, nullptr); }
    const QMap<QString, QObject *> &Objects() const { return FObjects; }

    /** Copies the bag; from another record also the geometry, locks and
     *  z-order, and then raises "UnKnown Error.": children and object-valued
     *  properties cannot be copied this way. */
    void Assign(const TVariantReader &source) override;
    /** A record of the same data type in @p owner with this one's values and ID.
     *  As Assign between records raises, so does Clone (the new record is freed). */
    TZorvComData *Clone(TAbstractDocument *owner) const;

    /** The XML text of one "control" element for this record. */
    QString WriteToString(TComSaveMode saveMode) const;

    /** The collection that holds this record, or nullptr. */
    TComponentCollection *OwnerCollection() const { return FOwnerCollection; }

private:
    friend class TComponentCollection;
    friend class TAbstractDocument;

    TAbstractDocument *FDocument;
    TComDataType FComDataType;
    QString FTypeID;
    QMap<QString, QObject *> FObjects;
    TComponentCollection *FItems;
    TComponentCollection *FOwnerCollection = nullptr;
};

/** A master instance: the record also names the master page it shows. */
class TZorvMasterComData : public TZorvComData
{
public:
    explicit TZorvMasterComData(TAbstractDocument *document) : TZorvComData(document, cdtMaster) {}
    QString MasterID;
};

/** The ordered children of one record, in z-order. Holds them without owning them. */
class TComponentCollection
{
public:
    explicit TComponentCollection(TZorvComData *componentData) : FComponentData(componentData) {}
    ~TComponentCollection() { Clear(); }
    TComponentCollection(const TComponentCollection &) = delete;
    TComponentCollection &operator=(const TComponentCollection &) = delete;

    TZorvComData *ComponentData() const { return FComponentData; }

    /** Raises "UnKnown Error." for a record already in this (or any other)
     *  collection or one without a document; the record stops being garbage. */
    void Add(TZorvComData *comData);
    void Insert(int index, TZorvComData *comData);
    /** Empties the collection, each child's own collection too; the children
     *  become garbage of the document and are not freed here. */
    void Clear();

    int Count() const { return int(FItems.size()); }
    /** An index outside 0..Count-1 raises. */
    TZorvComData *operator[](int index) const;
    TZorvComData *Items(int index) const { return (*this)[index]; }
    int IndexOf(TZorvComData *value) const { return int(FItems.indexOf(value)); }

    QList<TZorvComData *>::const_iterator begin() const { return FItems.cbegin(); }
    QList<TZorvComData *>::const_iterator end() const { return FItems.cend(); }

private:
    friend class TZorvComData;
    void CheckAddable(TZorvComData *comData) const;

    TZorvComData *FComponentData;
    QList<TZorvComData *> FItems;
};

/**
 * A document of component records: an invisible root whose children are the
 * top-level components, and every record created for it. XML reading and
 * writing is left to the strategy registered for the document type.
 */
class TAbstractDocument
{
public:
    enum TWorkingStatusFlag { wsClearGrabage = 0x1 };

    explicit TAbstractDocument(TComDocumentType documentType);
    virtual ~TAbstractDocument();
    TAbstractDocument(const TAbstractDocument &) = delete;
    TAbstractDocument &operator=(const TAbstractDocument &) = delete;

    virtual void CreateNew() = 0;

    TZorvComData *Root() const { return FRoot; }
    QString Version;
    QString ID;
    QString MinAllowVersion;
    TComDocumentType DocumentType() const { return FDocumentType; }
    int WorkingStatus() const { return FWorkingStatus; }
    const QSet<TZorvComData *> &ClearHashSet() const { return FClearHashSet; }

    /** A record of the type's data type ("Master" gives a master record) with the type set. */
    TZorvComData *CreateComData(const QString &typeID);
    /** A record of the data type; raises "UnKnown Error." for any other value. */
    TZorvComData *CreateComData(TComDataType dataType);

    /** New records read from XML text; empty on any failure. */
    QList<TZorvComData *> ParseComXmlStr(const QString &comXmlStr);
    void LoadFormStream(QIODevice &stream);
    void SaveToStream(QIODevice &stream, TComSaveMode saveMode);
    QString WriteToString();

    /** Depth-first, pre-order, under @p groupData (the root when nullptr), never
     *  visiting @p groupData itself. */
    void TraversalAllComponentData(const std::function<void(TZorvComData *)> &proc,
                                   TZorvComData *groupData = nullptr) const;
    /** Links are walked on the stored page XML, not here: raises "UnKnown
     *  Error." at the first record; returns at once for an empty document. */
    void TraversalAllLink(const std::function<void(TZorvComData *)> &proc) const;

    /** Frees every garbage record that is not reachable from the root,
     *  together with the children that freeing releases. */
    void ClearTempGrabage();

private:
    friend class TZorvComData;
    friend class TComponentCollection;
    void AddToTempGrabage(TZorvComData *item);
    void RemoveFromTempGrabage(TZorvComData *item);

    TComDocumentType FDocumentType;
    int FWorkingStatus = 0;
    QSet<TZorvComData *> FClearHashSet;
    QList<TZorvComData *> FReleasedWhileClearing;
    TZorvComData *FRoot = nullptr;
};
