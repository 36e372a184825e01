/*
 * Checks icon libraries from the index text up to decoded pictures. The first tests feed XML
 * straight to TIconLibDocument; the fixture's tests write archives into a temporary folder and
 * read them through TIconAssetLib, or through TIconLoadStrategy when a single entry's bytes
 * matter. Expected contents come from the same helpers that wrote the archives, so the order of
 * items in a list decides which glyph or colour each asset must have. Errors are compared as
 * texts, which is why a language is held while they are raised.
 */
#include "IconLibTestSupport.h"

#include <assets/UIconAssetLib.h>
#include <assets/UIconLibDocument.h>
#include <foundation/HalvikError.h>

#include <ScopedLanguage.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

using namespace icontest;

namespace {

// Returns the message of the error, or an empty string when the index loads. On an error it also
// checks that the document holds no items, so every refusal tested through it covers that too.
QString LoadError(const QByteArray &AIndex)
{
    TIconLibDocument doc;
    try {
        doc.LoadFromStream(AIndex);
    } catch (const EZvException &e) {
        EXPECT_TRUE(doc.LibItems().isEmpty());
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(IconLibDocument, ReadsParamsByNameIgnoringCaseAndKeepsItemOrder)
{
    TIconLibDocument doc;
    // The values \"ctfree\" and \"sttop\" are in another case than the enum names, and the first
    // ID has white space around it that must be gone after loading.
    doc.LoadFromStream(Index(QStringLiteral("Name=\"zvLine\" Charge=\"ctfree\" OwnerType=\"CtSystem\" SortType=\"sttop\""),
                             {{QStringLiteral(" \tE900.svg "), QStringLiteral("Number"), QStringLiteral("one, two "),
                               QStringLiteral("一"), QStringLiteral("yi")},
                              {QStringLiteral("E901.svg")}}));
    EXPECT_EQ(doc.LibParams().LibName, QStringLiteral("zvLine"));
    EXPECT_EQ(doc.LibParams().ChargeType, TIconChargeType::CtFree);
    EXPECT_EQ(doc.LibParams().OwnerType, TIconOwnerType::CtSystem);
    EXPECT_EQ(doc.LibParams().SortType, TIconSortType::StTop);
    ASSERT_EQ(doc.LibItems().size(), 2);
    const TIconLibItem &first = doc.LibItems().first();
    EXPECT_EQ(first.ID, QStringLiteral("E900.svg"));
    // The item itself names only its group; priority and both group names are taken from the group
    // of that name, here Number with priority 6.
    EXPECT_EQ(first.Priority, 6);
    EXPECT_EQ(first.GroupEn, QStringLiteral("Number"));
    EXPECT_EQ(first.GroupZn, QStringLiteral("数字"));
    EXPECT_EQ(first.SearchEn, QStringLiteral("one, two"));
    EXPECT_EQ(doc.LibItems().at(1).GroupEn, QStringLiteral("Life"));

    // A name the format does not know, or none, is none of the named values.
    doc.LoadFromStream(Index(QStringLiteral("SortType=\"Top\" Charge=\"\""), {}));
    // This is the second load into the same document, so the values of the first must be gone.
    // \"Top\" lacks the prefix of \"StTop\" and does not match; OwnerType is not given at all.
    EXPECT_EQ(doc.LibParams().SortType, TIconSortType::Unknown);
    EXPECT_EQ(doc.LibParams().ChargeType, TIconChargeType::Unknown);
    EXPECT_EQ(doc.LibParams().OwnerType, TIconOwnerType::Unknown);
    EXPECT_TRUE(doc.LibParams().LibName.isEmpty());
}

TEST(IconLibDocument, ReadsTextsWrittenAsEscapesSectionsOrAfterComments)
{
    // Each way XML lets an element's text be written reads the same, and the caller's bytes
    // are left as they were although the index is parsed where it lies.
    const QByteArray xml =
        "<lib><params Name=\"L&amp;M\"/><groups>"
        "<group name=\"A&amp;B\" priority=\"2\"><zhCN><![CDATA[\xE7\x94\x9F<\xE6\xB4\xBB>]]></zhCN><enUS><!-- x -->Life</enUS></group>"
        "</groups><items>"
        "<item id=\"E900.svg\"><group>A&amp;B</group><searchKey><zhCN>\xE4\xB8\x80</zhCN>"
        "<enUS>  one &lt;1&gt;, &#x41;  </enUS><zhSpell><![CDATA[yi]]></zhSpell></searchKey></item>"
        "<item id=\"E901.svg\"><!-- none --><searchKey><enUS/></searchKey><group><![CDATA[A&B]]></group></item>"
        "</items></lib>";
    const QByteArray kept = xml;
    TIconLibDocument doc;
    doc.LoadFromStream(xml);
    EXPECT_EQ(xml, kept);
    EXPECT_EQ(doc.LibParams().LibName, QStringLiteral("L&M"));
    ASSERT_EQ(doc.LibItems().size(), 2);
    const TIconLibItem &first = doc.LibItems().at(0);
    // The item's \"A&amp;B\" finds its group only if both the group's attribute and the item's
    // text are unescaped before they are compared.
    EXPECT_EQ(first.Priority, 2);
    // The angle brackets stand unescaped in a CDATA section and belong to the text; they must not
    // be read as markup.
    EXPECT_EQ(first.GroupZn, QStringLiteral("\u751F<\u6D3B>"));
    EXPECT_EQ(first.GroupEn, QStringLiteral("Life"));
    EXPECT_EQ(first.SearchZn, QStringLiteral("\u4E00"));
    // The character reference &#x41; is the letter A. The outer spaces are trimmed, the one after
    // the comma stays.
    EXPECT_EQ(first.SearchEn, QStringLiteral("one <1>, A"));
    EXPECT_EQ(first.SearchSpell, QStringLiteral("yi"));
    const TIconLibItem &second = doc.LibItems().at(1);
    // Here the group comes after the search key and is written as a CDATA section, so neither the
    // order of the child elements nor the way of writing may matter.
    EXPECT_EQ(second.GroupEn, QStringLiteral("Life"));
    EXPECT_TRUE(second.SearchEn.isEmpty());
}

TEST(IconLibDocument, RefusesBrokenIndexesWithoutKeepingAnything)
{
    const TScopedLanguage language; // the errors are the table's texts
    // Two groups share a name, which would leave an item's group ambiguous.
    const QByteArray twice =
        "<groups><g name=\"Life\"><enUS>Life</enUS></g><g name=\"Life\"><enUS>Again</enUS></g></groups>";
    EXPECT_EQ(LoadError(Index(QString(), {{QStringLiteral("a.png"), QStringLiteral("Nature")}})),
              QStringLiteral("Nature missing."));
    // Unlike an ID, a group name is not trimmed: \" Life\" is another name than \"Life\", and the
    // message repeats it with its space.
    EXPECT_EQ(LoadError(Index(QString(), {{QStringLiteral("a.png"), QStringLiteral(" Life")}})),
              QStringLiteral(" Life missing."));
    EXPECT_FALSE(LoadError(Index(QString(), {}, twice)).isEmpty()); // even when no item uses them
    // An index without an items element is refused, whereas the tests above load one whose items
    // element is empty.
    EXPECT_FALSE(LoadError("<Assets><params/><groups/></Assets>").isEmpty());
    EXPECT_FALSE(LoadError("<Assets><params/><groups/><items><item id=\"a\"><group/></item></items></Assets>").isEmpty());
    EXPECT_FALSE(LoadError("not xml <").isEmpty());
    // The counterpart of the refusals: the same helper with a known group must load, so the errors
    // above do not come from the helper's XML.
    EXPECT_TRUE(LoadError(Index(QString(), {{QStringLiteral("a.png")}})).isEmpty());
}

// Google Test builds a new fixture for each test, so each has its own empty folder and archive
// names can be used again from test to test.
class IconAssetLibTest : public ::testing::Test
{
protected:
    TScopedLanguage Language; // the errors are the table's texts
    QTemporaryDir Dir;
    QString Path(const QString &AName) const { return Dir.filePath(AName); }

    // Hides the free function of the same name inside the fixture. The library is passed in by the
    // caller so that its state after a failed load can still be looked at.
    static QString LoadError(TIconAssetLib<TZorvSvgAsset> &ALib, const QString &AFile)
    {
        try {
            ALib.LoadFromFile(AFile, false);
        } catch (const EZvException &e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(IconAssetLibTest, GlyphIDsCarryTheLibraryNameAndTheCodeComesFromTheEntry)
{
    WriteSvgLibrary(Path(QStringLiteral("n.zvi2")), QStringLiteral("Name=\"N\""), {{QStringLiteral("E904.svg")}});
    TIconAssetLib<TZorvSvgAsset> named;
    named.LoadFromFile(Path(QStringLiteral("n.zvi2")), false);
    ASSERT_EQ(named.Assets().size(), 1u);
    const TZorvSvgAsset &glyph = named.Assets().front();
    // The ID is the library's name, an underscore and the entry name; InternalCode() stays the
    // bare entry name. Without a library name the ID is the entry name alone, as the second
    // library shows.
    EXPECT_EQ(glyph.ID(), QStringLiteral("N_E904.svg"));
    EXPECT_EQ(glyph.InternalCode(), QStringLiteral("E904.svg"));
    // The code is the entry's base name read as hex: E904 is 59648 + 4 = 59652.
    EXPECT_EQ(glyph.Code(), 59652);
    EXPECT_EQ(glyph.GetLibName(), QStringLiteral("N"));

    WriteSvgLibrary(Path(QStringLiteral("plain.zvi2")), QString(), {{QStringLiteral("E904.svg")}});
    TIconAssetLib<TZorvSvgAsset> plain;
    plain.LoadFromFile(Path(QStringLiteral("plain.zvi2")), false);
    EXPECT_EQ(plain.Assets().front().ID(), QStringLiteral("E904.svg"));

    // \"zz\" is no hex number. One such glyph fails the whole load although E900 before it is
    // fine, and the message names the entry.
    WriteSvgLibrary(Path(QStringLiteral("zz.zvi2")), QStringLiteral("Name=\"N\""),
                    {{QStringLiteral("E900.svg")}, {QStringLiteral("zz.svg")}});
    TIconAssetLib<TZorvSvgAsset> bad;
    EXPECT_TRUE(LoadError(bad, Path(QStringLiteral("zz.zvi2"))).contains(QStringLiteral("zz.svg")));
    EXPECT_EQ(bad.LoadLock(), nullptr); // no archive kept
}

TEST_F(IconAssetLibTest, EveryFormOfGlyphNameKeepsItsEntryThroughClearAndAssign)
{
    // Plain hex names are read by hand, a path the way a file name is.
    WriteSvgLibrary(Path(QStringLiteral("forms.zvi2")), QStringLiteral("Name=\"N\""),
                    {{QStringLiteral("E904.svg")}, {QStringLiteral("e9a0.SVG")}, {QStringLiteral("sub/E905.svg")}});
    TIconAssetLib<TZorvSvgAsset> lib;
    lib.LoadFromFile(Path(QStringLiteral("forms.zvi2")), false);
    ASSERT_EQ(lib.Assets().size(), 3u);
    // Each row gives the ID, the entry name and the code for the item at the same position. The
    // case of the entry name is kept in both texts, and a folder such as \"sub/\" does not count
    // towards the code.
    const struct
    {
        const char *ID, *Entry;
        int Code;
    } want[] = {{"N_E904.svg", "E904.svg", 0xE904}, {"N_e9a0.SVG", "e9a0.SVG", 0xE9A0}, {"N_sub/E905.svg", "sub/E905.svg", 0xE905}};
    for (int i = 0; i < 3; ++i) {
        TZorvSvgAsset &glyph = lib.Assets()[size_t(i)];
        EXPECT_EQ(glyph.ID(), QLatin1String(want[i].ID));
        EXPECT_EQ(glyph.InternalCode(), QLatin1String(want[i].Entry));
        EXPECT_EQ(glyph.Code(), want[i].Code);
        // WriteSvgLibrary() numbers its glyphs from 1, so the asset at index i must read Glyph(i +
        // 1).
        EXPECT_EQ(glyph.GetContents(), Glyph(i + 1)) << want[i].Entry;
    }
    TZorvSvgAsset &first = lib.Assets()[0];
    // Assign() takes over the ID but not the entry: the first glyph now calls itself N_e9a0.SVG
    // and still belongs to E904.svg.
    first.Assign(lib.Assets()[1]);
    EXPECT_EQ(first.ID(), QStringLiteral("N_e9a0.SVG"));
    EXPECT_EQ(first.InternalCode(), QStringLiteral("E904.svg"));
    TZorvSvgAsset &last = lib.Assets()[2];
    // Clear() empties the ID in the same way and leaves the link to the entry.
    last.Clear();
    EXPECT_TRUE(last.ID().isEmpty());
    EXPECT_EQ(last.InternalCode(), QStringLiteral("sub/E905.svg"));
}

TEST_F(IconAssetLibTest, BadArchivesGiveAnErrorNamingTheFile)
{
    QFile junk(Path(QStringLiteral("junk.zvi2")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The bytes begin with the signature of a zip entry, so looking at the first four alone would
    // take this for an archive.
    junk.write("PK\x03\x04 not really a zip archive");
    junk.close();
    WriteArchive(Path(QStringLiteral("noindex.zvi2")), {{QStringLiteral("E900.svg"), Glyph(1)}});
    QList<QPair<QString, QByteArray>> many;
    // The names run from e000.svg to efa0.svg and are all valid hex codes, and a valid index
    // follows, so what is left to refuse is the number of entries.
    for (int i = 0; i < 4001; ++i)
        many.append({QStringLiteral("%1.svg").arg(0xE000 + i, 4, 16), QByteArray("x")});
    many.append({QStringLiteral("index.xml"), Index(QString(), {})});
    WriteArchive(Path(QStringLiteral("many.zvi2")), many);
    // A name that climbs out of the folder is only ever an entry name: nothing is written for it.
    WriteArchive(Path(QStringLiteral("climb.zvi2")), {{QStringLiteral("../E900.svg"), Glyph(1)},
                                                      {QStringLiteral("index.xml"),
                                                       Index(QString(), {{QStringLiteral("../E900.svg")}})}});

    // \"missing.zvi2\" is never written and stands for a file that cannot be opened. Each name
    // gets a fresh library, which must have no assets after the error.
    for (const char *name : {"junk.zvi2", "noindex.zvi2", "many.zvi2", "missing.zvi2"}) {
        TIconAssetLib<TZorvSvgAsset> lib;
        const QString error = LoadError(lib, Path(QString::fromLatin1(name)));
        EXPECT_TRUE(error.contains(QString::fromLatin1(name))) << name << ": " << error.toStdString();
        EXPECT_TRUE(lib.Assets().empty());
    }
    TIconAssetLib<TZorvIconAsset> climb;
    // Both outcomes are accepted here, an error or a library that loads. The picture is asked for
    // as well because entries are read on first use, so a load alone might not touch the entry.
    try {
        climb.LoadFromFile(Path(QStringLiteral("climb.zvi2")), false);
        if (!climb.Assets().empty())
            climb.Assets().front().GetBitmap();
    } catch (const EZvException &) {
    }
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("../E900.svg"))));
}

TEST_F(IconAssetLibTest, ArchiveErrorsAreToldInTheUsersLanguage)
{
    QFile junk(Path(QStringLiteral("junk.zvi2")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("PK\x03\x04 not really a zip archive");
    junk.close();
    WriteArchive(Path(QStringLiteral("noitems.zvi2")),
                 {{QStringLiteral("index.xml"), QByteArray("<Assets><params/><groups/></Assets>")}});
    WriteArchive(Path(QStringLiteral("noindex.zvi2")), {{QStringLiteral("E900.svg"), Glyph(1)}});
    WritePngLibrary(Path(QStringLiteral("lack.zvi2")), QString(), {{QStringLiteral("Emoticon.png")}});

    // The error is held as a function, not as a text, because its message must be made after the
    // loop has switched the language.
    struct TCase
    {
        const char *Language;
        std::function<QString()> Error;
        const char *Expected;
    };
    const auto load = [this](const char *AFile) {
        TIconAssetLib<TZorvSvgAsset> lib;
        return LoadError(lib, Path(QString::fromLatin1(AFile)));
    };
    // Asks the archive for one entry directly. The library holds Emoticon.png and its index, so
    // \"Gone.png\" reaches the error for a missing icon, not one for a bad archive.
    const auto extract = [this](const char *AEntry) {
        TIconLoadStrategy strategy;
        strategy.SetFilename(Path(QStringLiteral("lack.zvi2")));
        try {
            strategy.ExtractAssetStream(QString::fromLatin1(AEntry));
        } catch (const EZvException &e) {
            return e.Message();
        }
        return QString();
    };
    const TCase cases[] = {
        {"English", [&] { return load("junk.zvi2"); },
         "Icon library \"junk.zvi2\": The archive is damaged or is no icon library."},
        {"Chinese", [&] { return load("noitems.zvi2"); }, "图标库“noitems.zvi2”：图标库的索引缺少“items”。"},
        {"ChineseTraditional", [&] { return load("noindex.zvi2"); },
         "圖示庫「noindex.zvi2」：圖示庫的索引缺少「index.xml」。"},
        {"Chinese", [&] { return extract("Gone.png"); }, "图标库中缺少图标“Gone.png”。"},
    };
    for (const TCase &c : cases) {
        // Lives for one round, so each case ends its language before the next one begins.
        TScopedLanguage language(QString::fromLatin1(c.Language));
        // Stops when the language could not be loaded; otherwise the comparison below would fail
        // for a reason that has nothing to do with the message.
        ASSERT_TRUE(language.Loaded) << c.Language;
        EXPECT_EQ(c.Error(), QString::fromUtf8(c.Expected)) << c.Language;
    }
}

TEST_F(IconAssetLibTest, EntriesAreFoundByTheirLowerCasedNameTheLastOfEqualOnesWinning)
{
    // The first two names are equal once lower-cased, so \"second\" must be found under either
    // spelling. The others need Unicode lower-casing; changing only the letters A to Z would miss
    // them.
    WriteArchive(Path(QStringLiteral("names.zvi2")),
                 {{QStringLiteral("E900.svg"), QByteArray("first")},
                  {QStringLiteral("e900.SVG"), QByteArray("second")},
                  {QStringLiteral("\u00C4rger.png"), QByteArray("umlaut")},
                  {QStringLiteral("\u212Aey.png"), QByteArray("kelvin")}, // the Kelvin sign lower-cases to k
                  {QStringLiteral("index.xml"), Index(QString(), {})}});
    const struct
    {
        const char *Asked; // UTF-8
        const char *Bytes; // null: missing
    } cases[] = {
        {"E900.svg", "second"}, {"e900.svg", "second"}, {"\u00E4rger.png", "umlaut"},
        {"\u00C4RGER.PNG", "umlaut"}, {"key.png", "kelvin"}, {"KEY.PNG", "kelvin"},
        {"Arger.png", nullptr}, {"E900", nullptr},
    };
    // Each name as the first look-up of a freshly opened library, and again after many.
    for (const bool first : {true, false}) {
        TIconLoadStrategy strategy;
        strategy.SetFilename(Path(QStringLiteral("names.zvi2")));
        for (int i = 0; !first && i < 10; ++i)
            strategy.ExtractAssetStream(QStringLiteral("index.xml"));
        for (const auto &c : cases) {
            if (first)
                strategy.SetFilename(Path(QStringLiteral("names.zvi2")));
            const QString asked = QString::fromUtf8(c.Asked);
            try {
                EXPECT_EQ(strategy.ExtractAssetStream(asked), QByteArray(c.Bytes)) << c.Asked << " first " << first;
            } catch (const EZvException &) {
                // An error is right only for the rows without bytes: \"Arger.png\" lacks the
                // umlaut and \"E900\" lacks the extension.
                EXPECT_EQ(c.Bytes, nullptr) << c.Asked << " first " << first;
            }
        }
    }
}

TEST_F(IconAssetLibTest, PicturesDecodeOnFirstUseAndTheirCopyIsKeptWhileItExists)
{
    WritePngLibrary(Path(QStringLiteral("free.zvi2")), QString(),
                    {{QStringLiteral("Emoticon.png")}, {QStringLiteral("Gone.png")}});
    // The index names an entry the archive lacks: found by name, read by nobody.
    WriteArchive(Path(QStringLiteral("lack.zvi2")),
                 {{QStringLiteral("index.xml"), Index(QString(), {{QStringLiteral("Gone.png")}})}});
    TIconAssetLib<TZorvIconAsset> lib;
    lib.LoadFromFile(Path(QStringLiteral("free.zvi2")), false);
    TZorvIconAsset &icon = lib.Assets().front();
    EXPECT_EQ(icon.ID(), QStringLiteral("Emoticon.png"));
    const QImage picture = icon.GetBitmap();
    ASSERT_FALSE(picture.isNull());
    // Emoticon.png is the first item, so its colour has red 10.
    EXPECT_EQ(picture.pixel(3, 3), qRgba(10, 0, 0, 255));

    const QString url = icon.GetURL();
    ASSERT_FALSE(url.isEmpty());
    // While the copy exists its path is handed out again, so callers may keep it.
    EXPECT_EQ(icon.GetURL(), url);
    EXPECT_EQ(QImage(url).pixel(1, 1), picture.pixel(1, 1));
    // Once the copy is deleted, the next call must write a new one under another path and not
    // return the stale path.
    QFile::remove(url);
    const QString again = icon.GetURL();
    EXPECT_NE(again, url);
    EXPECT_TRUE(QFileInfo::exists(again));
    QFile::remove(again);

    TIconAssetLib<TZorvIconAsset> lacking;
    lacking.LoadFromFile(Path(QStringLiteral("lack.zvi2")), false);
    // Loading succeeds because the entry is not looked at yet. Asking for the picture or its path
    // then gives an empty result, not an exception.
    EXPECT_TRUE(lacking.Assets().front().GetBitmap().isNull());
    EXPECT_TRUE(lacking.Assets().front().GetURL().isEmpty());
}

TEST_F(IconAssetLibTest, GlyphsKeepTheirStoredTextAndDrawWithoutSize)
{
    WriteSvgLibrary(Path(QStringLiteral("g.zvi2")), QStringLiteral("Name=\"G\""), {{QStringLiteral("e900.svg")}});
    TIconAssetLib<TZorvSvgAsset> lib;
    // The true goes with the Chinese words expected below; the other loads in these tests pass
    // false.
    lib.LoadFromFile(Path(QStringLiteral("g.zvi2")), true);
    TZorvSvgAsset &glyph = lib.Assets().front();
    EXPECT_EQ(glyph.GetContents(), Glyph(1));
    EXPECT_EQ(glyph.GetSvgData(), Glyph(1));
    // GetSvg() is the text without its size, for drawing; GetContents(), GetSvgData() and the file
    // behind GetURL() carry the stored bytes unchanged.
    EXPECT_FALSE(glyph.GetSvg().contains("viewBox"));
    EXPECT_FALSE(glyph.GetSvg().contains("width=\"24\""));
    const QString url = glyph.GetURL();
    QFile file(url);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Glyph(1));
    file.remove();
    // Chinese: the Chinese, English and pinyin words are searched, Chinese and English shown.
    EXPECT_EQ(glyph.SearchKeys(), QStringLiteral("词,word,ci"));
    EXPECT_EQ(glyph.DisplaySearchKey(), QStringLiteral("词,word"));
    EXPECT_EQ(glyph.ShowTags(), QStringLiteral("生活"));
}

// A glyph's picture is drawn from its SVG in one colour once per size, colour and device
// ratio, and kept by its library until the library loads again; an entry that is no SVG draws
// nothing.
TEST_F(IconAssetLibTest, GlyphPicturesAreDrawnOnceInOneColourAndKeptByTheirLibrary)
{
    const QString file = Path(QStringLiteral("g.zvi2"));
    const QList<TItem> items{{QStringLiteral("E900.svg")}, {QStringLiteral("E901.svg")}};
    WriteArchive(file, {{QStringLiteral("E900.svg"), Glyph(1)},
                        {QStringLiteral("E901.svg"), QByteArray("not a drawing")},
                        {QStringLiteral("index.xml"), Index(QStringLiteral("Name=\"G\""), items)}});
    TIconAssetLib<TZorvSvgAsset> lib;
    lib.LoadFromFile(file, false);
    TZorvSvgAsset &glyph = lib.Assets()[0];
    const quint32 ink = 0xFF1E1E1Eu;

    // Glyph(1) is a black 10 × 10 square at (1, 2) in a 24 × 24 view box.
    const QImage drawn = glyph.GetGlyph(24, ink);
    ASSERT_EQ(drawn.size(), QSize(24, 24));
    // The square covers x from 1 to 11 and y from 2 to 12, so (5, 6) lies inside and (20, 20)
    // outside. The source is black, so finding the ink shows that the glyph was recoloured.
    EXPECT_EQ(drawn.pixel(5, 6), ink);
    EXPECT_EQ(qAlpha(drawn.pixel(20, 20)), 0);
    // Equal cache keys mean that both images share the same data. Comparing pixels could not tell
    // a kept picture from one drawn again.
    EXPECT_EQ(glyph.GetGlyph(24, ink).cacheKey(), drawn.cacheKey());

    struct Case { int Side; quint32 Color; qreal Ratio; QSize Pixels; quint32 Ink; };
    // Each case changes one of size, colour and ratio against the first picture. The image
    // measures side times ratio in pixels, so 24 at ratio 2 gives 48 × 48.
    const Case cases[] = {
        {48, ink, 1, QSize(48, 48), ink},
        {24, 0xFFFF0000u, 1, QSize(24, 24), 0xFFFF0000u},
        {24, ink, 2, QSize(48, 48), ink},
    };
    for (const Case &c : cases) {
        const QImage other = glyph.GetGlyph(c.Side, c.Color, c.Ratio);
        EXPECT_NE(other.cacheKey(), drawn.cacheKey()) << c.Side << " " << c.Ratio;
        EXPECT_EQ(other.size(), c.Pixels) << c.Side << " " << c.Ratio;
        EXPECT_EQ(other.devicePixelRatio(), c.Ratio);
        // A quarter of the way in lies inside the square at both sizes: (6, 6) of 24, and (12, 12)
        // of 48, where the square spans 2 to 22 and 4 to 24.
        EXPECT_EQ(other.pixel(c.Pixels.width() / 4, c.Pixels.height() / 4), c.Ink) << c.Side << " " << c.Ratio;
        EXPECT_EQ(glyph.GetGlyph(c.Side, c.Color, c.Ratio).cacheKey(), other.cacheKey());
    }
    EXPECT_TRUE(lib.Assets()[1].GetGlyph(24, ink).isNull());

    lib.LoadFromFile(file, false);
    // The asset is fetched anew because loading again may replace the assets, and the reference
    // taken before must not be used after it.
    const QImage again = lib.Assets()[0].GetGlyph(24, ink);
    EXPECT_NE(again.cacheKey(), drawn.cacheKey());
    EXPECT_EQ(again, drawn);
}

// Glyphs are read from worker threads while the main thread decodes pictures of another
// library: every reader sees exactly the stored text.
TEST_F(IconAssetLibTest, ThreadsReadingGlyphsAgreeWithTheArchive)
{
    QList<TItem> glyphs, pictures;
    for (int i = 0; i < 60; ++i) {
        // Only the hex digits are upper-cased, giving E900.svg to E93B.svg.
        glyphs.append({QString::number(0xE900 + i, 16).toUpper() + QStringLiteral(".svg")});
        pictures.append({QStringLiteral("P%1.png").arg(i)});
    }
    WriteSvgLibrary(Path(QStringLiteral("g.zvi2")), QStringLiteral("Name=\"G\""), glyphs);
    WritePngLibrary(Path(QStringLiteral("p.zvi2")), QString(), pictures);
    TIconAssetLib<TZorvSvgAsset> svg;
    svg.LoadFromFile(Path(QStringLiteral("g.zvi2")), false);
    TIconAssetLib<TZorvIconAsset> png;
    png.LoadFromFile(Path(QStringLiteral("p.zvi2")), false);
    // The threads count mismatches here and the main thread checks the sum once at the end, so no
    // assertion runs inside a worker.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < svg.Assets().size(); ++i) {
                    // Thread t starts 15 glyphs further on, at 0, 15, 30 and 45 of 60, so the
                    // threads ask for different entries at the same time and still visit every
                    // glyph in each round.
                    const size_t k = (i + size_t(t) * 15) % svg.Assets().size();
                    if (svg.Assets()[k].GetContents() != Glyph(int(k) + 1))
                        ++wrong;
                    // Their pictures are drawn by whichever thread comes first and kept once.
                    if (svg.Assets()[k].GetGlyph(24, 0xFF000000u).cacheKey() !=
                        svg.Assets()[k].GetGlyph(24, 0xFF000000u).cacheKey())
                        ++wrong;
                }
        });
    int decoded = 0;
    for (TZorvIconAsset &p : png.Assets())
        decoded += p.GetBitmap().isNull() ? 0 : 1;
    // The readers use the library and the counter by reference, so they must be joined before
    // either is checked or goes out of scope.
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(decoded, 60);
}
