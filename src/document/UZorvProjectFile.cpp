#include <document/UZorvProjectFile.h>

#include <document/ZipFileEx.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvOwnFiles.h>

#include <QBuffer>
#include <QFile>

#include <cerrno>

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
    // The archive is read where it lies: the check needs its directory, not its pages.
    QFile F(APath);
    if (!F.exists() || !F.open(QIODevice::ReadOnly))
        return false;
    return ValidateProjectFileFormat(&F);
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

void WriteProjectFileSafely(const QString &APath, const QByteArray &AContainer, const TProjectWriteProgress &AProgress)
{
    {
        QByteArray Copy = AContainer;
        QBuffer B(&Copy);
        B.open(QIODevice::ReadOnly);
        if (!ValidateProjectFileFormat(&B))
            throw EDetailedError(MessageTable[msgProjectSaveError],
                                 QStringLiteral("The project container is damaged; nothing was written: ") + APath);
    }
    try {
        ForceFileDirectory(APath);
    } catch (const EDirPathError &) {
        // A folder that cannot be made (a file in its place, a place that refuses it) is
        // left to the open below: it meets the same cause and has the system's number for it.
    }
    // Through a temporary of our own beside the project, which takes its place at the end:
    // a failure, or a process killed on the way, leaves the old file as it was.
    try {
        ZvReplaceFile(APath, AContainer, AProgress);
    } catch (const EZvFileWriteError &E) {
        throw EProjectFileWriteError(E.Message(), E.Errno ? GetFileErrorKind(E.Errno) : int(fekOther), APath, E.Errno);
    }
}
