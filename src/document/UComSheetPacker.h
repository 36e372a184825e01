#pragma once

#include "UZorvTypes.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QObject;

/**
 * What the clipboard sheet needs of the page editor and its active group.
 * The page editor implements it; components are the component model's
 * objects, handled here only by pointer.
 */
class ICopyHelperPageWorker
{
public:
    virtual ~ICopyHelperPageWorker() = default;

    // --- the page editor
    virtual TZorvPlatform ProjectPlatform() const = 0;
    /** The page open in the editor, empty when none. */
    virtual QString CurrentPageID() const = 0;
    /** The project ID of that page's document. */
    virtual QString CurrentProjectID() const = 0;
    /** Size of the editor's content (the workspace). */
    virtual QSizeF ContentSize() const = 0;
    /** The part of the content visible in the scroll area, in content coordinates. */
    virtual QRectF VisibleContentRect() const = 0;
    /** The scroll area's scroll positions as top-left, its width and height as size. */
    virtual QRectF ViewportRect() const = 0;
    virtual QRectF GetComsAvailablePositionArea() const = 0;
    virtual QPointF VerifyComPos(float posX, float posY, float w, float h) const = 0;
    virtual void ClearInvalidInteractiveTarget(const QList<QObject *> &comList) = 0;
    /** The application option that pastes at the copied position. */
    virtual bool IsPasteComAtSamePlace() const = 0;

    // --- its active group
    virtual void ActiveGroupSelNone() = 0;
    virtual int ActiveGroupChildCount() const = 0;
    virtual void SetActiveGroupStopZOrderChangedNotify(bool stop) = 0;
    /** Creates the sheet's components in the active group with offset (0, 0),
     *  each keeping its "zOrder" and "controlID"; returns the top-level ones. */
    virtual QList<QObject *> ActiveGroupCreateComItemsByXMLStr(const QString &xmlStr) = 0;
    virtual void ActiveGroupNotificationComsAdd(const QList<QObject *> &coms) = 0;
    virtual void ActiveGroupAddComToSelItems(QObject *com) = 0;
    virtual void ActiveGroupSelCurrentItems() = 0;
};

/**
 * Packs components into a sheet: a text that names itself by its root
 * element, carries the format version, platform, page and project of its
 * origin, and holds the components' own XML.
 */
class TComSheetPacker
{
public:
    /** The sheet of the copied components; each text is one component's "control" element. */
    QString PackCopyData(const ICopyHelperPageWorker &pageWorker, const QStringList &comXmlList) const;
    /** The same with the library root element "ComponentLib". */
    QString PackLibraryData(const ICopyHelperPageWorker &pageWorker, const QStringList &comXmlList) const;

    static QString Pack(const QString &rootName, const ICopyHelperPageWorker &pageWorker, const QStringList &comXmlList);
};

TComSheetPacker &ComSheetPacker();

extern const QString CopySheetRootName;   // "zorvanette_coms_sheet_EF393D76-..."
extern const QString LibrarySheetRootName; // "ComponentLib"
