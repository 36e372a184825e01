/*
 * Packs a project together with a viewer into one zip file and, in a program that carries such a
 * package, finds it again at start-up. For Linux the program, the icon archive, the project and a
 * trailer of lengths are joined into one stream that is compressed into the target; restoring
 * reads the trailer at the end of the program and works out where the parts lie. For the Mac the
 * project is added to a ready template and later used in place. TZorvExportAppResource settles the
 * program and template paths and holds one worker for each platform. The packing order and the
 * restoring offsets must change together.
 */
#include "UExportAppResource.h"

#include <document/UEnterpriseFileManager.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Copy step of 1 << 20 = 1,048,576 bytes, which bounds what CopyStream holds in memory at a time.
constexpr qint64 kPiece = 1 << 20;

// Restore accepts just these two extensions, so a further one would have to be added there too.
QString ProjectExtension()
{
    return CurrentProjectType == ptTeamProject ? QStringLiteral("zvt") : QStringLiteral("zv");
}

/** The name the package files carry: the project's when it is a safe file name. */
QString PackageName(TProjectManager *APm)
{
    const QString name = APm->Name();
    return IsSafeFileNamePart(name) ? name : QStringLiteral("demo");
}

// The whole-project export reads the file on disk, so pending changes are saved first. A project
// without a file name, a file that is gone or a failed save stops the export; saving is tried only
// after the other checks pass and when CanSave() allows it.
void CheckSaved(TProjectManager *APm, const TExportAppParams &AParams)
{
    Q_ASSERT(APm && !AParams.SavePath.isEmpty());
    if (!APm || AParams.SavePath.isEmpty() || APm->FileName().isEmpty() || !QFileInfo::exists(APm->FileName()) ||
        (APm->CanSave() && !APm->Save()))
        throw EIngoreInfoError(MessageTable[msgExportAppBeforeSave]);
}

/** The project's file, or the selected pages written as a fragment into AScratch. */
QString ProjectSource(TProjectManager *APm, const TExportAppParams &AParams, const QString &AScratch)
{
    if (!AParams.IsExportSelected)
        return APm->FileName();
    if (IProjectDisplay *display = APm->Display())
        display->RefreshSelectedPages();
    // The fragment lies in AScratch, so the caller must keep that folder until the file has been
    // read. The whole-project branch above returns the user's own file instead, which must not be
    // changed or removed.
    const QString file = QDir(AScratch).filePath(PackageName(APm) + u'.' + ProjectExtension());
    TProjectFragment(APm).ExportFragmentThrowError(file);
    return file;
}

void CopyStream(QIODevice &AFrom, QIODevice &ATo, qint64 ALength, const QString &AWhat)
{
    QByteArray piece;
    while (ALength > 0) {
        piece = AFrom.read(std::min(ALength, kPiece));
        if (piece.isEmpty() || ATo.write(piece) != piece.size())
            throw EHalvikError(QStringLiteral("Cannot copy %1.").arg(AWhat));
        ALength -= piece.size();
    }
}

QString SaveFileError(const QString &APath)
{
    return MessageTable[msgExportAppSaveFileError] + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(APath);
}

/** A fresh run folder below the preview folder. */
QString NewRunFolder(bool ACreate)
{
    QString dir;
    do
        dir = QDir(GetPreviewDir()).filePath(RandomString(10));
    while (QFileInfo::exists(dir));
    // With ACreate false only an unused path is returned and nothing is made on disk. An empty
    // result therefore means that creating the folder failed.
    if (ACreate && !QDir().mkpath(dir))
        return QString();
    return dir;
}

/**
 * The bytes of the package's one entry read straight from where its parts lie
 * (the program, the icon archive, the project) with the small parts in memory
 * between them: the entry is deflated as it is read, and no part is copied or
 * held whole first. A part that shrinks while it is read ends the read short,
 * which fails the package.
 */
class TPackageParts : public QIODevice
{
public:
    // Closes while the parts and the overrides of this class still exist.
    ~TPackageParts() override { close(); }

    /** Adds a file; returns its size. */
    qint64 AddFile(const QString &AFileName)
    {
        auto file = std::make_unique<QFile>(AFileName);
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EHalvikError(QStringLiteral("Cannot open %1: %2").arg(AFileName, file->errorString()));
        // The size is fixed now and also goes into the trailer, so the file must not change before
        // the stream has been read. With a program of 1000 bytes and then an archive of 200, the
        // second part has Start 1000 and FSize becomes 1200.
        const qint64 size = file->size();
        FParts.push_back({std::move(file), QByteArray(), FSize, size});
        FSize += size;
        return size;
    }
    /** Adds bytes; returns their count. */
    qint64 AddBytes(const QByteArray &ABytes)
    {
        FParts.push_back({nullptr, ABytes, FSize, ABytes.size()});
        FSize += ABytes.size();
        return ABytes.size();
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }
    // Resetting FCurrent makes the next read search from the first part again; without it a seek
    // backwards would stay on a part that begins after the new position. The base call keeps
    // QIODevice's own position in step with FPos.
    bool seek(qint64 APos) override
    {
        if (APos < 0 || APos > FSize || !QIODevice::seek(APos))
            return false;
        FPos = APos;
        FCurrent = 0;
        return true;
    }

protected:
    // Fills the buffer across part borders. A failure after some bytes reports those bytes first;
    // -1 is returned only when nothing was read in this call.
    qint64 readData(char *AData, qint64 AMax) override
    {
        qint64 done = 0;
        while (done < AMax && FPos < FSize) {
            // Also passes over empty parts: with lengths 10, 0 and 5, position 10 lies past the
            // first two, so reading goes on at offset 0 of the third.
            while (FCurrent < FParts.size() && FPos >= FParts[FCurrent].Start + FParts[FCurrent].Length)
                ++FCurrent;
            if (FCurrent >= FParts.size())
                break;
            TPart &part = FParts[FCurrent];
            const qint64 at = FPos - part.Start;
            const qint64 want = std::min(AMax - done, part.Length - at);
            qint64 got;
            if (part.File) {
                if (part.File->pos() != at && !part.File->seek(at))
                    return done > 0 ? done : -1;
                got = part.File->read(AData + done, want);
            } else {
                std::memcpy(AData + done, part.Bytes.constData() + at, size_t(want));
                got = want;
            }
            if (got <= 0)
                return done > 0 ? done : -1;
            done += got;
            FPos += got;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct TPart
    {
        std::unique_ptr<QFile> File;
        QByteArray Bytes;
        qint64 Start = 0;
        qint64 Length = 0;
    };
    std::vector<TPart> FParts;
    size_t FCurrent = 0;
    qint64 FSize = 0;
    qint64 FPos = 0;
};

class TLinuxAppResource : public IExportAppResource
{
public:
    explicit TLinuxAppResource(QString AProgram) : FProgram(std::move(AProgram)) {}

    // The inputs are checked and opened before the target folder is made, so a missing program or
    // icon folder leaves the target untouched.
    QString PackSource(TProjectManager *APm, const TExportAppParams &AParams) override
    {
        CheckSaved(APm, AParams);
        if (!QFileInfo(FProgram).isFile())
            throw EHalvikError(MessageTable[msgExportAppTemplateFileMissing]);
        if (!QFileInfo(GetIconsDir()).isDir())
            throw EHalvikError(MessageTable[msgAssetIconDirectoryNotExist]);
        QDir().mkpath(GetAppTempDir());
        // Removed with its contents when this method ends, by return or by exception. It is
        // declared before entry, so the parts that hold its files open are closed first.
        QTemporaryDir scratch(QDir(GetAppTempDir()).filePath(QStringLiteral("package-XXXXXX")));
        if (!scratch.isValid())
            throw EHalvikError(QStringLiteral("Cannot create a temporary folder: %1").arg(scratch.errorString()));
        const QString source = ProjectSource(APm, AParams, scratch.path());
        // The icon files go in stored: the package's one entry deflates them, once.
        const QString icons = scratch.filePath(QStringLiteral("__icon_lib_.zip"));
        TZipFileEx::ZipDirectoryContents(icons, GetIconsDir(), zcStored);
        if (!QFileInfo::exists(icons))
            throw EHalvikError(QStringLiteral("zip icon lib error."));

        const QString name = PackageName(APm);
        TPackageParts entry;
        // The first five slots are the part lengths in the order in which Restore reads them.
        // Parts of 1000, 200, 4, 2 and 300 bytes make 1506, and the 48 bytes of the trailer bring
        // the entry to 1554.
        std::array<qint64, 6> trailer{};
        trailer[0] = entry.AddFile(FProgram);
        trailer[1] = entry.AddFile(icons);
        trailer[2] = entry.AddBytes(APm->Name().toUtf8());
        trailer[3] = entry.AddBytes(ProjectExtension().toUtf8());
        trailer[4] = entry.AddFile(source);
        trailer[5] = TZorvExportAppResource::PackageMark;
        QByteArray tail;
        for (qint64 v : trailer) {
            const qint64 le = qToLittleEndian(v);
            tail.append(reinterpret_cast<const char *>(&le), sizeof le);
        }
        // Has to be the last part: GetIsPreview and Restore find the trailer by counting back from
        // the end of the file.
        entry.AddBytes(tail);
        if (!entry.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EHalvikError(QStringLiteral("Cannot read the parts of the package."));

        if (!QDir().mkpath(AParams.SavePath))
            throw EIngoreInfoError(SaveFileError(AParams.SavePath));
        const QString target = QDir(AParams.SavePath).filePath(name + QStringLiteral("-Linux.zip"));
        // An existing package stays in place until commit(); leaving earlier through an exception
        // discards the new data.
        QSaveFile save(target);
        if (!save.open(QIODevice::WriteOnly))
            throw EIngoreInfoError(SaveFileError(target));
        {
            TZipFileEx zip;
            zip.SetUTF8Support(true);
            zip.Open(&save, zmWrite);
            // Mode 0755 lets the unpacked program be started. The archive is closed before the
            // commit, because a zip's directory is written at its end.
            zip.AddWithUnixMode(&entry, name, 0755);
            zip.Close();
        }
        if (!save.commit())
            throw EIngoreInfoError(SaveFileError(target));
        return target;
    }

    // Reads only the last 8 bytes, the trailer's sixth value, and so says nothing about the
    // lengths; Restore checks those. A file that is shorter or cannot be opened counts as carrying
    // no package.
    bool GetIsPreview() override
    {
        QFile f(FProgram);
        if (!f.open(QIODevice::ReadOnly) || f.size() < 8 || !f.seek(f.size() - 8))
            return false;
        const QByteArray last = f.read(8);
        return last.size() == 8 && qFromLittleEndian<qint64>(last.constData()) == TZorvExportAppResource::PackageMark;
    }

    // Restore fills AParams step by step, so when it throws, Reject can find the run folder there
    // and empty it. The caller then gets cleared values, just as when the program carries no
    // package.
    void ResotreSource(TAppRestoreParams &AParams) override
    {
        AParams = TAppRestoreParams();
        try {
            if (!GetIsPreview())
                return;
            Restore(AParams);
        } catch (const std::exception &e) {
            Reject(AParams, QString::fromUtf8(e.what()));
        } catch (...) {
            Reject(AParams, QStringLiteral("unknown error"));
        }
    }

private:
    void Reject(TAppRestoreParams &AParams, const QString &AWhy)
    {
        WriteLog(QStringLiteral("The viewer package of %1 is not used: %2").arg(FProgram, AWhy));
        if (!AParams.PreviewDir.isEmpty()) {
            // The run folder stays (start-up removes it at exit); nothing inside it does.
            QDir dir(AParams.PreviewDir);
            // Hidden and System bring in dot files and broken links too. A link to a folder is
            // removed as a link, so nothing behind it is deleted.
            for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                         QDir::System)) {
                if (fi.isDir() && !fi.isSymLink())
                    QDir(fi.absoluteFilePath()).removeRecursively();
                else
                    QFile::remove(fi.absoluteFilePath());
            }
        }
        AParams = TAppRestoreParams();
    }

    // The checks of the trailer, the name and the extension come before the run folder is created,
    // so a package refused by them leaves nothing on disk.
    void Restore(TAppRestoreParams &AParams)
    {
        QFile f(FProgram);
        if (!f.open(QIODevice::ReadOnly))
            throw EHalvikError(f.errorString());
        const qint64 size = f.size();
        if (size < TZorvExportAppResource::TrailerSize || !f.seek(size - TZorvExportAppResource::TrailerSize))
            throw EHalvikError(QStringLiteral("the file is too short"));
        const QByteArray t = f.read(TZorvExportAppResource::TrailerSize);
        if (t.size() != TZorvExportAppResource::TrailerSize)
            throw EHalvikError(QStringLiteral("the trailer cannot be read"));
        qint64 v[5];
        for (int i = 0; i < 5; ++i)
            v[i] = qFromLittleEndian<qint64>(t.constData() + 8 * i);
        // With E 1000, I 200, N 4, X 2 and P 300 the name begins at 1200, the extension at 1204
        // and the project at 1206, and the file must be 1506 + 48 = 1554 bytes long.
        const qint64 E = v[0], I = v[1], N = v[2], X = v[3], P = v[4];
        // Each length is checked before the sum, so the sum cannot overflow.
        const qint64 room = size - TZorvExportAppResource::TrailerSize;
        for (qint64 len : v)
            if (len < 0 || len > room)
                throw EHalvikError(QStringLiteral("a length lies outside the file"));
        // The limits on N and X also keep the two reads into memory below small.
        if (N > TZorvExportAppResource::MaxNameBytes || X > 8 || E + I + N + X + P != room)
            throw EHalvikError(QStringLiteral("the lengths do not add up to the file size"));
        f.seek(E + I);
        const QString name = QString::fromUtf8(f.read(N));
        const QString ext = QString::fromUtf8(f.read(X));
        if (ext != u"zv" && ext != u"zvt")
            throw EHalvikError(QStringLiteral("unknown project extension"));
        if (!IsSafeFileNamePart(name))
            throw EHalvikError(QStringLiteral("the project name cannot name a file"));

        // Stored in AParams at once, so that Reject can empty the folder if a later step throws.
        AParams.PreviewDir = NewRunFolder(true);
        if (AParams.PreviewDir.isEmpty())
            throw EHalvikError(QStringLiteral("cannot create the run folder"));
        const QDir run(AParams.PreviewDir);
        // The icons: copied out, then unpacked by the archive's own checked extraction.
        const QString iconZip = run.filePath(QStringLiteral("__icon_lib_.zip"));
        {
            // The enclosing block closes the file, and so flushes it, before the archive is opened
            // by its name.
            QFile out(iconZip);
            if (!out.open(QIODevice::WriteOnly))
                throw EHalvikError(out.errorString());
            f.seek(E);
            CopyStream(f, out, I, QStringLiteral("the icon libraries"));
        }
        {
            TZipFileEx zip;
            zip.Open(iconZip, zmRead);
            for (int i = 0; i < zip.FileCount(); ++i)
                zip.Extract(i, run.filePath(QStringLiteral("icons")), true);
            zip.Close();
        }
        QFile::remove(iconZip);
        // This is the base folder: the libraries themselves were unpacked one level down, in
        // icons.
        AParams.IconLibPath = AParams.PreviewDir;
        const QString project = run.filePath(name + u'.' + ext);
        {
            QFile out(project);
            if (!out.open(QIODevice::WriteOnly))
                throw EHalvikError(out.errorString());
            f.seek(E + I + N + X);
            CopyStream(f, out, P, QStringLiteral("the project"));
        }
        // Set last, so a project path is present only when the copy went through.
        AParams.ProjectPath = project;
    }

    QString FProgram;
};

class TMacAppResource : public IExportAppResource
{
public:
    explicit TMacAppResource(QString ATemplate) : FTemplate(std::move(ATemplate)) {}

    QString PackSource(TProjectManager *APm, const TExportAppParams &AParams) override
    {
        CheckSaved(APm, AParams);
        const QString &templ = FTemplate;
        if (!QFileInfo(templ).isFile())
            throw EHalvikError(MessageTable[msgExportAppTemplateFileMissing]);
        QDir().mkpath(GetAppTempDir());
        QTemporaryDir scratch(QDir(GetAppTempDir()).filePath(QStringLiteral("package-XXXXXX")));
        QFile source(ProjectSource(APm, AParams, scratch.path()));
        if (!source.open(QIODevice::ReadOnly))
            throw EHalvikError(source.errorString());
        const QByteArray project = source.readAll();
        if (!QDir().mkpath(AParams.SavePath))
            throw EIngoreInfoError(SaveFileError(AParams.SavePath));
        const QString target = QDir(AParams.SavePath).filePath(PackageName(APm) + QStringLiteral("-Mac.zip"));
        QFile in(templ);
        if (!in.open(QIODevice::ReadOnly))
            throw EHalvikError(MessageTable[msgExportAppTemplateFileMissing]);
        // The template and the project are small: the package is made in memory.
        QBuffer package;
        package.setData(in.readAll());
        package.open(QIODevice::ReadWrite);
        {
            // Closing the archive inside this block puts its directory into the buffer before the
            // bytes are saved.
            TZipFileEx zip;
            zip.Open(&package, zmReadWrite);
            zip.Add(project, QLatin1String(TZorvExportAppResource::MacProjectEntry));
            zip.Close();
        }
        QSaveFile save(target);
        // The steps run from left to right and stop at the first failure; without commit() a file
        // already at the target stays as it was.
        if (!save.open(QIODevice::WriteOnly) || save.write(package.data()) != package.data().size() || !save.commit())
            throw EIngoreInfoError(SaveFileError(target));
        return target;
    }

    bool GetIsPreview() override { return QFileInfo(ProjectFile()).isFile(); }

    // Nothing is unpacked: the project is used where it lies. The run folder is only given a free
    // name here, not created.
    void ResotreSource(TAppRestoreParams &AParams) override
    {
        AParams = TAppRestoreParams();
        if (!GetIsPreview())
            return;
        AParams.PreviewDir = NewRunFolder(false);
        AParams.ProjectPath = ProjectFile();
        AParams.IconLibPath = GetIconsDir();
    }

private:
    static QString ProjectFile() { return QDir(GetAppDir()).filePath(QStringLiteral("preview/demo.zv")); }

    QString FTemplate;
};

} // namespace

namespace {

QString &DefaultProgramFile()
{
    // A function-local static is built at its first use, so it does not depend on the order in
    // which source files are initialised.
    static QString file;
    return file;
}

} // namespace

// Returning the old value lets a caller put it back later. Objects constructed before the call
// keep the path they copied.
QString TZorvExportAppResource::SetDefaultProgramFile(const QString &AFile)
{
    return std::exchange(DefaultProgramFile(), AFile);
}

// FProgramFile is declared first in the class and is therefore set before FLinux reads it; keep
// that order. The program is the argument, else the default set earlier, else the running
// executable.
TZorvExportAppResource::TZorvExportAppResource(const QString &AProgramFile, const QString &AMacTemplate)
    : FProgramFile(!AProgramFile.isEmpty()          ? AProgramFile
                   : !DefaultProgramFile().isEmpty() ? DefaultProgramFile()
                                                     : QCoreApplication::applicationFilePath()),
      FLinux(std::make_shared<TLinuxAppResource>(FProgramFile)),
      FMac(std::make_shared<TMacAppResource>(AMacTemplate.isEmpty() ? GetMacTemplatePath() : AMacTemplate))
{
}

// Asks about the standard template only; a template passed to the constructor has no influence.
bool TZorvExportAppResource::HasMacTemplate()
{
    return QFileInfo(GetMacTemplatePath()).isFile();
}

QString TZorvExportAppResource::GetMacTemplatePath()
{
    return QDir(GetDatDir()).filePath(QStringLiteral("MacApp.zip"));
}

QString TZorvExportAppResource::PackageName(TProjectManager *AProjectManager)
{
    // The leading :: is needed: without it the name would mean this member, and the call would
    // recurse without end.
    return ::PackageName(AProjectManager);
}
