#pragma once

#include "CloudTestSupport.h"

#include <cloud/personal/UCloudProtocol.h>
#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>

namespace cloudtest {

using TEntryList = QList<QPair<QString, QByteArray>>;

/** A container of the given entries in order; stored entries when AStored. */
inline QByteArray MakeContainer(const TEntryList &AEntries, bool AStored = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    for (const auto &e : AEntries)
        zip.Add(e.second, e.first, AStored ? zcStored : zcDeflate);
    zip.Close();
    return buffer.data();
}

/** The entries of a container, in order. */
inline TEntryList ReadContainer(const QByteArray &AData)
{
    QByteArray copy = AData;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    TEntryList list;
    for (int i = 0; i < zip.FileCount(); ++i) {
        QByteArray bytes;
        zip.Read(i, bytes);
        list.append({zip.GetFileName(i), bytes});
    }
    return list;
}

inline QByteArray ReadFile(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFile(const QString &AName, const QByteArray &AData)
{
    QFile f(AName);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

/** Gives every entry stored under the name a compression method nobody knows, so
 *  reading or copying it fails. */
inline QByteArray SpoilMethod(QByteArray AContainer, const QByteArray &AName)
{
    for (const QByteArray sig : {QByteArrayLiteral("PK\x03\x04"), QByteArrayLiteral("PK\x01\x02")}) {
        const int methodAt = sig.at(2) == 3 ? 8 : 10;
        const int nameAt = sig.at(2) == 3 ? 30 : 46;
        for (qsizetype at = AContainer.indexOf(sig); at >= 0; at = AContainer.indexOf(sig, at + 4))
            if (AContainer.mid(at + nameAt, AName.size()) == AName)
                AContainer[at + methodAt] = char(99);
    }
    return AContainer;
}

/** Breaks the checksum of every entry stored under the name, in both its records. */
inline QByteArray SpoilCrc(QByteArray AContainer, const QByteArray &AName)
{
    for (const QByteArray sig : {QByteArrayLiteral("PK\x03\x04"), QByteArrayLiteral("PK\x01\x02")}) {
        const int crcAt = sig.at(2) == 3 ? 14 : 16;
        const int nameAt = sig.at(2) == 3 ? 30 : 46;
        for (qsizetype at = AContainer.indexOf(sig); at >= 0; at = AContainer.indexOf(sig, at + 4))
            if (AContainer.mid(at + nameAt, AName.size()) == AName)
                AContainer[at + crcAt] = char(AContainer[at + crcAt] ^ 0x5A);
    }
    return AContainer;
}

/** The (module, text) reports of a format routine. */
struct TReports {
    QList<QPair<QString, QString>> List;
    TCloudReport Sink()
    {
        return [this](const QString &AModule, const QString &AText) { List.append({AModule, AText}); };
    }
};

} // namespace cloudtest
