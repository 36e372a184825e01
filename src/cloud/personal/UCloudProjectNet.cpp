/*
 * Turns the revision history of a personal cloud project into numbered records and writes one
 * chosen revision into a project file. A list request goes out through CloudRequests::Revisions,
 * and its JSON passes through ReadRevisionsReply, which reads the times with XSDateTimeToUTC; the
 * client keeps the list and the outcome before handing both to the callback. A download checks the
 * address first, takes the bytes into memory and leaves the file work to
 * CloudSync::WriteDownloadedProject. Both paths report their end through a TNetCallBackInfo.
 */
#include "UCloudProjectNet.h"

#include "UCloudProtocol.h"

#include <document/UZorvProjectFile.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>

#include <QJsonArray>
#include <QRegularExpression>

QDateTime XSDateTimeToUTC(const QString &AText)
{
    const QString text = AText.trimmed();
    static const QRegularExpression form(
        QStringLiteral(R"(^-?\d{4,}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})?$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    // Qt reads at most milliseconds: longer fractions are cut to three digits.
    QString fraction = m.captured(1);
    // The captured fraction keeps its dot, so four characters are the dot and three digits:
    // ".123456" becomes ".123".
    if (fraction.size() > 4)
        fraction.truncate(4);
    const QString zone = m.captured(2);
    // Date and time are read apart and as UTC, so no local clock change can move them.
    const qsizetype tee = text.indexOf(QLatin1Char('T'));
    QDate date = QDate::fromString(text.left(tee), Qt::ISODate);
    QString clock = text.mid(tee + 1, 8);
    // The schema's 24:00:00 is the next day's midnight; no other time of hour 24 exists.
    if (clock.startsWith(QLatin1String("24"))) {
        // An absent fraction passes, as does one of zeros: "24:00:00.000" is accepted,
        // "24:00:00.5" is not.
        if (clock != QLatin1String("24:00:00") || fraction.mid(1).count(QLatin1Char('0')) != fraction.mid(1).size())
            return {};
        clock = QStringLiteral("00:00:00");
        fraction.clear();
        date = date.addDays(1);
    }
    const QTime time = QTime::fromString(clock + fraction, Qt::ISODateWithMs);
    if (!date.isValid() || !time.isValid())
        return {};
    QDateTime t(date, time, Qt::UTC);
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int hours = zone.mid(1, 2).toInt(), minutes = zone.mid(4, 2).toInt();
        if (hours > 14 || minutes > 59)
            return {};
        // The offset is taken away to reach UTC: 12:00:00+02:00 adds -7200 seconds and gives
        // 10:00, while 12:00:00-02:00 gives 14:00.
        t = t.addSecs(-sign * (hours * 3600 + minutes * 60));
    }
    return t.toUTC();
}

QList<CloudRevisions::TCloudProjectInfo> ReadRevisionsReply(const QJsonObject &AReply, TNetCallBackInfo *AInfo)
{
    TNetCallBackInfo info;
    const QJsonValue code = AReply.value(QStringLiteral("code"));
    // A reply without a numeric code is no answer of the service.
    info.Code = code.isDouble() ? code.toInt(1) : (code.isString() ? code.toString().toInt() : 1);
    if (code.isString() && code.toString().trimmed() != QLatin1String("0") && info.Code == 0)
        info.Code = 1;
    info.ServerMessage = AReply.value(QStringLiteral("message")).toString();
    QList<CloudRevisions::TCloudProjectInfo> list;
    if (info.Code == 0) {
        const QJsonArray revisions = AReply.value(QStringLiteral("revisions")).toArray();
        for (auto i = revisions.size() - 1; i >= 0; --i) {
            if (!revisions.at(i).isObject())
                continue;
            const QJsonObject item = revisions.at(i).toObject();
            CloudRevisions::TCloudProjectInfo r;
            // Counted from the records kept, not from the array position, so a skipped element
            // leaves no gap: of three elements with a broken middle one, the last becomes 1 and
            // the first becomes 2.
            r.Version = int(list.size()) + 1;
            r.SyncTime = XSDateTimeToUTC(item.value(QStringLiteral("AddTime")).toString());
            r.Comments = item.value(QStringLiteral("Message")).toString();
            r.DownloadURL = item.value(QStringLiteral("URL")).toString();
            list.append(r);
        }
    }
    if (AInfo)
        *AInfo = info;
    return list;
}

void TCloudProjectNet::GetProjectInfoList(QObject *AOwner, const QString &AProjectName, TListProc AProc)
{
    // Emptied before the request goes out, so the list of an earlier project does not stand here
    // while the answer is awaited.
    FCloudProjectList.clear();
    CloudRequests::Revisions(AOwner, AProjectName, [this, AProc](const QJsonObject &AReply) {
        FCloudProjectList = ReadRevisionsReply(AReply, &FCallBackInfo);
        if (AProc)
            AProc(FCloudProjectList, FCallBackInfo);
    });
}

void TCloudProjectNet::DownloadProject(QObject *AOwner, const QString &AProjectID, std::function<void(int)> AProgress,
                                       TResultProc AResult, const QString &AFileName, const QString &AURL)
{
    FDownloadFileName = AFileName;
    // The one way to the caller's callback. It holds copies of the ID and the callback, because
    // the download lambdas call it after this method has returned. A failure without its own text
    // gets the general hint.
    const auto result = [AProjectID, AResult](bool AOk, const QString &AMessage = QString()) {
        TNetCallBackInfo info;
        info.ProjectID = AProjectID;
        info.Code = AOk ? 0 : 1;
        if (!AOk)
            info.ServerMessage = AMessage.isEmpty() ? MessageTable[msgCloudProjectDownloadFailedHint] : AMessage;
        if (AResult)
            AResult(info);
    };
    // Refused before a request is made, so here the callback runs before DownloadProject returns.
    if (!IsWebAddress(AURL)) {
        result(false);
        return;
    }
    CloudRequests::DownloadBytes(
        AOwner, AURL, AProgress,
        [result, AFileName](const QByteArray &AData) {
            try {
                // Written whole or not at all, only when it is a project, never over a project
                // open for editing, and a project it replaces stays in the backups.
                CloudSync::WriteDownloadedProject(AFileName, AData);
            } catch (const ECloudSyncError &e) {
                // This exception carries a text meant for the user, such as the project being
                // open, so it is passed on; other exceptions get the general hint.
                result(false, e.Message());
                return;
            } catch (const std::exception &) {
                result(false);
                return;
            }
            result(true);
        },
        [result](const QString &) { result(false); });
}
