/*
 * Builds pages of components and compares their pictures with stored ones. A test passes its
 * drawing code to ForBothSkins, which opens a page for each skin, records the skin's name and runs
 * the code. That code creates components and calls Check with a region and a base name; Check
 * takes a Shot at each zoom and compares it. The Skin member links the two, since it becomes part
 * of the picture name and so must be set before Check runs. The outline test goes its own way and
 * reads single pixels.
 */
#include "GoldenPictures.h"
#include "KindDefaultTexts.h"
#include "KindsFixture.h"

#include <kinds/UZorvComChoiceKinds.h>
#include <kinds/UZorvComDataGrid.h>
#include <kinds/UZorvComListKinds.h>

// The choice, list and grid kinds drawn on the page at 100 % and 200 %, in
// both skins, against golden pictures; a few pixels are checked on their own.
class ChoiceListPaint : public KindsFixture
{
protected:
    /** The page region drawn as the editor shows it at that zoom, nothing selected. */
    QImage Shot(const QRectF &ARegion, double AScale)
    {
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            c->SetIsSelected(false);
        Worker->SetScaleValue(AScale);
        QImage img = Render(ARegion, AScale);
        // The zoom goes back to 1 because a test may add more components and call Check again on
        // the same page.
        Worker->SetScaleValue(1);
        return img;
    }
    void Check(const QRectF &ARegion, const QString &AName)
    {
        for (const double scale : {1.0, 2.0}) {
            const QImage img = Shot(ARegion, scale);
            // The base name "checkradio" in the wireframe skin at zoom 2 gives
            // "checkradio_wireframe_200". A mismatch does not end the loop, so the second zoom is
            // compared as well.
            const QString name = QStringLiteral("%1_%2_%3").arg(AName, Skin, QString::number(int(scale * 100)));
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
    }
    void ForBothSkins(const std::function<void()> &ADraw)
    {
        // ADraw runs once per skin and has to create all its components itself, as nothing is
        // carried over from the round before.
        for (const TZorvComponentSkinType skin : {McWireframe, McSketch}) {
            Open(MtWeb, skin);
            Skin = skin == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
            ADraw();
        }
    }
    QString Skin = QStringLiteral("wireframe");
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();
};

TEST_F(ChoiceListPaint, CheckBoxesAndRadioButtonsInTheirFourStates)
{
    ForBothSkins([this] {
        const TZorvComStatus states[] = {MfEnabled, MfSelected, MfDisabled, MfSelectedAndDisabled};
        // Rows are 24 apart, with tops at 10, 34, 58 and 82, which leaves the row from about 106
        // free for the two variants below.
        for (int i = 0; i < 4; ++i) {
            auto *box = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox"), QPointF(10, 10 + 24 * i)));
            box->SetCheckBoxStatus(states[i]);
            auto *radio =
                qobject_cast<TZorvRadioButton *>(New(QStringLiteral("RadioButton"), QPointF(150, 10 + 24 * i)));
            radio->SetCheckBoxStatus(states[i]);
        }
        auto *left = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox"), QPointF(10, 110)));
        left->SetTextDirection(tdLeft);
        TRange big(24, 6, 64, 1);
        auto *large = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox"), QPointF(150, 106)));
        large->SetMarkSize(&big);
        // The region reaches down to 140, so the mark of 24 that starts at 106 fits in whole.
        Check(QRectF(4, 4, 290, 136), QStringLiteral("checkradio"));
    });
}

TEST_F(ChoiceListPaint, GroupsInColumns)
{
    ForBothSkins([this] {
        auto *radios = qobject_cast<TZorvRadioButtonGroup *>(New(QStringLiteral("RadioButtonGroup"), QPointF(10, 10)));
        radios->SetWidth(300);
        // The three default items need two rows in two columns. With rows of 19 and a gap of 10
        // the group ends at 58, clear of the check boxes at 80.
        TRange two(2, 1, 1000, 1);
        radios->SetColumnCount(&two);
        radios->SetSelectedIndex(1);
        auto *checks = qobject_cast<TZorvCheckBoxGroup *>(New(QStringLiteral("CheckBoxGroup"), QPointF(10, 80)));
        checks->SetWidth(300);
        TRange three(3, 1, 3, 1);
        checks->SetColumnCount(&three);
        Check(QRectF(4, 4, 320, 110), QStringLiteral("groups"));
    });
}

TEST_F(ChoiceListPaint, CheckBoxOutlineIsTwoPixelsFromSize21InBothSkins)
{
    // The sizes lie on both sides of the step in the wireframe skin, one pixel at 20 and two at
    // 21. The sketch skin is expected to draw two pixels at both sizes.
    struct Case
    {
        TZorvComponentSkinType Skin;
        float Size;
        bool Thick;
    } cases[] = {{McWireframe, 20, false}, {McWireframe, 21, true}, {McSketch, 20, true}, {McSketch, 21, true}};
    for (const Case &c : cases) {
        Open(MtWeb, c.Skin);
        auto *box = qobject_cast<TZorvCheckBox *>(New(QStringLiteral("CheckBox"), QPointF(20, 20)));
        box->SetCheckBoxStatus(MfEnabled);
        TRange size(c.Size, 6, 64, 1);
        box->SetMarkSize(&size);
        // Without a caption the component is just its mark, and the region starts at the
        // component's corner, so column 0 of the picture is the outer edge of the outline.
        box->SetText(QString());
        // Render is called directly here, without Shot, so the selection has to be cleared by
        // hand.
        box->SetIsSelected(false);
        const QImage img = Render(QRectF(20, 20, 30, 30));
        // Halfway down the left edge, for example row 10 for size 21, the pixels are away from the
        // corners. Reading columns 0, 1 and 2 gives the outline, its possible second pixel and the
        // white inside.
        const int mid = int(c.Size / 2);
        EXPECT_EQ(img.pixel(0, mid), qRgb(0x66, 0x66, 0x66)) << c.Size;
        EXPECT_EQ(img.pixel(1, mid) == qRgb(0x66, 0x66, 0x66), c.Thick) << c.Size << " skin " << int(c.Skin);
        EXPECT_EQ(img.pixel(2, mid), qRgb(255, 255, 255)) << c.Size;
    }
}

TEST_F(ChoiceListPaint, ComboBoxesListsAndMenus)
{
    ForBothSkins([this] {
        // All components of this test share one page, but the three regions cover the heights 4 to
        // 104, 114 to 364 and 374 to 650. They do not overlap, so what is added later stays out of
        // the earlier pictures.
        auto *closed = qobject_cast<TZorvComboBox *>(New(QStringLiteral("ComboBox"), QPointF(10, 10)));
        closed->SetMultilineText(QStringLiteral("Apple\r\nBanana\r\nCherry"));
        auto *open = qobject_cast<TZorvComboBox *>(New(QStringLiteral("ComboBox"), QPointF(130, 10)));
        open->SetMultilineText(QStringLiteral("Apple\r\nBanana\r\nCherry"));
        // Indexes count from 0, so 2 is Cherry, the last line.
        open->SetSelectedIndex(2);
        open->SetIsUnfolded(true);
        Check(QRectF(4, 4, 240, 100), QStringLiteral("combobox"));

        auto *list = qobject_cast<TZorvList *>(New(QStringLiteral("List"), QPointF(10, 120)));
        list->SetIsInterlace(true);
        list->SetShowSeparator(true);
        list->SetSelectedIndex(1);
        list->SetHeight(160);
        auto *table = qobject_cast<TZorvTableView *>(New(QStringLiteral("TableView"), QPointF(200, 120)));
        // With -1 no row is selected, so the table shows its plain rows next to a list that has a
        // selected one. The height of 240 ends at 360, just inside the region.
        table->SetSelectedIndex(-1);
        table->SetHeight(240);
        Check(QRectF(4, 114, 546, 250), QStringLiteral("lists"));

        auto *bar = qobject_cast<TZorvMenuBar *>(New(QStringLiteral("MenuBar"), QPointF(10, 380)));
        bar->SetSelectedIndex(1);
        bar->SetHeight(30);
        auto *menu = qobject_cast<TZorvMenu *>(New(QStringLiteral("Menu"), QPointF(10, 420)));
        menu->SetWidth(180);
        menu->SetSelectedIndex(1);
        Check(QRectF(4, 374, 270, 276), QStringLiteral("menus"));
    });
}

TEST_F(ChoiceListPaint, DataGridWithHeaderMarksAndSortGlyphs)
{
    ForBothSkins([this] {
        auto *grid = qobject_cast<TZorvDataGrid *>(New(QStringLiteral("DataGrid"), QPointF(10, 10)));
        // This grid keeps its default content; the second one gets its own text, with round and
        // square markers mixed in one column.
        grid->SetSelectedIndex(2);
        auto *plain = qobject_cast<TZorvDataGrid *>(New(QStringLiteral("DataGrid"), QPointF(10, 230)));
        plain->SetMultilineText(QStringLiteral("Pick, Item ^\r\n(o), First\r\n(), Second\r\n[X], Third"));
        plain->SetIsShowHead(false);
        plain->SetShowHLine(true);
        // From 230 this ends at 350, so the lower edge still falls inside the region, which ends
        // at 356.
        plain->SetHeight(120);
        Check(QRectF(4, 4, 412, 352), QStringLiteral("datagrid"));
    });
}
