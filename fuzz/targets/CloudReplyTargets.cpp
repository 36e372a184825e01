// The replies of "My cloud projects", of its publish switch and of the revision history:
// the project list, the revisions and the publish reply, picked by the first byte.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <cloud/personal/UCloudProjectNet.h>
#include <cloud/personal/UCloudProtocol.h>
#include <cloud/publish/UPublishTypes.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace zvfuzz;

namespace {

// Feeds arbitrary bytes to the readers of three cloud replies and checks each result against the
// same JSON looked at directly. The entry point picks the kind from the first byte and parses the
// rest; the list and revision checks get the parsed object, while the publish check gets the raw
// bytes because its reader parses them itself. The checks share no results with one another.
// RkCount must stay last, since it is the divisor that turns the byte into a kind.
enum TReplyKind { RkList, RkRevisions, RkPublish, RkCount };

bool SameProject(const TCloudProjectInfo &a, const TCloudProjectInfo &b)
{
    // A field left out of this comparison would escape the write-back check in ListReply.
    return a.ID == b.ID && a.Name == b.Name && a.key == b.key && a.PublishedState == b.PublishedState &&
           a.Version == b.Version && a.PageVersion == b.PageVersion && a.URL == b.URL && a.Password == b.Password &&
           a.Platform == b.Platform && a.LatestVersionTime == b.LatestVersionTime;
}

void ListReply(const QJsonObject &reply)
{
    bool readable = false;
    const QList<TCloudProjectInfo> list = CloudSync::ReadProjectList(reply, &readable);
    const QJsonArray items = reply.value(QStringLiteral("projects")).toArray();
    Check(readable || list.isEmpty(), "an unreadable list gives no project");
    // Equal lengths are also what lets the loop below pair list.at(i) with items.at(i). A missing
    // "projects" counts as an empty array.
    Check(!readable || list.size() == items.size(), "a readable list gives every project");
    static const QStringList keyed{QStringLiteral("MtMobile"), QStringLiteral("MtPad")};
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TCloudProjectInfo &p = list.at(i);
        Check(!p.ID.isEmpty(), "every listed project has its ID");
        // Only phone and tablet prototypes keep a view code; an unknown platform none.
        Check(p.key.isEmpty() || keyed.contains(items.at(i).toObject().value(QStringLiteral("Platform")).toString()),
              "the view code only for a phone or tablet project");
        // Written back as the service sends it, a project reads the same.
        Check(SameProject(CloudSync::ProjectFromListItem(CloudSync::ProjectToListItem(p)), p),
              "a listed project written back reads the same");
    }
}

void RevisionsReply(const QJsonObject &reply)
{
    TNetCallBackInfo info;
    const QList<CloudRevisions::TCloudProjectInfo> list = ReadRevisionsReply(reply, &info);
    Check(info.Code == 0 || list.isEmpty(), "a failed reply gives no revision");
    QList<QJsonObject> objects;
    const QJsonArray revisions = reply.value(QStringLiteral("revisions")).toArray();
    // Walks from the end and skips what is not an object, to match the reader's order: [A, 7, B]
    // gives B, A, so B must be version 1 and A version 2. An empty array starts at -1 and is not
    // entered.
    for (auto i = revisions.size() - 1; i >= 0; --i)
        if (revisions.at(i).isObject())
            objects << revisions.at(i).toObject();
    Check(info.Code != 0 || list.size() == objects.size(), "every revision object is read");
    for (qsizetype i = 0; i < list.size(); ++i) {
        const CloudRevisions::TCloudProjectInfo &r = list.at(i);
        Check(r.Version == i + 1, "revisions count up from the array's end");
        // An invalid time is let through, as it need not carry the UTC spec.
        Check(!r.SyncTime.isValid() || r.SyncTime.timeSpec() == Qt::UTC, "revision times are UTC");
        Check(r.SyncTime == XSDateTimeToUTC(objects.at(i).value(QStringLiteral("AddTime")).toString()),
              "the time is the schema time of AddTime");
        Check(r.Comments == objects.at(i).value(QStringLiteral("Message")).toString(), "the comment is Message");
    }
}

void PublishReply(const QByteArray &bytes)
{
    for (const TZorvPlatform platform : {MtMobile, MtWeb}) {
        TPublishProjectParam param;
        const bool read = ReadPublishReply(bytes, QStringLiteral("p1"), platform, param);
        // Holds whether or not the bytes could be read: the ID and platform come from the call,
        // not from the reply.
        Check(param.ID == QLatin1String("p1") && param.Platform == platform && !param.IsTeamProject,
              "the publish result names the project asked for");
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        Check(read == document.isObject(), "only a JSON object is a publish reply");
        if (!read)
            Check(param.Key.isEmpty() && param.URL.isEmpty() && param.ShareURL.isEmpty() && param.Password.isEmpty(),
                  "no reply, no share facts");
    }
}

} // namespace

int ZvFuzz_cloud_replies(const uint8_t *data, size_t size)
{
    SetUp();
    // The first byte is read below, so an empty input has to stop here.
    if (size == 0)
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(Bytes(data + 1, size - 1));
    // Anything but a JSON object becomes an empty object here, so the list and revision readers
    // also meet a reply without keys.
    const QJsonObject reply = document.object();
    // With three kinds, a first byte of 7 gives 7 % 3 = 1, the revisions.
    switch (data[0] % RkCount) {
    case RkList:
        ListReply(reply);
        break;
    case RkRevisions:
        RevisionsReply(reply);
        // The raw text goes straight to the time reader too, so it can be reached without a
        // well-formed reply around it. The result is not needed.
        XSDateTimeToUTC(QString::fromUtf8(Bytes(data + 1, size - 1)));
        break;
    case RkPublish:
        PublishReply(Bytes(data + 1, size - 1));
        break;
    default:
        break;
    }
    return 0;
}
