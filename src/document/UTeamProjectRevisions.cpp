/*
 * Turns the service's lock list into lock marks on page nodes, names the work of a team project
 * that is not synced yet, and puts a downloaded project file in place of a local one. Parsing and
 * applying locks are separate steps, so a malformed answer can be refused before a node is
 * touched. Unsynced work is found either from the nodes of an open document or from the index
 * inside a file. Replacing a file goes through open check, backup and folder creation in that
 * order, and a failure at one of them throws before the new bytes are written.
 */
#include "UTeamProjectRevisions.h"

#include "UZorvAbstractDocument.h"
#include "UZorvBackup.h"
#include "UZorvDocument.h"
#include "UZorvProjectFile.h"
#include "UZorvProjectManager.h"
#include "ZipFileEx.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>

#include <pugixml.hpp>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <foundation/UMessageTable.h>

#include <QJsonArray>
#include <QJsonObject>

// ---- page locks ----------------------------------------------------------------------

bool ParseTeamPageLocks(const QJsonValue &ALocks, QList<TEnterprisePageLockInfo> &AList)
{
    // Cleared at once and filled only at the end from a local list, so on failure the caller holds
    // an empty list, not half of one.
    AList.clear();
    if (!ALocks.isArray())
        return false;
    QList<TEnterprisePageLockInfo> list;
    for (const QJsonValue &v : ALocks.toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue page = o.value(QStringLiteral("pageID"));
        const QJsonValue user = o.value(QStringLiteral("userID"));
        // One bad entry rejects the whole answer. Reading the members beforehand is harmless, as a
        // value that is no object yields an empty one.
        if (!v.isObject() || !page.isString() || page.toString().isEmpty() || !user.isDouble())
            return false;
        // The range first: converting a number beyond the integer's is undefined.
        const double id = user.toDouble();
        // Written as a negated range so that NaN fails too; the cast is reached only for values in
        // range. A fraction is refused by the second test: 7.5 becomes 7, which differs.
        if (!(id >= 0 && id <= 2147483647.0) || id != double(qint32(id)))
            return false;
        TEnterprisePageLockInfo info;
        info.PageID = page.toString();
        info.UserID = qint32(id);
        info.UserName = o.value(QStringLiteral("name")).toString();
        info.UserEmail = o.value(QStringLiteral("email")).toString();
        const QJsonValue time = o.value(QStringLiteral("lockTime"));
        // A missing, null or empty time is accepted and means that no lock time is known.
        if (!time.isUndefined() && !time.isNull() && !time.isString())
            return false;
        if (!time.toString().isEmpty()) {
            info.LockTime = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
            if (!info.LockTime.isValid())
                return false;
            // Stored in UTC whatever offset was sent: 10:00 at +02:00 becomes 08:00.
            info.LockTime = info.LockTime.toUTC();
        }
        list.append(info);
    }
    AList = list;
    return true;
}

QString TeamLockFailureText(const TEnterpriseCallBackInfo &AInfo, bool ATaking)
{
    // Tested before Code, because without an answer the code says nothing about what the service
    // replied.
    if (AInfo.NoAnswer)
        return MessageTable[ATaking ? msgTeamLockNoAnswer : msgTeamUnlockNoAnswer];
    if (AInfo.Code == 1)
        return MessageTable[ATaking ? msgTeamLockAnswerUnreadable : msgTeamUnlockAnswerUnreadable];
    // Every other code ends here, 0 included, so this is to be called for failures only.
    return FormatMsg(ATaking ? msgTeamLockRefused : msgTeamUnlockRefused, {AInfo.ServerMessage});
}

void ApplyTeamPageLocks(TZorvAbstractNode *AMain, const QList<TEnterprisePageLockInfo> &AList)
{
    if (!AMain)
        return;
    // Old marks go first; otherwise a page whose lock is no longer in the list would stay marked.
    for (TZorvAbstractNode *n : AMain->GetAllVisibleNodes(false))
        n->SetDefaultLockInfo(true);
    for (const TEnterprisePageLockInfo &lock : AList)
        if (TZorvAbstractNode *n = AMain->FindNodeByID(lock.PageID))
            n->SetLockEidtorInfo(lock);
}

// ---- unsynced work and downloaded files ------------------------------------------------

QStringList UnsyncedTeamWork(const TZorvAbstractDocument &ADocument)
{
    QStringList Titles;
    // A deletion counts as unsynced work like an edit. Titles are listed once, so two changed
    // pages with the same title give one entry.
    const auto Collect = [&Titles](const TZorvAbstractNode *ARoot, const TNodeDataTypes &ATypes) {
        if (!ARoot)
            return;
        for (const TZorvAbstractNode *N : ARoot->GetAllNodes(false, ATypes))
            if ((N->IsDataModified() || N->IsDeleted()) && !Titles.contains(N->Title()))
                Titles << N->Title();
    };
    Collect(ADocument.GetMainModule(), TNodeDataTypes{ndtPageData, ndtModuleData});
    Collect(ADocument.GetMasterModule(), TNodeDataTypes{ndtMasterPageData});
    return Titles;
}

QStringList UnsyncedTeamWorkOfFile(const QString &APath)
{
    // Read from the index alone: the flags of every node are there, and a file that would
    // not open as a project still names what it holds.
    try {
        QFile In(APath);
        if (!In.open(QIODevice::ReadOnly))
            return {};
        // The archive is read from memory, so the file is closed before parsing starts. Bytes and
        // B are declared before Zip and so outlive it.
        QByteArray Bytes = In.readAll();
        In.close();
        QBuffer B(&Bytes);
        B.open(QIODevice::ReadOnly);
        TZipFileEx Zip;
        Zip.Open(&B, zmRead);
        QByteArray Index;
        if (Zip.IndexOf(QString::fromLatin1(kMainIndexEntry)) < 0)
            return {};
        Zip.Read(QString::fromLatin1(kMainIndexEntry), Index);
        pugi::xml_document Xml;
        if (!XmlLoadFromBytes(Xml, Index))
            return {};
        const pugi::xml_node Root = Xml.document_element();
        // Without this element the file is not treated as a team project. The empty result is the
        // same as for an unreadable file or one with nothing unsynced.
        if (!Root.child("enterprise"))
            return {};
        QStringList Titles;
        // A lambda cannot name itself, so it receives itself as an argument to recurse. Parents
        // come before their children, and elements without a flag are still searched for flagged
        // ones below them.
        const auto Walk = [&Titles](pugi::xml_node AList, const auto &ASelf) -> void {
            for (pugi::xml_node E : AList.children()) {
                if (E.attribute("name") && (XmlGetAttrBool(E, "ismodified", false) || XmlGetAttrBool(E, "isdeleted", false))) {
                    const QString Title = XmlGetAttrStr(E, "name");
                    if (!Titles.contains(Title))
                        Titles << Title;
                }
                ASelf(E, ASelf);
            }
        };
        Walk(Root.child("pages"), Walk);
        // Masters are read as a flat list, one level deep.
        for (pugi::xml_node M : Root.child("masters").children("master"))
            if (XmlGetAttrBool(M, "ismodified", false) || XmlGetAttrBool(M, "isdeleted", false))
                if (const QString Title = XmlGetAttrStr(M, "name"); !Titles.contains(Title))
                    Titles << Title;
        return Titles;
    } catch (const std::exception &E) {
        // A damaged archive is logged and reported as holding no titles, so the caller needs no
        // handler for it.
        WriteLog(QStringLiteral("UnsyncedTeamWorkOfFile: ") + ExceptionMessage(E));
        return {};
    }
}

void WriteDownloadedTeamFile(const QString &ATarget, const QByteArray &ABytes, bool AOpenHere)
{
    const QString Name = QFileInfo(ATarget).fileName();
    // Another window or instance edits it: its next save would undo the download, or the
    // download would take what it holds.
    if (!AOpenHere && TProjectManager::IsProjectFileOpen(ATarget))
        throw EHalvikError(FormatMsg(msgProjectFileOpenNotReplaced, {Name}));
    // The download stops if the old file cannot be kept, since it may hold the only copy of
    // unsynced pages. The cause goes to the log, while the caller gets a message with the file
    // name.
    try {
        TBackupManager::KeepReplacedFile(ATarget, bmNormal);
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("WriteDownloadedTeamFile: ") + ExceptionMessage(E));
        throw EHalvikError(FormatMsg(msgProjectReplacedFileNotKept, {Name}));
    }
    if (!QDir().mkpath(QFileInfo(ATarget).absolutePath()))
        throw EHalvikError(MessageTable[msgRequestFileDownloadError]);
    // Reached only when the backup step has succeeded and the target folder exists.
    WriteProjectFileSafely(ATarget, ABytes);
}
