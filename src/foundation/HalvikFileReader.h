#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringConverter>
#include <QStringList>

class QIODevice;

/**
 * Reader of "key=value" text tables (the language tables).
 *
 * A byte-order signature selects the encoding (UTF-8, UTF-16 LE/BE), else
 * DefaultEncoding (UTF-8). Lines end at CR LF, LF or CR. A line whose very
 * first character is ";" is a comment; blank lines are skipped; every other
 * line splits at its first "=" into a trimmed key and a trimmed value (blanks
 * and control characters). Lines without "=" or with an empty key are skipped.
 * Keys are case-sensitive; a repeated key takes the later value but keeps its
 * first position. Loading adds to what was loaded before.
 */
class TPropertyFileReader
{
public:
    /** Raises EFileNotFoundError when the file cannot be opened. */
    void LoadFromFile(const QString &AFilename);
    /** Reads the stream from its position to the end. */
    void LoadFromStream(QIODevice &AStream);
    void LoadFromBytes(const QByteArray &AData);

    int Count() const { return static_cast<int>(FList.size()); }
    /** Key at a position; raises EHalvikError out of range. */
    QString Names(int Index) const;
    /** The value, or an empty text for an absent key. */
    QString Values(const QString &Name) const { return FHashMap.value(Name); }
    bool Contains(const QString &Name) const { return FHashMap.contains(Name); }

    QStringConverter::Encoding DefaultEncoding() const { return FDefaultEncoding; }
    void SetDefaultEncoding(QStringConverter::Encoding AEncoding) { FDefaultEncoding = AEncoding; }

    /** Not supported: the reader only reads. Raises "UnKnown Error.". */
    [[noreturn]] void SaveToFile(const QString &AFilename) const;
    [[noreturn]] void SaveToStream(QIODevice &AStream) const;

private:
    QHash<QString, QString> FHashMap;
    QStringList FList;
    QStringConverter::Encoding FDefaultEncoding = QStringConverter::Utf8;
};
