// The shortcut reference, the about box, the old-system notice and the
// follow-us dialog, alone and opened from the window.
#include "MainWindowFixture.h"

#include <EnglishMessageTexts.h>
#include <ScopedEnvironment.h>
#include <ScopedLanguage.h>
#include <TestSupport.h>

#include <controls/VaskControls.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <shell/FormAbout.h>
#include <shell/FormShortCuts.h>

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <pugixml.hpp>

namespace {

using zvtest::MainWindowFixture;

/** One language table of the program, key to text, read from its resource. */
QHash<QString, QString> ReadLanguageTable(const QString &AName)
{
    QFile f(QStringLiteral(":/language/") + AName);
    // A missing resource gives an empty table, so a lookup made by the tests fails there with the
    // key named.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    // A file that starts with FF FE is UTF-16, anything else is taken as UTF-8. The mark is
    // skipped and the length counts 16-bit units without it: 10 bytes are 5 units, less one for
    // the mark, so 4.
    const QString all = data.startsWith("\xff\xfe")
        ? QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + 2), qsizetype(data.size() / 2 - 1))
        : QString::fromUtf8(data);
    QHash<QString, QString> texts;
    // The optional CR belongs to the separator, otherwise it would stay at the end of each text.
    for (const QString &line : all.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first equals sign splits, so "a=b=c" gives key "a" and text "b=c". Lines
        // without one, or with nothing before it, are skipped. A repeated key keeps its last text.
        if (eq > 0)
            texts.insert(line.left(eq), line.mid(eq + 1));
    }
    return texts;
}

// Collects one column from top to bottom, 0 for the names and 1 for the keys. Each cell must hold
// an item, since the pointer is used unchecked.
QStringList Column(const TFrm_ShortCuts &ADialog, int AColumn)
{
    QStringList texts;
    for (int r = 0; r < ADialog.StringGrid1->rowCount(); ++r)
        texts << ADialog.StringGrid1->item(r, AColumn)->text();
    return texts;
}

/** Records the addresses handed to the shell instead of opening them. */
struct TRecordedShell
{
    TRecordedShell()
    {
        // The handler captures this, so the recorder must outlive every click that may open an
        // address. Returning true reports the address as opened.
        FOld = SetShellOpenHandler([this](const QUrl &AUrl) {
            // Addresses are kept fully encoded, so expected values must be brought into the same
            // form before comparing.
            Opened << AUrl.toString(QUrl::FullyEncoded);
            return true;
        });
    }
    // Puts the earlier handler back before the object it points to is gone.
    ~TRecordedShell() { SetShellOpenHandler(FOld); }
    QStringList Opened;

private:
    TShellOpenHandler FOld;
};

// Checks selected rows of the built-in table by fixed index for each language, so inserting or
// moving an entry in the table means changing these numbers.
TEST(ShortCutTableTest, TheBuiltInTableListsTheSixtyFourEntriesPerLanguage)
{
    TEnglishMessageTexts english;
    struct TCase
    {
        const char *Language;
        const char *First, *Clone, *CloneKeys, *Scroll, *Last;
    };
    const TCase cases[] = {
        {"English", "New project", "Clone", "Ctrl + D / Alt + Mouse drag", "Shift + Scroll", "View keyboard shortcuts"},
        // A language added from a file shows the English entries.
        {"Deutsch", "New project", "Clone", "Ctrl + D / Alt + Mouse drag", "Shift + Scroll", "View keyboard shortcuts"},
        {"Chinese", "新建项目", "克隆", "Ctrl + D / Alt + 鼠标拖动", "Shift + 滚轮", "查看快捷键"},
        {"ChineseTraditional", "新增專案", "克隆", "Ctrl + D / Alt + 滑鼠拖曳", "Shift + 滾輪", "檢視快捷鍵"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Language);
        // No table is passed here, and the dialog then lists the built-in one.
        TFrm_ShortCuts dlg(nullptr, QByteArray(), QString::fromLatin1(c.Language));
        const QStringList names = Column(dlg, 0), keys = Column(dlg, 1);
        // Stops here on a wrong count, because the checks below index up to row 63.
        ASSERT_EQ(names.size(), 64);
        EXPECT_EQ(names[0], QString::fromUtf8(c.First));
        EXPECT_EQ(keys[0], QStringLiteral("Ctrl + Shift + N"));
        EXPECT_EQ(names[18], QString::fromUtf8(c.Clone));
        EXPECT_EQ(keys[18], QString::fromUtf8(c.CloneKeys));
        EXPECT_EQ(keys[56], QString::fromUtf8(c.Scroll));
        // The keys of the move entry start with a blank.
        EXPECT_EQ(keys[12], QStringLiteral(" Ctrl + Up / Down"));
        EXPECT_EQ(names[63], QString::fromUtf8(c.Last));
        EXPECT_EQ(keys[63], QStringLiteral("Ctrl + F1"));
        EXPECT_EQ(dlg.LocaleType(), sltWIN);
    }
    TFrm_ShortCuts dlg(nullptr, QByteArray(), QStringLiteral("English"));
    const QStringList names = Column(dlg, 0);
    // mid(40, 3) covers rows 40 to 42, and mid(46, 2) below covers rows 46 and 47.
    EXPECT_EQ(names.mid(40, 3), (QStringList{"Space out Vertically", "Lock", "Remark"}));
    EXPECT_EQ(Column(dlg, 1).mid(46, 2), (QStringList{"Ctrl + ]", "Ctrl + ["}));
    EXPECT_EQ(dlg.Title(), QStringLiteral("Zorvane Keyboard shortcuts"));
}

// Ties the built-in table to the language resources: each entry's key attribute must be a key
// there, and its two Chinese names must equal the translated texts.
TEST(ShortCutTableTest, TheChineseNamesAreThoseOfTheLanguageTables)
{
    const QHash<QString, QString> simplified = ReadLanguageTable(QStringLiteral("LANGUAGE_CHINESE"));
    const QHash<QString, QString> traditional = ReadLanguageTable(QStringLiteral("LANGUAGE_CHINESETRADITIONAL"));
    const QByteArray xml = BuiltInShortCutTable();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    int count = 0;
    for (pugi::xml_node item : doc.child("shortcut").children("item")) {
        const QString key = QString::fromUtf8(item.attribute("key").value());
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(simplified.contains(key));
        // pugixml returns an empty node for a missing child, so an incomplete entry compares as an
        // empty name and doesn't crash.
        EXPECT_EQ(QString::fromUtf8(item.child("win").child("zhCN").child("name").text().get()), simplified.value(key));
        EXPECT_EQ(QString::fromUtf8(item.child("win").child("zhTW").child("name").text().get()), traditional.value(key));
        // The built-in table carries no mac part, and an absent child converts to false.
        EXPECT_FALSE(item.child("mac"));
        ++count;
    }
    // Also guards the loop, which would pass without checking anything if no item were found.
    EXPECT_EQ(count, 64);
}

// Feeds a small table with gaps. An entry is listed only if its win part has the dialog's
// language. An entry with a name but no value stays, with empty keys, so three of the five items
// appear.
TEST(ShortCutTableTest, EntriesWithoutTheirPartsAreLeftOut)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<shortcut>
  <item><win><enUS><name>Save</name><value>Ctrl + S</value></enUS></win></item>
  <!-- a comment between entries -->
  <item><mac><enUS><name>Mac only</name><value>Cmd + Q</value></enUS></mac></item>
  <item><win><zhCN><name>只有中文</name><value>Ctrl + Q</value></zhCN></win></item>
  <item><win><enUS><name>No keys</name></enUS></win></item>
  <item><win><enUS><name>Print</name><value>Ctrl + P</value></enUS></win>
        <mac><enUS><name>Print</name><value>Cmd + P</value></enUS></mac></item>
</shortcut>)";
    TFrm_ShortCuts dlg(nullptr, xml, QStringLiteral("English"));
    EXPECT_EQ(Column(dlg, 0), (QStringList{"Save", "No keys", "Print"}));
    EXPECT_EQ(Column(dlg, 1), (QStringList{"Ctrl + S", "", "Ctrl + P"}));
    // The same table read for Chinese gives just the one entry with a zhCN part. Entries that have
    // only English are not used as a substitute.
    const auto zh = ReadShortCutTable(xml, sltZH);
    ASSERT_EQ(zh.size(), 1);
    EXPECT_EQ(zh[0].Name, QStringLiteral("只有中文"));
    // A damaged table: the dialog opens with an empty list.
    TFrm_ShortCuts damaged(nullptr, QByteArray("<shortcut><item><win>"), QStringLiteral("English"));
    EXPECT_EQ(damaged.StringGrid1->rowCount(), 0);
}

TEST(ShortCutTableTest, TheListIsReadOnlyAndSplitsItsWidth)
{
    TEnglishMessageTexts english;
    TFrm_ShortCuts dlg(nullptr, QByteArray(), QStringLiteral("English"));
    dlg.show();
    // Lets the events from showing the dialog be handled before the column widths are measured.
    QCoreApplication::processEvents();
    QTableWidget *grid = dlg.StringGrid1;
    // The first column takes half of the grid's width, the second what the viewport has left, less
    // 20 pixels. A grid 600 wide with a viewport of 598 gives 300 and 278.
    EXPECT_EQ(grid->columnWidth(0), grid->width() / 2);
    EXPECT_EQ(grid->columnWidth(1), grid->viewport()->width() - grid->width() / 2 - 20);
    EXPECT_FALSE(grid->horizontalHeader()->isVisible());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A double click and typing change nothing.
    const QRect cell = grid->visualItemRect(grid->item(0, 0));
    // Mouse events for a table's cells go to its viewport, and visualItemRect() uses the same
    // coordinates.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(grid, QStringLiteral("x"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("New project"));
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::NoSelection);
}

TEST(AboutDialogsTest, AboutShowsTheVersionAndTheChatGroupOnlyInChinese)
{
    // Declared ahead of the dialogs, so it is still recording for as long as one of them can be
    // clicked.
    TRecordedShell shell;
    {
        // Lives only inside this block, so the English texts object is gone before the Chinese
        // language is loaded.
        TEnglishMessageTexts english;
        TFrm_About dlg(nullptr, false);
        dlg.show();
        EXPECT_EQ(dlg.Title(), QStringLiteral("About"));
        EXPECT_EQ(dlg.Lab_ver->text(), QStringLiteral("Version 3.1.2"));
        EXPECT_EQ(dlg.Lab_Intro->text(), QStringLiteral("Prototype Faster. Smarter. Easier."));
        EXPECT_EQ(dlg.Lab_ZorvaneTitle->text(), QStringLiteral("Zorvane"));
        EXPECT_TRUE(dlg.Lab_ZorvaneTitle->font().bold());
        EXPECT_EQ(dlg.Lab_homepage->text(), TURLHelper::WebSiteUrl);
        EXPECT_EQ(dlg.lab_email->text(), TURLHelper::SupportEmail);
        // Says something only because the dialog is shown: a label in a hidden dialog reports
        // itself as not visible whatever its own state.
        EXPECT_FALSE(dlg.Lab_qqGroup->isVisible());
        // The home page line is a link.
        QTest::mouseClick(dlg.Lab_homepage, Qt::LeftButton);
        EXPECT_EQ(shell.Opened, QStringList{QUrl(TURLHelper::WebSiteUrl).toString(QUrl::FullyEncoded)});
    }
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    // The chat group line only with the group's number: none, or no number, leaves it out.
    const struct {
        const char *Group;
        // The line expected for each value. Blanks around the number are dropped, so " 123456789 "
        // gives "QQ群 123456789", while a single letter among the digits leaves the whole line out.
        QString Line;
    } cases[] = {{nullptr, QString()}, {"", QString()}, {"000000000x", QString()}, {" 123456789 ", "QQ群 123456789"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Group ? c.Group : "unset");
        // Set before the dialog is built, and held until the end of the pass, so that each dialog
        // sees its own case.
        const TScopedEnvironment group("ZORVANE_CHAT_GROUP", c.Group);
        TFrm_About dlg(nullptr, true);
        dlg.show();
        EXPECT_EQ(dlg.Lab_qqGroup->isVisible(), !c.Line.isEmpty());
        EXPECT_EQ(dlg.Lab_qqGroup->text(), c.Line);
        EXPECT_EQ(dlg.Lab_ver->text(), QStringLiteral("版本 3.1.2"));
        zvtest::SaveShot(dlg.grab(), QStringLiteral("about-zh-%1.png").arg(c.Line.isEmpty() ? "without-group" : "with-group"));
    }
}

TEST(AboutDialogsTest, TheOldSystemNoticeAndTheFollowUsDialog)
{
    TRecordedShell shell;
    TEnglishMessageTexts english;
    {
        TFrm_OSVerPrompt dlg;
        dlg.show();
        EXPECT_EQ(dlg.Title(), QStringLiteral("Prompt"));
        EXPECT_TRUE(dlg.Lbl_Info->text().startsWith(QStringLiteral("Your operation system version is too old. \n\nPlease")));
        // The same caption in every language.
        EXPECT_EQ(dlg.Btn_Help->text(), QStringLiteral("获取帮助"));
        // The usual OK button is hidden, which is why the notice is closed by Escape below.
        EXPECT_FALSE(dlg.ButtonOK()->isVisible());
        QTest::mouseClick(dlg.Btn_Help, Qt::LeftButton);
        ASSERT_EQ(shell.Opened.size(), 1);
        // Unlike the home page link in the about box, the help address goes through ForBrowser()
        // before it is opened.
        EXPECT_EQ(shell.Opened[0], QUrl(TURLHelper::ForBrowser(TURLHelper::SystemHelpUrl)).toString(QUrl::FullyEncoded));
        // Escape closes it.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    }
    TFrm_ZorvWechat dlg;
    dlg.show();
    EXPECT_EQ(dlg.Title(), QStringLiteral("WeChat ID"));
    EXPECT_EQ(dlg.Text1->text(), QStringLiteral("WeChat ID: Zorvane"));
    EXPECT_EQ(dlg.Text2->text(), QStringLiteral("Follow Zorvane & enjoy fun in prototyping."));
    EXPECT_TRUE(dlg.Text2->font().bold());
    EXPECT_EQ(dlg.Image1->size(), QSize(258, 258));
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    // Return has to accept the dialog and not merely hide it, so the result is checked as well.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The member is created before SetUp and destroyed after TearDown, so the English texts are in
// place for the window's whole life.
class MainHelpDialogsTest : public MainWindowFixture
{
protected:
    TEnglishMessageTexts English;
};

/** Notes the class of the modal dialog that comes up next and closes it with Escape. */
void CloseNextModal(QString &AClass, QString &ATitle)
{
    // Must be called before the dialog is opened, since the opening call blocks until the dialog
    // closes. Both strings are captured by reference and have to live until the timer fires.
    QTimer::singleShot(0, [&AClass, &ATitle] {
        auto *dlg = qobject_cast<TFrm_Dialog *>(QApplication::activeModalWidget());
        // When no dialog of this base class is active the strings stay as they were, and the
        // caller's comparison shows the miss.
        if (!dlg)
            return;
        // The meta object gives the class of the real object, although the pointer is of the base
        // type.
        AClass = QString::fromLatin1(dlg->metaObject()->className());
        ATitle = dlg->Title();
        // Ends the modal loop, which lets the call that opened the dialog return to the test.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
}

TEST_F(MainHelpDialogsTest, TheWindowOpensEachDialogModally)
{
    TFrm_Main &w = ShowWindow();
    QString cls, title;
    // Ctrl+F1 through the window's key path.
    CloseNextModal(cls, title);
    // Returns only after the dialog has come up and the queued callback has closed it, so the
    // strings can be compared at once.
    QTest::keyClick(&w, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(cls, QStringLiteral("TFrm_ShortCuts"));
    EXPECT_EQ(title, QStringLiteral("Zorvane Keyboard shortcuts"));
    struct TCase
    {
        const char *Action, *Class, *Title;
    };
    for (const TCase &c : {TCase{"Act_About", "TFrm_About", "About"}, TCase{"Act_ZorvWechat", "TFrm_ZorvWechat", "WeChat ID"}}) {
        // Cleared so that an action that opens nothing can't pass with the class name left by the
        // previous dialog.
        cls.clear();
        CloseNextModal(cls, title);
        w.Action(QString::fromLatin1(c.Action))->trigger();
        EXPECT_EQ(cls, QString::fromLatin1(c.Class));
        EXPECT_EQ(title, QString::fromLatin1(c.Title));
    }
    // Nothing may stay modal, or the window would remain blocked after the last dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
