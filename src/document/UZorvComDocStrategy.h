#pragma once

#include "UComDocTypes.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <pugixml.hpp>

/** Converts object-valued properties to and from XML. */
class ISpecialProperty
{
public:
    virtual ~ISpecialProperty() = default;
    virtual void ObjectToXml(const QString &propName, QObject *object, pugi::xml_node node) = 0;
    /** A new object owned by the caller, or nullptr. */
    virtual QObject *XmlToObject(const QString &propName, pugi::xml_node node) = 0;
};

/** No object-valued property has an XML form yet: writes nothing, reads nothing. */
class TSpecialProperty : public ISpecialProperty
{
public:
    void ObjectToXml(const QString &, QObject *, pugi::xml_node) override {}
    QObject *XmlToObject(const QString &, pugi::xml_node) override { return nullptr; }
    static ISpecialProperty &Instance();
};

class TAbstractDocumentStrategy : public IDocumentSaveStrategy
{
public:
    void LoadFormStream(TAbstractDocument &document, QIODevice &stream) override;
    void SaveToStream(TAbstractDocument &document, QIODevice &stream, TComSaveMode saveMode) override;
    QList<TZorvComData *> ParseComXmlStr(TAbstractDocument &document, const QString &xmlStr) override;

protected:
    virtual void DoSaveToXml(TAbstractDocument &document, pugi::xml_node root, TComSaveMode saveMode) = 0;
    virtual void DoLoadFromXml(TAbstractDocument &document, pugi::xml_node root) = 0;
    /** Turns every child element of @p controls into a child of the root. */
    static void LoadControls(TAbstractDocument &document, pugi::xml_node controls);
    static void SaveControls(TAbstractDocument &document, pugi::xml_node controls, TComSaveMode saveMode);
};

/** Pages in the component-tree dialect (root "zizaze" with "controls" and "param"). */
class TPageDocumentStrategy : public TAbstractDocumentStrategy
{
protected:
    void DoSaveToXml(TAbstractDocument &document, pugi::xml_node root, TComSaveMode saveMode) override;
    void DoLoadFromXml(TAbstractDocument &document, pugi::xml_node root) override;
};

/** Master documents: the three identity attributes and "controls" only. */
class TMasterDocumentStrategy : public TAbstractDocumentStrategy
{
protected:
    void DoSaveToXml(TAbstractDocument &document, pugi::xml_node root, TComSaveMode saveMode) override;
    void DoLoadFromXml(TAbstractDocument &document, pugi::xml_node root) override;
};

/**
 * One record as a "control" element: identity and geometry as attributes,
 * named values as child elements through the property map, children under
 * "groupChildren". A value the map does not list is written under its own
 * name, so that nothing a record holds is dropped.
 */
class TComDataStrategy : public IComSaveStrategy
{
public:
    QString WriteToString(const TZorvComData &comData, TComSaveMode saveMode) override;
    virtual void DoSaveToXml(const TZorvComData &comData, pugi::xml_node node, TComSaveMode saveMode);
    virtual void DoLoadFromXml(TZorvComData &comData, pugi::xml_node node);

    /** Reads one "control" element into a new record of @p document (not added anywhere). */
    static TZorvComData *ReadComData(TAbstractDocument &document, pugi::xml_node node);
    static void WriteComData(const TZorvComData &comData, pugi::xml_node node, TComSaveMode saveMode);
};

class TComMasterDataStategy : public TComDataStrategy
{
public:
    void DoSaveToXml(const TZorvComData &comData, pugi::xml_node node, TComSaveMode saveMode) override;
    void DoLoadFromXml(TZorvComData &comData, pugi::xml_node node) override;
};

class TDocumentXmlStrategyFactory : public TDocumentStrategyFactory
{
public:
    IDocumentSaveStrategy &GetDocumentStrategy(TComDocumentType documentType) override;
    IComSaveStrategy &GetComSaveStrategy(TComDataType comType) override;

private:
    QMutex FLock;
    QHash<int, std::shared_ptr<IDocumentSaveStrategy>> FDocStrategies;
    QHash<int, std::shared_ptr<IComSaveStrategy>> FComStrategies;
};
