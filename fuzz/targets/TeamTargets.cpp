// The team service's records as the client reads them: a project of the project list,
// a member of a contributors or contacts list, a revision of a revision list; and the
// sync client's replies: a check's answer and a lock list.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <cloud/team/UTeamRecords.h>
#include <cloud/team/UZorvEnterpriseSync.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace zvfuzz;

namespace {

/** The objects a reply offers: the elements of its "payload" array or of a top-level
 *  array, and a top-level object itself. */
QList<QJsonObject> Objects(const QJsonDocument &ADoc)
{
    // For a top-level object, array() gives an empty array, so only its "payload" is walked after
    // the object itself. {"payload":[{},5]} yields three objects: the whole reply, {} and another
    // empty one, because toObject() turns a non-object element into an empty object. Text that
    // does not parse yields none, and the caller's loop is skipped.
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
    // Going through text rather than handing over the object directly means that values have to
    // survive being serialised and parsed, not just being copied in memory.
    return QJsonDocument::fromJson(QJsonDocument(AObject).toJson(QJsonDocument::Compact)).object();
}

// Only what is listed here is held to the round trip; a field added to TProjectInfo goes unchecked
// until it is compared here too.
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
    // The remainder picks the record type for the whole input: a first byte of 7 gives 1, so each
    // object is read as a member.
    const int reader = data[0] % 3;
    const QJsonDocument doc = QJsonDocument::fromJson(Bytes(data + 1, size - 1));
    for (const QJsonObject &o : Objects(doc)) {
        if (reader == 0) {
            const auto first = TProjectInfo::ParseFromJSON(o);
            // Both bounds are inclusive, so the parser has to bring whatever number or text the
            // record holds into this range of the enumeration.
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
            // Version must still be 0 after parsing, and for that reason it is not among the
            // fields compared below; Number is the one that has to make the round trip.
            Check(first.Version == 0, "reading a revision leaves its number alone");
            TProjectHistoryVersionInfo second;
            ParseHistoryVersionInfo(Again(HistoryVersionInfoToJSON(first)), second);
            Check(first.SyncTime == second.SyncTime && first.DownloadURL == second.DownloadURL
                      && first.Owner == second.Owner && first.Comments == second.Comments
                      && first.Number == second.Number,
                  "a revision written back reads the same");
        }
    }
    return 0;
}

int ZvFuzz_team_replies(const uint8_t *data, size_t size)
{
    SetUp();
    if (size == 0)
        return 0;
    // Text that is no JSON gives an empty document and then an empty reply object, so the readers
    // below also run on input with nothing in it.
    const QJsonDocument doc = QJsonDocument::fromJson(Bytes(data + 1, size - 1));
    const QJsonObject reply = doc.object();
    if (data[0] % 2 == 0) {
        // A check's payload, or the object itself when it has none.
        const QJsonValue payload = reply.value(QLatin1String("payload"));
        // Only an object counts as a payload; if it is missing, or is an array or a string, the
        // whole reply is read instead.
        const TSyncCheckInfo first = TZorvEnterpriseSync::ReadCheckInfo(payload.isObject() ? payload.toObject() : reply);
        const QJsonObject written = TZorvEnterpriseSync::CheckInfoToJSON(first);
        const TSyncCheckInfo second = TZorvEnterpriseSync::ReadCheckInfo(Again(written));
        // The comparison is between the two written forms, not the structures, so a field that
        // CheckInfoToJSON leaves out is not covered.
        Check(TZorvEnterpriseSync::CheckInfoToJSON(second) == written, "a check answer written back reads the same");
        // This holds in both directions: a conflict without server messages fails, and so do
        // messages without a reported conflict.
        Check(first.PageHasConflict() == !first.PageConflictInfo.ServerMessage.isEmpty(),
              "a page conflict is there exactly when it has messages");
        return 0;
    }
    // A lock list: the reply's "locks", or a top-level array.
    const QJsonValue locks = doc.isArray() ? QJsonValue(doc.array()) : reply.value(QLatin1String("locks"));
    // The list starts empty, so the check after a refusal proves that ReadLocks does not leave
    // behind entries it had read before meeting a bad one.
    QList<TEnterprisePageLockInfo> first;
    if (!TZorvEnterpriseSync::ReadLocks(locks, first)) {
        Check(first.isEmpty(), "a refused lock list leaves nothing");
        return 0;
    }
    QJsonArray written;
    for (const TEnterprisePageLockInfo &lock : first) {
        Check(!lock.PageID.isEmpty() && lock.UserID >= 0, "a lock names its page and holder");
        // A lock may come without a usable time, but a valid one has to be in UTC already.
        Check(!lock.LockTime.isValid() || lock.LockTime.timeSpec() == Qt::UTC, "lock times are UTC");
        written.append(TZorvEnterpriseSync::LockToJSON(lock));
    }
    QList<TEnterprisePageLockInfo> second;
    // The second reading must be accepted as a whole: whatever LockToJSON writes for an accepted
    // lock has to satisfy ReadLocks again.
    Check(TZorvEnterpriseSync::ReadLocks(QJsonDocument::fromJson(QJsonDocument(written).toJson()).array(), second),
          "a lock list written back reads");
    Check(second.size() == first.size(), "a lock list written back keeps its length");
    // Locks are paired by position, so their order must survive as well. Bounding the index by
    // both sizes keeps the access in range even if the lengths differ.
    for (qsizetype i = 0; i < first.size() && i < second.size(); ++i)
        Check(first[i].PageID == second[i].PageID && first[i].UserID == second[i].UserID
                  && first[i].UserName == second[i].UserName && first[i].UserEmail == second[i].UserEmail
                  && first[i].LockTime == second[i].LockTime,
              "a lock written back reads the same");
    return 0;
}
