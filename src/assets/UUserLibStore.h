#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class TZipFileEx;

namespace pugi {
class xml_document;
class xml_node;
}

/**
 * The on-disk layout of the user libraries: the library root holds one store
 * per account (its group index "index.xml" and one folder per library) and the
 * shared "publicthumb" folder. XML files are read whole, changed and written
 * whole (through QSaveFile), indented UTF-8 (to a bounded depth: a file nested deeper is
 * written unindented, see XmlIndentFormat); user texts in attributes are
 * URL form-encoded.
 */
namespace UserLibStore {

/** Standard Base64 of the UTF-8 e-mail, unbroken; a "/" in it nests a folder. */
QString AccountFolderName(const QString &AEmail);
/** The account store below @p ALibRoot (GetUserLibsDir() when empty); empty for an empty e-mail. */
QString AccountStorePath(const QString &AEmail, const QString &ALibRoot = QString());
/** Creates the account folder and an empty group index when missing; false when that fails. */
bool EnsureAccountStore(const QString &AStorePath);

/** "yyyy-MM-dd hh:mm:ss" and one blank; at exactly midnight the date alone ("yyyy-MM-dd"). */
QString DateTimeToText(const QDateTime &AValue);
/** Parses that form (blanks around ignored); unreadable text gives the current moment. */
QDateTime TextToDateTime(const QString &AText);
/** Boolean and integer readings of the store's attributes. */
bool TextToBool(const QString &AText);
QString BoolToText(bool AValue);

/** Loads a whole XML file; false when missing or not well formed. */
bool LoadXml(pugi::xml_document &ADoc, const QString &AFileName);
/** Saves UTF-8 through QSaveFile, indented unless the tree nests too deep for that to
 *  cost no more than its size; false when that fails. */
bool SaveXml(const pugi::xml_document &ADoc, const QString &AFileName);

/** Appends a new library's "lib" element with its 19 attributes in the store's order (a new,
 *  local library: shown, changed, not in the cloud). */
void AppendLibElement(pugi::xml_node ALibs, const QString &AID, const QString &AName, const QString &ADescription,
                      const QString &AOwnerID, const QString &AOwnerEmail, const QString &AOwnerName);

/** Copies a broken group index to "Index_yyyy-MM-dd_hh-mm-ss.xml" beside it (taken at
 *  @p ANow), then replaces the index by an empty one. The copy's path, or empty on failure. */
QString KeepBrokenGroupIndex(const QString &AIndexFile, const QDateTime &ANow = QDateTime::currentDateTime());

/** A ".zvl": opens, holds "index.xml" and "thumb.png", its index has a root "lib" whose "id" holds "-". */
bool IsValidLibFile(const QString &AFileName);
/** The same checks on an archive held in memory (a downloaded library). */
bool IsValidLibData(const QByteArray &AData);

/** Archives the store takes in are refused beyond these. */
constexpr int MaxArchiveEntries = 20000;
constexpr qint64 MaxArchiveExpanded = qint64(1) << 30;
bool CheckArchiveSize(TZipFileEx &AZip);
/** Extracts the ZIP @p AData below @p ADir (entry names that would leave it are refused),
 *  leaving out folders and the entries @p ASkip names; with @p AIndex the entry "index.xml"
 *  is read into it instead of written. False when anything fails or the archive is too big. */
bool ExtractArchive(const QByteArray &AData, const QString &ADir, const std::function<bool(const QString &)> &ASkip,
                    QByteArray *AIndex);
/** Moves every file below @p AFrom to the same place below @p ATo, replacing files there. */
bool MoveFolderContents(const QString &AFrom, const QString &ATo);

/** A ".zvb": opens, holds "zizaze.property" whose "LibType" is one of the three kinds. */
bool IsValidOldLibFile(const QString &AFileName);
/** The "LibType" of a ".zvb" when it is one of the known three, else empty. */
QString GetOldLibType(const QString &AFileName);

/** The built-in library thumbnail as PNG bytes. */
QByteArray DefaultLibThumbPng();

} // namespace UserLibStore
