// The page snapshot cache: when a picture is handed out again, when it is
// rendered anew, what survives a restart and what a damaged folder does.

#include "ExportTestSupport.h"
#include "TestSupport.h"

#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>

#include <foundation/UXmlNodeHelper.h>

#include <QDir>
#include <QMap>

#include <optional>
#include <QFile>
#include <QTemporaryDir>

using exporttest::Shape;

namespace {

/** A project of two phone pages in a project manager, the editor showing the first, a cache in a scratch folder. */
class CacheFixture : public ProjectManagerFixture
{
protected:
    // Page A is the page the new project already has and B is added to it. The editor starts on A,
    // so rendering B has to switch its page. No cache is made here: a test calls Start itself,
    // which lets it prepare the folder first.
    void SetUp() override
    {
        SetUpManager(nullptr);
        TZorvProjectParams params;
        params.ZorvPlatform = MtMobile;
        params.FDefaultPageSize = QSize(40, 30);
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        Doc = PM->Document();
        A = dynamic_cast<TZorvPage *>(Doc->MainModule()->NodeItems().value(0));
        ASSERT_NE(A, nullptr);
        B = Doc->AddPage(Doc->MainModule(), QStringLiteral("B"));
        for (TZorvPage *p : {A, B})
            p->PageDocument()->SetPageSize(QSize(40, 30));
        // One opaque red square in the top left corner, x and y from 0 to 10, so pixel (2, 2) of
        // B's picture tells whether its content was painted.
        pagexml::AppendControls(B->PageDocument()->ControlsData(), Shape("S", 0, 0, 0, 10, 10, 0xFFFF0000));
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(600, 400);
        Worker->SetDocument(Doc);
        ASSERT_TRUE(Worker->LoadPage(A, false, false));
        // Only the path is set; the folder does not exist yet. WriteIndex and WriteFile create it
        // themselves when a test writes before Start.
        Folder = Dir.filePath(QStringLiteral("cache"));
    }
    void TearDown() override
    {
        // The cache's adapter was given a raw pointer to the editor, and the editor one to the
        // document, so they go in the reverse order of their making.
        Cache.reset();
        Worker.reset();
        ProjectManagerFixture::TearDown();
    }

    /** A cache on the folder as the program starts it, rendering with the editor. */
    TZorvCacheManager &Start(qint64 ALimit = 314572800)
    {
        // The old manager must be gone before the new one opens the same folder. The assignment
        // alone would build the new one first and destroy the old one afterwards.
        Cache.reset();
        // The default limit is 300 MiB: 300 * 1024 * 1024 = 314572800 bytes.
        Cache = std::make_unique<TZorvCacheManager>(Folder, ALimit);
        auto adapter = std::make_shared<TCountingAdapter>(Worker.get(), PM.get());
        // The counters live in the adapter, and a new adapter is made here, so after Start both
        // counts are back at 0. What a test counts is what happened since its last Start.
        Renders = &adapter->Renders;
        ComRenders = &adapter->ComRenders;
        Cache->SetCacheAdapter(adapter);
        return *Cache;
    }

    // Asks for the content without the shell. AOS is still set in the query, so a test can show
    // that it makes no difference then.
    std::unique_ptr<TZorvPageCache> Find(TZorvPage *APage, double AScale = 1, TShellOS AOS = SoAndroid)
    {
        auto q = TZorvPageCacheQueryParameter::Create(APage);
        q->FScale = AScale;
        q->FOnlyContent = true;
        q->FShellOS = AOS;
        return Cache->FindPageCache(*q, true);
    }

    // Replaces the whole index. The file is closed on return, so a following Start reads the
    // complete text. A failed ASSERT leaves only this helper, not the calling test.
    void WriteIndex(const QByteArray &AXml)
    {
        QDir().mkpath(Folder);
        QFile f(QDir(Folder).filePath("Index.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AXml);
    }
    // AName is relative to the cache folder: a page's picture is named by the page's ID, its entry
    // with component data by the ID plus "-cache.xml".
    void WriteFile(const QString &AName, const QByteArray &ABytes)
    {
        QDir().mkpath(Folder);
        QFile f(QDir(Folder).filePath(AName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    // Sorted by name, so the result can be compared with a fixed list; a folder that does not
    // exist gives an empty list.
    QStringList Files() const { return QDir(Folder).entryList(QDir::Files, QDir::Name); }

    // Renders as the real adapter does and counts the calls, which lets a test tell an answer from
    // disk from a new painting.
    class TCountingAdapter : public TZorvCacheAdapter
    {
    public:
        using TZorvCacheAdapter::TZorvCacheAdapter;
        std::unique_ptr<TZorvPageCache> SnapPageBitmap(const TZorvPageCacheQueryParameter &AQuery) override
        {
            // Counted before the painting, so a render whose picture cannot be stored afterwards
            // counts too.
            ++Renders;
            return TZorvCacheAdapter::SnapPageBitmap(AQuery);
        }
        QImage SnapComBitmap(TZorvComCache &AComCache) override
        {
            // Counts components painted one by one. Component pictures made along with the whole
            // page do not pass through here.
            ++ComRenders;
            return TZorvCacheAdapter::SnapComBitmap(AComCache);
        }
        int Renders = 0;
        int ComRenders = 0;
    };

    // Declared before the editor and the cache, so it is destroyed after them and removes the
    // scratch folder last.
    QTemporaryDir Dir;
    QString Folder;
    // Borrowed: the document comes from the project manager and the pages from the document, so
    // nothing here deletes them.
    TZorvDocument *Doc = nullptr;
    TZorvPage *A = nullptr, *B = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
    // Null before the first Start. Both counters point into the current cache's adapter, so after
    // Cache.reset() they must not be read until the next Start.
    int *Renders = nullptr;
    int *ComRenders = nullptr;
};

// Opaque colors in the 0xAARRGGBB layout that QImage::pixel() returns, so they can be compared
// with it directly.
constexpr quint32 Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF;

/** Page B with a red shape S, a group G holding a green shape C, and a blue comment N beyond the
 *  page's right edge; a query for component data. */
class ComCacheFixture : public CacheFixture
{
protected:
    void SetUp() override
    {
        CacheFixture::SetUp();
        pugi::xml_node controls = B->PageDocument()->ControlsData();
        // The base fixture has already put a shape S on this page; without clearing, there would
        // be two with the same ID.
        XmlClearNode(controls);
        // G lies at (12, 2) and C at (4, 4) inside it, so C covers x 16 to 24 and y 6 to 14 of the
        // page. N runs from x 30 to 50 on a page 40 wide.
        pagexml::AppendControls(controls, Shape("S", 0, 0, 0, 10, 10, Red)
                                              + pagexml::SizedControl(QStringLiteral("G"), QStringLiteral("__group__"),
                                                                      1, 12, 2, 20, 20,
                                                                      Shape("C", 0, 4, 4, 8, 8, Green))
                                              + Shape("N", 2, 30, 5, 20, 10, Blue, true));
    }
    void TearDown() override
    {
        // The selector is set through a free function and outlives the fixture, so the earlier one
        // is put back for the tests that follow.
        if (KeptSelector)
            SetComCacheSelector(std::move(*KeptSelector));
        CacheFixture::TearDown();
    }

    /** AWithComs false: the same query without component data. */
    std::unique_ptr<TZorvPageCache> FindWithComs(bool AWithComs = true)
    {
        auto q = TZorvPageCacheQueryParameter::Create(B);
        q->FOnlyContent = true;
        q->FIncludeComment = true;
        q->FIncludeOverBoundsCommentCom = true;
        q->FIncludeComData = AWithComs;
        return Cache->FindPageCache(*q, true);
    }

    /** The entries by component ID. */
    static QMap<QString, TZorvComCache *> Coms(TZorvPageCache &AEntry)
    {
        // The pointers belong to AEntry and are valid only as long as it lives. The map sorts its
        // keys, so keys() compares with a sorted list; looking up a missing ID with [] gives null.
        QMap<QString, TZorvComCache *> out;
        for (const auto &c : AEntry.FComCacheItems)
            out.insert(c->FComID, c.get());
        return out;
    }

    void SelectIDs(const QStringList &AIDs)
    {
        // The list is captured by value because the selector is used long after this call. Call
        // this once per test: a second call would overwrite the kept selector with the test's own.
        KeptSelector = SetComCacheSelector([AIDs](TZorvComponent *c) { return AIDs.contains(c->ID()); });
    }

    /** The selector installed before the test's, when it installed one. */
    std::optional<TComCacheSelector> KeptSelector;
};

} // namespace

TEST_F(CacheFixture, ARepeatedQueryIsAnsweredFromDiskAndTheShellKindPlaysNoPart)
{
    Start();
    auto first = Find(B, 1, SoAndroid);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*Renders, 1);
    EXPECT_EQ(Worker->CurrentPage(), B); // rendered on the editor
    EXPECT_EQ(first->GetBitmap().size(), QSize(40, 30));
    EXPECT_EQ(first->FTitle, "B");
    // The same page and scale with another shell kind: no second render, as the query asks for
    // content only.
    auto again = Find(B, 1, SoIOS);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*Renders, 1);
    EXPECT_EQ(again->GetBitmap().pixel(2, 2), 0xFFFF0000u);

    auto twice = Find(B, 2);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(*Renders, 2);
    EXPECT_EQ(twice->GetBitmap().size(), QSize(80, 60));
    EXPECT_EQ(Find(B, 1)->GetBitmap().size(), QSize(40, 30)); // the scale-2 picture replaced it
    EXPECT_EQ(*Renders, 3);
}

TEST_F(CacheFixture, APictureWithTheShellAnswersOnlyForItsShellAlsoAfterARestart)
{
    Start();
    // Unlike Find, this asks for the picture with the shell around it, so the kind and the style
    // of the shell decide whether a stored picture fits.
    const auto withShell = [&](TShellOS AOS, TShellDrawMode AMode) {
        auto q = TZorvPageCacheQueryParameter::Create(B);
        q->FOnlyContent = false;
        q->FShellOS = AOS;
        q->FShellDrawMode = AMode;
        return Cache->FindPageCache(*q, true);
    };
    ASSERT_NE(withShell(SoAndroid, SmNormal), nullptr);
    ASSERT_NE(withShell(SoAndroid, SmNormal), nullptr);
    EXPECT_EQ(*Renders, 1);
    // Another kind or style of shell is another picture.
    ASSERT_NE(withShell(SoIOS, SmNormal), nullptr);
    EXPECT_EQ(*Renders, 2);
    ASSERT_NE(withShell(SoIOS, SmWireframe), nullptr);
    EXPECT_EQ(*Renders, 3);
    Cache->Save();
    Start();
    // Only the picture asked for last is still stored for the page. The iOS wireframe answers from
    // disk; the Android one below is painted and takes its place, so that is the one the next Save
    // writes.
    ASSERT_NE(withShell(SoIOS, SmWireframe), nullptr);
    EXPECT_EQ(*Renders, 0);
    ASSERT_NE(withShell(SoAndroid, SmWireframe), nullptr);
    EXPECT_EQ(*Renders, 1);

    // An entry stored before the shell was kept cannot tell its shell: it is painted again.
    Cache->Save();
    QFile index(QDir(Folder).filePath(QStringLiteral("Index.xml")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    QByteArray xml = index.readAll();
    index.close();
    // Checked first because replace() changes nothing when the text is not found, and the index
    // would then go back unaltered.
    ASSERT_TRUE(xml.contains(" shellOS=\"SoAndroid\" shellDrawMode=\"SmWireframe\""));
    xml.replace(" shellOS=\"SoAndroid\" shellDrawMode=\"SmWireframe\"", "");
    // The running manager is destroyed only by the Start below, after this write. The test depends
    // on that leaving Index.xml as written.
    WriteIndex(xml);
    Start();
    ASSERT_NE(withShell(SoAndroid, SmWireframe), nullptr);
    EXPECT_EQ(*Renders, 1);
}

TEST_F(CacheFixture, APictureOfAnEarlierPaintingIsPaintedAgain)
{
    // Pages are painted otherwise now (hidden components left out, a web page's picture as high as
    // the page): a picture stored by an earlier painting, which names none or an older one, is
    // painted again; one of this painting answers, also after a restart.
    Start();
    ASSERT_NE(Find(B), nullptr);
    EXPECT_EQ(*Renders, 1);
    Cache->Save();
    QFile index(QDir(Folder).filePath(QStringLiteral("Index.xml")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QByteArray xml = index.readAll();
    index.close();
    // Built from the constant, so the test keeps up when the painting number is raised.
    const QByteArray painter = " painter=\"" + QByteArray::number(TZorvPageCacheQueryParameter::CachePainter) + "\"";
    ASSERT_TRUE(xml.contains(painter)) << xml.toStdString();
    // The counter-check: with the index untouched the stored picture answers, so the renders below
    // come from the painter attribute alone.
    Start();
    ASSERT_NE(Find(B), nullptr);
    EXPECT_EQ(*Renders, 0);
    for (const QByteArray &older : {QByteArray(), QByteArray(" painter=\"1\"")}) {
        // replace() works in place, so it is given a copy; both rounds start from the index as it
        // was saved. The empty text removes the attribute, the other names painting 1.
        WriteIndex(QByteArray(xml).replace(painter, older));
        Start();
        ASSERT_NE(Find(B), nullptr);
        EXPECT_EQ(*Renders, 1) << older.toStdString();
    }
}

TEST_F(CacheFixture, AModifiedPageOrAVanishedPictureIsRenderedAgain)
{
    Start();
    ASSERT_NE(Find(B), nullptr);
    // The page's random code is what a stored picture is matched against, so a new code alone
    // makes the picture stale although nothing visible changed.
    B->SetRandomCode(QStringLiteral("ABCDEFGHIJ"));
    ASSERT_NE(Find(B), nullptr);
    EXPECT_EQ(*Renders, 2);
    // The index still lists the page; only the picture, named by the page's ID, is gone. The query
    // must notice that and paint again, and the one after it finds the picture back in place.
    ASSERT_TRUE(QFile::remove(QDir(Folder).filePath(B->ID())));
    ASSERT_NE(Find(B), nullptr);
    EXPECT_EQ(*Renders, 3);
    ASSERT_NE(Find(B), nullptr);
    EXPECT_EQ(*Renders, 3);
}

TEST_F(CacheFixture, TheIndexSurvivesARestart)
{
    Start();
    auto q = TZorvPageCacheQueryParameter::Create(B);
    q->FOnlyContent = true;
    // Four different margins, so swapped sides would show. These values are exact in binary, so
    // writing them as text and reading them back need not round.
    q->FMargin = QMarginsF(1.5, 2, 0, 0.25);
    q->FIncludeBorder = true;
    ASSERT_NE(Cache->FindPageCache(*q, true), nullptr);
    Cache->Save();
    Start();
    EXPECT_EQ(Cache->Version(), "1.5");
    ASSERT_EQ(Cache->Count(), 1);
    const TZorvPageCacheQueryParameter *e = Cache->Entry(B->ID());
    ASSERT_NE(e, nullptr);
    // Compares the entry as loaded from the index, before any query could have replaced it.
    EXPECT_TRUE(e->IsEqualQuery(*q));
    auto found = Cache->FindPageCache(*q, true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*Renders, 0);
    EXPECT_EQ(found->FTitle, "B");
    EXPECT_DOUBLE_EQ(found->FActualScale, 1);
}

TEST_F(CacheFixture, OldIndexVersionsEmptyTheFolderNewOnesLoad)
{
    struct Case
    {
        const char *Root;
        bool Kept;
    };
    // The border lies between 1.3 and 1.4. An index without a version counts as old.
    for (const Case &c : {Case{R"(<Zorvane version="1.3">)", false}, Case{R"(<Zorvane version="1.0">)", false},
                          Case{"<Zorvane>", false}, Case{R"(<Zorvane version="1.4">)", true},
                          Case{R"(<Zorvane version="1.5">)", true}}) {
        // Each case begins with exactly two files, the index and P1, which gives the 2 expected
        // below when the folder is kept. An old version loses both, the index included.
        QDir(Folder).removeRecursively();
        WriteIndex(QByteArray(c.Root) + R"(<page ID="P1" key="K"><parameter scale="1"/></page></Zorvane>)");
        WriteFile("P1", "png");
        Start();
        EXPECT_EQ(Cache->Count(), c.Kept ? 1 : 0) << c.Root;
        EXPECT_EQ(Files().size(), c.Kept ? 2 : 0) << c.Root;
    }
}

TEST_F(CacheFixture, ADamagedIndexStartsEmptyAndAnEntryNamingAnotherFolderIsDropped)
{
    // The XML breaks off inside a tag and cannot be parsed. Unlike an old version, this leaves the
    // files where they are.
    WriteIndex("<Zorvane version=\"1.5\"><page ID=\"P1\"");
    WriteFile("P1", "png");
    Start();
    EXPECT_EQ(Cache->Count(), 0);
    EXPECT_EQ(Files().size(), 2); // nothing deleted

    // The ID "../x" and the key "a/b" contain path separators, and names from the index become
    // file names in the folder. These two entries are dropped one by one; P2 beside them still
    // loads.
    WriteIndex(R"(<Zorvane version="1.5"><page ID="../x" key="K"><parameter/></page>)"
               R"(<page ID="P1" key="a/b"><parameter/></page><page ID="P2" key="K"><parameter/></page></Zorvane>)");
    Start();
    EXPECT_EQ(Cache->Count(), 1);
    EXPECT_NE(Cache->Entry("P2"), nullptr);
}

TEST_F(CacheFixture, AnOversizedFolderIsEmptiedAtStartBeforeAnyWrite)
{
    Start();
    ASSERT_NE(Find(B), nullptr);
    Cache->Save();
    // The manager is closed before the big file appears, so it is the check at the next start that
    // has to find it.
    Cache.reset();
    QFile big(QDir(Folder).filePath("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 301 MiB is just above the default limit of 300 MiB that Start passes.
    ASSERT_TRUE(big.resize(301LL * 1024 * 1024)); // sparse: no disk space taken
    big.close();
    Start();
    Cache->Save(); // waits for the check: the index written now stays
    EXPECT_EQ(Files(), QStringList{"Index.xml"});
    EXPECT_EQ(Cache->Count(), 0);
}

TEST_F(CacheFixture, AFullDiskKeepsTheOldPicture)
{
    Start();
    auto one = Find(B);
    ASSERT_NE(one, nullptr);
    const QByteArray before = zvtest::ReadAll(QDir(Folder).filePath(B->ID()));
    std::unique_ptr<TZorvPageCache> two;
    {
        // The cap holds for this one query and ends with the block, before the file is read back
        // and queried again. No PNG fits into 16 bytes: its signature and header chunk alone take
        // more.
        zvtest::FileSizeCap cap(16);
        two = Find(B, 2);
    }
    EXPECT_EQ(two, nullptr);
    EXPECT_EQ(zvtest::ReadAll(QDir(Folder).filePath(B->ID())), before);
    auto again = Find(B);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetBitmap().size(), QSize(40, 30));
    // One render for the first picture and one for the scale-2 picture that could not be stored.
    // The last query was answered by the old picture, so its entry still says scale 1.
    EXPECT_EQ(*Renders, 2);
}

TEST_F(CacheFixture, AnUnreadableEntryFileAloneIsDeleted)
{
    Start();
    auto q = TZorvPageCacheQueryParameter::Create(B);
    q->FOnlyContent = true;
    // With component data the page also gets an entry file of its own, which is the one damaged
    // below.
    q->FIncludeComData = true;
    ASSERT_NE(Cache->FindPageCache(*q, true), nullptr);
    EXPECT_EQ(*Renders, 1);
    WriteFile(B->ID() + "-cache.xml", "<page");
    ASSERT_NE(Cache->FindPageCache(*q, true), nullptr);
    EXPECT_EQ(*Renders, 2); // the entry could not be read: rendered again
    EXPECT_TRUE(QFile::exists(QDir(Folder).filePath(B->ID())));
}

TEST_F(ComCacheFixture, ComponentEntriesArePaintedApartAndARepeatedQueryReadsThemFromDisk)
{
    SelectIDs({"G", "C", "N"});
    Start();
    auto first = FindWithComs();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*Renders, 1);
    QMap<QString, TZorvComCache *> coms = Coms(*first);
    ASSERT_EQ(coms.keys(), (QStringList{"C", "G", "N"}));
    // Left out of the page's picture, which keeps the red shape.
    const QImage page = first->GetBitmap().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(page.pixel(2, 2), Red);
    // Page pixel (20, 10) is the middle of C, so green here would mean C was painted into the page
    // as well.
    EXPECT_NE(page.pixel(20, 10), Green);
    // The group's picture lacks its child, which has its own; bounds relative to the picture.
    EXPECT_EQ(coms["G"]->FBoundsRect, QRectF(12, 2, 20, 20));
    // C's place in the group is added to the group's own: 12 + 4 = 16 and 2 + 4 = 6.
    EXPECT_EQ(coms["C"]->FBoundsRect, QRectF(16, 6, 8, 8));
    EXPECT_EQ(coms["C"]->GetBitmap().convertToFormat(QImage::Format_ARGB32).pixel(4, 4), Green);
    const QImage group = coms["G"]->GetBitmap().convertToFormat(QImage::Format_ARGB32);
    // Checked before the pixel, because a picture that failed to load would also be "not green".
    ASSERT_FALSE(group.isNull());
    // Pixel (8, 8) of the group is the middle of C, which starts at (4, 4) and is 8 wide and high.
    EXPECT_NE(group.pixel(8, 8), Green);
    EXPECT_TRUE(coms["N"]->FIsCommentCom);
    EXPECT_TRUE(coms["N"]->FIsOverBoundsComment);
    EXPECT_FALSE(coms["C"]->FIsCommentCom);
    EXPECT_EQ(coms["N"]->FZOrder, 2);
    // The component pictures were made during the one page render, not by separate calls.
    EXPECT_EQ(*ComRenders, 0);
    // Painting the page without C must not leave C hidden in the editor.
    EXPECT_TRUE(Worker->RootGroup()->GetComByID("C", true)->isVisible());

    // A restart: the index, the entry and the pictures come from the folder, nothing is painted.
    Cache->Save();
    Start();
    ASSERT_NE(Cache->Entry(B->ID()), nullptr);
    EXPECT_TRUE(Cache->Entry(B->ID())->FIncludeComData);
    auto again = FindWithComs();
    ASSERT_NE(again, nullptr);
    // The map must be filled anew: its pointers still lead into the first entry.
    coms = Coms(*again);
    ASSERT_EQ(coms.size(), 3);
    EXPECT_EQ(coms["C"]->FBoundsRect, QRectF(16, 6, 8, 8));
    EXPECT_TRUE(coms["N"]->FIsOverBoundsComment);
    EXPECT_EQ(coms["C"]->GetSnapBitmap().convertToFormat(QImage::Format_ARGB32).pixel(4, 4), Green);
    EXPECT_EQ(*Renders, 0);
    EXPECT_EQ(*ComRenders, 0);
}

TEST_F(ComCacheFixture, WithoutASelectorTheCommentsGetEntriesAndEntriesWithAndWithoutThemDoNotAnswerForEachOther)
{
    Start();
    auto withComs = FindWithComs();
    ASSERT_NE(withComs, nullptr);
    EXPECT_EQ(Coms(*withComs).keys(), QStringList{"N"});
    auto plain = FindWithComs(false);
    ASSERT_NE(plain, nullptr);
    // Whether component data is wanted is part of the match. The plain picture then takes the
    // place of the one with entries, which is why the third query paints once more.
    EXPECT_EQ(*Renders, 2);
    EXPECT_TRUE(plain->FComCacheItems.empty());
    EXPECT_EQ(plain->GetBitmap().convertToFormat(QImage::Format_ARGB32).pixel(35, 10), Blue); // the comment is in it
    auto withComsAgain = FindWithComs();
    ASSERT_NE(withComsAgain, nullptr);
    EXPECT_EQ(*Renders, 3);
    EXPECT_EQ(Coms(*withComsAgain).keys(), QStringList{"N"});
}

TEST_F(ComCacheFixture, AModifiedComponentIsPaintedAgainAndItsOldPictureGoes)
{
    SelectIDs({"C"});
    Start();
    auto first = FindWithComs();
    ASSERT_NE(first, nullptr);
    const QString oldFile = Coms(*first)["C"]->FComBmpID;
    ASSERT_TRUE(QFile::exists(QDir(Folder).filePath(oldFile)));
    const QString oldCode = B->RandomCode();
    // The editor shows B since the query above rendered it, so this changes the control the next
    // render will paint.
    Worker->RootGroup()->GetComByID("C", true)->setProperty("Color", Blue);
    // Marking the page modified gives it a new random code, as checked below; the stored entry no
    // longer matches it.
    B->SetIsModified(true);
    ASSERT_NE(B->RandomCode(), oldCode);

    auto second = FindWithComs();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*Renders, 2);
    TZorvComCache *c = Coms(*second)["C"];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetBitmap().convertToFormat(QImage::Format_ARGB32).pixel(4, 4), Blue);
    // The new picture gets a new file name instead of overwriting the old file, so the old file
    // has to be deleted separately.
    EXPECT_NE(c->FComBmpID, oldFile);
    EXPECT_TRUE(QFile::exists(QDir(Folder).filePath(c->FComBmpID)));
    EXPECT_FALSE(QFile::exists(QDir(Folder).filePath(oldFile)));
}

TEST_F(ComCacheFixture, AVanishedComponentPictureIsPaintedAloneUnlessThePageChanged)
{
    SelectIDs({"G", "C"});
    Start();
    ASSERT_NE(FindWithComs(), nullptr);
    Cache->Save();
    // The restart resets the counters and makes the entry come from the folder, so the one
    // painting counted below is the missing group's.
    Start();
    auto found = FindWithComs();
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(QFile::remove(QDir(Folder).filePath(Coms(*found)["G"]->FComBmpID)));
    // The file is missed only when the picture is asked for. The group alone is then painted and
    // stored again under its old name, without rendering the page.
    const QImage group = Coms(*found)["G"]->GetSnapBitmap().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(*Renders, 0);
    EXPECT_EQ(*ComRenders, 1);
    ASSERT_FALSE(group.isNull());
    EXPECT_NE(group.pixel(8, 8), Green); // its child still has a picture of its own
    EXPECT_TRUE(QFile::exists(QDir(Folder).filePath(Coms(*found)["G"]->FComBmpID)));

    // A page changed since: its present look is no picture for the entry's code.
    ASSERT_TRUE(QFile::remove(QDir(Folder).filePath(Coms(*found)["C"]->FComBmpID)));
    // The entry in hand keeps the old code. With the page's code changed, a lost picture is not
    // painted and the result is a null image.
    B->SetRandomCode(QStringLiteral("ABCDEFGHIJ"));
    EXPECT_TRUE(Coms(*found)["C"]->GetSnapBitmap().isNull());
}

TEST_F(ComCacheFixture, ADamagedComponentEntryDropsTheWholeEntry)
{
    SelectIDs({"C"});
    // Compared again at the end of each round: the page's code stays the same, so the second
    // render cannot come from a modified page.
    const QString key = B->RandomCode();
    // An ID with a path, a ZOrder that is no number, and an empty ID. The delimiter x is needed in
    // the first two because their text contains a closing parenthesis followed by a quote, which
    // would end a plain raw string.
    for (const QString &control :
         {QStringLiteral(R"x(<control ID="../x" ZOrder="1" boundsRect="(0,0,1,1)"/>)x"),
          QStringLiteral(R"x(<control ID="C" ZOrder="x" boundsRect="(0,0,1,1)"/>)x"),
          QStringLiteral(R"(<control ID="" ZOrder="1"/>)")}) {
        QDir(Folder).removeRecursively();
        Start();
        ASSERT_NE(FindWithComs(), nullptr);
        const QString entry = QDir(Folder).filePath(B->ID() + "-cache.xml");
        QByteArray xml = zvtest::ReadAll(entry);
        const int at = xml.indexOf("<control ");
        ASSERT_GE(at, 0);
        // Goes in front of the intact entry of C, which stays in the file. Skipping only the bad
        // element would still answer from disk and leave the count at 1.
        xml.insert(at, control.toUtf8());
        WriteFile(B->ID() + "-cache.xml", xml);
        auto again = FindWithComs();
        ASSERT_NE(again, nullptr) << control.toStdString();
        EXPECT_EQ(*Renders, 2) << control.toStdString(); // the entry could not be trusted: painted again
        EXPECT_EQ(Coms(*again).keys(), QStringList{"C"}) << control.toStdString();
        EXPECT_EQ(B->RandomCode(), key);
    }
}

TEST_F(CacheFixture, AnOpaquePictureIsStoredWithoutAlphaAndEveryPictureWithItsPixels)
{
    Start();
    // The format has an alpha channel but each pixel is opaque, so whether alpha is stored must be
    // decided by the pixels, not by the format.
    QImage opaque(40, 30, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(QColor(200, 40, 90));
    QImage clear = opaque;
    // A single transparent pixel is enough to keep the alpha channel. Writing it detaches the
    // copy, so the opaque picture stays as it was.
    clear.setPixel(3, 4, qRgba(0, 0, 0, 0));
    const struct {
        const char *Name;
        QImage Picture;
        bool Alpha;
    } cases[] = {{"opaque", opaque, false}, {"one clear pixel", clear, true}};
    for (const auto &c : cases) {
        std::unique_ptr<TZorvPageCache> entry = Cache->CreatePageCache(B);
        entry->SetBitmap(c.Picture);
        // Read straight from the file, so the check sees what was stored and not a picture the
        // entry may still hold.
        const QImage stored(entry->PictureFile(), "PNG");
        EXPECT_EQ(stored.hasAlphaChannel(), c.Alpha) << c.Name;
        // QImage's comparison needs equal formats, and the stored picture may come back in another
        // one, so both sides are converted first.
        EXPECT_EQ(stored.convertToFormat(QImage::Format_ARGB32), c.Picture.convertToFormat(QImage::Format_ARGB32))
            << c.Name;
        EXPECT_EQ(entry->GetBitmap().convertToFormat(QImage::Format_ARGB32),
                  c.Picture.convertToFormat(QImage::Format_ARGB32))
            << c.Name;
    }
}
