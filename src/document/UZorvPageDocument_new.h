#pragma once

#include "UZorvTypes.h"

#include <foundation/UZorvEnums.h>

#include <QHash>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

/** Receives each link of a page with the control ID of the component that holds it. */
using TZorvLinkProc = std::function<void(const QString &AControlID, pugi::xml_node ALink)>;

/**
 * A page document's "controls" element as it was at one revision, for a reader
 * that may need it after the page changed (the editor's notes of how a page
 * stored its components): the document's own nodes while the document stays at
 * that revision, a copy made by the first writer that changes it.
 */
class TZorvKeptControls
{
public:
    pugi::xml_node Controls() const { return FCopy ? FCopy->document_element() : FShared; }
    quint64 Revision() const { return FRevision; }
    /** Still the document's own nodes: handles into them last only while the
     *  document stays at this revision. */
    bool IsShared() const { return !FCopy; }

private:
    friend class TZorvAbstractPageDocument;
    pugi::xml_node FShared;
    std::unique_ptr<pugi::xml_document> FCopy;
    quint64 FRevision = 0;
};

/**
 * The XML content of one loaded page or master page. Nothing is cached
 * outside the XML: every getter reads it and every setter writes it at once,
 * so saving a page is writing its XML back.
 */
class TZorvAbstractPageDocument
{
public:
    TZorvAbstractPageDocument() = default;
    virtual ~TZorvAbstractPageDocument();
    TZorvAbstractPageDocument(const TZorvAbstractPageDocument &) = delete;
    TZorvAbstractPageDocument &operator=(const TZorvAbstractPageDocument &) = delete;

    virtual QString GetPageVersion() const = 0;
    virtual void SetPageVersion(const QString &Value) = 0;
    virtual QString GetMinAllowVersion() const = 0;
    virtual void SetMinAllowVersion(const QString &Value) = 0;
    virtual QString GetID() const = 0;
    virtual void SetID(const QString &Value) = 0;
    /** The `controls` element; an empty node when absent. */
    virtual pugi::xml_node GetControlsData() const = 0;
    virtual void CreateNew() = 0;
    /** Replaces the XML by the document read from the stream's start; malformed
     *  XML raises EHalvikError and leaves the content as it was. */
    virtual void LoadFromStream(QIODevice *AStream) = 0;
    virtual void SaveToStream(QIODevice *AStream) const = 0;
    /** Each `link` element below `controls`, in document order. */
    virtual void TraversalAllLink(const TZorvLinkProc &AProc) const = 0;
    /** The non-empty control IDs of every `control` element below `controls`. */
    virtual QSet<QString> GetAllComIds() const;

    QString PageVersion() const { return GetPageVersion(); }
    QString MinAllowVersion() const { return GetMinAllowVersion(); }
    QString ID() const { return GetID(); }
    pugi::xml_node ControlsData() const { return GetControlsData(); }

    /** The XML text (indented with two blanks per level, within XmlIndentMaxDepth). */
    QByteArray WriteToBytes() const;
    QString WriteToString() const { return QString::fromUtf8(WriteToBytes()); }
    /** Replaces the XML by the parsed text; malformed text raises. */
    void LoadFromBytes(const QByteArray &AData);
    /** Like LoadFromStream, but parses the bytes where they lie (no copy):
     *  the document keeps them, as its text points into them. */
    void LoadFromData(QByteArray AData);

    /** Changes with every write of the XML by a writer that announces it
     *  (`NoteXmlChange`): equal revisions of one document hold the same XML. */
    quint64 Revision() const { return FRevision; }
    /** Every writer of the XML calls this before it changes it: what was kept of
     *  the revision it ends is copied first (`KeepControls`). */
    void NoteXmlChange();
    /** The "controls" element at this revision, shared with every other keeper of
     *  it; nothing is copied until the document changes. */
    std::shared_ptr<const TZorvKeptControls> KeepControls() const;

    /** Never move this document out: parsed text may point into bytes that
     *  this object keeps. */
    const pugi::xml_document &XmlDocument() const { return FXmlDocument; }
    pugi::xml_document &XmlDocument() { return FXmlDocument; }

protected:
    /** "page" or "master page", for messages. */
    virtual const char *XmlKind() const { return "page"; }
    pugi::xml_node Root() const { return FXmlDocument.document_element(); }
    pugi::xml_document FXmlDocument;
    QByteArray FSource; // the text FXmlDocument was parsed from in place

private:
    quint64 FRevision = 0;
    mutable std::weak_ptr<TZorvKeptControls> FKept;
};

/** A page: root `zizaze` with `controls` and `param`. */
class TZorvPageDocument : public TZorvAbstractPageDocument
{
public:
    QString GetPageVersion() const override;
    void SetPageVersion(const QString &Value) override;
    QString GetMinAllowVersion() const override;
    void SetMinAllowVersion(const QString &Value) override;
    QString GetID() const override;
    void SetID(const QString &Value) override;
    pugi::xml_node GetControlsData() const override;
    void CreateNew() override;
    void LoadFromStream(QIODevice *AStream) override;
    void SaveToStream(QIODevice *AStream) const override;
    void TraversalAllLink(const TZorvLinkProc &AProc) const override;

    /** The `param` child, added when missing. */
    pugi::xml_node ParamData();

    TZorvPlatform ZorvPlatform() const;
    void SetZorvPlatform(TZorvPlatform Value);
    QSize PageSize() const;
    void SetPageSize(const QSize &Value);
    QSize DefaultPageSize() const;
    void SetDefaultPageSize(const QSize &Value);
    float MobilePageRatio() const;
    void SetMobilePageRatio(float Value);
    TZorvScreenOrientation ScreenOrientation() const;
    void SetScreenOrientation(TZorvScreenOrientation Value);
    /** Left, top, right and bottom as stored; any text that is not four numbers
     *  gives the empty rectangle. */
    QRectF ClipArea() const;
    void SetClipArea(const QRectF &Value);
    /** 0 when absent or translucent; a text that is not a number raises. */
    quint32 BackgroundColor() const;
    void SetBackgroundColor(quint32 Value);
    /** 0 when absent, 14 when not a number. */
    qint32 FontSize() const;
    /** Also pushes the effective size into every text set using the default size. */
    void SetFontSize(qint32 Value);
    QString FontFamily() const;
    /** Also pushes the family into every text set's font. */
    void SetFontFamily(const QString &Value);
    QString Remark() const;
    void SetRemark(const QString &Value);
    /** Nothing when the page has no `guideLines` element. */
    std::optional<QList<TGuideLineValue>> GuideLineValueList() const;
    void SetGuideLineValueList(const QList<TGuideLineValue> &Value);
    qint32 ComponentCount() const;
    void SetComponentCount(qint32 Value);
    /** The number of `control` children of `controls`. */
    int ComsCoumt() const;

    /** The distinct master IDs shown by master instances at any depth, in order. */
    QStringList GetAllRefMasterID() const;
    /** Master ID -> number of `control` elements carrying it. */
    QHash<QString, int> GetMasterReference() const;
    /** Bounding box of the top-level components; always holds the origin.
     *  x() + width() is the right edge. */
    QRect GetValidRectWithXML() const;
};

/** A master page: root `master` > `controls` > the master's own `control`. */
class TZorvMasterDocument : public TZorvAbstractPageDocument
{
public:
    QString GetPageVersion() const override;
    void SetPageVersion(const QString &Value) override;
    QString GetMinAllowVersion() const override;
    void SetMinAllowVersion(const QString &Value) override;
    QString GetID() const override;
    void SetID(const QString &Value) override;
    pugi::xml_node GetControlsData() const override;
    void CreateNew() override;
    void LoadFromStream(QIODevice *AStream) override;
    void SaveToStream(QIODevice *AStream) const override;
    void TraversalAllLink(const TZorvLinkProc &AProc) const override;

    /** The first `control` of `controls`, added when missing. */
    pugi::xml_node MasterCtrlData();
    /** Copies the root element of the XML text into the master's control;
     *  malformed text raises and changes nothing. */
    void LoadFromXml(const QString &AXmlStr);

protected:
    const char *XmlKind() const override { return "master page"; }
};

/** Reads "(l,t,r,b)"; nothing for any other text. */
std::optional<QRectF> ParsePageRect(const QString &AText);
QString PageRectToStr(const QRectF &ARect);
