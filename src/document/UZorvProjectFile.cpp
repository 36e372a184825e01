#include <document/UZorvProjectFile.h>

#include <document/ZipFileEx.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <pugixml.hpp>

namespace {
const QString IndexEntry = QStringLiteral("Main.zvk");

/** Opens the archive held in the stream for a check; anything unreadable fails it. */
template <typename F>
bool CheckArchive(QIODevice *AStream, F &&ACheck)
{
    if (!AStream)
        return false;
    try {
        AStream->seek(0);
        TZipFileEx Zip;
        Zip.Open(AStream, zmRead);
        const bool Result = ACheck(Zip);
        Zip.Close();
        return Result;
    } catch (...) {
        return false;
    }
}
}

bool ValidateProjectFileFormat(TZipFileEx &AZipFile)
{
    try {
        return AZipFile.IndexOf(IndexEntry) >= 0;
    } catch (...) {
        return false;
    }
}

bool ValidateProjectFileFormat(QIODevice *AStream)
{
    return CheckArchive(AStream, [](TZipFileEx &Zip) { return ValidateProjectFileFormat(Zip); });
}

bool ValidateProjectFileFormat(const QString &APath)
{
    QFile F(APath);
    if (!F.exists() || !F.open(QIODevice::ReadOnly))
        return false;
    QByteArray Bytes = F.readAll();
    QBuffer B(&Bytes);
    B.open(QIODevice::ReadOnly);
    return ValidateProjectFileFormat(&B);
}

bool ValidateEnterpriseFileFormat(TZipFileEx &AZipFile)
{
    if (!ValidateProjectFileFormat(AZipFile))
        return false;
    try {
        QByteArray Index;
        AZipFile.Read(IndexEntry, Index);
        pugi::xml_document Doc;
        if (!XmlLoadFromBytes(Doc, Index))
            return false;
        return static_cast<bool>(Doc.document_element().child("enterprise"));
    } catch (...) {
        return false;
    }
}

bool ValidateEnterpriseFileFormat(QIODevice *AStream)
{
    return CheckArchive(AStream, [](TZipFileEx &Zip) { return ValidateEnterpriseFileFormat(Zip); });
}

void WriteProjectFileSafely(const QString &APath, const QByteArray &AContainer)
{
    {
        QByteArray Copy = AContainer;
        QBuffer B(&Copy);
        B.open(QIODevice::ReadOnly);
        if (!ValidateProjectFileFormat(&B))
            throw EHalvikError(QStringLiteral("The project container is damaged; nothing was written: ") + APath);
    }
    ForceFileDirectory(APath);
    QSaveFile F(APath);
    if (!F.open(QIODevice::WriteOnly))
        throw EHalvikError(F.errorString() + QLatin1Char(' ') + APath);
    if (F.write(AContainer) != AContainer.size()) {
        const QString Error = F.errorString();
        F.cancelWriting();
        throw EHalvikError(Error + QLatin1Char(' ') + APath);
    }
    if (!F.commit())
        throw EHalvikError(F.errorString() + QLatin1Char(' ') + APath);
}
