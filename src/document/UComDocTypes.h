#pragma once

#include "UZorvComData.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

/** Reads and writes a whole component-tree document
 *  ({2E296A4D-D76C-4A65-8265-164D71429ED3}). */
class IDocumentSaveStrategy
{
public:
    virtual ~IDocumentSaveStrategy() = default;
    virtual void LoadFormStream(TAbstractDocument &document, QIODevice &stream) = 0;
    virtual void SaveToStream(TAbstractDocument &document, QIODevice &stream, TComSaveMode saveMode) = 0;
    /** New records of @p document read from the text; empty on any failure. */
    virtual QList<TZorvComData *> ParseComXmlStr(TAbstractDocument &document, const QString &xmlStr) = 0;
};

/** Writes one component record as a "control" element
 *  ({9539E71B-6363-4957-BEE7-F903C99E7FA3}). */
class IComSaveStrategy
{
public:
    virtual ~IComSaveStrategy() = default;
    virtual QString WriteToString(const TZorvComData &comData, TComSaveMode saveMode) = 0;
};

/**
 * Hands out the strategy of each document and record type. One factory per
 * process, made from the registered class on first use; each strategy is made
 * once and kept.
 */
class TDocumentStrategyFactory
{
public:
    virtual ~TDocumentStrategyFactory() = default;
    /** Raises "DocumentType parameter error." for a value outside the enumeration. */
    virtual IDocumentSaveStrategy &GetDocumentStrategy(TComDocumentType documentType) = 0;
    /** Raises "ComType parameter error." for a value outside the enumeration. */
    virtual IComSaveStrategy &GetComSaveStrategy(TComDataType comType) = 0;

    using TFactoryCreator = std::function<std::unique_ptr<TDocumentStrategyFactory>()>;
    /** Chooses the class the process-wide factory is made from (the XML
     *  factory unless something else is registered before first use). */
    static void RegisterStrategyFactoryClass(TFactoryCreator creator);
    static TDocumentStrategyFactory &Instance();
};
