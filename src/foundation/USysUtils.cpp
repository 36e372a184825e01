#include "USysUtils.h"

#include "HalvikError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <iterator>

namespace {

// The table is generated from the GB2312 code ranges of the initials, so no
// codec is needed here (Qt has none for GB2312 without ICU).
#include "UPinyinTable.inc"

static_assert(std::size(kPinyinChars) + 1 == sizeof(kPinyinLetters), "one letter per character");

// Generated into the build from the pinned Unihan readings (tools/pinyin).
#include "UPinyinSyllables.inc"

static_assert(std::size(kPinyinSyllableChars) == std::size(kPinyinSyllableOf), "one syllable per character");

} // namespace

QChar GetPinyinInitial(QChar ch)
{
    const char16_t c = ch.unicode();
    // Every character of the table lies in the CJK block; this keeps the
    // common Latin text away from the search.
    if (c < kPinyinChars[0] || c > kPinyinChars[std::size(kPinyinChars) - 1])
        return ch;
    const auto *end = std::end(kPinyinChars);
    const auto *it = std::lower_bound(std::begin(kPinyinChars), end, c);
    if (it == end || *it != c)
        return ch;
    return QLatin1Char(kPinyinLetters[it - std::begin(kPinyinChars)]);
}

QLatin1String GetPinyinSyllable(char32_t ACodePoint)
{
    const auto *end = std::end(kPinyinSyllableChars);
    const auto *it = std::lower_bound(std::begin(kPinyinSyllableChars), end, ACodePoint);
    if (it == end || *it != ACodePoint)
        return QLatin1String();
    return QLatin1String(kPinyinSyllables[kPinyinSyllableOf[it - std::begin(kPinyinSyllableChars)]]);
}

QString GetPinyinInitials(const QString &text)
{
    QString result = text;
    for (QChar &ch : result)
        ch = GetPinyinInitial(ch);
    return result;
}

namespace {

// Delimited reading: quoted items lose their quotes (a doubled quote inside
// stands for one); text after a closing quote up to the delimiter is kept.
QStringList SplitDelimited(const QString &text, QChar delimiter)
{
    QStringList items;
    if (text.isEmpty())
        return items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        QString item;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        }
        while (i < n && text[i] != delimiter)
            item += text[i++];
        items << item;
        if (i >= n)
            break;
        ++i; // the delimiter; one at the very end still opens an empty item
    }
    return items;
}

} // namespace

void SplitText(QStringList &list, int mode, const QString &text)
{
    list.clear();
    if (mode == 1) {
        list = SplitDelimited(text, u',');
        if (list.size() == 1)
            list = SplitDelimited(text, QChar(0xFF0C));
        return;
    }
    if (mode != 0)
        throw EHalvikError(QStringLiteral("Delimite mode error."));
    // Line ends are found with the library's vector search and each line is copied once; a
    // CR ending a line is left out by its length, and only a line holding one inside is
    // cleaned: a long text costs a few quick passes, not one step per character.
    const qsizetype n = text.size();
    if (n == 0)
        return;
    const QChar *d = text.constData();
    const auto lineAt = [d](qsizetype AStart, qsizetype AEnd) {
        while (AEnd > AStart && d[AEnd - 1] == u'\r')
            --AEnd;
        const QStringView view(d + AStart, AEnd - AStart);
        if (!view.contains(u'\r'))
            return view.toString();
        QString line = view.toString();
        line.remove(u'\r');
        return line;
    };
    qsizetype start = 0;
    while (start < n) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end >= 0) {
            list << lineAt(start, end);
            start = end + 1;
            continue;
        }
        // The last line: a CR closing the text ends a line (kept even when empty), else the
        // rest counts only when something is left of it.
        if (d[n - 1] == u'\r') {
            list << lineAt(start, n - 1);
        } else {
            QString last = lineAt(start, n);
            if (!last.isEmpty())
                list << std::move(last);
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Files, paths and texts

int GetImageFileType(const QString &FileName)
{
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return 5;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EHalvikError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString()));
    const QByteArray head = f.read(2);
    // Too short to hold a signature is simply not a picture; a paste of such
    // a file then falls back to its other formats instead of failing.
    if (head.size() < 2)
        return 5;
    const quint16 sig = static_cast<quint8>(head[0]) | (static_cast<quint8>(head[1]) << 8);
    switch (sig) {
    case 0x4D42: return 0;
    case 0xD8FF: return 1;
    case 0x4947: return 2;
    case 0x050A: return 3;
    case 0x5089: return 4;
    default: return 5;
    }
}

QString ResourceKeyFromPath(const QString &Path)
{
    QString key = Path;
    key.replace(QLatin1String("//"), QLatin1String("_"));
    key.replace(QLatin1String("\\\\"), QLatin1String("_"));
    for (QChar &c : key)
        if (c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\\') ||
            c == QLatin1Char('/'))
            c = QLatin1Char('_');
    return key;
}

QString NewGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString ToBackslashPath(const QString &Path)
{
    QString p = Path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return p;
}

bool IsHttpUrl(const QString &Text)
{
    return Text.startsWith(QLatin1String("http://")) || Text.startsWith(QLatin1String("https://"));
}

QString InvalidFileNameCharsPattern(bool IncludeDot)
{
    return IncludeDot ? QStringLiteral(R"([\\,/,:,\?,\*,",<,>,\|,\.])") : QStringLiteral(R"([\\,/,:,\?,\*,",<,>,\|])");
}

namespace {

const QRegularExpression &InvalidCharsRegex(bool includeDot)
{
    static const QRegularExpression withDot(InvalidFileNameCharsPattern(true));
    static const QRegularExpression withoutDot(InvalidFileNameCharsPattern(false));
    return includeDot ? withDot : withoutDot;
}

// The program's date and time patterns follow the older notation ("nn" or an
// "m" after the hour for minutes, "/" for the date separator); Qt reads "m"
// as minutes and "M" as months, so the pattern is rewritten letter by letter.
QString ToQtDateTimePattern(const QString &pattern, bool dashDates)
{
    QString out;
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == lc)
            ++run;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = pattern.indexOf(c, i + 1);
            const QString lit = pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            out += QLatin1Char('\'') + QString(lit).replace(QLatin1String("'"), QLatin1String("''")) +
                   QLatin1Char('\'');
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (lc == QLatin1Char('m')) {
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (lc == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
        } else if (lc == QLatin1Char('h')) {
            out += QString(run, QLatin1Char('h'));
            afterHour = true;
        } else if (lc == QLatin1Char('y') || lc == QLatin1Char('d') || lc == QLatin1Char('s') ||
                   lc == QLatin1Char('z')) {
            out += QString(run, lc);
            afterHour = afterHour && lc != QLatin1Char('d') && lc != QLatin1Char('y');
        } else if (c == QLatin1Char('/')) {
            out += QString(run, dashDates ? QLatin1Char('-') : QLatin1Char('/'));
        } else if (c.isLetter()) {
            out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
        } else {
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

} // namespace

QString RemoveInvalidFileNameChars(const QString &Text)
{
    QString t = Text;
    t.remove(InvalidCharsRegex(true));
    return t;
}

bool IsValidFileName(const QString &Text, bool IncludeDot)
{
    return !Text.contains(InvalidCharsRegex(IncludeDot));
}

QString GetFirstLine(const QString &Text)
{
    const int lf = Text.indexOf(QLatin1Char('\n'));
    return lf < 0 ? Text : Text.left(lf);
}

QString FormatDateTimeText(const QString &DateFormat, const QString &TimeFormat, const QDateTime &Value)
{
    QString datePattern, timePattern;
    // The default formats are the user's locale's, names of months included;
    // given formats are written the same on every machine.
    QLocale loc = QLocale::c();
    if (DateFormat.isEmpty()) {
        loc = QLocale();
        datePattern = loc.dateFormat(QLocale::ShortFormat);
        // The long time format of some locales names the time zone; the
        // program's time texts never do.
        timePattern = loc.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    } else {
        datePattern = ToQtDateTimePattern(DateFormat, true);
        timePattern = ToQtDateTimePattern(TimeFormat, true);
    }
    QString text = loc.toString(Value.date(), datePattern);
    if (Value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + loc.toString(Value.time(), timePattern);
    return text;
}

QDateTime XMLTimeToUTCDateTime(const QString &Text)
{
    const QDateTime dt = QDateTime::fromString(Text.trimmed(), Qt::ISODateWithMs);
    if (!dt.isValid())
        throw EHalvikError(QStringLiteral("\"%1\" is not a valid date and time.").arg(Text));
    return dt.toUTC();
}

bool IsCtrlInShift(TShiftState Shift)
{
    return Shift.testFlag(ssCtrl);
}

// ---------------------------------------------------------------------------
// System descriptions

QString GetPlatformName()
{
    // The platform this build runs on: servers answer with packages for it.
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("mac");
#else
    return QStringLiteral("linux");
#endif
}

QString GetOSArchitectureName(TOSArchitecture Arch)
{
    switch (Arch) {
    case TOSArchitecture::arIntelX86: return QStringLiteral("IntelX86");
    case TOSArchitecture::arIntelX64: return QStringLiteral("IntelX64");
    default: return QStringLiteral("UNKNOWN OS architecture");
    }
}

QString GetOSPlatformName(TOSPlatform Platform)
{
    switch (Platform) {
    case TOSPlatform::pfWindows: return QStringLiteral("Windows");
    case TOSPlatform::pfMacOS: return QStringLiteral("MacOS");
    default: return QStringLiteral("UNKNOWN OS Platform");
    }
}

TOSArchitecture CurrentOSArchitecture()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64"))
        return TOSArchitecture::arIntelX64;
    if (arch == QLatin1String("i386"))
        return TOSArchitecture::arIntelX86;
    if (arch == QLatin1String("arm64"))
        return TOSArchitecture::arARM64;
    return TOSArchitecture::arARM32;
}

TOSPlatform CurrentOSPlatform()
{
#if defined(Q_OS_WIN)
    return TOSPlatform::pfWindows;
#elif defined(Q_OS_MACOS)
    return TOSPlatform::pfMacOS;
#else
    return TOSPlatform::pfLinux;
#endif
}

QString GetOSDescription()
{
    // Major, minor and build come from the kernel version ("6.1.0-18-amd64"):
    // it is the one version every desktop system reports the same way.
    const QStringList parts = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[^0-9]+")));
    auto part = [&](int i) { return i < parts.size() && !parts[i].isEmpty() ? parts[i].toInt() : 0; };
    const QString nl = QStringLiteral("\r\n");
    QString s = QSysInfo::prettyProductName();
    s += nl + QStringLiteral("Architecture: ") + GetOSArchitectureName(CurrentOSArchitecture());
    s += nl + QStringLiteral("Platform: ") + GetOSPlatformName(CurrentOSPlatform());
    s += nl + QStringLiteral("Build: ") + QString::number(part(2));
    s += nl + QStringLiteral("Major: ") + QString::number(part(0));
    s += nl + QStringLiteral("Minor: ") + QString::number(part(1));
    s += nl + QStringLiteral("Name: ") + QSysInfo::productType();
    s += nl + QStringLiteral("Service Pack - Major: 0");
    s += nl + QStringLiteral("Service Pack - Minor: 0");
    s += nl;
    return s;
}

QSizeF GetDefaultDialogSize()
{
    return QSizeF(500, 200);
}
