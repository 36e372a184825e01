#include "TestSupport.h"
#include "ZvLocalService.h"
#include <controls/VaskSearchEdit.h>

#include <foundation/ComSearchInterface.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/** The catalogue-like list of the tests: a null text stands for a missing entry. */
class TAdapter : public TSearchDataList
{
public:
    void Add(const QString &text)
    {
        TSearchDataList::Add(text.isNull() ? nullptr : std::make_unique<TSearchDataItem>(text));
    }
};

class SearchEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 25; ++i)
            Adapter.Add(QStringLiteral("Button %1").arg(i));
        Adapter.Add(QString()); // a missing entry is skipped
        Adapter.Add(QStringLiteral("Label"));
        Adapter.Add(QStringLiteral("\u00C9cran"));
        Edit.SetAdapter(&Adapter);
        Edit.resize(200, 24);
        Edit.OnSearchResult = [this](ISearchData *d) { Results << (d ? d->GetKey() : QStringLiteral("null")); };
    }
    void Search(const QString &text)
    {
        Edit.setText(text);
        Edit.RunSearch();
    }
    QStringList ShownRows() const
    {
        QStringList rows;
        for (int i = 0; i < Edit.ListView()->ShowCount(); ++i)
            rows << Edit.ListView()->GetItem(i)->Text();
        return rows;
    }
    TAdapter Adapter;
    TVaskSearchEdit Edit;
    QStringList Results;
};

} // namespace

TEST(SearchLowerCase, FoldsOnlyAToZ)
{
    EXPECT_EQ(SearchLowerCase(QStringLiteral("BUTTON \u00C9 Z@[")), QStringLiteral("button \u00C9 z@["));
}

TEST(SearchTextIndex, FindsTheTextsALookInEachFinds)
{
    // Runs shared by texts, met twice in one, crossing word breaks, at an end, and beyond ASCII.
    const QList<QString> texts = {QStringLiteral("arrow,up"), QStringLiteral("narrow"), QStringLiteral("arr"),
                                  QStringLiteral("rowarrow arrow"), QString(), QStringLiteral("\u00E9cran,arr\u00F4w"),
                                  QStringLiteral("ar"), QStringLiteral("barrow,arrows")};
    TSearchTextIndex index;
    index.Build(texts);
    for (const char16_t *k : {u"", u"a", u"ar", u"arr", u"arro", u"arrow", u"rrow", u"row", u"arrows", u"w,u",
                              u"r\u00F4w", u"zzz", u"arrowx", u"ow ar", u"barrow,arrows"}) {
        const QString key = QString::fromUtf16(k);
        QList<int> scan;
        for (int i = 0; i < int(texts.size()); ++i)
            if (texts[i].contains(key))
                scan << i;
        EXPECT_EQ(index.Find(key), scan) << key.toStdString();
    }
}

TEST_F(SearchEdit, FindsWithoutCaseForAToZOnly)
{
    Search(QStringLiteral("BUTTON 2"));
    EXPECT_EQ(Edit.SearchResults().size(), 7); // 2, 20..25
    EXPECT_TRUE(Edit.IsDropDownOpen());
    Search(QStringLiteral("\u00E9cran"));
    EXPECT_TRUE(Edit.SearchResults().isEmpty());
    EXPECT_FALSE(Edit.IsDropDownOpen());
    Search(QStringLiteral("\u00C9cran"));
    EXPECT_EQ(Edit.SearchResults().size(), 1);
    Search(QStringLiteral("   "));
    EXPECT_FALSE(Edit.IsDropDownOpen());
    EXPECT_TRUE(Edit.SearchResults().isEmpty());
}

TEST_F(SearchEdit, PagesOfTenWithKeyPaging)
{
    Search(QStringLiteral("button"));
    ASSERT_EQ(Edit.SearchResults().size(), 25);
    EXPECT_EQ(Edit.GetPageCount(), 3);
    EXPECT_EQ(Edit.CurrentPage(), 0);
    EXPECT_EQ(Edit.ListView()->ItemIndex(), 0);
    EXPECT_EQ(Edit.text(), QStringLiteral("button")); // selecting row 0 on show leaves the text

    QTest::keyClick(&Edit, Qt::Key_PageDown);
    QTest::keyClick(&Edit, Qt::Key_PageDown);
    EXPECT_EQ(Edit.CurrentPage(), 2);
    EXPECT_EQ(ShownRows(), (QStringList{"Button 21", "Button 22", "Button 23", "Button 24", "Button 25"}));
    EXPECT_FALSE(Edit.NextButton()->isEnabled());
    EXPECT_TRUE(Edit.PreviousButton()->isEnabled());
    QTest::keyClick(&Edit, Qt::Key_PageDown);
    EXPECT_EQ(Edit.CurrentPage(), 2);

    // Up on the first row of page 2 goes to the last row of page 1, text in the edit, no new search.
    QTest::keyClick(&Edit, Qt::Key_Up);
    EXPECT_EQ(Edit.CurrentPage(), 1);
    EXPECT_EQ(Edit.ListView()->ItemIndex(), 9);
    EXPECT_EQ(Edit.text(), QStringLiteral("Button 20"));
    EXPECT_FALSE(Edit.SearchTimer()->isActive());
    // Down on the last row of page 1 shows page 2 with its first row.
    QTest::keyClick(&Edit, Qt::Key_Down);
    EXPECT_EQ(Edit.CurrentPage(), 2);
    EXPECT_EQ(Edit.ListView()->ItemIndex(), 0);
    EXPECT_EQ(Edit.text(), QStringLiteral("Button 21"));

    // Return applies the selected row and closes the list.
    QTest::keyClick(&Edit, Qt::Key_Return);
    EXPECT_EQ(Results, QStringList{QStringLiteral("Button 21")});
    EXPECT_FALSE(Edit.IsDropDownOpen());
    EXPECT_EQ(Edit.CurrentPage(), -1);
}

TEST_F(SearchEdit, TypingStartsTheDelayedSearchButModifiersDoNot)
{
    QTest::keyClick(&Edit, Qt::Key_L, Qt::ShiftModifier);
    EXPECT_FALSE(Edit.SearchTimer()->isActive());
    QTest::keyClick(&Edit, Qt::Key_A);
    EXPECT_TRUE(Edit.SearchTimer()->isActive());
    EXPECT_EQ(Edit.SearchTimer()->interval(), 10);
    // The timer is short, but a loaded machine may run it late: wait for the
    // result rather than for a fixed time.
    EXPECT_TRUE(zvtest::WaitFor([&] { return ShownRows() == QStringList{QStringLiteral("Label")}; }));
    EXPECT_EQ(ShownRows(), QStringList{QStringLiteral("Label")});
    // Return whose key-down another control got does nothing.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&Edit, &release);
    EXPECT_TRUE(Results.isEmpty());
    QTest::keyClick(&Edit, Qt::Key_Escape);
    EXPECT_FALSE(Edit.IsDropDownOpen());
}

TEST_F(SearchEdit, TextAnInputMethodCommitsIsSearchedAsTypedText)
{
    // Chinese comes through an input method: what it composes is not yet text, what it
    // commits arrives with no key release, and is searched all the same.
    Adapter.Add(QStringLiteral("\u6309\u94AE,anniu"));
    Edit.setFocus();
    QInputMethodEvent composing(QStringLiteral("an"), {});
    QApplication::sendEvent(&Edit, &composing);
    EXPECT_FALSE(Edit.SearchTimer()->isActive());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u6309\u94AE"));
    QApplication::sendEvent(&Edit, &commit);
    EXPECT_EQ(Edit.text(), QStringLiteral("\u6309\u94AE"));
    EXPECT_TRUE(Edit.SearchTimer()->isActive());
    EXPECT_TRUE(zvtest::WaitFor([&] { return !Edit.SearchTimer()->isActive(); }));
    EXPECT_EQ(ShownRows(), QStringList{QStringLiteral("\u6309\u94AE,anniu")});
    QTest::keyClick(&Edit, Qt::Key_Escape);
    EXPECT_FALSE(Edit.IsDropDownOpen());
}

TEST_F(SearchEdit, NavigationBarAndPopupSizes)
{
    Edit.SetNavigationBarMode(nbmUseBar);
    Edit.SetDropSizeMode(ddmFllowParentSize);
    const struct {
        int width;
        bool bar;
        int button;
        int toolbar;
    } cases[] = {{200, true, 30, 150}, {150, true, 20, 90}, {100, false, 0, 0}};
    for (const auto &c : cases) {
        Edit.resize(c.width, 24);
        Search(QStringLiteral("button 1"));
        ASSERT_EQ(Edit.SearchResults().size(), 11);
        EXPECT_EQ(Edit.NavigationBar()->isVisibleTo(Edit.Popup()), c.bar) << c.width;
        EXPECT_EQ(Edit.Popup()->width(), c.width);
        if (c.bar) {
            EXPECT_EQ(Edit.ImageButtonSize(), c.button);
            EXPECT_EQ(Edit.PageToolbar()->width(), c.toolbar);
            EXPECT_EQ(Edit.PreviousButton()->width(), 2 * c.button);
            EXPECT_EQ(Edit.Popup()->height(), 1 + 50 + 10 * 22 + 1);
        }
        Edit.CloseDropDown();
    }
    // Without the bar the height follows the rows shown: page 2 holds one row.
    Edit.resize(100, 24);
    Search(QStringLiteral("button 1"));
    Edit.ShowNextPage();
    EXPECT_EQ(Edit.Popup()->height(), 1 + 22 + 1);
}

TEST_F(SearchEdit, ClickingARowAppliesIt)
{
    // The list draws its rows: a click is a press and a release on one shown row, anywhere in it.
    Edit.show();
    const struct {
        QString text;
        QPoint press;
        QPoint release;
        QString applied; // empty: nothing applied, the list stays open
    } cases[] = {
        {QStringLiteral("label"), {20, 5}, {20, 5}, QStringLiteral("Label")},
        {QStringLiteral("button 1"), {150, 2 * 22 + 21}, {5, 2 * 22 + 1}, QStringLiteral("Button 11")},
        {QStringLiteral("button 1"), {20, 5}, {20, 22 + 5}, QString()},       // released on the next row
        {QStringLiteral("label"), {20, 22 + 5}, {20, 22 + 5}, QString()},     // below the one shown row
    };
    for (const auto &c : cases) {
        Results.clear();
        Search(c.text);
        ASSERT_TRUE(Edit.IsDropDownOpen());
        QTest::mousePress(Edit.ListView(), Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(Edit.ListView(), Qt::LeftButton, {}, c.release);
        EXPECT_EQ(Results, c.applied.isEmpty() ? QStringList{} : QStringList{c.applied}) << c.press.y();
        EXPECT_EQ(Edit.IsDropDownOpen(), c.applied.isEmpty()) << c.press.y();
        Edit.CloseDropDown();
    }
}

TEST_F(SearchEdit, DrawsTheDropDown)
{
    Edit.SetNavigationBarMode(nbmUseBar);
    Edit.show();
    Search(QStringLiteral("button"));
    Edit.SelectNextItem();
    QApplication::processEvents();
    const QImage img = Edit.Popup()->grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-search.png"));
    // The selected second row is highlighted.
    EXPECT_EQ(img.pixelColor(300, 1 + 22 + 11), QColor(0x41, 0xC7, 0xD6));
    EXPECT_NE(img.pixelColor(300, 1 + 11), QColor(0x41, 0xC7, 0xD6));
}

TEST_F(SearchEdit, RowsDrawTheTextOfTheirPage)
{
    // A row keeps its laid-out text between paints: a new page must still draw the new texts.
    Edit.show();
    Search(QStringLiteral("button"));
    QApplication::processEvents();
    const auto firstRow = [this] {
        const QRect row = Edit.ListView()->ItemRect(0);
        return Edit.ListView()->grab(row).toImage();
    };
    const QImage page1 = firstRow();
    ASSERT_TRUE(Edit.ShowNextPage());
    QApplication::processEvents();
    const QImage page2 = firstRow();
    EXPECT_EQ(ShownRows().value(0), QStringLiteral("Button 11"));
    EXPECT_NE(page1, page2);
    ASSERT_TRUE(Edit.ShowPreviousPage());
    QApplication::processEvents();
    EXPECT_EQ(firstRow(), page1);
    // Some text is drawn: the row is not one colour.
    const QRgb corner = page1.pixel(page1.width() - 1, page1.height() - 1);
    bool inked = false;
    for (int y = 0; y < page1.height() && !inked; ++y)
        for (int x = 0; x < page1.width() && !inked; ++x)
            inked = page1.pixel(x, y) != corner;
    EXPECT_TRUE(inked);
}

TEST_F(SearchEdit, TheListStandsUnderTheEditOrAboveItNeverOverIt)
{
    // A search that finds nothing says so in one line; rows found again take a page's room.
    Edit.SetNothingFoundText(QStringLiteral("Nothing found for \"%s\""));
    Edit.SetNavigationBarMode(nbmUseBar);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int page = 1 + 50 + 10 * 22 + 1;
    for (const bool nearBottom : {false, true}) {
        SCOPED_TRACE(nearBottom ? "near the screen's bottom" : "at the screen's top");
        Edit.move(area.left() + 10, nearBottom ? area.bottom() - 40 : area.top() + 10);
        Edit.show();
        QApplication::processEvents();
        const QRect edit(Edit.mapToGlobal(QPoint(0, 0)), Edit.size());
        const auto popup = [this] { return QRect(Edit.Popup()->pos(), Edit.Popup()->size()); };
        const auto beside = [&] {
            const QRect p = popup();
            return (nearBottom ? p.bottom() + 1 == edit.top() : p.top() == edit.bottom() + 1) && area.contains(p);
        };
        Search(QStringLiteral("button"));
        ASSERT_TRUE(Edit.IsDropDownOpen());
        EXPECT_EQ(popup().height(), page);
        EXPECT_TRUE(beside()) << popup().y() << " " << edit.y();
        Search(QStringLiteral("zzz"));
        ASSERT_TRUE(Edit.IsDropDownOpen());
        EXPECT_EQ(Edit.ShownNote(), QStringLiteral("Nothing found for \"zzz\""));
        EXPECT_TRUE(Edit.SearchResults().isEmpty());
        EXPECT_EQ(popup().height(), 1 + 22 + 1);
        EXPECT_TRUE(beside()) << popup().y() << " " << edit.y();
        Search(QStringLiteral("button"));
        EXPECT_TRUE(Edit.ShownNote().isEmpty());
        EXPECT_EQ(popup().height(), page);
        EXPECT_TRUE(beside()) << popup().y() << " " << edit.y();
        Edit.CloseDropDown();
        Edit.hide();
    }
}

TEST_F(SearchEdit, ALineOfNothingFoundIsNoRowToPick)
{
    Edit.SetNothingFoundText(QStringLiteral("Nothing found for \"%s\""));
    Edit.show();
    Search(QStringLiteral("zzz"));
    ASSERT_TRUE(Edit.IsDropDownOpen());
    QTest::mouseClick(Edit.ListView(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::keyClick(&Edit, Qt::Key_Return);
    EXPECT_TRUE(Results.isEmpty());
    EXPECT_TRUE(Edit.IsDropDownOpen());
    // Emptied, the box closes its list as before.
    Search(QStringLiteral("  "));
    EXPECT_FALSE(Edit.IsDropDownOpen());
    EXPECT_TRUE(Edit.ShownNote().isEmpty());
}
