/*
 * Checks how new page properties spread from one call of SetPagePropertites to the open page, the
 * other pages and the project's defaults. Each test builds a small project in a fake host, clears
 * the modified flags, makes the call and compares the state of the pages with what the platform
 * and the selected flags allow. The host records backups and the calls to its listener, which
 * shows that the open page is saved first and reloaded last. Pages locked by others, deleted pages
 * and a page that fails to load are covered as well.
 */
#include "PagesTestSupport.h"

#include <document/UZorvAccountAccess.h>
#include <document/UZorvPageFactory.h>
#include <foundation/HalvikError.h>

#include <QDir>
#include <QFont>
#include <gtest/gtest.h>

using namespace pagestest;

namespace {

const quint32 kWhite = 0xFFFFFFFFu;
const quint32 kGreen = 0xFF00FF00u;

// Compared as a whole, so an unwanted change of one value fails as well. Default is the page's own
// default size, apart from the project's in TDefaults.
struct TPageState
{
    QSize Size;
    quint32 Background = 0;
    qint32 FontSize = 0;
    QString Family;
    QSize Default;

    bool operator==(const TPageState &o) const
    {
        return Size == o.Size && Background == o.Background && FontSize == o.FontSize && Family == o.Family
               && Default == o.Default;
    }
};

// GoogleTest finds this by its name and the argument's namespace. std::hex stays in force until
// changed, so std::dec follows the colour; otherwise font size 14 would print as e.
void PrintTo(const TPageState &s, std::ostream *os)
{
    *os << "size " << s.Size.width() << "x" << s.Size.height() << " bg " << std::hex << s.Background << std::dec
        << " font " << s.FontSize << " " << s.Family.toStdString() << " default " << s.Default.width() << "x"
        << s.Default.height();
}

TPageState StateOf(TZorvPage *page)
{
    TZorvPageDocument *c = page->PageDocument();
    return {c->PageSize(), c->BackgroundColor(), c->FontSize(), c->FontFamily(), c->DefaultPageSize()};
}

struct TDefaults
{
    quint32 Background;
    QSize Size;
    qint32 FontSize;
    QString Family;
};

TDefaults DefaultsOf(TZorvDocument &doc)
{
    const TZorvProjectParams &p = doc.ProjectParam().Params;
    return {p.FBackgroundColor, p.FDefaultPageSize, p.FDefaultFontSize, p.FDefaultFontFamily};
}

// An empty family is left unset on the font, which is how a case asks to keep the family: the page
// stays at Arial.
QFont FontWith(double size, const QString &family)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(size);
    return font;
}

// Signed in as user 42, so a lock held by user 7 belongs to somebody else.
class SignedIn : public IZorvAccountAccess
{
public:
    TZorvAccountUser CurrentUser() const override { return {QStringLiteral("42"), QStringLiteral("Me"), QString()}; }
};

class PagePropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        CurrentProjectType = ptPersonalProject;
    }
    // This state is global, so it has to be put back for the next test.
    // RegisterAccountAccess(nullptr) drops the pointer to an object that lived on the test's
    // stack.
    void TearDown() override
    {
        CurrentProjectType = ptPersonalProject;
        RegisterAccountAccess(nullptr);
        ReleaseFactoryInstance();
    }

    /** "Site" (1200 x 3000, white, 14 Arial): Home (open), About, Folder/Contact. */
    void Build(TFakeHost &host, TZorvPlatform platform)
    {
        host.Doc = NewProject(QStringLiteral("Site"), platform, QSize(1200, 3000));
        TZorvDocument &doc = *host.Doc;
        Home = doc.AddPage(doc.MainModule(), QStringLiteral("Home"));
        About = doc.AddPage(doc.MainModule(), QStringLiteral("About"));
        Contact = doc.AddPage(doc.AddModule(doc.MainModule(), QStringLiteral("Folder")), QStringLiteral("Contact"));
        for (TZorvPage *page : {Home, About, Contact}) {
            page->PageDocument()->SetPageSize(QSize(1200, 3000));
            // Cleared after the page's last set-up change, so a modified flag seen later comes
            // from the applier.
            page->SetIsModified(false);
            page->SetIsSpecialModified(false);
        }
        doc.SetIsModified(false);
        doc.MasterModule()->SetIsModified(false);
        host.Tree.Current = Home;
    }

    // They point into the document of the host last built, and serve only as long as that document
    // lives.
    TZorvPage *Home = nullptr, *About = nullptr, *Contact = nullptr;
};

const TPageState kUntouched{{1200, 3000}, kWhite, 14, QStringLiteral("Arial"), {1200, 3000}};

TEST_F(PagePropertiesTest, AppliesByTheRulesOfEachCase)
{
    // open is what Home must become, other what About and Contact must. When anything is applied,
    // the open page takes every value whatever rec says; rec chooses what the other pages take
    // when allPages is set, and what the project's defaults take even when it is not.
    struct Case
    {
        const char *name;
        TZorvPlatform platform;
        bool allPages;
        TApplyRec rec;
        quint32 background;
        QSize size;
        double fontSize;
        QString family;
        bool applied;
        TPageState open;
        TPageState other;
        // On the web the default width follows even unselected, the default height only with the
        // page size: 1200 x 3000 becomes 1000 x 3000 without that flag and 1000 x 2000 with it. On
        // mobile the pages keep their own default size, and the project's follows the flag.
        TDefaults defaults;
    } cases[] = {
        {"equal to the defaults", MtWeb, true, {true, true, true, true}, kWhite, {1200, 3000}, 14, QString(), false,
         kUntouched, kUntouched, {kWhite, {1200, 3000}, 14, QStringLiteral("Arial")}},
        {"equal with the same family", MtMobile, false, {}, kWhite, {1200, 3000}, 14, QStringLiteral("Arial"), false,
         kUntouched, kUntouched, {kWhite, {1200, 3000}, 14, QStringLiteral("Arial")}},
        {"open page only, web", MtWeb, false, {}, kGreen, {1000, 2000}, 18.7, QStringLiteral("Courier"), true,
         {{1000, 2000}, kGreen, 18, QStringLiteral("Courier"), {1000, 3000}}, kUntouched,
         {kWhite, {1000, 3000}, 14, QStringLiteral("Arial")}},
        {"open page only, mobile", MtMobile, false, {true, true, true, true}, kGreen, {1000, 2000}, 18.7,
         QStringLiteral("Courier"), true, {{1000, 2000}, kGreen, 18, QStringLiteral("Courier"), {1200, 3000}}, kUntouched,
         {kGreen, {1000, 2000}, 18, QStringLiteral("Courier")}},
        {"all pages, background only, web", MtWeb, true, {true, false, false, false}, kGreen, {1000, 2000}, 18.7,
         QStringLiteral("Courier"), true, {{1000, 2000}, kGreen, 18, QStringLiteral("Courier"), {1000, 3000}},
         {{1000, 3000}, kGreen, 14, QStringLiteral("Arial"), {1000, 3000}}, {kGreen, {1000, 3000}, 14, QStringLiteral("Arial")}},
        {"all pages, page size, web", MtWeb, true, {false, false, true, false}, kGreen, {1000, 2000}, 18.7, QString(), true,
         {{1000, 2000}, kGreen, 18, QStringLiteral("Arial"), {1000, 2000}},
         {{1000, 2000}, kWhite, 14, QStringLiteral("Arial"), {1000, 2000}}, {kWhite, {1000, 2000}, 14, QStringLiteral("Arial")}},
        {"all pages, everything, mobile", MtMobile, true, {true, true, true, true}, kGreen, {1000, 2000}, 18.7,
         QStringLiteral("Courier"), true, {{1000, 2000}, kGreen, 18, QStringLiteral("Courier"), {1200, 3000}},
         {{1000, 2000}, kGreen, 18, QStringLiteral("Courier"), {1200, 3000}}, {kGreen, {1000, 2000}, 18, QStringLiteral("Courier")}},
        {"all pages, font without a family, mobile", MtMobile, true, {false, true, false, true}, kWhite, {1200, 3000}, 20,
         QString(), true, {{1200, 3000}, kWhite, 20, QStringLiteral("Arial"), {1200, 3000}},
         {{1200, 3000}, kWhite, 20, QStringLiteral("Arial"), {1200, 3000}}, {kWhite, {1200, 3000}, 20, QStringLiteral("Arial")}},
        {"all pages, nothing selected, desktop", MtDesktop, true, {}, kGreen, {1000, 2000}, 16, QStringLiteral("Courier"),
         true, {{1000, 2000}, kGreen, 16, QStringLiteral("Courier"), {1200, 3000}}, kUntouched,
         {kWhite, {1200, 3000}, 14, QStringLiteral("Arial")}},
    };
    for (const Case &c : cases) {
        TFakeHost host;
        Build(host, c.platform);
        TPageProperties props;
        props.BackgroundColor = c.background;
        props.PageSize = c.size;
        // 18.7 shows that the font size is cut and not rounded: pages and defaults get 18.
        props.Font = FontWith(c.fontSize, c.family);
        TProjectPropertities applier(&host);
        EXPECT_EQ(applier.SetPagePropertites(&props, c.allPages, c.rec, false), c.applied) << c.name;
        EXPECT_EQ(StateOf(Home), c.open) << c.name;
        EXPECT_EQ(StateOf(About), c.other) << c.name;
        EXPECT_EQ(StateOf(Contact), c.other) << c.name;
        const TDefaults d = DefaultsOf(*host.Doc);
        EXPECT_EQ(d.Background, c.defaults.Background) << c.name;
        EXPECT_EQ(d.Size, c.defaults.Size) << c.name;
        EXPECT_EQ(d.FontSize, c.defaults.FontSize) << c.name;
        EXPECT_EQ(d.Family, c.defaults.Family) << c.name;
        // A backup is made when a change goes to all pages, not for the open page alone.
        EXPECT_EQ(host.Backups, c.applied && c.allPages ? 1 : 0) << c.name;
        // Exactly two calls in this order, and none when nothing was applied.
        EXPECT_EQ(host.Listener.Calls, c.applied ? QStringList({QStringLiteral("OnlySave:Home"), QStringLiteral("Reload:Home")})
                                                 : QStringList())
            << c.name;
        EXPECT_EQ(host.Doc->IsModified(), c.applied) << c.name;
        EXPECT_EQ(Home->IsSpecialModified(), c.applied) << c.name;
        // About counts as modified after a run over all pages even when no flag was set and its
        // values stayed as they were.
        EXPECT_EQ(About->IsModified(), c.applied && c.allPages) << c.name;
    }
}

TEST_F(PagePropertiesTest, NothingToApplyWithoutPropertiesOrProject)
{
    TFakeHost host;
    TProjectPropertities applier(&host);
    TPageProperties props;
    props.BackgroundColor = kGreen;
    // No project is built yet, so this call covers the missing document; the next one covers
    // missing properties.
    EXPECT_FALSE(applier.SetPagePropertites(&props, true, {}, false));
    Build(host, MtWeb);
    EXPECT_FALSE(applier.SetPagePropertites(nullptr, true, {}, false));
    EXPECT_TRUE(host.Listener.Calls.isEmpty());
}

TEST_F(PagePropertiesTest, TeamPagesOfOthersAndDeletedPagesStayAsTheyAre)
{
    SignedIn me;
    RegisterAccountAccess(&me);
    CurrentProjectType = ptTeamProject;
    TFakeHost host;
    Build(host, MtMobile);
    TEnterprisePageLockInfo other;
    other.PageID = About->ID();
    other.UserID = 7;
    About->SetLockEidtorInfo(other);
    // Deleting the folder is enough to spare Contact, and a deleted page is not reported:
    // SkippedPages holds About alone.
    Contact->ParentNode()->SetIsDeleted(true);

    TPageProperties props;
    props.BackgroundColor = kGreen;
    props.PageSize = QSize(1000, 2000);
    props.Font = FontWith(18, QStringLiteral("Courier"));
    TProjectPropertities applier(&host);
    ASSERT_TRUE(applier.SetPagePropertites(&props, true, {true, true, true, true}, false));
    const TPageState changed{{1000, 2000}, kGreen, 18, QStringLiteral("Courier"), {1200, 3000}};
    EXPECT_EQ(StateOf(Home), changed);
    EXPECT_EQ(StateOf(About), kUntouched);
    EXPECT_EQ(StateOf(Contact), kUntouched);
    ASSERT_EQ(applier.SkippedPages().size(), 1);
    EXPECT_EQ(applier.SkippedPages().first(), About);
    EXPECT_FALSE(About->IsModified());

    // The open page of another user is not changed either, but the defaults follow.
    host.Tree.Current = About;
    host.Listener.Calls.clear();
    props.BackgroundColor = 0xFF0000FFu;
    ASSERT_TRUE(applier.SetPagePropertites(&props, false, {true, false, false, false}, false));
    EXPECT_EQ(StateOf(About), kUntouched);
    // Still one: the second call does not list About on top of the first.
    EXPECT_EQ(applier.SkippedPages().size(), 1);
    EXPECT_EQ(host.Doc->ProjectParam().Params.FBackgroundColor, 0xFF0000FFu);
    EXPECT_EQ(host.Listener.Calls, (QStringList{QStringLiteral("OnlySave:About"), QStringLiteral("Reload:About")}));
}

TEST_F(PagePropertiesTest, TheOpenPageIsReloadedAlsoWhenApplyingFails)
{
    TFakeHost host;
    Build(host, MtWeb);
    // About's stored content is damaged: loading it fails halfway through the pages.
    host.Doc->GetDocumentDataStore()->AddBytes(About->ID(), "<zizaze><param>");
    // Comes after the bytes are stored, because a page can be recycled only once its content is in
    // the store. The next access then reads the damaged bytes.
    About->RecyclePage();
    TPageProperties props;
    props.BackgroundColor = kGreen;
    props.PageSize = QSize(1000, 2000);
    TProjectPropertities applier(&host);
    EXPECT_THROW(applier.SetPagePropertites(&props, true, {true, false, false, false}, false), EZvException);
    // The exception still reaches the caller, but not before the open page is reloaded.
    EXPECT_EQ(host.Listener.Calls, (QStringList{QStringLiteral("OnlySave:Home"), QStringLiteral("Reload:Home")}));
}

} // namespace
