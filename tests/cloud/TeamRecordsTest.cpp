/*
 * Tests the event dispatcher and the team project records without a service. A probe registers its
 * methods as handlers and notes the order in which they run and who raised the event. Project
 * records are dispatchers themselves: their setters raise "Change", which the probe counts. The
 * parsing tests feed JSON literals to the records and check that missing or mistyped values give
 * defaults instead of errors.
 */
#include <cloud/team/UTeamRecords.h>

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

/** Records which of its handlers ran, in order. */
struct TProbe {
    QStringList Calls;
    QObject *LastSender = nullptr;
    void A(QObject *Sender) { Run("A", Sender); }
    void B(QObject *Sender) { Run("B", Sender); }
    void C(QObject *Sender) { Run("C", Sender); }
    void Run(const char *AName, QObject *ASender)
    {
        Calls << QString::fromLatin1(AName);
        LastSender = ASender;
    }
};

QJsonObject Json(const char *AText)
{
    // Text that does not parse gives an empty object, so a mistyped literal would show up as a
    // record full of defaults.
    return QJsonDocument::fromJson(AText).object();
}

} // namespace

TEST(TeamDispatcher, OneHandlerRegisteredTwiceRunsOnce)
{
    TDispatcher d;
    TProbe p;
    d.AddEvent("Change", TNotifyEvent(&p, &TProbe::A));
    // Event names match without regard to case, so this is the same handler under the same name
    // and is not added again.
    d.AddEvent("change", TNotifyEvent(&p, &TProbe::A));
    d.Trigger("CHANGE");
    EXPECT_EQ(p.Calls, QStringList{"A"});
    EXPECT_EQ(p.LastSender, &d);
    // The same handler under a second name runs once per trigger of each name.
    d.AddEvent("Other", TNotifyEvent(&p, &TProbe::A));
    d.Trigger("Change");
    d.Trigger("Other");
    d.Trigger("Unknown");
    // One run from "CHANGE", one from "Change" and one from "Other" make three; a name without
    // handlers does nothing.
    EXPECT_EQ(p.Calls, (QStringList{"A", "A", "A"}));
}

TEST(TeamDispatcher, HandlersRunFromTheLastRegisteredAndGoWhenRemoved)
{
    TDispatcher d;
    TProbe p, q;
    d.AddEvent("Change", TNotifyEvent(&p, &TProbe::A));
    d.AddEvent("Change", TNotifyEvent(&p, &TProbe::B));
    d.AddEvent("Change", TNotifyEvent(&p, &TProbe::C));
    d.Trigger("Change");
    EXPECT_EQ(p.Calls, (QStringList{"C", "B", "A"}));
    p.Calls.clear();
    // Another object's same method is another handler; removing it leaves p's alone.
    d.RemoveEvent("Change", TNotifyEvent(&q, &TProbe::B));
    // Removing from an unknown name is harmless, and removal ignores case just as adding does.
    d.RemoveEvent("Nothing", TNotifyEvent(&p, &TProbe::B));
    d.RemoveEvent("change", TNotifyEvent(&p, &TProbe::B));
    d.Trigger("Change");
    EXPECT_EQ(p.Calls, (QStringList{"C", "A"}));
}

TEST(TeamDispatcher, AHandlerMayRemoveItselfWhileItRuns)
{
    TDispatcher d;
    int runs = 0;
    // A lambda cannot be compared with another, so the event is identified by the object and this
    // variable's address.
    const int key = 0;
    TNotifyEvent self;
    // Assigned after its declaration because the lambda captures self by reference and passes it
    // to RemoveEvent. The dispatcher therefore has to cope with its list shrinking while it runs a
    // handler from it.
    self = TNotifyEvent(&d, &key, [&](QObject *) {
        ++runs;
        d.RemoveEvent("Change", self);
    });
    d.AddEvent("Change", self);
    d.Trigger("Change");
    d.Trigger("Change");
    EXPECT_EQ(runs, 1);
}

TEST(TeamProjectRecord, ShownValuesTriggerChangeOnlyWhenTheyChange)
{
    const struct {
        const char *Name;
        // Turns a number into the member's value: 1 and 2 become "1" and "2", or true and false
        // for IsPublished. Setting 1, 1, 2 is thus a first value, a repeat and a change in each
        // case.
        std::function<void(TProjectInfo &, int)> Set;
    } cases[] = {
        {"Password", [](TProjectInfo &r, int v) { r.SetPassword(QString::number(v)); }},
        {"Key", [](TProjectInfo &r, int v) { r.SetKey(QString::number(v)); }},
        {"ShareURL", [](TProjectInfo &r, int v) { r.SetShareURL(QString::number(v)); }},
        {"IsPublished", [](TProjectInfo &r, int v) { r.SetIsPublished(v % 2 == 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TProjectInfo record;
        TProbe p;
        // Set before the handler is added, so that this first change is not counted.
        c.Set(record, 1);
        record.AddEvent("Change", TNotifyEvent(&p, &TProbe::A));
        c.Set(record, 1);
        EXPECT_TRUE(p.Calls.isEmpty());
        c.Set(record, 2);
        EXPECT_EQ(p.Calls, QStringList{"A"});
        EXPECT_EQ(p.LastSender, &record);
    }
}

TEST(TeamProjectRecord, ReadsAProjectOfTheList)
{
    const auto r = TProjectInfo::ParseFromJSON(Json(R"({"ID":"a1","Title":"Shop","Key":"k1","Platform":"MtPad",
        "Password":"pw","ShareURL":"https://share.test/k1","UpdateTime":"2026-03-04T05:06:07+02:00",
        "Published":true,"IsMine":true,"Version":"12","PageVersion":"3"})"));
    EXPECT_EQ(r->ID, "a1");
    EXPECT_EQ(r->Title, "Shop");
    EXPECT_EQ(r->Key(), "k1");
    EXPECT_EQ(r->Platform, MtPad);
    EXPECT_EQ(r->Password(), "pw");
    EXPECT_EQ(r->ShareURL(), "https://share.test/k1");
    // 05:06:07 at +02:00 is 03:06:07 in UTC.
    EXPECT_EQ(r->UpdateTime, QDateTime(QDate(2026, 3, 4), QTime(3, 6, 7), Qt::UTC));
    // Checked apart, because QDateTime compares moments and would call the same moment in another
    // zone equal.
    EXPECT_EQ(r->UpdateTime.timeSpec(), Qt::UTC);
    EXPECT_TRUE(r->IsPublished());
    EXPECT_TRUE(r->IsMine);
    EXPECT_EQ(r->Version, "12");
    EXPECT_EQ(r->PageVersion, "3");
    EXPECT_TRUE(r->LocalPath.isEmpty());
}

TEST(TeamProjectRecord, PlatformNamesAndMissingOrDamagedValues)
{
    // Names must match exactly: an unknown name, another case, a number or no value at all reads
    // as MtMobile.
    const struct {
        const char *Json;
        TZorvPlatform Platform;
    } cases[] = {
        {R"({"Platform":"MtPad"})", MtPad},     {R"({"Platform":"Tablet"})", MtMobile},
        {R"({"Platform":"MtCustom"})", MtCustom}, {R"({"Platform":"mtweb"})", MtMobile},
        {R"({"Platform":3})", MtMobile},        {R"({})", MtMobile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Json);
        EXPECT_EQ(TProjectInfo::ParseFromJSON(Json(c.Json))->Platform, c.Platform);
    }
    // Values of the wrong type are not converted: the number 5 gives an empty ID, and the text
    // "yes" does not count as published.
    const auto empty = TProjectInfo::ParseFromJSON(Json(R"({"ID":5,"Title":null,"UpdateTime":"yesterday",
        "Published":"yes"})"));
    EXPECT_TRUE(empty->ID.isEmpty());
    EXPECT_TRUE(empty->Title.isEmpty());
    EXPECT_FALSE(empty->UpdateTime.isValid());
    EXPECT_FALSE(empty->IsPublished());
    // Written back, a record reads the same.
    const auto r = TProjectInfo::ParseFromJSON(Json(R"({"ID":"x","Platform":"MtWeb","UpdateTime":"2026-01-01T00:00:00.5Z",
        "Published":true,"Password":"p"})"));
    const auto again = TProjectInfo::ParseFromJSON(r->ToJSON());
    EXPECT_EQ(again->ID, "x");
    EXPECT_EQ(again->Platform, MtWeb);
    // The source time has half a second, so ToJSON must not round away what the first reading
    // kept.
    EXPECT_EQ(again->UpdateTime, r->UpdateTime);
    EXPECT_TRUE(again->IsPublished());
    EXPECT_EQ(again->Password(), "p");
}

TEST(TeamProjectRecord, ReadsARevisionAndLeavesItsNumber)
{
    TProjectHistoryVersionInfo info;
    // The JSON has no revision number; the caller sets it and parsing must leave it alone.
    info.Version = 4;
    ParseHistoryVersionInfo(Json(R"({"AddTime":"2026-01-02T03:04:05Z","URL":"https://x.test/f","Author":"Ann",
        "Message":"first cut"})"),
                            info);
    EXPECT_EQ(info.Version, 4);
    EXPECT_EQ(info.SyncTime, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(info.DownloadURL, "https://x.test/f");
    EXPECT_EQ(info.Owner, "Ann");
    EXPECT_EQ(info.Comments, "first cut");
}
