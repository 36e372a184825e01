#include "UExportHtml.h"

#include "UExportHtmlPictures.h"
#include "UExportUtils.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipCrc32.h>
#include <document/ZipFileEx.h>
#include <document/UZorvComXmlHelpers.h>
#include <components/UZorvMaster.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QSet>
#include <QUuid>

#include <pugixml.hpp>

#include <cerrno>
#include <optional>
#include <sstream>
#include <utility>

namespace {

const QString ConfigEntry = QStringLiteral("js/config.js");
const QString IndexEntry = QStringLiteral("index.html");
const QString LogoEntry = QStringLiteral("assets/logo.png");
const QByteArray ConfigMarker = "<!-- CONFIG -->";
const QByteArray DataMarker = "<!-- DATA -->";
const QString ProjectIndex = QStringLiteral("Main.zvk");

QString Bool(bool AValue) { return AValue ? QStringLiteral("true") : QStringLiteral("false"); }

bool StartsWithAt(const QByteArray &A, qsizetype APos, QByteArrayView AWhat, bool ANoCase = false)
{
    if (APos + AWhat.size() > A.size())
        return false;
    const QByteArrayView part(A.constData() + APos, AWhat.size());
    return ANoCase ? part.compare(AWhat, Qt::CaseInsensitive) == 0 : part == AWhat;
}

bool HoldsUnsafe(const QByteArray &A)
{
    return A.contains("<!--") || (A.contains("</") && A.toLower().contains("</script"));
}

/** The end (one past) of the construct opened at APos by "<" that is no comment or CDATA:
 *  a tag (quoted values may hold ">"), a processing instruction or a declaration (quotes and
 *  brackets counted). -1 when it never ends. */
qsizetype EndOfMarkup(const QByteArray &A, qsizetype APos)
{
    if (StartsWithAt(A, APos, "<?")) {
        const qsizetype e = A.indexOf("?>", APos + 2);
        return e < 0 ? -1 : e + 2;
    }
    char quote = 0;
    int depth = 0;
    for (qsizetype i = APos + 1; i < A.size(); ++i) {
        const char c = A.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        else if (c == '>' && depth == 0)
            return i + 1;
    }
    return -1;
}

bool IsNameStart(char C) { return C == '/' || C == '_' || C == ':' || (C | 0x20) >= 'a' && (C | 0x20) <= 'z' || uchar(C) >= 0x80; }

QString BaseName(const QString &AEntryName)
{
    QString name = AEntryName;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

/** A name that would leave "app/" once extracted is no name a project holds. */
bool StaysInApp(const QString &AEntryName)
{
    if (AEntryName.isEmpty() || AEntryName.startsWith(QLatin1Char('/')) || AEntryName.startsWith(QLatin1Char('\\')))
        return false;
    for (const QString &part : AEntryName.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

QByteArray ReadEntry(TZipFileEx &AZip, const QString &AName)
{
    QByteArray bytes;
    AZip.Read(AName, bytes);
    return bytes;
}

[[noreturn]] void TemplateMissing() { throw EHalvikError(MessageTable[msgExportAppTemplateFileMissing]); }

/** A refusal names what was refused: a file already there that may not be replaced, or a
 *  folder that may not be written into (nothing is overwritten there). */
[[noreturn]] void WriteFailed(bool APermission, const QString &ATarget = QString())
{
    if (!APermission)
        throw EIngoreInfoError(MessageTable[msgExportFail]);
    throw EIngoreInfoError(MessageTable[!ATarget.isEmpty() && QFileInfo::exists(ATarget) ? msgExportHtmlFailByByPermission
                                                                                          : msgExportHtmlFailByFolderPermission]);
}

bool IsPermissionError(int AErrno) { return AErrno == EACCES || AErrno == EPERM || AErrno == EROFS; }

/** Creates the folder; a refusal by the system gives the permission message. */
void MakeFolder(const QString &AFolder)
{
    if (QFileInfo(AFolder).isDir())
        return;
    errno = 0;
    if (!QDir().mkpath(AFolder))
        WriteFailed(IsPermissionError(errno));
}

// ---- what a package replaces ---------------------------------------------------------------
// A package is written over a folder or a zip file of the project's name only when that is a
// previous package of this program that nobody changed since: each package holds a list of
// its own files with their checksums (ExportManifestEntry). Anything else there (a folder of
// the user's own, files added to an old package) is kept, and the package takes a free name.

const QString ExportManifestEntry = QStringLiteral(".zorvane-export");
const QByteArray ExportManifestHead = "zorvane-export 1";

/** Every file of the package so far: "crc size name" lines, sorted, after the head line. */
QByteArray ExportManifest(TZipFileEx &APackage)
{
    const QList<TZipHeader> infos = APackage.FileInfos();
    QStringList lines;
    for (int i = 0; i < infos.size(); ++i) {
        const QString name = APackage.GetFileName(i);
        if (name.endsWith(QLatin1Char('/')))
            continue;
        lines << QStringLiteral("%1 %2 %3").arg(infos[i].CRC32, 8, 16, QLatin1Char('0')).arg(infos[i].UncompressedSize).arg(name);
    }
    lines.sort();
    return ExportManifestHead + '\n' + lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

/** The files a manifest lists: name to "crc size". */
std::optional<QHash<QString, QString>> ReadExportManifest(const QByteArray &AText)
{
    QList<QByteArray> lines = AText.split('\n');
    if (lines.isEmpty() || lines.first() != ExportManifestHead)
        return std::nullopt;
    QHash<QString, QString> files;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QString line = QString::fromUtf8(lines[i]);
        const qsizetype a = line.indexOf(QLatin1Char(' ')), b = a < 0 ? -1 : line.indexOf(QLatin1Char(' '), a + 1);
        if (b < 0)
            return std::nullopt;
        files.insert(line.mid(b + 1), line.left(b));
    }
    return files;
}

QString CrcAndSize(quint32 ACrc, qint64 ASize)
{
    return QStringLiteral("%1 %2").arg(ACrc, 8, 16, QLatin1Char('0')).arg(ASize);
}

/** A folder that holds nothing, or a package of ours whose every file is as it wrote it. */
bool IsReplaceablePackageFolder(const QString &AFolder)
{
    std::optional<QHash<QString, QString>> listed;
    QFile manifest(QDir(AFolder).filePath(ExportManifestEntry));
    if (manifest.open(QIODevice::ReadOnly))
        listed = ReadExportManifest(manifest.read(16 * 1024 * 1024));
    QDirIterator it(AFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir root(AFolder);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        if (f.isSymLink())
            return false;
        if (f.isDir())
            continue;
        const QString name = root.relativeFilePath(f.filePath());
        if (name == ExportManifestEntry)
            continue;
        if (!listed || !listed->contains(name))
            return false;
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        if (CrcAndSize(ZipCrc32(0, bytes.constData(), size_t(bytes.size())), bytes.size()) != listed->value(name))
            return false;
    }
    return true;
}

/** A zip file of ours whose every entry is the one it wrote. */
bool IsReplaceablePackageZip(const QString &AFile)
{
    try {
        TZipFileEx zip;
        zip.Open(AFile, zmRead);
        if (zip.IndexOf(ExportManifestEntry) < 0)
            return false;
        QByteArray text;
        zip.Read(ExportManifestEntry, text);
        const std::optional<QHash<QString, QString>> listed = ReadExportManifest(text);
        if (!listed)
            return false;
        const QList<TZipHeader> infos = zip.FileInfos();
        for (int i = 0; i < infos.size(); ++i) {
            const QString name = zip.GetFileName(i);
            if (name == ExportManifestEntry || name.endsWith(QLatin1Char('/')))
                continue;
            if (listed->value(name) != CrcAndSize(infos[i].CRC32, infos[i].UncompressedSize))
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

/** Whether a package may go to APath: nothing is there, or a package of ours as it wrote it. */
bool IsPackagePlace(const QString &APath, bool AZip)
{
    const QFileInfo there(APath);
    if (!there.exists() && !there.isSymLink())
        return true;
    if (there.isSymLink())
        return false;
    return AZip ? there.isFile() && IsReplaceablePackageZip(APath) : there.isDir() && IsReplaceablePackageFolder(APath);
}

/** "name(1)", "name(2)" ... beside APath: the first that is free or holds a package of ours
 *  as it wrote it (so that exporting again replaces the package it wrote last time). */
QString FreePackageName(const QString &APath, const QString &AExtension, bool AZip)
{
    const QFileInfo info(APath);
    QString base = info.fileName();
    if (!AExtension.isEmpty() && base.endsWith(AExtension))
        base.chop(AExtension.size());
    for (int n = 1;; ++n) {
        const QString candidate = info.absoluteDir().filePath(QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(AExtension));
        if (IsPackagePlace(candidate, AZip))
            return candidate;
    }
}

void WriteZip(const QByteArray &APackage, const QString &ATarget)
{
    const QFileInfo info(ATarget);
    // Replacing a file goes through a rename, which a read-only file would not stop: ask first.
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        WriteFailed(info.isFile(), ATarget);
    if (!QFileInfo(info.absolutePath()).isWritable())
        WriteFailed(true, ATarget);
    QSaveFile out(ATarget);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        WriteFailed(out.error() == QFileDevice::PermissionsError || IsPermissionError(errno), ATarget);
    // A short write at a full disk is not always reported by the write or the commit: the size tells.
    if (out.write(APackage) != APackage.size() || !out.flush() || out.size() != APackage.size()) {
        out.cancelWriting();
        WriteFailed(false);
    }
    errno = 0;
    if (!out.commit())
        WriteFailed(out.error() == QFileDevice::PermissionsError || IsPermissionError(errno), ATarget);
}

/** Extracts into a new sibling and renames it into place, so a failure leaves the old folder. */
void WriteFolder(TZipFileEx &APackage, const QString &ATarget)
{
    const QFileInfo info(ATarget);
    const QString parent = info.absolutePath();
    if (!QFileInfo(parent).isWritable())
        WriteFailed(true, ATarget);
    if (info.exists() && !info.isDir())
        WriteFailed(false);
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString fresh = parent + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new-") + tag;
    const QString old = parent + QStringLiteral("/.") + info.fileName() + QStringLiteral(".old-") + tag;
    try {
        errno = 0;
        if (!QDir().mkpath(fresh))
            WriteFailed(IsPermissionError(errno));
        APackage.ExtractAll(fresh);
    } catch (const EHalvikError &) {
        QDir(fresh).removeRecursively();
        throw;
    } catch (...) {
        QDir(fresh).removeRecursively();
        WriteFailed(false);
    }
    const bool hadOld = info.exists();
    if (hadOld && !QDir().rename(ATarget, old)) {
        QDir(fresh).removeRecursively();
        WriteFailed(!QFileInfo(ATarget).isWritable(), ATarget);
    }
    if (!QDir().rename(fresh, ATarget)) {
        if (hadOld)
            QDir().rename(old, ATarget);
        QDir(fresh).removeRecursively();
        WriteFailed(false);
    }
    if (hadOld)
        QDir(old).removeRecursively();
}

/** The player's reading of a stored Boolean: "true" in any case or a number other than 0. */
bool StoredTrue(const char *AText)
{
    const QString text = QString::fromUtf8(AText).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double n = text.toDouble(&ok);
    return ok && n != 0;
}

/** The page the player opens on: the first page of the index's tree, in document order, that the
 *  package embeds; empty when there is none or the index does not parse. */
QString FirstPage(const QByteArray &AIndexXml, const QSet<QString> &AEmbedded)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(AIndexXml.constData(), size_t(AIndexXml.size())))
        return QString();
    // The tree nests as deep as the index file is long: it is walked without recursion.
    const pugi::xml_node root = doc.document_element().child("pages");
    pugi::xml_node page = root.child("page");
    while (page) {
        const QString id = QString::fromUtf8(page.attribute("ID").value());
        if (!StoredTrue(page.attribute("isfolder").value()) && AEmbedded.contains(id))
            return id;
        if (const pugi::xml_node inner = page.child("page")) {
            page = inner;
            continue;
        }
        while (page != root && !page.next_sibling("page"))
            page = page.parent();
        page = page == root ? pugi::xml_node() : page.next_sibling("page");
    }
    return QString();
}

} // namespace

QString HtmlConfigLine(const THtmlOptions &O)
{
    return QStringLiteral("window.config = {'showControlPanel': %1, 'iOSGuide': %2, 'showQRCode': false, "
                          "'shell': '%3', 'background': '%4', 'alwaysShowLinks': %5, 'hoverShowLinks': %6, "
                          "'hoverShowRemarks': %7, 'showComments': %8, 'hintLinks': %9, 'scrollRemarks': %10};")
        .arg(Bool(O.ShowControlPanel), Bool(O.ShowIOSGuide), O.ShellOS, ColorToCSSText(O.BackgroundColor, false),
             Bool(O.AlwayDisplayLink), Bool(O.DisplayLinkWhenMouseOver), Bool(O.DisplayRemarkWhenMouseOver),
             Bool(O.DisplayMarkupCom), Bool(O.HintLinks))
        .arg(Bool(O.ScrollRemarks));
}

QByteArray PageAsRead(TZorvAbstractDocument *ADocument, const QByteArray &AXml)
{
    if (!ADocument || !AXml.contains("\"Master\""))
        return AXml;
    pugi::xml_document doc;
    if (!doc.load_buffer(AXml.constData(), size_t(AXml.size()), pugi::parse_default | pugi::parse_declaration))
        return AXml;
    QList<pugi::xml_node> instances;
    for (pugi::xml_node c : XmlFindDescendants(doc.document_element(), "control"))
        if (XmlGetAttrStr(c, "controlTypeID") == QLatin1String("Master"))
            instances.append(c);
    bool changed = false;
    // Every instance copies its master whole: a small page of many instances of a large master
    // would build a document many times the project's size. The preview refuses such a page
    // by the same count.
    TCopyBudget budget;
    for (pugi::xml_node inst : std::as_const(instances)) {
        pugi::xml_document read;
        pugi::xml_node children = read.append_child("root");
        if (!AppendMasterChildrenAsRead(ADocument, XmlGetAttrStr(inst, "masterID"), XmlGetAttrStr(inst, "controlID"),
                                        children, &budget))
            continue;
        pugi::xml_node props = inst.child("controlProperties");
        if (!props)
            props = inst.append_child("controlProperties");
        pugi::xml_node list = props.child("groupChildrenDescriptors");
        if (!list)
            list = props.append_child("groupChildrenDescriptors");
        while (list.first_child())
            list.remove_child(list.first_child());
        for (pugi::xml_node c = children.first_child(); c; c = c.next_sibling())
            list.append_copy(c);
        changed = true;
    }
    if (!changed)
        return AXml;
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

QByteArray EmbeddableDocument(const QByteArray &A, bool *AOk)
{
    QByteArray out;
    out.reserve(A.size() + 64);
    qsizetype i = 0;
    const qsizetype n = A.size();
    int depth = 0; // elements open at i
    while (i < n) {
        const qsizetype lt = A.indexOf('<', i);
        if (lt < 0) {
            out.append(A.constData() + i, n - i);
            break;
        }
        out.append(A.constData() + i, lt - i);
        i = lt;
        if (StartsWithAt(A, i, "<!--")) {
            const qsizetype end = A.indexOf("-->", i + 4);
            if (end < 0) { // damaged: kept, and refused below
                out.append(A.constData() + i, n - i);
                break;
            }
            // Inside an element an empty section keeps the texts on either side apart ("&amp" and ";").
            if (depth > 0)
                out.append("<![CDATA[]]>");
            i = end + 3;
        } else if (StartsWithAt(A, i, "<![CDATA[")) {
            const qsizetype end = A.indexOf("]]>", i + 9);
            const qsizetype stop = end < 0 ? n : end + 3;
            out.append("<![CDATA[");
            for (qsizetype j = i + 9; j < (end < 0 ? n : end); ++j) {
                out.append(A.at(j));
                // Split right after the "<", so neither "</script" nor "<!--" remains whole.
                if (A.at(j) == '<' && (StartsWithAt(A, j, "</script", true) || StartsWithAt(A, j, "<!--")))
                    out.append("]]><![CDATA[");
            }
            if (end >= 0)
                out.append("]]>");
            i = stop;
        } else if (i + 1 < n && (A.at(i + 1) == '?' || A.at(i + 1) == '!' || IsNameStart(A.at(i + 1)))) {
            const qsizetype end = EndOfMarkup(A, i);
            const qsizetype stop = end < 0 ? n : end;
            const char kind = A.at(i + 1);
            if (kind == '/')
                --depth;
            else if (kind != '?' && kind != '!' && end >= 0 && A.at(end - 2) != '/')
                ++depth;
            out.append(A.constData() + i, stop - i);
            i = stop;
        } else {
            out.append('<');
            ++i;
        }
    }
    const bool ok = !HoldsUnsafe(out);
    if (AOk)
        *AOk = ok;
    return ok ? out : QByteArray();
}

QByteArray HtmlScriptElement(const QString &AID, const QByteArray &AEmbeddable)
{
    QString id = AID;
    id.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('\''), QLatin1String("&#39;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return "<script id='" + id.toUtf8() + "' type='application/xml'>" + AEmbeddable + "</script>";
}

QString HtmlAppEntryName(const QString &AEntryName)
{
    QString name = AEntryName;
    if (name.endsWith(QLatin1String(".zbx")))
        name.replace(QLatin1String(".zbx"), QLatin1String(".xml"));
    else if (name == ProjectIndex)
        name = QStringLiteral("Main.xml");
    return QStringLiteral("app/") + name;
}

namespace {
QString &DefaultTemplatePath()
{
    static QString path;
    return path;
}
} // namespace

TZorvExportHtmlResource::TZorvExportHtmlResource()
    : FResouce(std::make_unique<TZorvExportHtml>(this)), FTemplatePath(DefaultTemplatePath())
{
}

QString TZorvExportHtmlResource::SetDefaultTemplatePath(const QString &APath)
{
    return std::exchange(DefaultTemplatePath(), APath);
}

QString TZorvExportHtmlResource::GetTemplatePath() const
{
    return FTemplatePath.isEmpty() ? GetDatDir() + QStringLiteral("/Html.zip") : FTemplatePath;
}

void TZorvExportHtml::ExportSource(TProjectManager *APM, const TExportHtmlParams &AParams, TExportHtmlResult &AResult)
{
    Q_ASSERT(APM);
    const TExportHtmlOptions &O = AParams.HtmlOptions;
    Q_ASSERT(!O.TargetFloder.isEmpty());
    if (!APM || !APM->Document() || O.TargetFloder.isEmpty())
        RaiseUnknownError();
    if (APM->CanSaveAs() || (APM->Document()->IsModified() && !APM->Save()))
        throw EIngoreInfoError(MessageTable[msgExportAppBeforeSave]);

    const QString templatePath = FHtmlResource->GetTemplatePath();
    QFile templateFile(templatePath);
    if (!QFileInfo(templatePath).isFile() || !templateFile.open(QIODevice::ReadOnly))
        TemplateMissing();
    QByteArray templateBytes = templateFile.readAll();
    templateFile.close();
    QBuffer templateBuffer(&templateBytes);
    templateBuffer.open(QIODevice::ReadOnly);
    TZipFileEx tpl;
    try {
        tpl.Open(&templateBuffer, zmRead);
    } catch (const EZipException &) {
        TemplateMissing();
    }
    QByteArray config, index;
    try {
        config = ReadEntry(tpl, ConfigEntry);
        index = ReadEntry(tpl, IndexEntry);
    } catch (const EZipException &) {
        TemplateMissing();
    }
    if (tpl.IndexOf(LogoEntry) < 0 || !config.contains(ConfigMarker) || !index.contains(DataMarker))
        TemplateMissing();

    // The project's container, or a fragment of the selected pages written beside the temporary files.
    QTemporaryDir scratch;
    QString sourcePath = APM->FileName();
    // A selection's copies are painted from the pages they were copied from.
    QHash<QString, QString> copiedFrom;
    if (O.IsOnlyExportSelected) {
        if (!scratch.isValid())
            WriteFailed(false);
        if (IProjectDisplay *display = APM->Display())
            display->RefreshSelectedPages();
        sourcePath = scratch.filePath(SafeExportFileTitle(APM->Name()) + QStringLiteral(".zx"));
        APM->Fragment().ExportFragmentThrowError(sourcePath, &copiedFrom);
    }
    QFile sourceFile(sourcePath);
    if (!sourceFile.open(QIODevice::ReadOnly))
        throw EHalvikError(MessageTable[msgExportFail]);
    QByteArray sourceBytes = sourceFile.readAll();
    sourceFile.close();
    QBuffer sourceBuffer(&sourceBytes);
    sourceBuffer.open(QIODevice::ReadOnly);
    TZipFileEx source;
    source.Open(&sourceBuffer, zmRead);

    QByteArray packageBytes;
    QBuffer packageBuffer(&packageBytes);
    packageBuffer.open(QIODevice::ReadWrite);
    TZipFileEx package;
    package.Open(&packageBuffer, zmWrite);

    QByteArray logo;
    if (!O.RunCfg.BrowserIcon.isEmpty()) {
        QFile icon(O.RunCfg.BrowserIcon);
        if (!icon.open(QIODevice::ReadOnly))
            throw EHalvikError(MessageTable[msgExportHtmlLoadIconFileError]);
        logo = icon.readAll();
    }

    // The template's entries keep their order; the three it leaves to us are filled in.
    const qsizetype marker = index.indexOf(DataMarker);
    QByteArray page = index.left(marker);
    QList<THtmlPicturePage> pages;
    QByteArray indexXml;
    for (int i = 0; i < source.FileCount(); ++i) {
        const QString name = source.GetFileName(i);
        if (!StaysInApp(name))
            continue;
        package.AddRaw(source.ReadRaw(i), HtmlAppEntryName(name));
        const bool isPage = name.endsWith(QLatin1String(".zbx"));
        if (!isPage && name != ProjectIndex)
            continue;
        QByteArray xml;
        source.Read(i, xml);
        bool ok = false;
        // A page shows its master instances as the program reads them: the components the pictures
        // are painted from, by the IDs they have once read (the page as stored may still hold those
        // of the instance's making, or older copies of the master's). A page whose instances would
        // copy past the limit is left out like one that cannot be embedded.
        QByteArray read = xml;
        bool built = true;
        if (isPage) {
            try {
                read = PageAsRead(APM->Document(), xml);
            } catch (const EHalvikError &) {
                built = false;
            }
        }
        const QByteArray safe = built ? EmbeddableDocument(read, &ok) : QByteArray();
        if (!ok) {
            AResult.LeftOutDocuments << name;
            continue;
        }
        const QString id = isPage ? BaseName(name) : QStringLiteral("main");
        if (!isPage)
            indexXml = xml;
        page += HtmlScriptElement(id, safe);
        if (isPage)
            pages.append({id, O.IsOnlyExportSelected ? copiedFrom.value(id) : id});
    }
    page += index.mid(marker + DataMarker.size());

    for (int i = 0; i < tpl.FileCount(); ++i) {
        const QString name = tpl.GetFileName(i);
        if (name == ConfigEntry)
            package.Add(QByteArray(config).replace(ConfigMarker, HtmlConfigLine(O.RunCfg).toUtf8()), name);
        else if (name == IndexEntry)
            package.Add(page, name);
        else if (name == LogoEntry && !logo.isEmpty())
            package.Add(logo, name);
        else if (!name.startsWith(QLatin1String("app/")) && !name.startsWith(QLatin1String("render/")))
            package.AddRaw(tpl.ReadRaw(i), name);
    }

    QSet<QString> embedded;
    for (const THtmlPicturePage &p : std::as_const(pages))
        embedded.insert(p.ID);
    const QString first = FirstPage(indexXml, embedded);
    QByteArray firstScript;
    if (AParams.PageWorker)
        firstScript = AddHtmlPictures(package, *AParams.PageWorker, APM, pages, AParams, AResult.SkippedCommands, first);
    else // no pictures and no shell: the player, which asks for the shell when the settings name one, learns so
        package.Add(ShellRenderScript(QByteArray()), QStringLiteral("render/shell.js"));
    package.Add(StartRenderScript(first, firstScript), QStringLiteral("render/start.js"));

    const QString title = SafeExportFileTitle(APM->Name());
    MakeFolder(O.TargetFloder);
    package.Add(ExportManifest(package), ExportManifestEntry);
    AResult.KeptTarget.clear();
    if (O.IsCompressZip) {
        package.Close();
        AResult.Target = QDir(O.TargetFloder).filePath(title + QStringLiteral(".zip"));
        if (!IsPackagePlace(AResult.Target, true)) {
            AResult.KeptTarget = AResult.Target;
            AResult.Target = FreePackageName(AResult.Target, QStringLiteral(".zip"), true);
        }
        WriteZip(packageBytes, AResult.Target);
    } else {
        package.Close();
        packageBuffer.seek(0);
        TZipFileEx written;
        written.Open(&packageBuffer, zmRead);
        AResult.Target = QDir(O.TargetFloder).filePath(title);
        if (!IsPackagePlace(AResult.Target, false)) {
            AResult.KeptTarget = AResult.Target;
            AResult.Target = FreePackageName(AResult.Target, QString(), false);
        }
        WriteFolder(written, AResult.Target);
    }
}
