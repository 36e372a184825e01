#pragma once

#include "UComSheetPacker.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>


class QObject;

/** The header of a sheet: where it came from. */
struct TSheetHeader
{
    QString PageID;
    TZorvPlatform Platform = MtMobile;
};

/**
 * Copy and paste of components through the system clipboard. Repeated pastes
 * into the page a sheet came from are offset by 6 pixels each (6, 12, 18 ...);
 * the first paste into another page lands in place, or in view when the
 * copied area is scrolled away, and starts the counting there.
 */
class TCopyHelper
{
public:
    /** Puts the sheet on the clipboard and remembers the copied area. */
    void Copy(const QString &comXMLData, const QRectF &selRect);
    /** The clipboard text when it is a sheet, else empty. */
    QString GetClipboartValidXML() const;
    void ResetCounter();
    /** Pastes the clipboard's sheet into the active group; @p resultList gets
     *  the created top-level components. */
    void Paste(ICopyHelperPageWorker &pageWorker, QList<QObject *> &resultList, bool isAutoLocalPoint,
               QPointF offSetPos);
    /** The sheet with its top-level components moved for the editor's
     *  workspace; empty when there is nothing to place or anything fails. */
    QString DoAdjustComsXMLDataToWorkSpace(const QString &data, const ICopyHelperPageWorker &pageWorker,
                                           bool ignorePoistionInXML, QPointF offsetPos, bool isSameProject = true) const;
    /** The root's "pageID" and "platform"; text that is not XML raises. */
    static TSheetHeader ReadSheetHeader(const QString &sheet);
    /** Bounding rectangle of the sheet's top-level components; empty when unreadable. */
    static QRectF SheetBounds(const QString &sheet);
    static bool IsCopySheet(const QString &text);
    /** Empties every "URL" element of the sheet whose file the project may not
     *  take in (TZorvDocument::IsAllowedImageSource), logging each; any
     *  program can put a sheet on the clipboard, and saving would copy the
     *  named file into the project. Answers how many were emptied; text that
     *  is not XML is left as it is. Pastes from the clipboard and from a
     *  library both go through it. */
    static int DropDisallowedImageSources(QString &sheet);

    QRectF Paste_SourceSelComsRect() const { return FPaste_SourceSelComsRect; }
    int PasteCount() const { return FPasteCount; }

private:
    int FPasteCount = 0;
    bool FIsPasteIncreaseInOtherPage = false;
    QRectF FPaste_SourceSelComsRect;
};

TCopyHelper &CopyHelper();

/** The local files the clipboard holds (file URLs), in order; full names,
 *  never cut. Empty when there are none or the clipboard cannot be read. */
QStringList GetClipboardFiles();
