#include "HalvikFileReader.h"

#include "HalvikError.h"
#include "HalvikMemIniFile.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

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
    if (AData.startsWith("\xEF\xBB\xBF") || AData.startsWith("\xFF\xFE") || AData.startsWith("\xFE\xFF")) {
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
