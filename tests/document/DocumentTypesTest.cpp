/*
 * Checks the value types behind a project: how parameter records copy and compare, when a change
 * callback fires, which page sizes count as compatible, and what a range keeps for undo. Most
 * tests build their own records and compare them after one copy or one edit. The last test works
 * through the default message manager, which is shared by the whole process. The moc include at
 * the end is needed because a helper class declares Q_OBJECT inside this source file.
 */
#include <document/UDocumentParams.h>
#include <document/UZorvTypes.h>

#include <foundation/HalvikError.h>
#include <foundation/UZorvDataDirs.h>

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Gives the equality test a base in which the fields it edits have known values. PageRatio is 1 so
// that the tolerance cases can be read as distances from 1.
TZorvProjectParam SampleProject()
{
    TZorvProjectParam p;
    p.ID = QStringLiteral("A1B2");
    p.Title = QStringLiteral("Demo");
    p.Version = QStringLiteral("2.4");
    p.Params = TZorvProjectParams(MtMobile, QSizeF(375, 667));
    p.Params.SetDefaultPageSize(QSize(375, 667));
    p.Params.FDefaultFontFamily = QStringLiteral("Arial");
    p.Params.PageRatio = 1.0f;
    return p;
}

// Exposes MultilineText to the meta-object system, with MEMBER letting moc read and write Text
// directly. A plain QObject has no such property, and that difference is what
// SupportsMultilineText is tested on.
class MultilineHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText MEMBER Text)
public:
    QString Text;
};

} // namespace

TEST(DocumentParams, InitialState)
{
    TZorvProjectParam p;
    EXPECT_TRUE(p.ID.isEmpty());
    EXPECT_EQ(p.ProjectType, ptPersonalProject);
    EXPECT_EQ(p.Params.ZorvPlatform, MtMobile);
    EXPECT_EQ(p.Params.ScreenOrientation, MoPortrait);
    EXPECT_EQ(p.Params.PageRatio, 0.f);
    TZorvPreviewParam v;
    EXPECT_EQ(v.ShellDrawMode(), SmNormal);
    EXPECT_EQ(v.ShellOS(), SoIOS);
    EXPECT_FALSE(v.IsDisplayComment());
    TZorvEnterpriseParam e;
    EXPECT_TRUE(e.MemberList.isEmpty());
    // A lookup that finds no member gives this fallback text, not an empty string.
    EXPECT_EQ(e.GetAuthorName(1), QStringLiteral("未知"));
}

TEST(DocumentParams, ProjectEqualityRules)
{
    const TZorvProjectParam a = SampleProject();
    // The flag equal tells whether the edited copy must still count as the same project. The title
    // inside the record is ignored, the font family is case-sensitive, and the page ratio has a
    // tolerance: 1.00005 still equals 1, while 1.001 does not.
    struct { const char *what; std::function<void(TZorvProjectParam &)> change; bool equal; } cases[] = {
        {"title inside the record", [](TZorvProjectParam &p) { p.Params.FProjectTitle = "other"; }, true},
        {"page ratio within tolerance", [](TZorvProjectParam &p) { p.Params.PageRatio = 1.00005f; }, true},
        {"page ratio beyond tolerance", [](TZorvProjectParam &p) { p.Params.PageRatio = 1.001f; }, false},
        {"font family", [](TZorvProjectParam &p) { p.Params.FDefaultFontFamily = "arial"; }, false},
        {"mobile type", [](TZorvProjectParam &p) { p.Params.FMobileType = mmtIOS; }, false},
        {"shell height", [](TZorvProjectParam &p) { p.Params.PageShellSize.setHeight(668); }, false},
        {"project title", [](TZorvProjectParam &p) { p.Title = "x"; }, false},
        {"old file name", [](TZorvProjectParam &p) { p.Filename_2_2_8_version = "a.zv"; }, false},
        {"project type", [](TZorvProjectParam &p) { p.ProjectType = ptTeamProject; }, false},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case keeps edits from adding up, so a result depends on one field
        // alone.
        TZorvProjectParam b = a;
        c.change(b);
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.what;
    }
    TZorvProjectParam copy;
    copy.Assign(a);
    EXPECT_TRUE(copy.IsEqual(a));
    // Assigning the whole project carries the font family over, although Assign on the inner
    // record alone leaves it out, as the next test shows.
    EXPECT_EQ(copy.Params.FDefaultFontFamily, QStringLiteral("Arial"));
}

TEST(DocumentParams, RecordAssignKeepsFontTitleAndMobileType)
{
    TZorvProjectParams src(MtWeb, QSizeF(1200, 800));
    src.FDefaultFontFamily = QStringLiteral("Src");
    src.FProjectTitle = QStringLiteral("SrcTitle");
    src.FMobileType = mmtAndroid;
    src.FDefaultFontSize = 14;
    src.FBackgroundColor = 0xFFFFFFFF;
    TZorvProjectParams dst;
    dst.FDefaultFontFamily = QStringLiteral("Dst");
    // Copies platform, font size and colour, but not font family, title or mobile type. The target
    // keeps its own "Dst", and the other two stay at their defaults, so a caller who needs them
    // must copy them separately.
    dst.Assign(src);
    EXPECT_EQ(dst.ZorvPlatform, MtWeb);
    EXPECT_EQ(dst.FDefaultFontSize, 14);
    EXPECT_EQ(dst.FBackgroundColor, 0xFFFFFFFFu);
    EXPECT_EQ(dst.FDefaultFontFamily, QStringLiteral("Dst"));
    EXPECT_TRUE(dst.FProjectTitle.isEmpty());
    EXPECT_EQ(dst.FMobileType, mmtNone);
    EXPECT_FALSE(dst.IsMobilePlatform());
    EXPECT_TRUE(TZorvProjectParams(MtPad, {}).IsMobilePlatform());
}

TEST(DocumentParams, PreviewSettersReportRealChangesOnly)
{
    TZorvPreviewParam p;
    int calls = 0;
    p.OnChange = [&](TZorvPreviewParam *sender) {
        EXPECT_EQ(sender, &p);
        ++calls;
    };
    // Display of links starts as false and the shell system as SoIOS, so neither call changes
    // anything and the callback stays silent.
    p.SetIsDisplayLink(false); // same value
    p.SetShellOS(SoIOS);
    EXPECT_EQ(calls, 0);
    p.SetIsDisplayLink(true);
    p.SetShellDrawMode(SmWireframe);
    p.SetBackgroundColor(0xFF101010);
    EXPECT_EQ(calls, 3);

    TZorvPreviewParam q;
    int qcalls = 0;
    q.OnChange = [&](TZorvPreviewParam *) { ++qcalls; };
    q.Version = QStringLiteral("1.0");
    EXPECT_FALSE(q.IsEqual(p));
    // Assign replaces the values without calling OnChange, so listeners must be told of a bulk
    // copy in some other way. It also leaves q with the version it had.
    q.Assign(p);
    EXPECT_EQ(qcalls, 0);
    EXPECT_TRUE(q.IsEqual(p));
    EXPECT_EQ(q.Version, QStringLiteral("1.0"));
}

TEST(DocumentParams, ColorsAndPages)
{
    TZorvColorParams a;
    a.Version = QStringLiteral("1.0");
    for (quint32 c : {0xFF0000FFu, 0xFF00FF00u}) {
        auto v = std::make_unique<TColorValue>();
        v->Color = c;
        a.FavoriteColors().push_back(std::move(v));
    }
    TZorvColorParams b;
    // b starts with a colour of its own, which Assign has to drop for the two lists to match.
    b.FavoriteColors().push_back(std::make_unique<TColorValue>());
    b.Assign(a);
    EXPECT_TRUE(b.IsEqual(a));
    // Different pointers show that the colours are cloned, so the edit that follows touches b
    // alone.
    EXPECT_NE(b.FavoriteColors()[0].get(), a.FavoriteColors()[0].get());
    b.FavoriteColors()[1]->Color = 1;
    EXPECT_FALSE(b.IsEqual(a));
    // b now holds just the first of a's two colours. A shorter list that agrees as far as it goes
    // is still not equal.
    b.FavoriteColors().pop_back();
    EXPECT_FALSE(b.IsEqual(a));

    TZorvPageParam p1, p2;
    p1.Version = QStringLiteral("4.6");
    EXPECT_FALSE(p1.IsEqual(p2));
    p2.Assign(p1);
    EXPECT_TRUE(p1.IsEqual(p2));
}

TEST(DocumentParams, TeamMembers)
{
    TZorvEnterpriseParam e;
    TEnterpriseMemberInfo m;
    m.CreateFrom(QJsonDocument::fromJson(R"({"id": 7, "name": "Lin", "email": "lin@example.com"})").object());
    m.FRole = QStringLiteral("owner");
    m.CreateFrom(QJsonObject()); // nothing present: nothing changes
    e.MemberList.append(m);
    TEnterpriseMemberInfo dup;
    // Two members now share ID 7. The lookup answers with the first in list order, so "Lin" wins
    // over "Second".
    dup.FID = 7;
    dup.FName = QStringLiteral("Second");
    e.MemberList.append(dup);
    EXPECT_EQ(e.GetAuthorName(7), QStringLiteral("Lin"));
    EXPECT_EQ(e.MemberList[0].FRole, QStringLiteral("owner"));
    EXPECT_TRUE(e.HasMember(7));
    EXPECT_FALSE(e.HasMember(8));
    EXPECT_EQ(e.GetAuthorName(8), QStringLiteral("未知"));
}

TEST(ZorvTypes, CompatiblePageSize)
{
    // QSizeF() is the invalid size -1 by -1 and is the same for all records, so the cases differ
    // only in platform, orientation and default page size.
    auto make = [](TZorvPlatform p, TZorvScreenOrientation o, int w, int h) {
        TZorvProjectParams r(p, QSizeF());
        r.ScreenOrientation = o;
        r.SetDefaultPageSize(QSize(w, h));
        return r;
    };
    // Swapped sides match on mobile only when the orientation differs too: 375x667 upright fits
    // 667x375 lying, but not 667x375 upright. A desktop as first argument accepts the other size
    // as it is. Web sizes must agree without turning, whatever the orientation says.
    struct { TZorvProjectParams a, b; bool ok; const char *what; } cases[] = {
        {make(MtMobile, MoPortrait, 375, 667), make(MtMobile, MoLandscape, 667, 375), true, "rotated mobile"},
        {make(MtMobile, MoPortrait, 375, 667), make(MtMobile, MoPortrait, 375, 667), true, "same mobile"},
        {make(MtMobile, MoPortrait, 375, 667), make(MtPad, MoPortrait, 667, 375), false, "same orientation, swapped"},
        {make(MtMobile, MoPortrait, 375, 667), make(MtWeb, MoPortrait, 375, 667), false, "mobile and web"},
        {make(MtDesktop, MoPortrait, 1, 1), make(MtWeb, MoPortrait, 1920, 1080), true, "desktop takes any"},
        {make(MtWeb, MoPortrait, 1200, 800), make(MtBlank, MoLandscape, 1200, 800), true, "web equal sizes"},
        {make(MtWeb, MoPortrait, 1200, 800), make(MtWeb, MoLandscape, 800, 1200), false, "web never rotates"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsCompatiblePageSize(c.a, c.b), c.ok) << c.what;
}

TEST(ZorvTypes, SmallHelpers)
{
    EXPECT_TRUE(IsBuiltInIconFontName(QStringLiteral("HKFREEICON")));
    EXPECT_TRUE(IsBuiltInIconFontName(QStringLiteral("hkiconfontb")));
    EXPECT_FALSE(IsBuiltInIconFontName(QStringLiteral("Arial")));
    EXPECT_EQ(VertAlignToTextAlign(VaMiddle), Qt::AlignVCenter);
    // In Qt, AlignTrailing has the same value as AlignRight.
    EXPECT_EQ(HoriAlignToTextAlign(HaRight), Qt::AlignTrailing);
    EXPECT_EQ(ToStrokeDash(SdDashDot), Qt::DashDotLine);
    EXPECT_EQ(GetDemoProjectFileName(), GetDemoDir() + QStringLiteral("/Demo.zv"));
    MultilineHolder holder;
    QObject plain;
    EXPECT_TRUE(SupportsMultilineText(&holder));
    EXPECT_FALSE(SupportsMultilineText(&plain));
    EXPECT_FALSE(SupportsMultilineText(nullptr));
    EXPECT_FALSE(IsPreviewApp);
}

TEST(ZorvTypes, RangeUndoValue)
{
    TRange r(5, 0, 10, 1);
    TRange other(1, 2, 3, 4);
    // Copying from null is allowed and changes nothing.
    other.CopyFrom(nullptr);
    EXPECT_EQ(other.Value(), 1.f);
    EXPECT_EQ(other.Frequency(), 4.f);
    other.CopyFrom(&r);
    EXPECT_EQ(other.Max(), 10.f);
    EXPECT_EQ(other.Value(), 5.f);
    IUndoObject *u = &r;
    const QVariant saved = u->ToValue();
    r.SetValue(7);
    r.SetMax(20);
    u->ParseValue(saved);
    EXPECT_EQ(r.Value(), 5.f);
    EXPECT_EQ(r.Max(), 20.f); // only the value is recorded
    // An invalid variant leaves the value alone, and numeric text is converted. Other text throws,
    // where a plain QVariant conversion would quietly give 0.
    u->ParseValue(QVariant());
    EXPECT_EQ(r.Value(), 5.f);
    u->ParseValue(QStringLiteral("2.5"));
    EXPECT_EQ(r.Value(), 2.5f);
    EXPECT_THROW(u->ParseValue(QStringLiteral("abc")), EZvException);
    EXPECT_THROW(r.ToString(), EZvException);
    // The failed parse did not disturb the value, so the property still reads 2.5.
    EXPECT_EQ(r.property("Value").toFloat(), 2.5f);

    TUndoValueImpl undo;
    undo.SetPropName(QStringLiteral("Alpha100"));
    undo.AddValue(1);
    undo.AddValue(QStringLiteral("x"));
    EXPECT_EQ(undo.GetPropName(), QStringLiteral("Alpha100"));
    EXPECT_EQ(undo.GetValues().size(), 2);
}

TEST(ZorvTypes, MessagesThroughManager)
{
    bool seen = false;
    int index = -1;
    // The handlers capture seen and index by reference. The subscriptions are declared after both
    // variables and are therefore destroyed before them.
    TMessageSubscription s1(TMessageManager::DefaultManager().Subscribe<TZorvPageLockedMessage>(
        [&](const void *, TZorvPageLockedMessage &m) { seen = m.IsCanEdit(); }));
    TMessageSubscription s2(TMessageManager::DefaultManager().Subscribe<TZorvEntryIndexChangedMessage>(
        [&](const void *, TZorvEntryIndexChangedMessage &m) { index = m.EntryIndex(); }));
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvEntryIndexChangedMessage(3));
    // No handler here listens for this type, so sending it must leave seen and index as they are.
    // Both are read without running an event loop, which means delivery happens inside
    // SendMessage.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvTeamProjectRemovedMessage);
    EXPECT_TRUE(seen);
    EXPECT_EQ(index, 3);
}

#include "DocumentTypesTest.moc"
