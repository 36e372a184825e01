// The readers of small files and texts the program keeps or receives: a reply
// of the web service, the options of earlier versions, the state shared by
// running instances and the property entry of a backup.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <document/UZorvBackup.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvOptionCompatible.h>
#include <foundation/UZorvaneOptions.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

using namespace zvfuzz;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** The names in a folder, for checking that a reader wrote nowhere else. */
QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

int ZvFuzz_http_reply(const uint8_t *data, size_t size)
{
    SetUp();
    const QString text = QString::fromUtf8(Bytes(data, size));
    const TApiReply reply = ReadApiReply(text);
    // A success is a readable object whose code is 0; a failure always says why.
    Check(!reply.Success || (reply.Readable && reply.Code == 0), "a success is a readable reply of code 0");
    Check(reply.Success || reply.Readable || !reply.Message.isEmpty(), "an unreadable reply says why");
    if (reply.Readable) {
        // The object written out and read again is the same reply.
        const TApiReply again = ReadApiReply(QString::fromUtf8(QJsonDocument(reply.Object).toJson()));
        Check(again.Readable && again.Success == reply.Success && again.Code == reply.Code &&
                  again.Message == reply.Message,
              "a reply round-trips");
    }
    // The signature check of a signed call reads the same text; it raises on
    // text that is no JSON, which the request turns into a failure.
    try {
        TSignature().IsValidSignature(text);
    } catch (const std::exception &) {
    }
    return 0;
}

int ZvFuzz_old_options(const uint8_t *data, size_t size)
{
    SetUp();
    if (size < 1)
        return 0;
    // Bit 0 of the first byte: a current options file exists beside the old one.
    const QByteArray old = Bytes(data + 1, size - 1);
    const QString dataDir = GetAppDataDir();
    ForceDirectoriesEx(dataDir);
    const QString oldFile = GetOldOptionFileName(), newFile = GetOptionFileName();
    QFile::remove(newFile);
    WriteFile(oldFile, old);
    const QByteArray current = "{\n    \"version\": \"\"\n}\n";
    if (data[0] & 1)
        WriteFile(newFile, current);
    const QStringList scratchBefore = Entries(ScratchRoot());
    QStringList allowed = Entries(dataDir);
    // The converted file, and the secured store where an old proxy password goes.
    allowed << QFileInfo(newFile).fileName() << QFileInfo(GetConfigDir()).fileName();
    MigrateOldOptions();
    Check(ReadAll(oldFile) == old, "the old options file is only read");
    Check(Entries(ScratchRoot()) == scratchBefore, "the conversion writes nothing outside the data folder");
    for (const QString &name : Entries(dataDir))
        Check(allowed.contains(name), QStringLiteral("the conversion wrote only its own files, not ") + name);
    if (QFile::exists(newFile) && ReadAll(newFile) != current) {
        // What the conversion wrote loads as options.
        Check(LoadAppOptionFile(newFile) != nullptr, "converted options load");
    }
    QFile::remove(oldFile);
    QFile::remove(newFile);
    return 0;
}

int ZvFuzz_instances_state(const uint8_t *data, size_t size)
{
    SetUp();
    const QString dir = Scratch(QStringLiteral("instances"));
    const QByteArray input = Bytes(data, size);
    WriteFile(dir + QStringLiteral("/instances.xml"), input);
    const QString project = dir + QStringLiteral("/project.zv");
    const int port = TMultiInstanceManager::FallbackPort + 1;
    {
        TMultiInstanceManager manager(dir, false);
        manager.PortTest = [](int) { return false; };
        manager.CheckService();
        manager.GetProcessCount();
        manager.IsProjectOpened(project);
        manager.GetAvailablePort();
        manager.SetUsePort(port);
        manager.SetOpenProject(project);
    }
    const QByteArray after = ReadAll(dir + QStringLiteral("/instances.xml"));
    Check(after.size() <= TMultiInstanceManager::MaxStateBytes || after == input, "the state stays small");
    if (after != input) {
        // What was written holds this instance's changes for the next one to read.
        TMultiInstanceManager next(dir, false);
        Check(next.UsedPorts().contains(port), "a used port is kept");
        Check(next.IsProjectOpened(project), "an open project is kept");
    }
    const QStringList entries = Entries(ScratchRoot());
    Check(entries == QStringList{QStringLiteral("instances")} ||
              (entries.size() == 2 && entries.contains(QStringLiteral("instances"))),
          "the state is written in its own folder only");
    return 0;
}

int ZvFuzz_backup_property(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray input = Bytes(data, size);
    TBackupEntry entry(nullptr, QString());
    entry.ReadPropertyText(input);
    // What is written reads back the same.
    const QByteArray written = entry.PropertyText();
    TBackupEntry back(nullptr, QString());
    back.ReadPropertyText(written);
    Check(back.PropertyText() == written, "a property entry round-trips");

    // The same text as the entry of a backup file, read as the listing reads it.
    static TBackupManager manager;
    QBuffer container;
    container.open(QIODevice::ReadWrite);
    {
        TZipFileEx zip;
        zip.Open(&container, zmWrite);
        zip.Add(QByteArray("<index/>"), QStringLiteral("Main.zvk"), zcDeflate);
        zip.Close();
    }
    const QString file = Scratch(QStringLiteral("backup")) + QStringLiteral("/b.zbxbak");
    WriteFile(file, BuildBackupFileBytes(container.data(), input, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    std::unique_ptr<TBackupEntry> listed;
    try {
        listed = manager.ReadBackupFile(file);
    } catch (const EHalvikError &) {
    }
    if (listed) {
        Check(listed->ProjectName() == entry.ProjectName() && listed->ProjectID() == entry.ProjectID() &&
                  listed->ProjectPath() == entry.ProjectPath() && listed->BackupMode() == entry.BackupMode(),
              "a backup file's entry reads as its text");
    }
    return 0;
}
