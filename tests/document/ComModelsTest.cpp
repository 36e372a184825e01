#include <document/UComDefaultData.h>
#include <document/UZorvComModels.h>

#include <foundation/HalvikError.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvValueForms.h>

#include "TestSupport.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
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
             [] { return Chinese(); }, [](const QString &) { return QStringLiteral("AN"); },
             [](const QString &name) -> QStringList {
                 auto it = titles.constFind(name);
                 return it == titles.cend() ? QStringList() : it->split(QLatin1Char('|'));
             }});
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
    // Through the search interface the entries keep their folded match texts.
    const ISearchDataAdapter &adapter = m;
    for (int i = 0; i < adapter.GetCount(); ++i)
        if (const ISearchData *d = adapter.GetItem(i))
            EXPECT_EQ(d->GetLowerMatchContent(), SearchLowerCase(d->GetMatchContent())) << i;
    EXPECT_EQ(m.SearchData().value(button)->GetLowerMatchContent(), "button");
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

TEST_F(ComModels, AReloadKeepsTheRecordsAndGivesThemTheTextsOfTheLanguage)
{
    // What a language switch does: the same records, the match texts of the new interface
    // (the title follows the language table).
    const qsizetype count = m.SearchData().size();
    const ISearchData *button = m.SearchData().value(m.GetModel("Button"));
    ASSERT_NE(button, nullptr);
    for (bool chinese : {true, false, true}) {
        Chinese() = chinese;
        m.LoadQuickSearchEntry();
        EXPECT_EQ(m.SearchData().size(), count);
        EXPECT_EQ(m.SearchData().value(m.GetModel("Button")), button);
        // A Chinese interface finds the kind by its English name too.
        const QString expected = chinese ? QString::fromUtf8("Button,AN,按钮,anniu,Button") : QStringLiteral("Button");
        EXPECT_EQ(button->GetMatchContent(), expected) << chinese;
        EXPECT_EQ(button->GetLowerMatchContent(), expected.toLower()) << chinese;
    }
}

TEST_F(ComModels, TheOtherLanguagesNamesJoinAtTheFirstSearchWhicheverSwitchesCameBefore)
{
    // The names in the other languages are added when the match text is first read (a search),
    // not when the catalogue loads; switches before that lose none of them.
    const ISearchData *area = m.SearchData().value(m.GetModel("TextArea"));
    ASSERT_NE(area, nullptr);
    for (bool chinese : {true, false, true}) {
        Chinese() = chinese;
        m.LoadQuickSearchEntry();
    }
    EXPECT_EQ(area->GetLowerMatchContent(), QString::fromUtf8("textarea,an,多行文本,duohangwenben,text area"));
    EXPECT_EQ(area->GetMatchContent(), QString::fromUtf8("TextArea,AN,多行文本,duohangwenben,Text area"));
    Chinese() = false;
    m.LoadQuickSearchEntry();
    EXPECT_EQ(area->GetMatchContent(), QStringLiteral("Text area"));
    Chinese() = true;
    m.LoadQuickSearchEntry();
    EXPECT_EQ(area->GetMatchContent(), QString::fromUtf8("TextArea,AN,多行文本,duohangwenben,Text area"));
}

TEST_F(ComModels, SwitchingBackAndForthMakesTheMatchTextsOnce)
{
    // A switch back to a form the records have had gives them its texts again without
    // working them out (the initials are the costly part).
    const TComModelTextServices suite = TZorvComModelManager::TextServices();
    int initials = 0;
    TZorvComModelManager::SetTextServices({suite.MessageText, suite.IsChineseUI,
                                           [&initials](const QString &) {
                                               ++initials;
                                               return QStringLiteral("AN");
                                           },
                                           suite.BuiltInTexts});
    const ISearchData *button = m.SearchData().value(m.GetModel("Button"));
    ASSERT_NE(button, nullptr);
    int made = -1;
    for (bool chinese : {true, false, true, false, true}) {
        Chinese() = chinese;
        m.LoadQuickSearchEntry();
        EXPECT_EQ(button->GetMatchContent(),
                  chinese ? QString::fromUtf8("Button,AN,按钮,anniu,Button") : QStringLiteral("Button"));
        EXPECT_EQ(button->GetLowerMatchContent(), button->GetMatchContent().toLower());
        // Counted after the first read, which adds the names of the other languages.
        if (chinese && made < 0)
            made = initials;
    }
    EXPECT_GT(made, 0);
    EXPECT_EQ(initials, made);
    TZorvComModelManager::SetTextServices(suite);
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

    TZorvComModelManager::SetTextServices({[](const QString &) -> std::optional<QString> { return std::nullopt; }, {}, {}, {}});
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
    TZorvComModelManager::SetTextServices({suite.MessageText, suite.IsChineseUI, {}, suite.BuiltInTexts});
    Chinese() = true;
    TZorvComModelManager zh;
    zh.Init(McWireframe);
    ASSERT_TRUE(zh.Load());
    auto match = [](TZorvComModelManager &mm, const char *id) {
        return mm.SearchData().value(mm.GetModel(id))->GetMatchContent();
    };
    // The catalogue's full pinyin follows the title, so typing it finds the kind; the English
    // name closes the match text.
    struct Case { const char *id; const char *chinese; const char *english; };
    const Case cases[] = {
        {"Button", "Button,AN,按钮,anniu,Button", "Button"},
        // Initials starting with D also match as T. A character with two readings
        // takes the one it is filed under for the initials ("行" as xing), while
        // the full pinyin gives the one the title means.
        {"TextArea", "TextArea,DXWB,tXWB,多行文本,duohangwenben,Text area", "Text area"},
        {"DataGrid", "DataGrid,SJBG,数据表格,shujubiaoge,Data grid", "Data grid"},
        // Latin letters of a title stay as they are, lower-cased in the pinyin.
        {"SwitchIOS", "SwitchIOS,iOSKG,iOS开关,ioskaiguan,iOS switch", "iOS switch"},
        {"StatusBar(IOS)", "StatusBar(IOS),ZTL（iOS）,状态栏（iOS）,zhuangtailanios,Status bar (iOS)", "Status bar (iOS)"},
        {"IconButton2", "IconButton2,TBAN,图标按钮,tubiaoanniu,Icon button", "Icon button"},
        // A title without Chinese characters has no pinyin, and its English name is the same.
        {"Android", "Android,Android,Android,", "Android"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(match(zh, c.id), QString::fromUtf8(c.chinese)) << c.id;

    // Outside a Chinese interface the title alone is matched.
    Chinese() = false;
    zh.LoadQuickSearchEntry();
    EXPECT_EQ(match(zh, "TextArea"), QStringLiteral("Text area")); // the title follows the language
    TZorvComModelManager en;
    en.Init(McWireframe);
    ASSERT_TRUE(en.Load());
    for (const Case &c : cases)
        EXPECT_EQ(match(en, c.id), QString::fromUtf8(c.english)) << c.id;
    SetUpTestSuite();
}

namespace {

QString StyleKey(TZorvComponentSkinType style)
{
    return style == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
}

// The asset pictures ("source") an entry lists for a style, and its skin ("bg").
QStringList ListedAssets(const TZorvComModel &model, TZorvComponentSkinType style, QString *skin)
{
    QStringList names;
    const QJsonArray list = model.Data().value(StyleKey(style)).toArray();
    *skin = list.isEmpty() ? QString() : list.first().toObject().value(QLatin1String("bg")).toString();
    for (const QJsonValue &a : list)
        if (!a.toObject().value(QLatin1String("source")).toString().isEmpty())
            names << a.toObject().value(QLatin1String("source")).toString();
    return names;
}

// Drawn, and with a solid part that recolouring can take.
bool HasOpaquePixels(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) == 255)
                return true;
    return false;
}

bool Inside(const QRectF &slices, const QSize &size)
{
    return slices.left() >= 0 && slices.top() >= 0 && slices.right() <= size.width() &&
           slices.bottom() <= size.height() && slices.left() <= slices.right() && slices.top() <= slices.bottom();
}

} // namespace

TEST(ComModelPictures, EveryListedPictureResolvesInBothStyles)
{
    TZorvComModelManager &mm = ComModelManager();
    for (TZorvComponentSkinType style : {McSketch, McWireframe}) {
        mm.Init(style);
        ASSERT_TRUE(mm.Load());
        int pictures = 0;
        for (TZorvComModel *listed : mm.AllModels()) {
            TZorvComModel *x = mm.GetModel(listed->TypeID());
            const std::string id = x->TypeID().toStdString() + " (" + StyleKey(style).toStdString() + ")";
            QString skin;
            const QStringList names = ListedAssets(*x, style, &skin);
            ASSERT_EQ(x->ImageAssetData().size(), names.size()) << id;
            for (const auto &a : x->ImageAssetData()) {
                const QImage img = a->GetResourceBitmap();
                ASSERT_FALSE(img.isNull()) << id << " " << a->ID.toStdString();
                EXPECT_TRUE(Inside(a->Scale9, img.size())) << id << " " << a->ID.toStdString();
                EXPECT_TRUE(HasOpaquePixels(img)) << id << " " << a->ID.toStdString();
                ++pictures;
            }
            if (!skin.isEmpty()) {
                ASSERT_FALSE(x->AssetBmp().isNull()) << id << " " << skin.toStdString();
                const QRectF slices = x->GetScale9ContentRect();
                EXPECT_TRUE(Inside(slices, x->AssetBmp().size())) << id;
                if (slices.width() > 0 && slices.height() > 0) {
                    EXPECT_EQ(x->RB.bottomRight(), QPointF(x->AssetBmp().width(), x->AssetBmp().height())) << id;
                }
                ++pictures;
            }
        }
        EXPECT_GT(pictures, 110);
    }
    mm.Clear();
}

TEST(ComModelPictures, SizesTheKindsRelyOn)
{
    struct Case { const char *kind; const char *picture; QSize sketch, wireframe; };
    const Case cases[] = {
        // Kinds that take the picture's size as their own.
        {"VideoPlayer", "videoplayer.png", {295, 195}, {295, 195}},
        {"VolumeSlider", "volumeslider.png", {68, 18}, {68, 18}},
        {"EditToolbar", "editToolbar.png", {146, 27}, {146, 27}},
        {"FormattingToolbar", "formatting.png", {270, 27}, {270, 27}},
        {"IPhone", "iphone.png", {400, 702}, {400, 702}},
        {"Phone", "phone.png", {400, 702}, {400, 702}},
        {"IPad", "ipad.png", {537, 702}, {537, 702}},
        {"TabletPC", "TabletPC.png", {537, 702}, {537, 702}},
        // The phone status bar spans the screen (30 to 372) and is as high as the catalogue's bar.
        {"IPhone", "statusbar(ios).png", {342, 20}, {342, 20}},
        {"Phone", "statusbar(android).png", {342, 20}, {342, 20}},
        {"StatusBar(IOS)", "StatusBar(IOS).png", {342, 20}, {342, 20}},
        // Fixed by the kinds' drawing: tab and call-out frame, keyboards in both orientations.
        {"StickyNote", "stickyNoteTab.png", {42, 22}, {43, 22}},
        {"CallOut", "callOut.png", {31, 36}, {33, 39}},
        {"Keyboard", "iphoneKeyboard_portrait_letter.png", {342, 240}, {342, 240}},
        {"Keyboard", "iphoneKeyboard_landscape_number.png", {522, 178}, {522, 178}},
        // The scroll thumb is 21/59 of the trough.
        {"HorizontalScrollBar", "horizontalScrollbar_thumb.png", {21, 8}, {21, 10}},
        {"Slider", "left_line.png", {20, 4}, {20, 4}},
    };
    TZorvComModelManager &mm = ComModelManager();
    for (TZorvComponentSkinType style : {McSketch, McWireframe}) {
        mm.Init(style);
        ASSERT_TRUE(mm.Load());
        for (const Case &c : cases) {
            TZorvComModel *x = mm.GetModel(c.kind);
            ASSERT_NE(x, nullptr) << c.kind;
            QImage img;
            for (const auto &a : x->ImageAssetData())
                if (a->ID == QLatin1String(c.picture))
                    img = a->GetResourceBitmap();
            EXPECT_EQ(img.size(), style == McSketch ? c.sketch : c.wireframe) << c.kind << " " << c.picture;
        }
        for (const char *kind : {"VideoPlayer", "VolumeSlider", "EditToolbar", "FormattingToolbar", "IPhone", "IPad"}) {
            TZorvComModel *x = mm.GetModel(kind);
            const QImage first = x->ImageAssetData().first()->GetResourceBitmap();
            EXPECT_EQ(QSize(x->GetMeasureWidthByPlatform(MtWeb), x->GetMeasureHeightByPlatform(MtWeb)), first.size())
                << kind;
        }
        // Scroll bars draw their trough as the skin and take the thumb as asset 0.
        TZorvComModel *hs = mm.GetModel("HorizontalScrollBar");
        EXPECT_EQ(hs->AssetBmp().size(), QSize(59, 14));
        EXPECT_EQ(hs->ImageAssetData().first()->ID, "horizontalScrollbar_thumb.png");
        EXPECT_EQ(mm.GetModel("VerticalScrollbar")->AssetBmp().size(), QSize(14, 59));
        // The alert slices the shared rounded rectangle with its own asset's rectangle.
        const QRectF alertSlices = mm.GetModel("Alert")->ImageAssetData().first()->Scale9;
        EXPECT_TRUE(Inside(alertSlices, RoundRectangleGlyph.size()));
    }
    mm.Clear();
}

TEST(ComModelPictures, OpenMiddlesLetTheKindsFillShowThrough)
{
    // The video player and the browser window draw their frame without the
    // centre slice over a fill of their own; the centre must be transparent.
    TZorvComModelManager &mm = ComModelManager();
    for (TZorvComponentSkinType style : {McSketch, McWireframe}) {
        mm.Init(style);
        ASSERT_TRUE(mm.Load());
        for (const char *kind : {"VideoPlayer", "BrowserWindow"}) {
            const auto &a = mm.GetModel(kind)->ImageAssetData().first();
            const QImage img = a->GetResourceBitmap();
            const QPoint inner = QPointF((a->Scale9.left() + a->Scale9.right()) / 2,
                                         (a->Scale9.top() + a->Scale9.bottom()) / 2).toPoint();
            EXPECT_EQ(qAlpha(img.pixel(inner)), 0) << kind;
            EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, 0)), 255) << kind; // the frame itself
        }
    }
    mm.Clear();
}

TEST(ComModelPictures, KindsListingOneFileShareItsPictureAndARecolouredCopyLeavesIt)
{
    TZorvComModelManager &mm = ComModelManager();
    mm.Init(McWireframe);
    ASSERT_TRUE(mm.Load());
    const auto &tick = mm.GetModel("TableView")->ImageAssetData().first();
    ASSERT_EQ(tick->ID, "CheckMark.png");
    const QImage plain = LoadComImage("components/wireframe/CheckMark").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(plain.isNull());

    // Loaded once: another kind listing the same file gets the same picture.
    const QImage shared = tick->GetResourceBitmap();
    const auto &barTick = mm.GetModel("Contexual ActionBar")->ImageAssetData().last();
    ASSERT_EQ(barTick->ID, "CheckMark.png");
    EXPECT_EQ(barTick->GetResourceBitmap().cacheKey(), shared.cacheKey());

    // A kind drawing it in its own colour changes its copy, never what the others get.
    const QImage tinted = CreateRecoloredBitmap(shared, 0xFFE5484D).convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(tinted, plain);
    EXPECT_EQ(tick->GetResourceBitmap().convertToFormat(QImage::Format_ARGB32), plain);
    EXPECT_EQ(barTick->GetResourceBitmap().convertToFormat(QImage::Format_ARGB32), plain);

    // A new style starts with an empty cache.
    mm.Init(McWireframe);
    ASSERT_TRUE(mm.Load());
    EXPECT_NE(mm.GetModel("TableView")->ImageAssetData().first()->GetResourceBitmap().cacheKey(), shared.cacheKey());
    mm.Clear();
}

TEST(ComModelPictures, EachStyleHasItsOwnPictures)
{
    TZorvComModelManager &mm = ComModelManager();
    QHash<QString, QSize> sizes;
    for (TZorvComponentSkinType style : {McSketch, McWireframe}) {
        mm.Init(style);
        ASSERT_TRUE(mm.Load());
        sizes.insert(StyleKey(style), mm.GetModel("Accordion")->AssetBmp().size());
        EXPECT_EQ(mm.GetModel("Accordion")->GetScale9ContentRect(),
                  style == McSketch ? QRectF(QPointF(2, 2), QPointF(187, 128)) : QRectF(QPointF(1, 1), QPointF(39, 22)));
    }
    EXPECT_EQ(sizes.value("sketch"), QSize(190, 130));
    EXPECT_EQ(sizes.value("wireframe"), QSize(40, 23));
    mm.Clear();
}

TEST(ComModelPictures, CommittedOutputMatchesTheGenerator)
{
    // The catalogue, the default values and every picture come from one
    // generator run; this catches a table edit committed without its output.
    if (!zvtest::HaveTool(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    QByteArray output;
    const int rc = zvtest::RunTool(QStringLiteral("python3"),
                                   {QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/comdata/gen_comdata.py"),
                                    QStringLiteral("--check")},
                                   &output);
    EXPECT_EQ(rc, 0) << output.toStdString();
}

TEST(ComModelPictures, SearchTextCheckCatchesTypos)
{
    // The generator refuses pinyin that does not spell the Chinese title; a
    // checker that lets everything through would make the catalogue check
    // above worthless, so feed it a few wrong spellings.
    if (!zvtest::HaveTool(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    struct Case { const char *id; const char *text; bool accepted; };
    const Case cases[] = {
        {"Button", "anniu", true},
        {"Button", "anniou", false},        // no such syllable
        {"Label", "piaoqian", false},       // wrong initial for the first character
        {"Button", "", false},              // a Chinese title needs a search text
        {"Button", "AnNiu", false},         // lower case only
        {"TextArea", "duohangwenben", true},
        {"TextArea", "duoxingwenben", false}, // the reading the title means, not the filed one
        {"PopupMenu", "tanchucaidan", true},
        {"SwitchIOS", "kaiguan", false},    // Latin letters of the title are kept
        {"IPhone", "jingdian", false},      // also after Chinese characters
        {"StatusBar(IOS)", "zhuangtailanios", true}, // brackets give nothing
        {"Android", "", true},              // no Chinese, nothing needed
    };
    QString script = QStringLiteral("import sys\nsys.path.insert(0, sys.argv[1])\nimport searchtext as s\n"
                                    "t = s.chinese_titles()\ni = s.initials_table()\n");
    QString expected;
    for (const Case &c : cases) {
        script += QStringLiteral("print(len(s.problems([{'id': %1, 'search': %2}], t, i)))\n")
                      .arg(QLatin1Char('"') + QLatin1String(c.id) + QLatin1Char('"'),
                           QLatin1Char('"') + QLatin1String(c.text) + QLatin1Char('"'));
        expected += c.accepted ? QStringLiteral("0\n") : QStringLiteral("1\n");
    }
    QByteArray output;
    const int rc = zvtest::RunTool(QStringLiteral("python3"),
                                   {QStringLiteral("-c"), script,
                                    QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/comdata")},
                                   &output);
    ASSERT_EQ(rc, 0) << output.toStdString();
    EXPECT_EQ(QString::fromUtf8(output), expected);
}

// The catalogue empties the picture cache when it goes at the program's end:
// the cache must still be there then, whichever of the two was first used (a
// scroll bar painted before any picture was asked for makes the catalogue first).
TEST(ComModelPictures, TheCatalogueMadeBeforeThePictureCacheEndsCleanly)
{
    if (!zvtest::InOwnProcess())
        return;
    TZorvComModelManager &mm = ComModelManager();
    const QString name = QStringLiteral("VScrollBar_thumb");
    mm.LoadAssetBitmap(name, mm.GetComponentAssetRoot() + QLatin1Char('/') + name);
    // The process ends here; the test in its own process fails when that end does.
}
