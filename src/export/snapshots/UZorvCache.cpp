/*
 * Stores page pictures in one folder and hands them out again when a query asks for the same page,
 * code and parameters. Page P1 has the PNG P1, the entry P1-cache.xml and a PNG for each stored
 * component picture, while Index.xml lists the parameters by page. FindPageCache compares the
 * query with the index in memory, reads the entry file and compares again; on a miss the adapter
 * may render. A new picture goes in through SetBitmap, then AddCache, and Save writes the index to
 * disk. The size check may empty the folder from its own thread, so find, add, load and save wait
 * for it.
 */
#include "UZorvCache.h"
#include "UZorvCacheAdapter.h"

#include <document/UEnterpriseFileManager.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/ZvValueForms.h>

#include <pugixml.hpp>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QMetaEnum>
#include <QSaveFile>
#include <QUrl>

#include <sstream>
#include <stdexcept>

namespace {

const char *const IndexFileName = "Index.xml";
// Save writes this version. DoLoad accepts "1.4" and later, so raising it here does not by itself
// discard older folders.
const char *const IndexVersion = "1.5";

// A missing attribute reads as an empty string, so callers need no separate test for it.
QString Str(const pugi::xml_attribute &A) { return QString::fromUtf8(A.as_string()); }
QByteArray Utf8(const QString &S) { return S.toUtf8(); }

// "True" in any letter case, "1" and "-1" are true. Anything else is false, a missing attribute or
// node included.
bool ReadBool(const pugi::xml_node &N, const char *AName)
{
    const QString v = Str(N.attribute(AName)).trimmed();
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1")
           || v.compare(QLatin1String("-1"), Qt::CaseInsensitive) == 0;
}

void WriteBool(pugi::xml_node N, const char *AName, bool AValue) { N.append_attribute(AName) = AValue ? "True" : "False"; }

// The shortest digits that read back as the same double, so 0.1 is stored as "0.1". IsEqualQuery
// compares scale and margins exactly, and a rounded number here would turn hits into misses.
QString CacheNum(double AValue)
{
    return QString::number(WritableNumber(AValue), 'g', QLocale::FloatingPointShortest);
}

/** An enumeration value by its name; false when the attribute holds none of its names. */
template <typename E>
bool ReadEnum(const pugi::xml_node &N, const char *AName, E &AValue)
{
    // On failure AValue stays as it was, so the caller keeps the default it started with.
    bool ok = false;
    const int v = QMetaEnum::fromType<E>().keyToValue(N.attribute(AName).as_string(), &ok);
    if (ok)
        AValue = E(v);
    return ok;
}

// Values are stored by name, so the enumeration may be reordered. Renaming a value makes stored
// entries fail in ReadEnum.
template <typename E>
void WriteEnum(pugi::xml_node N, const char *AName, E AValue)
{
    N.append_attribute(AName) = QMetaEnum::fromType<E>().valueToKey(int(AValue));
}

/** "(" a "," b ... ")" as numbers; false when the text is no such list of ACount numbers. */
bool ReadNumbers(const QString &AText, int ACount, QList<double> &AOut)
{
    // With ACount 4, "(1,2.5,3,4)" gives four numbers, while "(1,2)" fails on the count. After a
    // failure AOut may hold the numbers read so far, so callers look at it only when the result is
    // true.
    QString t = AText.trimmed();
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
        return false;
    const QStringList parts = t.mid(1, t.size() - 2).split(QLatin1Char(','));
    if (parts.size() != ACount)
        return false;
    AOut.clear();
    for (const QString &p : parts) {
        // Invariant numbers a double holds: "inf", "nan" and "1e400" are no number here.
        const auto v = TryStrToDoubleInv(p);
        if (!v)
            return false;
        AOut << *v;
    }
    return true;
}

// The order is left, top, right, bottom for margins and rectangles alike: a rectangle is stored by
// its two corners, not by its size.
QString RectText(double A, double B, double C, double D)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(CacheNum(A), CacheNum(B), CacheNum(C), CacheNum(D));
}

// A missing or malformed margin gives four zeros rather than an error.
QMarginsF ReadMargin(const pugi::xml_node &N, const char *AName)
{
    QList<double> v;
    if (!ReadNumbers(Str(N.attribute(AName)), 4, v))
        return QMarginsF();
    return QMarginsF(v[0], v[1], v[2], v[3]);
}

/** Writes the bytes to the file through a temporary one: nothing half-written takes the name. */
void WriteFileAtomically(const QString &AFileName, const QByteArray &ABytes)
{
    // QSaveFile puts its temporary file beside the target, so the folder has to exist before it is
    // opened.
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    QSaveFile f(AFileName);
    // A short write counts as a failure. When the commit is not reached, the destructor of
    // QSaveFile discards the temporary file and a former file of this name stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size() || !CommitSaveFile(f))
        throw std::runtime_error(("Cannot write " + AFileName + ": " + f.errorString()).toStdString());
}

QByteArray XmlBytes(const pugi::xml_document &ADoc, bool AIndent)
{
    std::ostringstream out;
    ADoc.save(out, "  ", AIndent ? XmlIndentFormat(ADoc) : pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// Encodes in memory, so a picture that cannot be encoded raises before its target file is touched.
QByteArray PngBytes(const QImage &AImage)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!AImage.save(&buf, "PNG"))
        throw std::runtime_error("Cannot encode the picture.");
    return bytes;
}

/**
 * An opaque picture without its alpha channel: its PNG is then a third smaller and quicker to
 * read, and a PDF takes it as it is. The pixels stay the same.
 */
QImage WithoutUnusedAlpha(const QImage &AImage)
{
    const QImage::Format f = AImage.format();
    // Pictures in other formats go back unchanged; the scan below relies on 32-bit ARGB pixels.
    if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_ARGB32)
        return AImage;
    // The first pixel with an alpha below 255 ends the scan, and the picture keeps its alpha
    // channel.
    for (int y = 0; y < AImage.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(AImage.constScanLine(y));
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return AImage;
    }
    // An opaque pixel reads the same in all three formats.
    QImage out = AImage;
    // Only the format label changes; no pixel is converted. The copy detaches from AImage first,
    // so the caller's picture keeps its format.
    out.reinterpretAsFormat(QImage::Format_RGB32);
    return out;
}

// Deletes the contents and keeps the folder itself. It runs on the size check's thread and from
// DoLoad, so it must not touch the manager's members.
void EmptyFolder(const QString &AFolder)
{
    QDir dir(AFolder);
    if (!dir.exists())
        return;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // A link to a folder is removed as a link; following it would delete files outside the
        // cache.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

/** The file of a component's picture: page ID, the page's code and component ID; empty when any
 *  part could leave the folder. */
QString ComPictureName(const QString &APageID, const QString &AKey, const QString &AComID)
{
    // Page "P1", code "7" and component "C3" give "P1-7-C3.png". The parts are checked one by one
    // and then the joined name, which is what reaches the disk.
    const QString name = APageID + QLatin1Char('-') + AKey + QLatin1Char('-') + AComID + QStringLiteral(".png");
    if (!IsSafeFileNamePart(APageID) || !IsSafeFileNamePart(AKey, true) || !IsSafeFileNamePart(AComID)
        || !IsSafeFileNamePart(name))
        return QString();
    return name;
}

/** Deletes the component pictures the page's present entry file names, except those in AKeep: a
 *  page rendered again under a new code leaves none of the old behind. */
void DropComPictures(const QString &AFolder, const QString &APageID, const QStringList &AKeep)
{
    // The old names come from the entry file on disk, so this has to run before SaveCacheXml
    // replaces it.
    const QString file = QDir(AFolder).filePath(APageID + QStringLiteral("-cache.xml"));
    if (!IsSafeFileNamePart(APageID) || !QFileInfo::exists(file))
        return;
    // An unreadable entry names no pictures, so nothing is deleted.
    pugi::xml_document doc;
    if (!doc.load_file(QFile::encodeName(file).constData()))
        return;
    const pugi::xml_node page = doc.child("page");
    // The names are rebuilt with the code stored in the old entry. If it holds code 7 and
    // component C3, P1-7-C3.png goes, while a new P1-8-C3.png does not match. Under an unchanged
    // code the names are equal and AKeep protects the files still in use.
    const QString key = Str(page.attribute("key"));
    for (pugi::xml_node c = page.child("comData").child("control"); c; c = c.next_sibling("control")) {
        const QString name = ComPictureName(APageID, key, Str(c.attribute("ID")));
        if (!name.isEmpty() && !AKeep.contains(name))
            QFile::remove(QDir(AFolder).filePath(name));
    }
}

// The static lives inside the function, so it is ready even when a class is registered during
// static initialisation. Returning a reference lets RegisterPageCacheClass replace the factory.
TZorvCacheManager::TPageCacheFactory &PageFactory()
{
    static TZorvCacheManager::TPageCacheFactory f = [](const QString &AID) {
        return std::make_unique<TZorvPageCache>(AID);
    };
    return f;
}

// The default entries are of the adapter class, so a component without a stored picture can be
// rendered on demand.
TZorvCacheManager::TComCacheFactory &ComFactory()
{
    static TZorvCacheManager::TComCacheFactory f = [](TZorvPageCache *APage) {
        return std::unique_ptr<TZorvComCache>(new TZorvComCacheAdapter(APage));
    };
    return f;
}

// The one owner of the process's manager, null until it is created and again after release.
std::unique_ptr<TZorvCacheManager> &Instance()
{
    static std::unique_ptr<TZorvCacheManager> m;
    return m;
}

} // namespace

// ---- query -----------------------------------------------------------------------------

TZorvPageCacheQueryParameter::TZorvPageCacheQueryParameter(const QString &APageID) : FPageID(APageID) {}

// A null page gives a query with an empty ID and key. FindPageCache then tries to fill the key
// through the adapter.
std::unique_ptr<TZorvPageCacheQueryParameter> TZorvPageCacheQueryParameter::Create(TZorvPage *APage)
{
    auto q = std::make_unique<TZorvPageCacheQueryParameter>(APage ? APage->ID() : QString());
    if (APage)
        q->FKey = APage->RandomCode();
    q->FShellOS = SoAndroid;
    q->FShellDrawMode = SmWireframe;
    return q;
}

void TZorvPageCacheQueryParameter::LoadFromXmlNode(const pugi::xml_node &ANode)
{
    if (!ANode)
        throw std::runtime_error("No page entry.");
    FPageID = Str(ANode.attribute("ID"));
    FKey = Str(ANode.attribute("key"));
    // Without this child the node is null and its attributes read as empty: flags false, scale 0,
    // margins zero and painter 0. Such an entry cannot match a query with the current painter, 2.
    const pugi::xml_node p = ANode.child("parameter");
    FTransparent = ReadBool(p, "transparent");
    FOnlyContent = ReadBool(p, "onlyContent");
    // An unreadable scale becomes 0, which differs from the scale 1 a query starts with, so the
    // entry is a miss instead of an error.
    FScale = TryUtf8ToDoubleInv(p.attribute("scale").value()).value_or(0);
    FIncludeBorder = ReadBool(p, "includeBorder");
    FIncludeOverBoundsCom = ReadBool(p, "includeOverBoundsCom");
    FIncludeOverBoundsCommentCom = ReadBool(p, "includeOverBoundsCommentCom");
    FIncludeComment = ReadBool(p, "includeComment");
    FIncludeComData = ReadBool(p, "includeComData");
    FIsExportHtml = ReadBool(p, "isExportHtml");
    FIsEffectiveArea = ReadBool(p, "isEffectiveArea");
    FMargin = ReadMargin(p, "margin");
    // Entries written before the shell was kept cannot tell which shell their picture shows.
    FShellKnown = ReadEnum(p, "shellOS", FShellOS) && ReadEnum(p, "shellDrawMode", FShellDrawMode);
    // Entries without the attribute get 0. That differs from CachePainter, so their pictures are
    // made again.
    FPainter = p.attribute("painter").as_int(0);
}

// The names and forms must agree with LoadFromXmlNode. A new parameter also belongs in Assign and
// IsEqualQuery, or it is lost in the index or ignored when a picture is looked up.
void TZorvPageCacheQueryParameter::SaveToXmlNode(pugi::xml_node ANode) const
{
    ANode.append_attribute("ID") = Utf8(FPageID).constData();
    ANode.append_attribute("key") = Utf8(FKey).constData();
    pugi::xml_node p = ANode.append_child("parameter");
    WriteBool(p, "transparent", FTransparent);
    WriteBool(p, "onlyContent", FOnlyContent);
    p.append_attribute("scale") = Utf8(CacheNum(FScale)).constData();
    WriteBool(p, "includeBorder", FIncludeBorder);
    WriteBool(p, "includeOverBoundsCom", FIncludeOverBoundsCom);
    WriteBool(p, "includeOverBoundsCommentCom", FIncludeOverBoundsCommentCom);
    WriteBool(p, "includeComment", FIncludeComment);
    WriteBool(p, "includeComData", FIncludeComData);
    WriteBool(p, "isExportHtml", FIsExportHtml);
    WriteBool(p, "isEffectiveArea", FIsEffectiveArea);
    p.append_attribute("margin") =
        Utf8(RectText(FMargin.left(), FMargin.top(), FMargin.right(), FMargin.bottom())).constData();
    // An unknown shell is left out, not written with its default value; otherwise the next load
    // would take that default for the real shell.
    if (FShellKnown) {
        WriteEnum(p, "shellOS", FShellOS);
        WriteEnum(p, "shellDrawMode", FShellDrawMode);
    }
    p.append_attribute("painter") = FPainter;
}

// Put and FindPageCache copy records with this and set the page ID and key themselves.
void TZorvPageCacheQueryParameter::Assign(const TZorvPageCacheQueryParameter &Q)
{
    FTransparent = Q.FTransparent;
    FOnlyContent = Q.FOnlyContent;
    FScale = Q.FScale;
    FIncludeBorder = Q.FIncludeBorder;
    FIncludeOverBoundsCom = Q.FIncludeOverBoundsCom;
    FIncludeOverBoundsCommentCom = Q.FIncludeOverBoundsCommentCom;
    FIncludeComment = Q.FIncludeComment;
    FIncludeComData = Q.FIncludeComData;
    FIsExportHtml = Q.FIsExportHtml;
    FIsEffectiveArea = Q.FIsEffectiveArea;
    FMargin = Q.FMargin;
    FShellOS = Q.FShellOS;
    FShellDrawMode = Q.FShellDrawMode;
    FShellKnown = Q.FShellKnown;
    FPainter = Q.FPainter;
}

// Component data is left out here, and FindPageCache compares that flag on its own. The margins
// are compared side by side because the == of QMarginsF tolerates small differences, while a
// stored picture should answer for exact values.
bool TZorvPageCacheQueryParameter::IsEqualQuery(const TZorvPageCacheQueryParameter &Q) const
{
    return FPageID == Q.FPageID && FKey == Q.FKey && FTransparent == Q.FTransparent && FOnlyContent == Q.FOnlyContent
           && FScale == Q.FScale && FIncludeBorder == Q.FIncludeBorder && FIncludeOverBoundsCom == Q.FIncludeOverBoundsCom
           && FIncludeComment == Q.FIncludeComment && FIncludeOverBoundsCommentCom == Q.FIncludeOverBoundsCommentCom
           && FIsEffectiveArea == Q.FIsEffectiveArea && FMargin.left() == Q.FMargin.left()
           && FMargin.top() == Q.FMargin.top() && FMargin.right() == Q.FMargin.right()
           && FMargin.bottom() == Q.FMargin.bottom() && FIsExportHtml == Q.FIsExportHtml && FPainter == Q.FPainter
           // A picture with the device's shell answers only for that shell.
           && (FOnlyContent || (FShellKnown && Q.FShellKnown && FShellOS == Q.FShellOS
                                && FShellDrawMode == Q.FShellDrawMode));
}

// ---- component entries -------------------------------------------------------------------

QImage TZorvComCache::GetSnapBitmap()
{
    // A held picture wins over the file, so it is returned even when writing it failed.
    if (!FBitmap.isNull())
        return FBitmap;
    if (FComBmpID.isEmpty() || !FPageCache)
        return QImage();
    // Component pictures lie in the folder of the page's picture. A missing or unreadable file
    // gives a null picture, which the adapter class takes as the sign to render.
    return QImage(QDir(QFileInfo(FPageCache->PictureFile()).absolutePath()).filePath(FComBmpID), "PNG");
}

QImage TZorvComCache::GetBitmap()
{
    // The call is virtual: for an adapter entry it may render the picture and write it to disk. A
    // null result is not remembered, so the next call tries again.
    if (FBitmap.isNull())
        FBitmap = GetSnapBitmap();
    return FBitmap;
}

void TZorvComCache::SetBitmap(const QImage &ABitmap)
{
    FBitmap = ABitmap;
    // A null picture drops only the held one. The file and its name stay, and GetSnapBitmap can
    // read them again.
    if (ABitmap.isNull() || !FPageCache)
        return;
    const QString folder = QFileInfo(FPageCache->PictureFile()).absolutePath();
    // The name is built from the page's current code, so the page's ID and key must be set before
    // a component picture is stored.
    const QString name = ComPictureName(FPageCache->FPageID, FPageCache->FKey, FComID);
    if (name.isEmpty()) {
        FComBmpID.clear();
        return;
    }
    // Once the code has changed, the file under the former name would no longer be referred to, so
    // it goes now.
    if (!FComBmpID.isEmpty() && FComBmpID != name)
        QFile::remove(QDir(folder).filePath(FComBmpID));
    // A failed write is not raised: the picture stays held in memory, and the empty name tells
    // AddCache that there is no file to keep.
    try {
        WriteFileAtomically(QDir(folder).filePath(name), PngBytes(ABitmap));
        FComBmpID = name;
    } catch (...) {
        FComBmpID.clear();
    }
}

QImage TZorvComCacheAdapter::GetSnapBitmap()
{
    QImage img = TZorvComCache::GetSnapBitmap();
    // Without a page entry or its manager there is no adapter to ask, so the base result stands,
    // null or not.
    if (!img.isNull() || !FPageCache || !FPageCache->FManager)
        return img;
    ICacheAdapter *adapter = FPageCache->FManager->CacheAdapter();
    if (!adapter)
        return QImage();
    img = adapter->SnapComBitmap(*this);
    // Storing the rendered picture writes its file as well, so later reads need no rendering. A
    // null one is not stored, and the next call asks the adapter again.
    if (!img.isNull())
        SetBitmap(img);
    return img;
}

// ---- page entries ------------------------------------------------------------------------

QString TZorvPageCache::PictureFile() const { return QDir(FFolder).filePath(FPageID); }
// The picture of page P1 is the file "P1" without an extension, which is why its readers name the
// PNG format themselves. The suffix here keeps the two files apart.
QString TZorvPageCache::EntryFile() const { return QDir(FFolder).filePath(FPageID + QStringLiteral("-cache.xml")); }

void TZorvPageCache::LoadFromXmlNode(const pugi::xml_node &ANode)
{
    // The base part comes first: FScale, FIncludeComData, FPageID and FKey are used below.
    TZorvPageCacheQueryParameter::LoadFromXmlNode(ANode);
    FTitle = Str(ANode.attribute("title"));
    QList<double> v;
    FBitmapOffsetRelativeContent = ReadNumbers(Str(ANode.attribute("offset")), 2, v) ? QPointF(v[0], v[1]) : QPointF();
    // An entry without a readable actual scale takes the requested scale.
    FActualScale = TryUtf8ToDoubleInv(ANode.attribute("actualScale").value()).value_or(FScale);
    bool ok = false;
    FComCacheItems.clear();
    if (!FIncludeComData)
        return;
    // Entries gather in a local list, so a bad one that raises leaves the page with no components
    // rather than with some of them.
    std::vector<std::unique_ptr<TZorvComCache>> items;
    for (pugi::xml_node c = ANode.child("comData").child("control"); c; c = c.next_sibling("control")) {
        auto e = TZorvCacheManager::NewComCache(this);
        e->FComID = Str(c.attribute("ID"));
        // A ZOrder that is no whole number rejects the whole entry, and LoadCacheXml then deletes
        // the file. A bad boundsRect only gives an empty rectangle.
        e->FZOrder = Str(c.attribute("ZOrder")).toInt(&ok);
        if (!ok)
            throw std::runtime_error("Bad ZOrder.");
        // The four numbers are two corners: "(10,20,110,70)" is a rectangle at 10,20 that is 100
        // wide and 50 high.
        e->FBoundsRect = ReadNumbers(Str(c.attribute("boundsRect")), 4, v) ? QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]))
                                                                           : QRectF();
        const pugi::xml_node p = c.child("controlProperty");
        e->FExternalURL = Str(p.attribute("externalUrl"));
        e->FIsCommentCom = ReadBool(p, "commentCom");
        e->FIsOverBoundsComment = ReadBool(p, "overBoundsComment");
        // Undoes the percent encoding of SaveToXmlNode.
        e->FRemarkText = QUrl::fromPercentEncoding(QByteArray(c.child("remarkText").text().as_string()));
        e->FLinksXml = QString::fromUtf8(c.child("links").text().as_string());
        // The picture is named by the page's code: one written under an older code is never taken.
        e->FComBmpID = ComPictureName(FPageID, FKey, e->FComID);
        items.push_back(std::move(e));
    }
    FComCacheItems = std::move(items);
}

void TZorvPageCache::SaveToXmlNode(pugi::xml_node ANode) const
{
    TZorvPageCacheQueryParameter::SaveToXmlNode(ANode);
    ANode.append_attribute("title") = Utf8(FTitle).constData();
    ANode.append_attribute("offset") =
        Utf8(QStringLiteral("(%1,%2)").arg(CacheNum(FBitmapOffsetRelativeContent.x()), CacheNum(FBitmapOffsetRelativeContent.y())))
            .constData();
    ANode.append_attribute("actualScale") = Utf8(CacheNum(FActualScale)).constData();
    // Without this flag component entries are not written, even if some were added, and
    // LoadFromXmlNode skips them by the same flag.
    if (!FIncludeComData)
        return;
    pugi::xml_node data = ANode.append_child("comData");
    for (const auto &e : FComCacheItems) {
        pugi::xml_node c = data.append_child("control");
        c.append_attribute("ID") = Utf8(e->FComID).constData();
        c.append_attribute("ZOrder") = e->FZOrder;
        const QRectF r = e->FBoundsRect;
        // For QRectF right is left plus width, so the corners read back to the same size, without
        // the offset of one that QRect has.
        c.append_attribute("boundsRect") = Utf8(RectText(r.left(), r.top(), r.right(), r.bottom())).constData();
        pugi::xml_node p = c.append_child("controlProperty");
        p.append_attribute("externalUrl") = Utf8(e->FExternalURL).constData();
        WriteBool(p, "commentCom", e->FIsCommentCom);
        WriteBool(p, "overBoundsComment", e->FIsOverBoundsComment);
        // Percent encoding carries line breaks and blank text through the file; the XML reader
        // would otherwise normalise or drop them.
        c.append_child("remarkText").text() = QUrl::toPercentEncoding(e->FRemarkText).constData();
        pugi::xml_node links = c.append_child("links");
        if (!e->FLinksXml.isEmpty())
            links.text() = Utf8(e->FLinksXml).constData();
    }
}

bool TZorvPageCache::IsEqualQuery(const TZorvPageCacheQueryParameter &Q) const
{
    // The index may still list a picture whose file has been deleted, so equal parameters alone
    // are not enough for a hit.
    return TZorvPageCacheQueryParameter::IsEqualQuery(Q) && QFileInfo::exists(PictureFile());
}

QImage TZorvPageCache::GetBitmap()
{
    // A failed read leaves the held picture null, so a later call tries the file again.
    if (FBitmap.isNull())
        FBitmap = QImage(PictureFile(), "PNG");
    return FBitmap;
}

QImage TZorvPageCache::GetSnapBitmap()
{
    // The deep copy shares no pixels with the held picture. A picture read from the file is not
    // kept, which spares the memory GetBitmap would hold on to.
    if (!FBitmap.isNull())
        return FBitmap.copy();
    return QImage(PictureFile(), "PNG");
}

QByteArray TZorvPageCache::GetResourceStream()
{
    try {
        // A held picture is encoded anew; otherwise the file's bytes are returned as they lie,
        // without decoding.
        if (!FBitmap.isNull())
            return PngBytes(FBitmap);
        QFile f(PictureFile());
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    } catch (...) {
        return QByteArray();
    }
}

bool TZorvPageCache::CopyFileTo(const QString &AFileName)
{
    try {
        // "out.PNG" gives "png". A name without an extension is treated as PNG too.
        const QString suffix = QFileInfo(AFileName).suffix().toLower();
        // The picture file holds the picture as PNG (SetBitmap writes it before it returns): a PNG
        // target takes its bytes, not a second encoding, which costs as much as the rendering.
        if (suffix == QLatin1String("png") || suffix.isEmpty()) {
            QFile f(PictureFile());
            if (f.open(QIODevice::ReadOnly)) {
                WriteFileAtomically(AFileName, f.readAll());
                return true;
            }
            // When the picture file cannot be opened, a held picture can still be encoded below;
            // without one there is nothing to write.
            if (FBitmap.isNull())
                return false;
        }
        const QImage img = GetBitmap();
        if (img.isNull())
            return false;
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        // The extension serves as the format name, as in "jpg". An unknown format fails here, in
        // memory, before the target file is touched.
        if (!img.save(&buf, suffix.isEmpty() ? "PNG" : suffix.toLatin1().constData()))
            return false;
        WriteFileAtomically(AFileName, bytes);
        return true;
    } catch (...) {
        return false;
    }
}

void TZorvPageCache::SetBitmap(const QImage &ABitmap)
{
    // Raised before anything changes, so the former picture and its file remain.
    if (ABitmap.isNull())
        throw std::invalid_argument("No picture.");
    FBitmap = WithoutUnusedAlpha(ABitmap);
    // Encoded first: a failed encoding leaves the file as it was; a failed write as well.
    WriteFileAtomically(PictureFile(), PngBytes(FBitmap));
}

// Call this once per component: a second call with the same ID adds a second entry, and both would
// share one picture file. The page owns the entry. The pointer survives further additions, since
// the list holds pointers, but not ClearComData or a reload.
TZorvComCache *TZorvPageCache::AddComCache(const QString &AComID)
{
    if (AComID.isEmpty())
        return nullptr;
    FComCacheItems.push_back(TZorvCacheManager::NewComCache(this));
    FComCacheItems.back()->FComID = AComID;
    return FComCacheItems.back().get();
}

void TZorvPageCache::ClearComData()
{
    // The files go first, as their names are known only from the entries cleared below.
    const QString folder = QFileInfo(PictureFile()).absolutePath();
    for (const auto &e : FComCacheItems)
        if (!e->FComBmpID.isEmpty())
            QFile::remove(QDir(folder).filePath(e->FComBmpID));
    FComCacheItems.clear();
}

bool TZorvPageCache::LoadCacheXml()
{
    const QString file = EntryFile();
    if (!QFileInfo::exists(file))
        return false;
    try {
        pugi::xml_document doc;
        if (!doc.load_file(QFile::encodeName(file).constData()))
            throw std::runtime_error("Unreadable entry.");
        // LoadFromXmlNode overwrites both fields from the file, so the expected values are kept
        // for the comparison.
        const QString id = FPageID, key = FKey;
        LoadFromXmlNode(doc.child("page"));
        // An entry names its own page only; its component IDs become file names.
        if (FPageID != id || FKey != key)
            throw std::runtime_error("The entry names another page.");
        // A single bad ID rejects the whole entry.
        for (const auto &e : FComCacheItems)
            if (!IsSafeFileNamePart(e->FComID))
                throw std::runtime_error("Unsafe component ID.");
        return true;
    } catch (...) {
        // Deleting the file keeps the same failure from repeating. The load may already have
        // replaced this object's ID, key and parameters, so a caller has to compare again, as
        // FindPageCache does.
        QFile::remove(file);
        return false;
    }
}

void TZorvPageCache::SaveCacheXml() const
{
    pugi::xml_document doc;
    SaveToXmlNode(doc.append_child("page"));
    WriteFileAtomically(EntryFile(), XmlBytes(doc, true));
}

// ---- the manager -------------------------------------------------------------------------

TZorvCacheManager::TZorvCacheManager(const QString &AFolder, qint64 ASizeLimit)
    : FFolder(AFolder.isEmpty() ? GetCacheDir() : AFolder)
{
    // The task captures a copy of the path and not the manager, so it shares no member with the
    // thread that loads the index.
    const QString folder = FFolder;
    FSizeCheck = std::async(std::launch::async, [folder, ASizeLimit] {
        try {
            qint64 total = 0;
            // Hidden and system files and subfolders count too, as EmptyFolder would delete them
            // as well.
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                total += it.fileInfo().size();
                // Once the limit is passed the exact total no longer matters. A total equal to the
                // limit is still kept: with the default, 314572800 bytes (300 MiB) pass and one
                // byte more empties the folder.
                if (total > ASizeLimit)
                    break;
            }
            if (total > ASizeLimit) {
                EmptyFolder(folder);
                return true;
            }
        } catch (...) {
            // The cache only grows further; the next start checks again.
        }
        return false;
    });
    FDictImage.reserve(100);
    // The index is read beside the check: what the check empties is forgotten when it is waited for.
    DoLoad();
}

TZorvCacheManager::~TZorvCacheManager() { WaitForSizeCheck(); }

void TZorvCacheManager::WaitForSizeCheck()
{
    // get() consumes the future, so the result is acted on once and later calls return at once.
    // True means the files are gone, and the index in memory must not promise them any longer.
    if (FSizeCheck.valid() && FSizeCheck.get())
        Clear();
}

// The index owns the record. The pointer holds until that page is stored again or removed, or the
// index is cleared, so it should not be kept across such calls.
const TZorvPageCacheQueryParameter *TZorvCacheManager::Entry(const QString &APageID) const
{
    auto it = FDictImage.find(APageID);
    return it == FDictImage.end() ? nullptr : it->get();
}

// Applies to the whole process and to entries made afterwards. The page factory serves
// CreatePageCache; the component factory serves AddComCache and the reading of entry files.
void TZorvCacheManager::RegisterPageCacheClass(TPageCacheFactory AFactory) { PageFactory() = std::move(AFactory); }
void TZorvCacheManager::RegisterComCacheClass(TComCacheFactory AFactory) { ComFactory() = std::move(AFactory); }
std::unique_ptr<TZorvComCache> TZorvCacheManager::NewComCache(TZorvPageCache *APageCache)
{
    return ComFactory()(APageCache);
}

void TZorvCacheManager::Load()
{
    // Without the wait the check could empty the folder after the index was read, leaving entries
    // without files.
    WaitForSizeCheck();
    DoLoad();
}

void TZorvCacheManager::DoLoad()
{
    Clear();
    FVersion.clear();
    const QString index = QDir(FFolder).filePath(IndexFileName);
    // No index means an empty cache; files already in the folder are left alone.
    if (!QFileInfo::exists(index))
        return;
    try {
        pugi::xml_document doc;
        if (!doc.load_file(QFile::encodeName(index).constData()))
            throw std::runtime_error("Unreadable index.");
        const pugi::xml_node root = doc.document_element();
        // An index without a version counts as "1.0" and so falls under the limit below.
        FVersion = root.attribute("version") ? Str(root.attribute("version")) : QStringLiteral("1.0");
        // The versions are compared as text: "1.0" and "1.3" sort before "1.4" and empty the
        // folder, "1.5" sorts after it and loads.
        if (FVersion < QLatin1String("1.4")) {
            EmptyFolder(FFolder);
            return;
        }
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            const QString id = Str(n.attribute("ID"));
            // Of two entries with the same ID the first one counts.
            if (FDictImage.contains(id))
                continue;
            // The inner try keeps one bad entry from costing the others; an unreadable index ends
            // in the outer handler and leaves the cache empty.
            try {
                auto q = std::make_shared<TZorvPageCacheQueryParameter>(id);
                q->LoadFromXmlNode(n);
                // IDs and keys become file names: anything that could leave the folder is dropped.
                if (!IsSafeFileNamePart(q->FPageID) || !IsSafeFileNamePart(q->FKey, true))
                    continue;
                // FDictImage and FOrder have to name the same pages, because Save looks up each ID
                // of FOrder and uses the result without a test.
                FDictImage.insert(id, q);
                FOrder << id;
            } catch (...) {
            }
        }
    } catch (...) {
        Clear();
    }
}

void TZorvCacheManager::Save()
{
    // An index written while the check still runs could be deleted by it.
    WaitForSizeCheck();
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Zorvane");
        root.append_attribute("version") = IndexVersion;
        // The order of FOrder is kept, so pages stay in the same sequence from one run to the
        // next.
        for (const QString &id : std::as_const(FOrder))
            FDictImage.value(id)->SaveToXmlNode(root.append_child("page"));
        WriteFileAtomically(QDir(FFolder).filePath(IndexFileName), XmlBytes(doc, true));
    } catch (const std::exception &e) {
        // A failure is logged and not raised, so it cannot stop the release at exit. The index in
        // memory is unchanged.
        TZorvLogger::Submit(QStringLiteral("TZorvPageCache.Save"), QString::fromUtf8(e.what()));
    }
}

std::unique_ptr<TZorvPageCache> TZorvCacheManager::CreatePageCache(TZorvPage *APage) const
{
    // Only the object is made here; nothing is stored until SetBitmap and AddCache are called.
    auto e = PageFactory()(APage ? APage->ID() : QString());
    e->FFolder = FFolder;
    // The entry keeps a plain pointer through which it reaches the adapter, so the manager has to
    // outlive it.
    e->FManager = const_cast<TZorvCacheManager *>(this);
    if (APage)
        e->FKey = APage->RandomCode();
    return e;
}

std::unique_ptr<TZorvPageCache> TZorvCacheManager::FindPageCache(TZorvPageCacheQueryParameter &Q, bool ASnapBitmap)
{
    WaitForSizeCheck();
    // A query without a code takes the page's current one, and the caller sees it in Q afterwards.
    // Without an adapter or the page there is no code to compare, so the result is null even when
    // rendering was allowed.
    if (Q.FKey.isEmpty()) {
        TZorvPage *page = FCacheAdapter ? FCacheAdapter->GetPage(Q.FPageID) : nullptr;
        if (!page)
            return nullptr;
        Q.FKey = page->RandomCode();
    }
    std::unique_ptr<TZorvPageCache> result;
    // A picture made with component entries lacks those components, one made without has them:
    // neither answers for the other.
    if (const TZorvPageCacheQueryParameter *stored = Entry(Q.FPageID);
        stored && stored->FIncludeComData == Q.FIncludeComData && stored->IsEqualQuery(Q)) {
        result = std::make_unique<TZorvPageCache>(Q.FPageID);
        result->FFolder = FFolder;
        result->FManager = this;
        // Assign copies no key, and LoadCacheXml needs it to tell whether the entry file belongs
        // to this page and code.
        result->FKey = stored->FKey;
        result->Assign(*stored);
        // A starting value from the index; the entry file replaces it when it can be read.
        result->FActualScale = stored->FScale;
        // A missing entry file is a miss only when component data is wanted, as the index can
        // supply the other parameters. The second comparison covers fields replaced by the file
        // and a picture file that is missing.
        const bool entryRead = result->LoadCacheXml();
        if ((result->FIncludeComData && !entryRead) || !result->IsEqualQuery(Q))
            result.reset();
    }
    // Rendering happens only on a miss and when the caller allows it; its result is returned
    // without another comparison.
    if (!result && ASnapBitmap && FCacheAdapter)
        result = FCacheAdapter->SnapPageBitmap(Q);
    return result;
}

void TZorvCacheManager::Put(const TZorvPageCacheQueryParameter &E)
{
    // The index takes a plain query record even from a page entry, so pictures and components are
    // not held in memory for each page.
    auto q = std::make_shared<TZorvPageCacheQueryParameter>(E.FPageID);
    q->FKey = E.FKey;
    q->Assign(E);
    // A page stored again keeps its place in the order and gets a new record.
    if (!FDictImage.contains(E.FPageID))
        FOrder << E.FPageID;
    FDictImage.insert(E.FPageID, q);
}

bool TZorvCacheManager::AddCache(TZorvPageCache *E)
{
    if (!E)
        return false;
    // Otherwise the check could still delete the files written here, or clear the index after the
    // page was added.
    WaitForSizeCheck();
    // An entry made without CreatePageCache has no folder yet and is taken into this cache.
    if (E->FFolder.isEmpty()) {
        E->FFolder = FFolder;
        E->FManager = this;
    }
    // The ID and key become part of file names, so they are checked before any path is built from
    // them.
    if (!IsSafeFileNamePart(E->FPageID) || !IsSafeFileNamePart(E->FKey, true))
        return false;
    // These are the pictures of the new entry, which may carry the same names as the old ones.
    QStringList keep;
    for (const auto &c : E->FComCacheItems)
        keep << c->FComBmpID;
    // Must come before SaveCacheXml, which overwrites the entry file that the old names are read
    // from.
    DropComPictures(E->FFolder, E->FPageID, keep);
    try {
        E->SaveCacheXml();
    } catch (...) {
        // The picture may already be the new one: no entry may promise the old.
        FDictImage.remove(E->FPageID);
        FOrder.removeAll(E->FPageID);
        QFile::remove(E->EntryFile());
        return false;
    }
    // The index changes only after the entry file is on disk, and reaches Index.xml with the next
    // Save.
    Put(*E);
    return true;
}

// The first call creates the manager in the default folder, which also starts the size check.
TZorvCacheManager &ZorvCacheManager()
{
    if (!Instance())
        Instance() = std::make_unique<TZorvCacheManager>();
    return *Instance();
}

// Has to run before the first ZorvCacheManager() call, as that call would already have created the
// manager in the default folder.
bool CreateZorvCacheManager(const QString &AFolder)
{
    if (Instance())
        return false;
    Instance() = std::make_unique<TZorvCacheManager>(AFolder);
    return true;
}

bool HasZorvCacheManager() { return Instance() != nullptr; }

bool ReleaseZorvCacheManager()
{
    if (!Instance())
        return false;
    // Saving comes before the reset because the index lives only in memory between saves. A later
    // ZorvCacheManager() call creates a new manager.
    Instance()->Save();
    Instance().reset();
    return true;
}

void ShowPageAgain(TZorvCacheManager &ACache, TZorvPageWorker &AWorker, TZorvPage *APage)
{
    // With no page to return to, or with that page already open, the editor is left alone.
    if (!APage || AWorker.CurrentPage() == APage)
        return;
    // The adapter opened the pictured pages through the tree: loading the page straight on
    // the editor would leave the tree marking the last of them.
    if (ICacheAdapter *adapter = ACache.CacheAdapter(); adapter && adapter->OpenPage(APage))
        return;
    // Reached when there is no adapter or its OpenPage returns false, as the ICacheAdapter default
    // does.
    OpenPageOnEditor(AWorker, nullptr, APage);
}
