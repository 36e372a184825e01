/*
 * Reads and writes the on-disk form of user libraries: account folders, XML indexes, and library
 * archives of the new and the old format. Indexes are read with LoadXml and written with SaveXml,
 * which replaces a file as a whole. The validity checks, ExtractArchive and GetOldLibType turn
 * exceptions into a negative result, while the helpers they call let them through. Nothing is kept
 * in memory between calls.
 */
#include "UUserLibStore.h"

#include <controls/USysUtilsUi.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>

#include <pugixml.hpp>

#include <sstream>

namespace UserLibStore {

// The e-mail is encoded exactly as given: the text "ab" gives "YWI=", and a change of letter case
// gives another folder.
QString AccountFolderName(const QString &AEmail)
{
    return QString::fromLatin1(AEmail.toUtf8().toBase64());
}

QString AccountStorePath(const QString &AEmail, const QString &ALibRoot)
{
    if (AEmail.isEmpty())
        return QString();
    const QString root = ALibRoot.isEmpty() ? GetUserLibsDir() : ALibRoot;
    return root + QLatin1Char('/') + AccountFolderName(AEmail);
}

// An existing index is left untouched. A new one gets an empty "libs" root, because entries are
// appended below the document element.
bool EnsureAccountStore(const QString &AStorePath)
{
    if (AStorePath.isEmpty() || !QDir().mkpath(AStorePath))
        return false;
    const QString index = AStorePath + QStringLiteral("/index.xml");
    if (QFileInfo::exists(index))
        return true;
    pugi::xml_document doc;
    doc.append_child("libs");
    return SaveXml(doc, index);
}

static const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Only an exact midnight, milliseconds included, is written as a bare date; half a second past it
// gives "00:00:00" and a trailing blank, which TextToDateTime trims.
QString DateTimeToText(const QDateTime &AValue)
{
    const QTime t = AValue.time();
    const QString text = AValue.toString(kDateTimeFormat);
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0 && t.msec() == 0)
        return AValue.date().toString(QStringLiteral("yyyy-MM-dd"));
    return text + QLatin1Char(' ');
}

// Tries date with time, then the bare date as midnight. Text that fits neither gives the current
// time, so the result is valid and a caller cannot tell that reading failed.
QDateTime TextToDateTime(const QString &AText)
{
    const QString text = AText.trimmed();
    QDateTime value = QDateTime::fromString(text, kDateTimeFormat);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            value = QDateTime(date, QTime(0, 0));
    }
    return value.isValid() ? value : QDateTime::currentDateTime();
}

bool TextToBool(const QString &AText)
{
    const QString t = AText.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t.isEmpty())
        return false;
    // "-1" is true and "0.0" false; other words, such as "yes", fail the conversion and count as
    // false.
    bool ok = false;
    const double n = t.toDouble(&ok);
    return ok && n != 0;
}

QString BoolToText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

bool LoadXml(pugi::xml_document &ADoc, const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // parse_declaration keeps the XML declaration as a node, so SaveXml can write it back. An
    // empty file fails, as it has no root element.
    const QByteArray bytes = f.readAll();
    return bool(ADoc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration,
                                 pugi::encoding_auto));
}

bool SaveXml(const pugi::xml_document &ADoc, const QString &AFileName)
{
    std::ostringstream os;
    ADoc.save(os, "  ", XmlIndentFormat(ADoc, pugi::format_no_declaration), pugi::encoding_utf8);
    const std::string text = os.str();
    // The text is complete in memory by now, and QSaveFile writes beside the target: a short write
    // is cancelled and the old content stays.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        f.cancelWriting();
        return false;
    }
    return CommitSaveFile(f);
}

void AppendLibElement(pugi::xml_node ALibs, const QString &AID, const QString &AName, const QString &ADescription,
                      const QString &AOwnerID, const QString &AOwnerEmail, const QString &AOwnerName)
{
    pugi::xml_node lib = ALibs.append_child("lib");
    // Names and the description are escaped here, so callers pass plain text; escaping it first
    // would do it twice. Ids and the e-mail go in as given.
    const std::pair<const char *, QString> attrs[] = {
        {"id", AID},
        {"name", URLEncodeSafe(AName)},
        {"description", URLEncodeSafe(ADescription)},
        {"libid", QString()},
        {"version", QStringLiteral("1")},
        {"ownerid", AOwnerID},
        {"owneremail", AOwnerEmail},
        {"ownername", URLEncodeSafe(AOwnerName)},
        {"share", BoolToText(false)},
        {"sharecount", QStringLiteral("0")},
        {"ismotified", BoolToText(true)},
        {"show", BoolToText(true)},
        {"isdeleted", BoolToText(false)},
        {"isneeddownload", BoolToText(false)},
        {"isclouddeleted", BoolToText(false)},
        {"ispubliclib", BoolToText(false)},
        {"isaddpubliclib", BoolToText(false)},
        {"previewurl", QString()},
        {"isthumbmotified", BoolToText(false)},
    };
    for (const auto &[name, value] : attrs)
        lib.append_attribute(name) = value.toStdString().c_str();
}

QString KeepBrokenGroupIndex(const QString &AIndexFile, const QDateTime &ANow)
{
    const QString folder = QFileInfo(AIndexFile).absolutePath();
    const QString copy =
        folder + QStringLiteral("/Index_%1.xml").arg(ANow.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
    QFile::remove(copy);
    // The index is removed only once the copy exists; if copying fails it stays in place and the
    // result is empty.
    if (!QFile::copy(AIndexFile, copy))
        return QString();
    QFile::remove(AIndexFile);
    pugi::xml_document doc;
    doc.append_child("libs");
    SaveXml(doc, AIndexFile);
    return copy;
}

/** The checks of a ".zvl" on an opened archive. */
static bool IsValidLibArchive(TZipFileEx &AZip)
{
    // Full entry names are compared, so "a/index.xml" does not count. Letter case is ignored, and
    // the first matching index is the one read.
    int index = -1;
    bool thumb = false;
    for (int i = 0; i < AZip.FileCount(); ++i) {
        const QString name = AZip.GetFileName(i);
        if (index < 0 && name.compare(QLatin1String("index.xml"), Qt::CaseInsensitive) == 0)
            index = i;
        if (name.compare(QLatin1String("thumb.png"), Qt::CaseInsensitive) == 0)
            thumb = true;
    }
    if (index < 0 || !thumb)
        return false;
    QByteArray bytes;
    AZip.Read(index, bytes);
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
        return false;
    const pugi::xml_node root = doc.document_element();
    // The root name must match in case, and the id needs a hyphen, as a GUID text has: "12" is
    // refused.
    return QLatin1String(root.name()) == QLatin1String("lib") &&
           QString::fromUtf8(root.attribute("id").value()).contains(QLatin1Char('-'));
}

bool IsValidLibFile(const QString &AFileName)
{
    try {
        TZipFileEx zip;
        zip.Open(AFileName, zmRead);
        return IsValidLibArchive(zip);
    } catch (...) {
        return false;
    }
}

bool IsValidLibData(const QByteArray &AData)
{
    try {
        // QBuffer needs a non-const array, hence the copy. Locals are destroyed in reverse order,
        // so declaring the buffer first lets it outlive the archive reading it.
        QByteArray copy = AData;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        return IsValidLibArchive(zip);
    } catch (...) {
        return false;
    }
}

// Adds up the sizes the archive reports, without unpacking anything, so ExtractArchive can refuse
// it before the first file is written. Both limits are inclusive.
bool CheckArchiveSize(TZipFileEx &AZip)
{
    if (AZip.FileCount() > MaxArchiveEntries)
        return false;
    qint64 expanded = 0;
    for (int i = 0; i < AZip.FileCount(); ++i)
        expanded += AZip.GetUncompressedSize(i);
    return expanded <= MaxArchiveExpanded;
}

// With AIndex set, the root index.xml goes into it and not to disk, and ASkip is not asked about
// it. A failure midway leaves the files already extracted in ADir, for the caller to deal with.
bool ExtractArchive(const QByteArray &AData, const QString &ADir, const std::function<bool(const QString &)> &ASkip,
                    QByteArray *AIndex)
{
    try {
        QByteArray copy = AData;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        if (!CheckArchiveSize(zip) || !QDir().mkpath(ADir))
            return false;
        for (int i = 0; i < zip.FileCount(); ++i) {
            const QString entry = zip.GetFileName(i);
            if (AIndex && entry == QLatin1String("index.xml")) {
                zip.Read(i, *AIndex);
                continue;
            }
            if (entry.endsWith(QLatin1Char('/')) || (ASkip && ASkip(entry)))
                continue;
            zip.Extract(i, ADir, true);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Moves files, not folders: the emptied tree under AFrom stays, and its "x/p.png" lands at
// "x/p.png" under ATo. A file that cannot be moved makes the result false while the rest go on; a
// target folder that cannot be made stops the work at once.
bool MoveFolderContents(const QString &AFrom, const QString &ATo)
{
    QDirIterator it(AFrom, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = ATo + QLatin1Char('/') + QDir(AFrom).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        // QFile::rename refuses an existing target, so that is removed first.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            ok = false;
        else if (!QFile::rename(file, target))
            ok = false;
    }
    return ok;
}

// An archive without the entry throws, while an entry without a LibType line gives an empty
// string; GetOldLibType turns both into an empty result.
static QString ReadOldLibType(const QString &AFileName)
{
    TZipFileEx zip;
    zip.Open(AFileName, zmRead);
    for (int i = 0; i < zip.FileCount(); ++i) {
        if (zip.GetFileName(i).compare(QLatin1String("zizaze.property"), Qt::CaseInsensitive) != 0)
            continue;
        QByteArray bytes;
        zip.Read(i, bytes);
        const QStringList lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("[\r\n]")));
        for (const QString &line : lines) {
            const int eq = line.indexOf(QLatin1Char('='));
            // "LibType = LtImage" gives "LtImage"; eq > 0 skips lines with no key.
            if (eq > 0 && line.left(eq).trimmed() == QLatin1String("LibType"))
                return line.mid(eq + 1).trimmed();
        }
        return QString();
    }
    throw EHalvikError(QStringLiteral("zizaze.property missing"));
}

QString GetOldLibType(const QString &AFileName)
{
    try {
        const QString type = ReadOldLibType(AFileName);
        if (type == QLatin1String("LtCustomCom") || type == QLatin1String("LtTemplete") ||
            type == QLatin1String("LtImage"))
            return type;
    } catch (...) {
    }
    return QString();
}

bool IsValidOldLibFile(const QString &AFileName)
{
    return !GetOldLibType(AFileName).isEmpty();
}

QByteArray DefaultLibThumbPng()
{
    QImage img = LoadBitmapFromResourceKey(QStringLiteral("userlib_thumb"));
    if (img.isNull()) {
        // Until the picture is installed: a plain tile of the panel's size.
        img = QImage(100, 100, QImage::Format_ARGB32);
        img.fill(QColor(0xE8, 0xEC, 0xF2));
        QPainter p(&img);
        p.setPen(QColor(0xA0, 0xA8, 0xB4));
        // An outline reaches one pixel past the rectangle's width and height, so 99 keeps it
        // inside the 100-pixel tile.
        p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace UserLibStore
