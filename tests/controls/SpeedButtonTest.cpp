/*
 * Checks a speed button's checked state within groups, where its picture lands, its highlight
 * colours and the callout panel it steers. Groups are formed by index among buttons under one
 * parent, so the tests create siblings there and count OnCheckChanged calls to tell a reported
 * change from a silent one. Drawing is checked by grabbing the widget and comparing pixels with
 * the computed placement.
 */
#include <controls/VaskControls.h>

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The parent owns the returned button. Buttons made with the same parent and group index become
// group mates.
TVaskSpeedButton *Checkable(QWidget *parent, int group)
{
    auto *b = new TVaskSpeedButton(parent);
    b->SetCanChecked(true);
    b->SetGroupIndex(group);
    return b;
}

} // namespace

TEST(SpeedButton, AloneInItsGroupAClickKeepsItChecked)
{
    QWidget parent;
    TVaskSpeedButton *b = Checkable(&parent, 0);
    int events = 0;
    b->OnCheckChanged = [&](QObject *) { ++events; };
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->IsChecked());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->IsChecked());
    // Two clicks give two events, although the checked state changed just once.
    EXPECT_EQ(events, 2);
    // The right button toggles as well; with another group beside it, it switches off.
    Checkable(&parent, 1);
    QTest::mouseClick(b, Qt::RightButton);
    EXPECT_FALSE(b->IsChecked());
}

TEST(SpeedButton, GroupMatesUncheckSilently)
{
    QWidget parent;
    TVaskSpeedButton *b[3];
    int events[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        b[i] = Checkable(&parent, 5);
        b[i]->OnCheckChanged = [&events, i](QObject *) { ++events[i]; };
    }
    b[0]->SetIsChecked(true);
    // The counter of this button is not cleared afterwards, so its final 0 also shows that forcing
    // the state raises no event.
    b[2]->SetForceFalseChecked(true);
    // Checking the first button raised its own event; clearing the count leaves what checking the
    // second one causes.
    events[0] = 0;
    b[1]->SetIsChecked(true);
    EXPECT_FALSE(b[0]->IsChecked());
    EXPECT_TRUE(b[1]->IsChecked());
    EXPECT_FALSE(b[2]->IsChecked());
    EXPECT_EQ(events[0], 0);
    EXPECT_EQ(events[1], 1);
    EXPECT_EQ(events[2], 0);
}

TEST(SpeedButton, NotCheckableIgnoresChecking)
{
    TVaskSpeedButton b;
    int events = 0;
    b.OnCheckChanged = [&](QObject *) { ++events; };
    b.SetIsChecked(true);
    EXPECT_FALSE(b.IsChecked());
    EXPECT_EQ(events, 0);
}

TEST(SpeedButton, PicturePlacementRoundsHalvesToEven)
{
    TVaskSpeedButton b;
    b.resize(25, 24);
    QImage pic(32, 16, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    b.SetBitmap(pic);
    // The 32 by 16 picture is halved to 16 by 8. Then x is (25 - 16) / 2 = 4.5, rounded to the
    // even 4, and y is (24 - 8) / 2 = 8.
    EXPECT_EQ(b.BitmapDestRect(), QRect(4, 8, 16, 8));
    b.SetArrowVisible(true);
    EXPECT_EQ(b.BitmapDestRect().x(), -3); // (25 - 16 - 15) / 2 = -3

    // The picture is drawn where the placement says.
    b.SetArrowVisible(false);
    const QImage img = b.grab().toImage();
    // The rectangle covers x 4 to 19 and y 8 to 15, so these two pixels are its opposite corners
    // and the next two lie just outside it.
    EXPECT_EQ(img.pixelColor(4, 8), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(19, 15), QColor(Qt::red));
    EXPECT_NE(img.pixelColor(3, 8), QColor(Qt::red));
    EXPECT_NE(img.pixelColor(20, 8), QColor(Qt::red));
}

TEST(SpeedButton, HighlightColours)
{
    TVaskSpeedButton b;
    b.SetBackgroundColor(0xFF102030u);
    EXPECT_EQ(b.DrawBackgroundColor(), 0u);
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(b.DrawBackgroundColor(), 0x33102030u); // 0.2 * 255 = 51
    QTest::mouseRelease(&b, Qt::LeftButton);
    // Letting go leaves a fainter tint and does not return to 0. The colour part 102030 stays, and
    // the alpha alone changes.
    EXPECT_EQ(b.DrawBackgroundColor(), 0x1A102030u); // 0.1 * 255 = 25.5, to even 26
}

TEST(SpeedButton, CalloutPanelPointsAtTheButtonsMiddle)
{
    QWidget form;
    auto *b = new TVaskSpeedButton(&form);
    b->setGeometry(100, 20, 24, 24);
    auto *panel = new TCalloutPanel(&form);
    panel->setGeometry(50, 50, 200, 100);
    form.show();
    b->SetCalloutPanel(panel);
    // The button's middle is 100 + 12 = 112. Taken from the panel's left edge at 50, less half of
    // 13, that gives 55.5.
    EXPECT_EQ(panel->CalloutOffset(), 112 - 50 - 13 / 2.0f);
    // Moving the button must update the panel by itself, with no refresh call here.
    b->move(150, 20);
    EXPECT_EQ(panel->CalloutOffset(), 162 - 50 - 13 / 2.0f);
    // On the left side the offset runs vertically: the button's middle is 20 + 12 = 32, which
    // gives -24.5. The refresh is called after the position is set so that it uses the new side.
    panel->SetCalloutPosition(cpLeft);
    b->RefreshPanelCalloutOffset();
    EXPECT_EQ(panel->CalloutOffset(), 32 - 50 - 13 / 2.0f);
}

// A button that cannot act must not look like one that can: its picture is drawn faded.
TEST(SpeedButton, ADisabledButtonShowsItsPictureFaded)
{
    TVaskSpeedButton b;
    b.resize(22, 20);
    b.SetBorderVisible(false);
    QImage pic(12, 12, QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::black);
    b.SetBitmapSize(12);
    b.SetBitmap(pic);
    const QPoint middle(11, 10);
    const QImage on = b.grab().toImage();
    b.setEnabled(false);
    const QImage off = b.grab().toImage();
    // The enabled picture must be pure black here, or the brightness check below would say nothing
    // about fading.
    ASSERT_EQ(qGray(on.pixel(middle)), 0);
    EXPECT_GT(qGray(off.pixel(middle)), 128) << "faded towards the background";
    b.setEnabled(true);
    EXPECT_EQ(b.grab().toImage(), on);
}
