#pragma once

#include <document/UZorvTypes.h>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <foundation/UZorvServices.h>

class TZorvComponent;

/** The libraries of the resource area under the project tree. */
enum TLibType { LtCom, LtIcon, LtMaster, LtUserLibs };

/**
 * What component kinds ask of the page editor beyond IPageWorker: undo steps
 * for property changes, the position check for a resized component and the
 * quick-action toolbar. The page worker implements it next to IPageWorker; a
 * component finds it by casting its page worker (ComEditorHooks), so kinds
 * work unchanged without an editor (export, viewer, tests).
 */
class IComEditorHooks
{
public:
    virtual ~IComEditorHooks() = default;
    /** Records one undo step: the listed properties of @p ACom went from
     *  @p AOldValues to @p ANewValues (same names, same order). */
    virtual void AddPropertyUndoCommand(TZorvComponent *ACom, const QList<TUndoKeyValue> &AOldValues,
                                        const QList<TUndoKeyValue> &ANewValues) = 0;
    /** The proposed position corrected so that a W x H box stays where components may be placed. */
    virtual QPointF VerifyComPos(float AX, float AY, float AW, float AH) = 0;
    /** The quick-action toolbar shows the selection's actions anew. */
    virtual void RefreshAssistToolbar() = 0;
    /** The resource area shows that library (a window that has one switches to it). */
    virtual void DispatchLibraryChange(TLibType ALibType) { (void)ALibType; }
    /** The gap snapping keeps from the page's edges and between components; 0 where nothing snaps. */
    virtual int SnapAlignMargin() const { return 0; }
};

/** The editor hooks of @p ACom's page worker; nil without an editor. */
IComEditorHooks *ComEditorHooks(const TZorvComponent *ACom);

/** Result of the import-image dialog. */
struct TImportImageResult
{
    QImage Bitmap;
    QString FilePath;
    bool KeepPictureSize = false;
};

/** The import-image dialog of the icon and user libraries, registered from above (TZorvServices). */
class IImportImageDialog : public IServiceBase
{
public:
    /** Shows the dialog; false when it was cancelled. */
    virtual bool ShowImportImageDialog(bool AIsMobile, const QSizeF &AContentSize, TImportImageResult &AResult) = 0;
};
