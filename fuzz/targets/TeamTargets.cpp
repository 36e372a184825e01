// The team service's records as the client reads them: a project of the project list,
// a member of a contributors or contacts list, a revision of a revision list.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <cloud/UTeamRecords.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace zvfuzz;

namespace {

/** The objects a reply offers: the elements of its "payload" array or of a top-level
 *  array, and a top-level object itself. */
QList<QJsonObject> Objects(const QJsonDocument &ADoc)
{
    QList<QJsonObject> list;
    QJsonArray array = ADoc.array();
    if (ADoc.isObject()) {
        list.append(ADoc.object());
        array = ADoc.object().value(QLatin1String("payload")).toArray();
    }
    for (const QJsonValue &v : array)
        list.append(v.toObject());
    return list;
}

/** The object after a trip through JSON text, as a reply would bring it. */
QJsonObject Again(const QJsonObject &AObject)
{
    return QJsonDocument::fromJson(QJsonDocument(AObject).toJson(QJsonDocument::Compact)).object();
}

bool SameProject(const TProjectInfo &A, const TProjectInfo &B)
{
    return A.ID == B.ID && A.Title == B.Title && A.Key() == B.Key() && A.Platform == B.Platform
           && A.Password() == B.Password() && A.ShareURL() == B.ShareURL() && A.UpdateTime == B.UpdateTime
           && A.IsPublished() == B.IsPublished() && A.IsMine == B.IsMine && A.Version == B.Version
           && A.PageVersion == B.PageVersion;
}

} // namespace

int ZvFuzz_team_records(const uint8_t *data, size_t size)
{
    SetUp();
    if (size == 0)
        return 0;
    const int reader = data[0] % 3;
    const QJsonDocument doc = QJsonDocument::fromJson(Bytes(data + 1, size - 1));
    for (const QJsonObject &o : Objects(doc)) {
        if (reader == 0) {
            const auto first = TProjectInfo::ParseFromJSON(o);
            Check(first->Platform >= MtMobile && first->Platform <= MtCustom, "a project's platform is a known one");
            const auto second = TProjectInfo::ParseFromJSON(Again(first->ToJSON()));
            Check(SameProject(*first, *second), "a project written back reads the same");
        } else if (reader == 1) {
            TEnterpriseMemberInfo first;
            first.CreateFrom(o);
            TEnterpriseMemberInfo second;
            second.CreateFrom(Again(MemberInfoToJSON(first)));
            Check(first.FID == second.FID && first.FEmail == second.FEmail && first.FName == second.FName
                      && first.FRole == second.FRole,
                  "a member written back reads the same");
        } else {
            TProjectHistoryVersionInfo first;
            ParseHistoryVersionInfo(o, first);
            Check(first.Version == 0, "reading a revision leaves its number alone");
            TProjectHistoryVersionInfo second;
            ParseHistoryVersionInfo(Again(HistoryVersionInfoToJSON(first)), second);
            Check(first.SyncTime == second.SyncTime && first.DownloadURL == second.DownloadURL
                      && first.Owner == second.Owner && first.Comments == second.Comments,
                  "a revision written back reads the same");
        }
    }
    return 0;
}
