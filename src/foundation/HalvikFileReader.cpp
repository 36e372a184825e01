#include "HalvikFileReader.h"

#include "HalvikError.h"
#include "HalvikMemIniFile.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>
#include <QSysInfo>

namespace {

/** UTF-16 in the machine's own byte order, aligned and in whole units: such bytes are
 *  already the text the decoder would give (it passes lone surrogate halves through too),
 *  so they are read where they lie instead of decoded into a copy (the built-in language
 *  tables are such bytes). */
bool IsInPlaceUtf16(const QByteArray &AData)
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || !AData.startsWith("\xFF\xFE") || AData.size() % 2 != 0)
        return false;
    const char *first = AData.constData() + 2;
    if (reinterpret_cast<quintptr>(first) % alignof(char16_t) != 0)
        return false;
    const QStringView text(reinterpret_cast<const QChar *>(first), (AData.size() - 2) / 2);
    return !text.startsWith(QChar(0xFEFF)); // the decoder drops a second mark
}

} // namespace

void TPropertyFileReader::LoadFromFile(const QString &AFilename)
{
    QFile f(AFilename);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileNotFoundError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFilename, f.errorString()));
    LoadFromStream(f);
}

void TPropertyFileReader::LoadFromStream(QIODevice &AStream)
{
    LoadFromBytes(AStream.readAll());
}

void TPropertyFileReader::LoadFromBytes(const QByteArray &AData)
{
    QString text;
    if (IsInPlaceUtf16(AData)) {
        // The bytes outlive the reading: the lines below are copies.
        text = QString::fromRawData(reinterpret_cast<const QChar *>(AData.constData() + 2), (AData.size() - 2) / 2);
    } else if (AData.startsWith("\xEF\xBB\xBF") || AData.startsWith("\xFF\xFE") || AData.startsWith("\xFE\xFF")) {
        text = ZvDecodeText(AData);
    } else {
        QStringDecoder d(FDefaultEncoding);
        text = d(AData);
    }
    for (const QString &line : ZvSplitLines(text)) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = ZvTrimControl(line.left(eq));
        if (key.isEmpty())
            continue;
        if (!FHashMap.contains(key))
            FList.append(key);
        FHashMap.insert(key, ZvTrimControl(line.mid(eq + 1)));
    }
}

QString TPropertyFileReader::Names(int Index) const
{
    if (Index < 0 || Index >= FList.size())
        throw EHalvikError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FList[Index];
}

void TPropertyFileReader::SaveToFile(const QString &) const
{
    RaiseUnknownError();
}

void TPropertyFileReader::SaveToStream(QIODevice &) const
{
    RaiseUnknownError();
}
