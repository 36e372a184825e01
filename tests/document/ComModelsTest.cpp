#include <document/UComDefaultData.h>
#include <document/UZorvComModels.h>

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvValueForms.h>

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The message keys live in the language tables' source list; the catalogue
// only needs "msgComTitle…" names to resolve, so the test feeds it from there.
QHash<QString, QString> TitleMessages()
{
    QHash<QString, QString> titles;
    QFile f(QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/language/messages.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return titles;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> cols = line.split('\t');
        if (cols.size() >= 3 && cols[0].startsWith("ComTitle"))
            titles.insert(QStringLiteral("msg") + QString::fromUtf8(cols[0]),
                          QString::fromUtf8(cols[1]) + QLatin1Char('|') + QString::fromUtf8(cols[2]));
    }
    return titles;
}

class ComModels : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static const QHash<QString, QString> titles = TitleMessages();
        TZorvComModelManager::SetTextServices(
            {[](const QString &name) -> std::optional<QString> {
                 auto it = titles.constFind(name);
                 if (it == titles.cend())
                     return std::nullopt;
                 return it->section(QLatin1Char('|'), Chinese() ? 1 : 0, Chinese() ? 1 : 0);
             },
             [] { return Chinese(); }, [](const QString &) { return QStringLiteral("AN"); }});
    }
    static void TearDownTestSuite() { TZorvComModelManager::SetTextServices({}); }
    static bool &Chinese()
    {
        static bool chinese = false;
        return chinese;
    }

    void SetUp() override
    {
        Chinese() = false;
        m.Init(McWireframe);
        ASSERT_TRUE(m.Load());
    }

    TZorvComModelManager m;
};

} // namespace

TEST_F(ComModels, LoadsEveryKindWithThePlatformCounts)
{
    EXPECT_EQ(m.AllModels().size(), 127);
    struct Case { TZorvPlatform platform; int count; };
    for (const Case &c : {Case{MtWeb, 121}, Case{MtMobile, 118}, Case{MtPad, 118}, Case{MtDesktop, 121},
                          Case{MtBlank, 121}, Case{MtCustom, 113}}) {
        m.SetPlatforms(c.platform);
        EXPECT_EQ(m.Models().size(), c.count) << EnumToName(c.platform).toStdString();
    }
    m.SetPlatforms(MtMobile);
    QSet<QString> mobile;
    for (TZorvComModel *x : m.Models())
        mobile << x->TypeID();
    EXPECT_TRUE(mobile.contains("TopField"));
    EXPECT_FALSE(mobile.contains("IPhone2"));
    EXPECT_FALSE(mobile.contains("PageControl"));
}

TEST_F(ComModels, SizesAndTextSizesByPlatform)
{
    TZorvComModel *button = m.GetModel("Button");
    ASSERT_NE(button, nullptr);
    struct Case { TZorvPlatform p; int w, h, ts; };
    for (const Case &c : {Case{MtWeb, 100, 24, 12}, Case{MtDesktop, 72, 24, 12}, Case{MtBlank, 72, 24, 12},
                          Case{MtMobile, 78, 36, 14}, Case{MtPad, 78, 36, 14}, Case{MtCustom, 0, 0, 12}}) {
        EXPECT_EQ(button->GetMeasureWidthByPlatform(c.p), c.w) << int(c.p);
        EXPECT_EQ(button->GetMeasureHeightByPlatform(c.p), c.h) << int(c.p);
        EXPECT_EQ(button->GetTextSizeByPlatform(c.p), c.ts) << int(c.p);
    }
    TZorvComModel *image = m.GetModel("Image");
    for (TZorvPlatform p : {MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom})
        EXPECT_EQ(image->GetTextSizeByPlatform(p), 12);
    TZorvComModel *textInput = m.GetModel("TextInput");
    EXPECT_EQ(textInput->GetMeasureWidthByPlatform(MtMobile), 138); // falls back to the top-level width
    EXPECT_EQ(textInput->GetMeasureHeightByPlatform(MtMobile), 36);
    EXPECT_EQ(m.GetModel("IPhone")->Data().value("stateBarHeight").toInt(), 20);
    EXPECT_EQ(m.GetModel("Keyboard")->Data().value("landscapeWidth").toInt(), 522);
    EXPECT_EQ(m.GetModel("List")->GetInterlaceColor(), 0xEEEEEEu);
    EXPECT_EQ(m.GetModel("Icon")->GetBackgroundColor(), 0x444444u);
    EXPECT_EQ(m.GetModel("Image")->GetBorderColor(), 0x444444u);
    EXPECT_DOUBLE_EQ(m.GetModel("TextArea")->GetBackgroundAlpha(), 0);
    EXPECT_DOUBLE_EQ(m.GetModel("Label")->GetTextAlpha(), 1);
    EXPECT_TRUE(m.GetModel("List")->GetIsParseText());
    EXPECT_TRUE(button->GetIsMultilineText());
    EXPECT_FALSE(button->ThumbBmp2x().isNull());
    EXPECT_EQ(m.GetModel("NoSuchKind"), nullptr);
    EXPECT_EQ(m.GetModel("button"), nullptr); // case-sensitive
}

TEST_F(ComModels, ClassificationAndQuickSearch)
{
    EXPECT_EQ(m.GetModel("Button")->ComClassify(), int(McBasic));
    EXPECT_EQ(m.GetModel("BigTitle")->ComClassify(), 255);
    EXPECT_EQ(m.GetModel("IconButton")->ComClassify(), 255);
    EXPECT_EQ(m.SearchData().size(), 127 - 20);
    m.SetPlatforms(MtWeb);
    int withSearch = 0;
    for (int i = 0; i < m.GetCount(); ++i)
        withSearch += m.GetItem(i) != nullptr;
    // Web offers 15 of the 16 kinds without a group (not PageControl) and the two word kinds.
    EXPECT_EQ(withSearch, 121 - 15 - 2);
    TZorvComModel *button = m.GetModel("Button");
    EXPECT_EQ(m.SearchData().value(button)->GetMatchContent(), "Button");
    EXPECT_EQ(m.SearchData().value(button)->GetKey(), "Button");
    TZorvComModelManager sketch;
    sketch.Init(McSketch);
    EXPECT_EQ(sketch.FontFamily(), "Segoe Print");

    // A title is worked out once per entry, so the language is set before loading.
    Chinese() = true;
    TZorvComModelManager zh;
    zh.Init(McSketch);
    ASSERT_TRUE(zh.Load());
    EXPECT_EQ(zh.FontFamily(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(zh.DefaultSelectedColor(), 0xFFCCCCCCu);
    const QString match = zh.SearchData().value(zh.GetModel("Button"))->GetMatchContent();
    EXPECT_TRUE(match.startsWith("Button,AN,")) << match.toStdString();
    EXPECT_TRUE(match.contains(QString::fromUtf8("按钮")));
}

TEST_F(ComModels, EveryKindHasATitleMessage)
{
    for (TZorvComModel *x : m.AllModels())
        EXPECT_NO_THROW(x->GetDisplayName()) << x->TitleMessageName().toStdString();
    EXPECT_EQ(m.GetModel("StatusBar(IOS)")->TitleMessageName(), "msgComTitleStatusBarIOS");
    EXPECT_EQ(m.GetModel("Top ActionBar")->GetDisplayName(), "Top action bar");
    // The built-in lookup goes through the message identifiers: every kind has one.
    TZorvComModelManager::SetTextServices({});
    for (TZorvComModel *x : m.AllModels())
        EXPECT_TRUE(MessageIDFromKey(x->TitleMessageName().mid(3)).has_value()) << x->TitleMessageName().toStdString();
    TZorvComModelManager builtIn;
    builtIn.Init(McSketch);
    ASSERT_TRUE(builtIn.Load());
    EXPECT_NO_THROW(builtIn.GetModel("Button")->GetDisplayName());

    TZorvComModelManager::SetTextServices({[](const QString &) -> std::optional<QString> { return std::nullopt; }, {}, {}});
    TZorvComModelManager other;
    other.Init(McSketch);
    ASSERT_TRUE(other.Load());
    try {
        other.GetModel("Button")->GetDisplayName();
        ADD_FAILURE();
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), "Display name is null.");
    }
    SetUpTestSuite();
}

TEST_F(ComModels, HistoryKeepsTwelveMostRecent)
{
    const QList<TZorvComModel *> &all = m.AllModels();
    for (int i = 0; i < 13; ++i)
        m.AddHistory(all[i]);
    ASSERT_EQ(m.HistoryModels().size(), 12);
    EXPECT_EQ(m.HistoryModels().first(), all[12]);
    EXPECT_EQ(m.HistoryModels().last(), all[1]);
    const QList<TZorvComModel *> before = m.HistoryModels();
    m.AddHistory(all[12]->TypeID()); // already first
    EXPECT_EQ(m.HistoryModels(), before);
    m.AddHistory("NoSuchKind");
    EXPECT_EQ(m.HistoryModels(), before);
    m.AddHistory(all[5]);
    EXPECT_EQ(m.HistoryModels().first(), all[5]);
    EXPECT_EQ(m.HistoryModels().size(), 12);
}

TEST_F(ComModels, PicturesOfBothStyles)
{
    for (TZorvComponentSkinType style : {McSketch, McWireframe}) {
        TZorvComModelManager mm;
        mm.Init(style);
        ASSERT_TRUE(mm.Load());
        for (const QImage *g : {&SeparatorGlyph, &HRuleGlyph, &CheckMarkGlyph, &RectangleUpGlyph, &DotGlyph,
                                &RoundRectangleGlyph, &HLineGlyph, &VLineGlyph})
            EXPECT_FALSE(g->isNull());
        QSet<QByteArray> seen;
        for (TZorvComModel *x : mm.AllModels()) {
            const QImage &t = x->ThumbBmp();
            ASSERT_EQ(t.size(), QSize(48, 48)) << x->TypeID().toStdString();
            // Drawn, not blank, and not a copy of another kind's picture.
            int painted = 0;
            for (int y = 0; y < t.height(); ++y)
                for (int px = 0; px < t.width(); ++px)
                    painted += qAlpha(t.pixel(px, y)) > 0;
            EXPECT_GT(painted, 30) << x->TypeID().toStdString();
            const QByteArray bytes(reinterpret_cast<const char *>(t.constBits()), t.sizeInBytes());
            seen << bytes;
        }
        EXPECT_GE(seen.size(), 110); // a few kinds share a picture (twins such as IPhone and IPhone2)
        TZorvComModel *icon = mm.GetModel("Icon");
        EXPECT_FALSE(icon->AssetBmp().isNull()); // the skin picture, loaded by GetModel
        EXPECT_EQ(icon->GetScale9ContentRect(), QRectF(0, 0, 0, 0));
        EXPECT_EQ(mm.GetModel("ComboBox")->GetScale9ContentRect(), QRectF()); // no "bg": no skin slices
    }
}

TEST_F(ComModels, BadCataloguesDoNotLoad)
{
    TZorvComModelManager mm;
    mm.Init(McWireframe);
    EXPECT_FALSE(mm.LoadFromJson("not json"));
    EXPECT_FALSE(mm.LoadFromJson("{\"comModels\": 3}"));
    EXPECT_FALSE(mm.LoadFromJson("{\"comModels\": [{\"ID\": \"NoPictureKind\"}]}"));
    EXPECT_TRUE(mm.LoadFromJson("\xEF\xBB\xBF{\"ComModels\": [{\"id\": \"Button\", \"PLATFORM\": [{\"owner\": \"MtWeb\"}, "
                                "{\"owner\": \"Nowhere\"}], \"backgroundColor\": \"zz\",},]}"));
    TZorvComModel *b = mm.GetModel("Button");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->SupportPlatforms().Contains(MtWeb));
    EXPECT_FALSE(b->SupportPlatforms().Contains(MtMobile));
    EXPECT_THROW(b->GetBackgroundColor(), EZvException);
    EXPECT_EQ(mm.DefaultSelectedColor(), 0xFF41C7DBu);
}

TEST(ComDefaultDataCatalogue, EveryCatalogueKindHasDefaults)
{
    TZorvComModelManager mm;
    mm.Init(McWireframe);
    ASSERT_TRUE(mm.Load());
    for (TZorvComModel *x : mm.AllModels()) {
        const TVariantReader *d = ComDefaultData().FindVariantBase(x->TypeID());
        ASSERT_NE(d, nullptr) << x->TypeID().toStdString();
        EXPECT_TRUE(d->Contains("Color")) << x->TypeID().toStdString();
        if (x->Data().contains("textSize")) {
            EXPECT_TRUE(d->Contains("TextSize")) << x->TypeID().toStdString();
        }
    }
    EXPECT_EQ(ComDefaultData().FindVariantBase("HRule")->GetInt64("Color"), 0xFF666666);
    EXPECT_TRUE(ComDefaultData().FindVariantBase("RedX")->GetBoolean("IsCommentCom"));
    EXPECT_EQ(ComDefaultData().FindVariantBase("BigTitle")->GetInteger("TextSize"), 40);
}

TEST_F(ComModels, ChineseMatchTextUsesThePinyinInitialsOfTheTitle)
{
    // The suite's own initials stand in for the real ones; dropping them
    // brings back the built-in lookup while keeping the titles.
    const TComModelTextServices suite = TZorvComModelManager::TextServices();
    TZorvComModelManager::SetTextServices({suite.MessageText, suite.IsChineseUI, {}});
    Chinese() = true;
    TZorvComModelManager zh;
    zh.Init(McWireframe);
    ASSERT_TRUE(zh.Load());
    auto match = [&](const char *id) { return zh.SearchData().value(zh.GetModel(id))->GetMatchContent(); };
    struct Case { const char *id; const char *expected; };
    const Case cases[] = {
        {"Button", "Button,AN,按钮,"},
        // Initials starting with D also match as T. A character with two readings
        // takes the one it is filed under ("行" as xing).
        {"TextArea", "TextArea,DXWB,tXWB,多行文本,"},
        {"DataGrid", "DataGrid,SJBG,数据表格,"},
        // Latin letters of a title stay as they are.
        {"SwitchIOS", "SwitchIOS,iOSKG,iOS开关,"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(match(c.id), QString::fromUtf8(c.expected)) << c.id;

    // Outside a Chinese interface the title alone is matched.
    Chinese() = false;
    zh.LoadQuickSearchEntry();
    EXPECT_EQ(match("TextArea"), QString::fromUtf8("多行文本")); // the title was worked out once
    SetUpTestSuite();
}
