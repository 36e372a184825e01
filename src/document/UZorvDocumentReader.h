#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <pugixml.hpp>

#include <functional>

class QIODevice;
class TDocumentImageList;
class TZorvAbstractDocument;
class TZorvAbstractPage;
class TZorvColorParams;
class TZorvEnterpriseParam;
class TZorvPageParam;
class TZorvPreviewParam;
class TZorvProjectParam;

/**
 * Readers and writers of the sections of the project index ("Main.zvk") and
 * of the three configuration entries. Each object moves one section between
 * the model and the XML in a single call and holds nothing afterwards; the
 * caller owns the parameters, the document and the XML.
 *
 * The readers know only the current index layout: older indexes are upgraded
 * before any reader runs.
 */

/** The index version this program writes and the newest it reads without
 *  asking the file's permission through minAllowVersion. */
inline constexpr char kProjectIndexVersion[] = "2.4";
/** Version of "Config/ComLinkSource.xml"; older entries are rebuilt from the pages. */
inline constexpr char kComLinkSourceVersion[] = "1.02";

/** Called for each image key listed under a page or master page. */
using TZorvImageKeyProc = std::function<void(const QString &AKey, TZorvAbstractPage *APage)>;

/** Dates of the index: "yyyy-MM-dd hh:mm:ss" (24-hour clock); the zero date
 *  is 1899-12-30 00:00:00. */
QString AppDateToStr(const QDateTime &ADate);
/** A missing or unreadable text gives the current local time. */
QDateTime AppStrToDate(const QString &AText);

/** Writes an index or configuration document the way every project file
 *  stores them: UTF-8 with signature, no declaration, two blanks per level,
 *  LF line ends and no line end after the last line. */
QByteArray SaveProjectXml(const pugi::xml_document &ADoc);
/** An entry of the project file that cannot be read: raises the localised error that names
 *  it, the English ADetail kept for the log and the error report. */
[[noreturn]] void RaiseDamagedEntry(const QString &AEntryName, const QString &ADetail);
/** Parses an entry; malformed XML raises the damaged-entry error naming AEntryName. */
void LoadProjectXml(pugi::xml_document &ADoc, const QByteArray &AData, const QString &AEntryName);
/** The same, parsing AData in place: it must outlive ADoc and stay unchanged. */
void LoadProjectXmlInPlace(pugi::xml_document &ADoc, QByteArray &AData, const QString &AEntryName);

/** Ordinal (code unit by code unit) version comparison: "10.0" < "2.4". */
inline bool VersionLess(const QString &A, const QString &B) { return QString::compare(A, B, Qt::CaseSensitive) < 0; }

class TAbstractDocumentIndexReader
{
public:
    virtual ~TAbstractDocumentIndexReader() = default;
    virtual void ReadParams() = 0;
    virtual void WriteParams() = 0;
};

/** `params/pageParam`: the page format versions. */
class TZorvPageParamWrapper : public TAbstractDocumentIndexReader
{
public:
    TZorvPageParamWrapper(TZorvPageParam *AParams, pugi::xml_node AXmlNode);
    /** Raises EIngoreInfoError (higher version) when neither version allows "4.6". */
    void ReadParams() override;
    /** Always writes "4.6" for both versions. */
    void WriteParams() override;

private:
    TZorvPageParam *FPageParam;
    pugi::xml_node FXmlNode;
};

/** The root's `ID` and `name` and `params/projectParam`. */
class TZorvProjectParamWrapper : public TAbstractDocumentIndexReader
{
public:
    TZorvProjectParamWrapper(TZorvProjectParam *AParams, pugi::xml_node AXmlNode);
    void ReadParams() override;
    void WriteParams() override;

private:
    TZorvProjectParam *FProjectParam;
    pugi::xml_node FXmlNode;
};

/** The root's `images`: the document's image list. */
class TZorvImagesWrapper : public TAbstractDocumentIndexReader
{
public:
    TZorvImagesWrapper(TDocumentImageList *AImageList, pugi::xml_node AXmlNode);
    void ReadParams() override;
    void WriteParams() override;

private:
    TDocumentImageList *FImageList;
    pugi::xml_node FXmlNode;
};

/** The team-project section `enterprise`. */
class TZorvEnterpriseInfoWrapper : public TAbstractDocumentIndexReader
{
public:
    TZorvEnterpriseInfoWrapper(TZorvEnterpriseParam *AParams, pugi::xml_node AXmlNode);
    void ReadParams() override;
    void WriteParams() override;

private:
    TZorvEnterpriseParam *FEnterpriseParam;
    pugi::xml_node FXmlNode;
};

class TZorvDataWrapperBase : public TAbstractDocumentIndexReader
{
public:
    TZorvDataWrapperBase(TZorvAbstractDocument *ADocument, pugi::xml_node AXmlNode);
    void ReadParams() override { ReadParams(TZorvImageKeyProc()); }
    virtual void ReadParams(const TZorvImageKeyProc &AImageProc) = 0;

protected:
    TZorvAbstractDocument *FDocument;
    pugi::xml_node FXmlNode;
};

/** `pages`: the tree of folders and pages. */
class TZorvMainDataWrapper : public TZorvDataWrapperBase
{
public:
    using TZorvDataWrapperBase::TZorvDataWrapperBase;
    using TZorvDataWrapperBase::ReadParams;
    void ReadParams(const TZorvImageKeyProc &AImageProc) override;
    void WriteParams() override;
    /** Raises what reading the tree below AXmlNode would raise (an unknown
     *  element, nesting too deep) without building anything. */
    static void CheckParams(pugi::xml_node AXmlNode);
};

/** `masters`: the master pages. */
class TZorvMasterDataWrapper : public TZorvDataWrapperBase
{
public:
    using TZorvDataWrapperBase::TZorvDataWrapperBase;
    using TZorvDataWrapperBase::ReadParams;
    void ReadParams(const TZorvImageKeyProc &AImageProc) override;
    void WriteParams() override;
};

/** A whole configuration entry held in a stream. */
class TAbstractDocumentReader
{
public:
    virtual ~TAbstractDocumentReader() = default;
    virtual void ReadParams(QIODevice *AStream) = 0;
    virtual void WriteParams(QIODevice *AStream) = 0;
};

/** "Config/Preview.xml". */
class TZorvPreviewParamWrapper : public TAbstractDocumentReader
{
public:
    explicit TZorvPreviewParamWrapper(TZorvPreviewParam *AParams);
    void ReadParams(QIODevice *AStream) override;
    void WriteParams(QIODevice *AStream) override;

private:
    TZorvPreviewParam *FPreviewParam;
};

/** "Config/Colors.xml": the project's favourite colours. */
class TZorvColorParamWrapper : public TAbstractDocumentReader
{
public:
    explicit TZorvColorParamWrapper(TZorvColorParams *AParams);
    void ReadParams(QIODevice *AStream) override;
    void WriteParams(QIODevice *AStream) override;

private:
    TZorvColorParams *FColorParam;
};

/** "Config/ComLinkSource.xml": which components link to each page. */
class TZorvComLinkSourceWrapper : public TAbstractDocumentReader
{
public:
    explicit TZorvComLinkSourceWrapper(TZorvAbstractDocument *ADocument);
    /** A null stream (the entry is absent) rebuilds the sources from the pages. */
    void ReadParams(QIODevice *AStream) override;
    /** Raises EIngoreInfoError and writes nothing when there are more than 30
     *  sources per page on average. */
    void WriteParams(QIODevice *AStream) override;
    /** Walks every page's links and records them at their target pages. */
    void RebuildFromPages();

private:
    TZorvAbstractDocument *FDocument;
};
