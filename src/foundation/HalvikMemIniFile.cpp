/*
 * Reads and writes ini text: a base class turns typed values into strings and back, and an
 * in-memory class stores sections with their raw lines. Typed calls end in the virtual ReadString
 * and WriteString, which find the first matching section and key by a linear search. Loading goes
 * from bytes through decoding, ZvSplitLines and SetStrings and replaces the old content; saving
 * goes the other way through GetStrings and SaveToBytes. Edits stay in memory until SaveToFile or
 * SaveToStream is called.
 */
#include "HalvikMemIniFile.h"

#include "HalvikError.h"
#include "HalvikSystemUtils.h"
#include "ZvValueForms.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

// Blank lines inside the text are kept as empty entries, but a break at the very end adds none:
// "a\r\n\r\nb\n" gives "a", "" and "b".
QStringList ZvSplitLines(const QString &Text)
{
    QStringList lines;
    QString current;
    const int n = Text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            if (c == QLatin1Char('\r') && i + 1 < n && Text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

// Unlike QString::trimmed it leaves Unicode spaces such as U+00A0 in place. For text made of
// blanks alone b reaches e and the result is empty.
QString ZvTrimControl(const QString &Text)
{
    int b = 0, e = Text.size();
    while (b < e && Text[b].unicode() <= 0x20)
        ++b;
    while (e > b && Text[e - 1].unicode() <= 0x20)
        --e;
    return Text.mid(b, e - b);
}

QString ZvDecodeText(const QByteArray &Data)
{
    if (Data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Data.constData() + 3, Data.size() - 3);
    if (Data.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(QByteArrayView(Data).sliced(2));
    }
    if (Data.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(QByteArrayView(Data).sliced(2));
    }
    return QString::fromUtf8(Data);
}

// ---- TCusIniFile ------------------------------------------------------------------

qint32 TCusIniFile::ReadInteger(const QString &Section, const QString &Ident, qint32 Default) const
{
    const QString text = ReadString(Section, Ident, QString());
    if (text.size() > 2 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const QString digits = text.mid(2);
        // toLongLong accepts a sign of its own, so "0x-5" has to be refused here.
        if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
            return Default;
        const qint64 v = digits.toLongLong(&ok, 16);
        if (!ok || v > 0xFFFFFFFFLL)
            return Default;
        // Hexadecimal is taken as a 32-bit pattern: "0x7FFFFFFF" gives 2147483647 and "0xFFFFFFFF"
        // gives -1, while "0x100000000" has already given Default.
        return static_cast<qint32>(static_cast<quint32>(v));
    }
    // Only a bare "0x" without digits gets here with that prefix.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return Default;
    return StrToIntDef(text, Default);
}

void TCusIniFile::WriteInteger(const QString &Section, const QString &Ident, qint32 Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

// Goes through ReadInteger, so "0x10" is true as well, and Default travels as 1 or 0.
bool TCusIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCusIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCusIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) const
{
    const QString text = ReadString(Section, Ident, QString());
    if (text.isEmpty())
        return Default;
    return TryStrToDoubleInv(text).value_or(Default);
}

void TCusIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value)
{
    WriteString(Section, Ident, FloatToStrInv(Value));
}

QTime TCusIniFile::ReadTime(const QString &Section, const QString &Ident, const QTime &Default) const
{
    const QString text = ReadString(Section, Ident, QString());
    QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    // "HH" wants two digits; the second form also takes an hour such as the one in "9:05:00".
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    return t.isValid() ? t : Default;
}

// Milliseconds are dropped. An invalid time is written as an empty value, which ReadTime turns
// back into its own Default.
void TCusIniFile::WriteTime(const QString &Section, const QString &Ident, const QTime &Value)
{
    WriteString(Section, Ident, Value.toString(QStringLiteral("HH:mm:ss")));
}

bool TCusIniFile::SectionExists(const QString &Section) const
{
    QStringList keys;
    ReadSection(Section, keys);
    return !keys.isEmpty();
}

bool TCusIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    QStringList keys;
    ReadSection(Section, keys);
    return keys.contains(Ident, Qt::CaseInsensitive);
}

// A plain prefix test without a separator: "Form" matches "Form2" as well as "Form\Main".
void TCusIniFile::ReadSections(const QString &Section, QStringList &Strings) const
{
    QStringList all;
    ReadSections(all);
    Strings.clear();
    for (const QString &s : all)
        if (Section.isEmpty() || s.startsWith(Section, Qt::CaseInsensitive))
            Strings.append(s);
}

// With sections "Form\Main" and "Form\Main\Grid", asking for "Form" gives "Main", and "Main\Grid"
// too when Recurse is set. Parents are not made up: if only "Form\Main\Grid" exists, a call
// without Recurse gives nothing.
void TCusIniFile::ReadSubSections(const QString &Section, QStringList &Strings, bool Recurse) const
{
    QStringList all;
    ReadSections(all);
    Strings.clear();
    // The backslash is part of the prefix so that "Form2\Main" is not taken as lying below "Form".
    const QString prefix = Section.isEmpty() ? QString() : Section + QLatin1Char('\\');
    for (const QString &s : all) {
        if (!prefix.isEmpty() && !s.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = s.mid(prefix.size());
        if (rest.isEmpty() || (!Recurse && rest.contains(QLatin1Char('\\'))))
            continue;
        // Repeated headers, or ones that differ only in letter case, give one entry in the
        // spelling met first.
        if (!Strings.contains(rest, Qt::CaseInsensitive))
            Strings.append(rest);
    }
}

void TCusIniFile::LoadFromFile(const QString &AFilename)
{
    QFile f(AFilename);
    // Raised before any content is touched, so a failed open leaves the loaded sections as they
    // were.
    if (!f.open(QIODevice::ReadOnly))
        throw EFileNotFoundError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFilename, f.errorString()));
    LoadFromStream(f);
}

void TCusIniFile::LoadFromStream(QIODevice &AStream)
{
    LoadFromBytes(AStream.readAll());
}

void TCusIniFile::SaveToFile(const QString &AFilename) const
{
    QSaveFile f(AFilename);
    if (!f.open(QIODevice::WriteOnly))
        throw EHalvikError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFilename, f.errorString()));
    const QByteArray data = SaveToBytes();
    // An exception before the commit leaves an existing file unchanged, since the bytes have gone
    // only to the temporary one.
    if (f.write(data) != data.size() || !CommitSaveFile(f))
        throw EHalvikError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFilename, f.errorString()));
}

// Writes straight to the stream, so a failure can leave part of the text in it.
void TCusIniFile::SaveToStream(QIODevice &AStream) const
{
    const QByteArray data = SaveToBytes();
    if (AStream.write(data) != data.size())
        throw EHalvikError(QStringLiteral("Cannot write the ini text. %1").arg(AStream.errorString()));
}

// ---- TMemoryIniFile -----------------------------------------------------------------

const TMemoryIniFile::TSection *TMemoryIniFile::FindSection(const QString &Section) const
{
    for (const TSection &s : FSections)
        if (s.Name.compare(Section, Cs()) == 0)
            return &s;
    return nullptr;
}

TMemoryIniFile::TSection *TMemoryIniFile::FindSection(const QString &Section)
{
    return const_cast<TSection *>(static_cast<const TMemoryIniFile *>(this)->FindSection(Section));
}

// Compares the text left of the first "=" and returns the line's index, or -1. Lines without "="
// cannot match, and among repeated keys the first one wins.
int TMemoryIniFile::FindKey(const TSection &S, const QString &Ident) const
{
    for (int i = 0; i < S.Lines.size(); ++i) {
        const QString &line = S.Lines[i];
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(Ident, Cs()) == 0)
            return i;
    }
    return -1;
}

QString TMemoryIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    const TSection *s = FindSection(Section);
    if (!s)
        return Default;
    const int i = FindKey(*s, Ident);
    if (i < 0)
        return Default;
    // Skips as many characters as Ident has, plus the "=": "Width=10" read as "width" gives "10".
    // A key with nothing after "=" gives empty text, not Default.
    return s->Lines[i].mid(Ident.size() + 1);
}

void TMemoryIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    TSection *s = FindSection(Section);
    if (!s) {
        FSections.push_back({Section, {}});
        // Taken after push_back, which may move the sections and so invalidate earlier pointers to
        // them.
        s = &FSections.back();
    }
    const QString line = Ident + QLatin1Char('=') + Value;
    const int i = FindKey(*s, Ident);
    // An existing key keeps its position, but its line takes on the spelling of Ident.
    if (i >= 0)
        s->Lines[i] = line;
    else
        s->Lines.append(line);
}

void TMemoryIniFile::ReadSection(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    const TSection *s = FindSection(Section);
    if (!s)
        return;
    for (const QString &line : s->Lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Position 0 is left out too: a line that begins with "=" has no name to report.
        if (eq > 0)
            Strings.append(line.left(eq));
    }
}

void TMemoryIniFile::ReadSections(QStringList &Strings) const
{
    Strings.clear();
    for (const TSection &s : FSections)
        Strings.append(s.Name);
}

void TMemoryIniFile::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    if (const TSection *s = FindSection(Section))
        Strings = s->Lines;
}

void TMemoryIniFile::EraseSection(const QString &Section)
{
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if (it->Name.compare(Section, Cs()) == 0) {
            // Erasing invalidates the iterator, so the loop must end here. A later section of the
            // same name stays.
            FSections.erase(it);
            return;
        }
}

void TMemoryIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    TSection *s = FindSection(Section);
    if (!s)
        return;
    const int i = FindKey(*s, Ident);
    if (i >= 0)
        s->Lines.removeAt(i);
}

// The empty line added after each section only separates the text; SetStrings drops it again on
// loading.
void TMemoryIniFile::GetStrings(QStringList &List) const
{
    List.clear();
    for (const TSection &s : FSections) {
        List.append(QLatin1Char('[') + s.Name + QLatin1Char(']'));
        List.append(s.Lines);
        List.append(QString());
    }
}

// Comments and lines ahead of the first header are not stored, so a load followed by a save loses
// them.
void TMemoryIniFile::SetStrings(const QStringList &List)
{
    Clear();
    TSection *current = nullptr;
    for (const QString &raw : List) {
        const QString line = ZvTrimControl(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            FSections.push_back({ZvTrimControl(line.mid(1, line.size() - 2)), {}});
            // Must be set again after each push_back, because growth of the vector can move the
            // section it pointed to.
            current = &FSections.back();
            continue;
        }
        if (!current)
            continue;
        // The first "=" divides the line, so " Path = a=b " becomes "Path=a=b". A line without one
        // is stored as it is: key lookups pass over it, yet saving writes it back.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            current->Lines.append(ZvTrimControl(line.left(eq)) + QLatin1Char('=') + ZvTrimControl(line.mid(eq + 1)));
        else
            current->Lines.append(line);
    }
}

QByteArray TMemoryIniFile::SaveToBytes() const
{
    QStringList lines;
    GetStrings(lines);
    QString text;
    for (const QString &l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    // FEncoding comes from the constructor and loading does not change it, so a UTF-16 file read
    // by a default instance is saved as UTF-8.
    switch (FEncoding) {
    case TIniEncoding::Utf16LE: {
        QStringEncoder e(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return e(text);
    }
    case TIniEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TIniEncoding::Default:
        break;
    }
    return text.toUtf8();
}

void TMemoryIniFile::LoadFromBytes(const QByteArray &AData)
{
    QString text;
    // ZvDecodeText takes bytes without a signature as UTF-8, so an instance built for Utf16LE must
    // decode unsigned UTF-16 itself. A UTF-8 signature still overrides that choice.
    if (FEncodingSet && FEncoding == TIniEncoding::Utf16LE && !AData.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        text = d(AData.startsWith("\xFF\xFE") ? QByteArrayView(AData).sliced(2) : QByteArrayView(AData));
    } else {
        text = ZvDecodeText(AData);
    }
    SetStrings(ZvSplitLines(text));
}
