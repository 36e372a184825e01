// The icon libraries the build makes (tools/icons) load as the program loads
// them, and every glyph of them draws.
#include <assets/UIconManager.h>
#include <controls/VaskSearchEdit.h>
#include <foundation/UZorvDataDirs.h>

#include <ScopedLanguage.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

#include <iterator>
#include "ZvLocalService.h"

namespace {

/** Types AText as a user does: Latin characters key by key, every run of other characters
 *  as an input method commits it. */
void TypeText(QWidget *AWidget, const QString &AText)
{
    // The loop header has no increment because each branch advances i itself: by one after a key,
    // to the end of the run after a commit. "a放大" gives one key click at 0, then one commit of two
    // characters from 1 to 3.
    for (qsizetype i = 0; i < AText.size();) {
        if (AText.at(i).unicode() < 128) {
            QTest::keyClick(AWidget, AText.at(i).toLatin1());
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < AText.size() && AText.at(end).unicode() >= 128)
            ++end;
        // A key click here carries one Latin-1 character, which cannot hold Chinese text, so the
        // run arrives as the text an input method commits.
        QInputMethodEvent commit;
        commit.setCommitString(AText.mid(i, end - i));
        QApplication::sendEvent(AWidget, &commit);
        i = end;
    }
}

// Renders the glyph onto an empty 24 by 24 image and looks for one pixel that is not fully
// transparent. An SVG that parses but paints nothing visible therefore counts as not drawing, just
// like one that does not parse.
bool DrawsSomething(const QByteArray &ASvg)
{
    QSvgRenderer renderer(ASvg);
    if (!renderer.isValid())
        return false;
    QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without this fill, leftover alpha values could pass for
    // a drawn glyph.
    img.fill(Qt::transparent);
    QPainter p(&img);
    renderer.render(&p);
    p.end();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return true;
    return false;
}

// Gives each test its own Language object, since gtest builds a new fixture per test. The two XML
// files go after each test, so that icon settings stored by one manager do not reach the next;
// removing a file that was not written merely returns false.
class BuiltIconLibrariesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QFile::remove(GetConfigDir() + QStringLiteral("/png_icon.xml"));
        QFile::remove(GetConfigDir() + QStringLiteral("/svg_icon.xml"));
    }
    TScopedLanguage Language;
};

} // namespace

// Takes the expected names from TIconManager's own lists, so a library added there but not built
// fails, and so does a stray file left in either folder.
TEST_F(BuiltIconLibrariesTest, TheFoldersHoldExactlyTheRequiredLibrariesAndTheirLicences)
{
    const QString icons = GetIconsDir();
    QStringList svg;
    for (const QString &name : TIconManager::VectorLibraryFiles())
        svg << name + QStringLiteral(".zvi2");
    QStringList wireframe;
    for (const QString &name : TIconManager::ClassicLibraryFiles())
        wireframe << name + QStringLiteral(".zvi2");
    // The comparison below goes position by position, so the lists must be in name order like the
    // directory entries.
    svg.sort();
    wireframe.sort();
    EXPECT_EQ(QDir(icons + QStringLiteral("/svg")).entryList(QDir::Files, QDir::Name), svg);
    EXPECT_EQ(QDir(icons + QStringLiteral("/wireframe")).entryList(QDir::Files, QDir::Name), wireframe);
    // QFileInfo::size() is 0 for a missing file, so the one check covers both a licence that is
    // absent and one that is nearly empty.
    for (const char *licence : {"tabler-icons.LICENSE.txt", "bootstrap-icons.LICENSE.txt", "mdi-svg.LICENSE.txt"})
        EXPECT_GT(QFileInfo(icons + QStringLiteral("/LICENSES/") + QLatin1String(licence)).size(), 100) << licence;
}

TEST_F(BuiltIconLibrariesTest, EveryIconLoadsWithAUniqueIDAndEveryGlyphDraws)
{
    ASSERT_TRUE(Language.Loaded);
    TIconManager manager;
    manager.LoadLibrary();
    // These are lower bounds, so the libraries can grow without a change here, while a library
    // that loads largely empty still fails.
    EXPECT_GE(manager.IconLibrary()->GetAllAssets().size(), 450);
    EXPECT_GE(manager.SvgLibrary()->GetAllAssets().size(), 2500);
    // A set keeps a repeated ID once: 450 assets with one ID used twice would leave 449 entries,
    // and the sizes would differ.
    QSet<QString> ids;
    for (TZorvIconAsset *a : manager.IconLibrary()->GetAllAssets())
        ids.insert(a->ID());
    EXPECT_EQ(ids.size(), manager.IconLibrary()->GetAllAssets().size());
    // Counts the blank glyphs instead of stopping at the first, so a failure tells how many there
    // are.
    int empty = 0;
    for (TZorvSvgAsset *a : manager.SvgLibrary()->GetAllAssets())
        if (!DrawsSomething(a->GetContents()))
            ++empty;
    EXPECT_EQ(empty, 0);
    // What the components ask for by name.
    ASSERT_NE(manager.FindPngIcon(QStringLiteral("Emoticon.png")), nullptr);
    // The ASSERT_NE above ends the test on a null result, so this line has an asset to
    // dereference.
    EXPECT_EQ(manager.FindPngIcon(QStringLiteral("Emoticon.png"))->GetBitmap().size(), QSize(64, 64));
    for (const char *avatar : {"hkiconfontB_E900.svg", "hkiconfontB_E901.svg", "hkiconfontB_E902.svg",
                               "hkiconfontB_E903.svg", "hkiconfontB_E904.svg"})
        EXPECT_NE(manager.FindSvgAsset(QLatin1String(avatar)), nullptr) << avatar;
    EXPECT_NE(manager.FindSvgAsset(QStringLiteral("zvLine_E900.svg")), nullptr);
}

TEST_F(BuiltIconLibrariesTest, EveryEverydayInterfaceIconIsInTheLibraries)
{
    // What designers put on a screen first; each must be an icon of its own (its whole
    // name, not a word of a longer one), which the search box then finds by that name.
    static const char *const everyday[] = {
    "home", "search", "menu", "close", "settings", "user", "users", "cart", "heart", "star", "share", "bell",
    "calendar", "camera", "phone", "mail", "lock", "unlock", "trash", "edit", "plus", "minus", "check", "x",
    "arrow left", "arrow right", "arrow up", "arrow down", "chevron left", "chevron right", "chevron up",
    "chevron down", "refresh", "download", "upload", "filter", "more", "eye", "eye off", "location", "map",
    "clock", "alarm", "info", "help", "question", "alert", "bookmark", "tag", "link", "copy", "cut", "send",
    "message", "chat", "comment", "play", "pause", "stop", "music", "video", "image", "photo", "microphone",
    "volume", "headphones", "file", "folder", "cloud", "wifi", "bluetooth", "battery", "power", "logout",
    "login", "key", "shield", "globe", "world", "sun", "moon", "gift", "shopping", "wallet", "credit card",
    "coin", "list", "grid", "layout", "save", "sort", "maximize", "minimize", "fullscreen",
    "pencil", "thumb up", "thumb down", "bag", "car", "bus", "truck", "bike", "walk", "run", "building",
    "store", "basket", "crown", "flag", "trophy", "award", "clipboard", "note", "notebook", "book",
    "calculator", "database", "server", "laptop", "tablet", "keyboard", "mouse", "printer",
    "qrcode", "scan", "fingerprint", "id", "contact", "receipt", "ticket", "inbox", "archive", "history",
    "repeat", "shuffle", "forward", "rewind", "reply", "dots", "circle", "square", "triangle",
    "hexagon", "cube", "box", "package", "paperclip", "attachment", "palette", "brush", "crop", "layers",
    "ruler", "bold", "italic", "underline", "text", "hash", "monitor", "bolt", "leaf", "tree",
    // Names of more than one word that mean more than their words, and names designers
    // looked for in vain.
    "zoom in", "zoom out", "external link", "folder open", "map pin", "phone call", "calendar event",
    "caret up", "caret down", "sort ascending", "sort descending", "trending up", "trending down",
    "question mark", "exclamation mark", "layout grid", "layout list", "users group", "bell ringing",
    "address book", "help circle", "face id", "pie chart", "notification", "dashboard", "password",
    "language", "translate", "stopwatch", "hourglass", "tags", "reload", "apps", "barcode", "brightness",
    "presentation", "report", "album", "playlist", "school", "hospital", "plane", "sunrise", "sunset",
    "unlink", "columns", "exchange", "directions", "route", "terminal", "certificate", "messages",
    "contacts", "radio", "tv", "shop", "security", "indent", "drag", "loading", "restart", "podcast",
    "sliders", "planet", "ship"};
    // Checked at compile time, so the list cannot quietly shrink below 200 names and weaken the
    // test.
    static_assert(std::size(everyday) >= 200);
    ASSERT_TRUE(Language.Loaded);
    TIconManager manager;
    manager.LoadLibrary();
    // An icon's first English search key is its whole name.
    QSet<QString> names;
    // Takes the text before the first comma, or the whole text when there is none. Keys such as
    // "zoom in,zoom" add only "zoom in" to the set, so a shorter word further along does not count
    // as an icon of that name.
    for (TZorvSvgAsset *a : manager.SvgLibrary()->GetAllAssets())
        names.insert(a->SearchKeys().section(QLatin1Char(','), 0, 0));
    // Both libraries fill the same set: a name is covered when either of them has it.
    for (TZorvIconAsset *a : manager.IconLibrary()->GetAllAssets())
        names.insert(a->SearchKeys().section(QLatin1Char(','), 0, 0));
    // Gathers the absent names first, so that one failure message lists them together.
    QStringList missing;
    for (const char *name : everyday)
        if (!names.contains(QLatin1String(name)))
            missing << QLatin1String(name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(BuiltIconLibrariesTest, AChineseInterfaceSearchesChineseWordsAndTheirPinyin)
{
    TIconManager manager;
    manager.LoadLibrary();
    ASSERT_TRUE(Language.Switch(QStringLiteral("Chinese"))); // the manager loads again
    // Looked up after the switch, so the asset belongs to the reloaded libraries and carries the
    // Chinese texts.
    TZorvIconAsset *emoticon = manager.FindPngIcon(QStringLiteral("Emoticon.png"));
    ASSERT_NE(emoticon, nullptr);
    EXPECT_EQ(emoticon->ShowTags(), QStringLiteral("表情"));
    // Splitting makes the check below compare whole keys: "smile" must be a key of its own and
    // would not be met by a longer word containing it.
    const QStringList keys = emoticon->SearchKeys().split(QLatin1Char(','));
    for (const char *key : {"表情", "微笑", "smile", "biaoqing", "weixiao"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key << " in " << emoticon->SearchKeys().toStdString();
}

TEST_F(BuiltIconLibrariesTest, TypingThePinyinOfAChineseWordFindsItsIconsInAChineseInterface)
{
    TIconManager manager;
    manager.LoadLibrary();
    ASSERT_TRUE(Language.Switch(QStringLiteral("Chinese"))); // the manager loads again
    // The search box over every glyph, as the icon panel offers them.
    TSearchDataList adapter;
    const QString arrow = QStringLiteral("箭头");
    int arrows = 0;
    for (TZorvSvgAsset *a : manager.SvgLibrary()->GetAllAssets()) {
        // The search keys are what typing is matched with, and the display key is what the tests
        // below read back as the name shown.
        adapter.Add(std::make_unique<TSearchDataItem>(a->SearchKeys(), a->DisplaySearchKey(), a->ID()));
        // Counts the icons that have the word as a whole display key. The expected number of hits
        // thus comes from the loaded library and follows it when icons are added.
        arrows += a->DisplaySearchKey().split(QLatin1Char(',')).contains(arrow) ? 1 : 0;
    }
    // Without this, a library with no arrows at all would agree with an empty search result below.
    ASSERT_GT(arrows, 10);
    TVaskSearchEdit edit;
    edit.SetAdapter(&adapter);
    edit.resize(200, 24);
    // Runs one search from an empty box and returns the names shown. Each call clears the previous
    // text first, so the searches do not build on each other.
    const auto type = [&](const char *AText) {
        edit.clear();
        QTest::keyClicks(&edit, QString::fromLatin1(AText));
        // The search waits on a timer after typing; reading the results while it is still active
        // could return those of an earlier text.
        EXPECT_TRUE(zvtest::WaitFor([&] { return !edit.SearchTimer()->isActive(); }));
        QStringList found;
        for (ISearchData *d : edit.SearchResults())
            found << d->GetDisplayName();
        return found;
    };
    const QStringList found = type("jiantou");
    // The count and the loop work together: equal numbers show that no arrow icon was left out,
    // and the loop shows that no other icon took its place.
    EXPECT_EQ(found.size(), arrows);
    for (const QString &shown : found)
        EXPECT_TRUE(shown.contains(arrow)) << shown.toStdString();
    // A word its characters alone would read otherwise (地 alone is "de") keeps its own reading.
    const QStringList maps = type("ditu");
    // The loop below would pass without checking anything if the list were empty.
    EXPECT_FALSE(maps.isEmpty());
    for (const QString &shown : maps)
        EXPECT_TRUE(shown.contains(QStringLiteral("地图"))) << shown.toStdString();
    edit.CloseDropDown();
}

TEST_F(BuiltIconLibrariesTest, ZoomingAndExternalLinksAreFoundByTheirEverydayNamesInBothLanguages)
{
    TIconManager manager;
    manager.LoadLibrary();
    ASSERT_TRUE(Language.Switch(QStringLiteral("Chinese"))); // the manager loads again
    // Declared before the edit and so destroyed after it, which keeps the address given to
    // SetAdapter valid for the edit's whole life.
    TSearchDataList adapter;
    for (TZorvSvgAsset *a : manager.SvgLibrary()->GetAllAssets())
        adapter.Add(std::make_unique<TSearchDataItem>(a->SearchKeys(), a->DisplaySearchKey(), a->ID()));
    TVaskSearchEdit edit;
    edit.SetAdapter(&adapter);
    edit.resize(200, 24);
    // Like the search in the test above, but through TypeText, because the texts typed here are
    // partly Chinese.
    const auto type = [&](const QString &AText) {
        edit.clear();
        TypeText(&edit, AText);
        EXPECT_TRUE(zvtest::WaitFor([&] { return !edit.SearchTimer()->isActive(); }));
        QStringList found;
        for (ISearchData *d : edit.SearchResults())
            found << d->GetDisplayName();
        return found;
    };
    // Each name finds glyphs of that meaning only: a plain magnifier ("zoom", 缩放) is neither.
    struct Case { const char *Typed; const char *Shown; };
    // Most pairs cross the languages: the text is typed in one and the name shown must contain the
    // other. Typing "放大" may list only icons showing "zoom in", so a result named just "zoom"
    // would fail. The last pair types pinyin and expects the Chinese word.
    for (const Case &c : {Case{"放大", "zoom in"}, Case{"zoom in", "放大"}, Case{"缩小", "zoom out"},
                          Case{"zoom out", "缩小"}, Case{"external link", "外部链接"}, Case{"外链", "external link"},
                          Case{"fangda", "放大"}}) {
        const QStringList found = type(QString::fromUtf8(c.Typed));
        // Needed for the same reason as with the maps: a search without hits would leave nothing
        // for the loop to check.
        EXPECT_FALSE(found.isEmpty()) << c.Typed;
        for (const QString &shown : found)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.Shown))) << c.Typed << ": " << shown.toStdString();
    }
    edit.CloseDropDown();
}
