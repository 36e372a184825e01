#pragma once

#include <foundation/UZorvEnums.h>

#include <QPointF>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

class QObject;
class TZorvComponent;
class TZorvGroupBase;
class ICurveAdjuster;

/**
 * What a component needs of the editor that hosts it. A component finds it
 * through its parent groups up to the page root (or a context handed to a
 * free component), never through a process-wide editor: preview, export, the
 * viewer and tests each hand their own.
 *
 * The editor owns the object; components only hold the pointer.
 */
class IPageWorker
{
public:
    virtual ~IPageWorker() = default;

    /** Properties of @p ACom changed outside the inspector. */
    virtual void NotifyPropertiesChange(QObject *ACom, const QStringList &PropNameArray, bool ForceUpdate) = 0;
    /** An auto-sized component measured itself to a new size (after a font or text change,
     *  whoever made it): what shows its width and height follows, and nothing else happens. */
    virtual void NotifyComMeasured(QObject *) {}
    virtual void UpdateSelection(bool IsTrigerChangeEvent) = 0;

    /** The page scale of the current page; (1, 1) when it has none. Positions
     *  and sizes in component XML are divided by it. */
    virtual QPointF PageScale() const = 0;
    virtual TZorvPlatform ProjectPlatform() const = 0;
    virtual TZorvComponentSkinType SkinType() const = 0;
    virtual bool IsPreview() const = 0;
    /** The current page is shown in landscape orientation. */
    virtual bool IsLandscapePage() const = 0;
    /** The editor is filling content panels from their stored data; states are not applied meanwhile. */
    virtual bool IsLoadingContentPanelData() const = 0;

    /** Set while a value coming from the inspector is assigned, so that the
     *  notifications it causes are not echoed back. */
    virtual bool IsValueFromInspector() const = 0;
    virtual void SetIsValueFromInspector(bool AValue) = 0;
    virtual void ComVisibleChangeFromInspector(TZorvComponent *ACom, const QString &PropName, bool Visible,
                                               bool IsUpdateAtOnce) = 0;
    virtual void ComEnableChangeFromInspector(TZorvComponent *ACom, const QString &PropName, bool Enable) = 0;

    /** Records a z-order move of a component as one undo step. */
    virtual void AddComZOrderUndoCommand(TZorvComponent *ACom, int OldZOrder, int NewZOrder) = 0;

    /** One scratch document per editor, where components build their element
     *  on request (GetXmlNode); its content is only valid until the next call. */
    virtual pugi::xml_document &ScratchXmlDocument() = 0;

    /** The zoom of the page on screen (1 = 100 %); marks that keep their
     *  screen size divide their page size by it. */
    virtual double ScaleValue() const { return 1; }
    /** The editor's curve adjuster of arrows and lines; none without an editor. */
    virtual ICurveAdjuster *CurveAdjuster() const { return nullptr; }
    /** The current page's own font size, 0 when the page sets none. */
    virtual int PageFontSize() const { return 0; }
    /** The current page's own font family, empty when the page sets none. */
    virtual QString PageFontFamily() const { return QString(); }
    /** The colour the page is shown in (ARGB; white without an editor). */
    virtual quint32 PageBackgroundColor() const { return 0xFFFFFFFF; }
};

/**
 * A plain context whose answers are fields: for export, the viewer, tests and
 * any component tree without an editor. Events are dropped.
 */
class TPageWorkerContext : public IPageWorker
{
public:
    QPointF FPageScale{1, 1};
    TZorvPlatform FPlatform = MtMobile;
    TZorvComponentSkinType FSkin = McSketch;
    bool FIsPreview = false;
    bool FIsLandscapePage = false;
    bool FIsLoadingContentPanelData = false;
    bool FIsValueFromInspector = false;
    double FScaleValue = 1;
    int FPageFontSize = 0;
    QString FPageFontFamily;

    void NotifyPropertiesChange(QObject *, const QStringList &, bool) override {}
    void UpdateSelection(bool) override {}
    QPointF PageScale() const override { return FPageScale; }
    TZorvPlatform ProjectPlatform() const override { return FPlatform; }
    TZorvComponentSkinType SkinType() const override { return FSkin; }
    bool IsPreview() const override { return FIsPreview; }
    bool IsLandscapePage() const override { return FIsLandscapePage; }
    bool IsLoadingContentPanelData() const override { return FIsLoadingContentPanelData; }
    bool IsValueFromInspector() const override { return FIsValueFromInspector; }
    void SetIsValueFromInspector(bool AValue) override { FIsValueFromInspector = AValue; }
    void ComVisibleChangeFromInspector(TZorvComponent *, const QString &, bool, bool) override {}
    void ComEnableChangeFromInspector(TZorvComponent *, const QString &, bool) override {}
    void AddComZOrderUndoCommand(TZorvComponent *, int, int) override {}
    pugi::xml_document &ScratchXmlDocument() override { return FScratch; }
    double ScaleValue() const override { return FScaleValue; }
    int PageFontSize() const override { return FPageFontSize; }
    QString PageFontFamily() const override { return FPageFontFamily; }

private:
    pugi::xml_document FScratch;
};
