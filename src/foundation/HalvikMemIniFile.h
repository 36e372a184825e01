#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <vector>

class QIODevice;

/** Text encodings an ini file can be saved in. Utf8 and Utf16LE write their
 *  byte-order signature; Default is UTF-8 without one. */
enum class TIniEncoding { Default, Utf8, Utf16LE };

/**
 * Base of ini files: the typed read/write helpers shared by every
 * implementation, and loading/saving through streams and files.
 *
 * Typed values: integers in decimal (reading also takes "0x" hexadecimal),
 * Booleans as "1"/"0" (reading: any non-zero number), floats in the invariant
 * form, times as "HH:mm:ss". A missing or unreadable value gives the default.
 */
class TCusIniFile
{
public:
    virtual ~TCusIniFile() = default;

    virtual QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const = 0;
    virtual void WriteString(const QString &Section, const QString &Ident, const QString &Value) = 0;
    /** Key names of a section in order (nothing when the section is missing). */
    virtual void ReadSection(const QString &Section, QStringList &Strings) const = 0;
    virtual void ReadSections(QStringList &Strings) const = 0;
    virtual void ReadSectionValues(const QString &Section, QStringList &Strings) const = 0;
    virtual void EraseSection(const QString &Section) = 0;
    virtual void DeleteKey(const QString &Section, const QString &Ident) = 0;

    qint32 ReadInteger(const QString &Section, const QString &Ident, qint32 Default) const;
    void WriteInteger(const QString &Section, const QString &Ident, qint32 Value);
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    void WriteBool(const QString &Section, const QString &Ident, bool Value);
    double ReadFloat(const QString &Section, const QString &Ident, double Default) const;
    void WriteFloat(const QString &Section, const QString &Ident, double Value);
    QTime ReadTime(const QString &Section, const QString &Ident, const QTime &Default) const;
    void WriteTime(const QString &Section, const QString &Ident, const QTime &Value);

    /** A section counts only when it has at least one key. */
    bool SectionExists(const QString &Section) const;
    /** The section has that key (letter case ignored). */
    bool ValueExists(const QString &Section, const QString &Ident) const;
    /** Full names of all sections starting with Section (case ignored); all when empty. */
    void ReadSections(const QString &Section, QStringList &Strings) const;
    /** Names below Section in "Section\rest" form; without Recurse a rest that
     *  still holds "\" is left out. */
    void ReadSubSections(const QString &Section, QStringList &Strings, bool Recurse = false) const;

    void LoadFromFile(const QString &AFilename);
    /** Reads from the current position to the end. */
    void LoadFromStream(QIODevice &AStream);
    /** Written through a temporary file and a rename; raises on failure. */
    void SaveToFile(const QString &AFilename) const;
    void SaveToStream(QIODevice &AStream) const;

protected:
    virtual QByteArray SaveToBytes() const = 0;
    virtual void LoadFromBytes(const QByteArray &AData) = 0;
};

/**
 * An ini file held entirely in memory. Lines are trimmed; empty lines and
 * lines starting with ";" are dropped; "[name]" opens a section (a repeated
 * header opens a second section that lookups never reach); lines before the
 * first header are ignored; "name = value" is kept as "name=value".
 * Section and key names ignore letter case unless CaseSensitive is set.
 */
class TMemoryIniFile : public TCusIniFile
{
public:
    TMemoryIniFile() = default;
    explicit TMemoryIniFile(TIniEncoding Encoding) : FEncoding(Encoding), FEncodingSet(true) {}

    void Clear() { FSections.clear(); }

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const override;
    void WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
    void ReadSection(const QString &Section, QStringList &Strings) const override;
    void ReadSections(QStringList &Strings) const override;
    using TCusIniFile::ReadSections;
    void ReadSectionValues(const QString &Section, QStringList &Strings) const override;
    void EraseSection(const QString &Section) override;
    void DeleteKey(const QString &Section, const QString &Ident) override;

    /** The whole content as lines in file form. */
    void GetStrings(QStringList &List) const;
    /** Replaces the whole content with the given lines. */
    void SetStrings(const QStringList &List);

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

protected:
    QByteArray SaveToBytes() const override;
    void LoadFromBytes(const QByteArray &AData) override;

private:
    struct TSection
    {
        QString Name;
        QStringList Lines;
    };
    Qt::CaseSensitivity Cs() const { return FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive; }
    const TSection *FindSection(const QString &Section) const;
    TSection *FindSection(const QString &Section);
    int FindKey(const TSection &S, const QString &Ident) const;

    std::vector<TSection> FSections;
    TIniEncoding FEncoding = TIniEncoding::Default;
    bool FEncodingSet = false;
    bool FCaseSensitive = false;
};

/** Splits text into lines at CR LF, LF or CR. */
QStringList ZvSplitLines(const QString &Text);
/** Trims blanks and control characters (everything up to U+0020) at both ends. */
QString ZvTrimControl(const QString &Text);
/** Decodes bytes by their byte-order signature (UTF-8, UTF-16 LE/BE), else as
 *  UTF-8; the signature is not part of the result. */
QString ZvDecodeText(const QByteArray &Data);
