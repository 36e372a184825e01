/*
 * Checks a progress bar, an icon button, a spin box and a line, mostly by setting a property and
 * reading back the geometry, text or value that follows from it. Two tests go further: one grabs
 * the drawn bar and samples its pixels, the other runs a modal dialog and drives its button from a
 * queued callback.
 */
#include "TestSupport.h"
#include <controls/VaskSmallControls.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

TEST(ProgressBar, BarAndTexts)
{
    TVaskProgressBar bar;
    // A width of 102 leaves 100 pixels inside the one-pixel borders, so the bar's width is the
    // percentage rounded: 5.5 gives 6, 33.333 gives 33, and 150 is held to 100.
    bar.resize(102, 20);
    const struct {
        float value;
        int width;
        const char *text;
    } cases[] = {{50, 50, "50%"}, {5.5f, 6, "5.5%"}, {0, 0, "0%"}, {150, 100, "100%"}, {33.333f, 33, "33.33%"}};
    for (const auto &c : cases) {
        bar.SetValue(c.value);
        EXPECT_EQ(bar.BarWidth(), c.width) << c.value;
        EXPECT_EQ(bar.ValueText(), QString::fromLatin1(c.text)) << c.value;
    }
    // The percentage ignores MinValue.
    bar.SetMinValue(20);
    // 10 is below the minimum and is raised to 20. The text then reads 20%, measured from zero;
    // measured from the minimum it would be 0%.
    bar.SetValue(10);
    EXPECT_EQ(bar.Value(), 20);
    EXPECT_EQ(bar.ValueText(), QStringLiteral("20%"));
    // With a maximum of 0 there is no range to divide by, and the result must be an empty bar.
    bar.SetMaxValue(0);
    EXPECT_EQ(bar.BarWidth(), 0);
    EXPECT_EQ(bar.ValueText(), QStringLiteral("0%"));
}

TEST(ProgressBar, EveryWriteFiresOnChange)
{
    TVaskProgressBar bar;
    int changes = 0;
    bar.OnChange = [&](QObject *) { ++changes; };
    bar.SetValue(5);
    bar.SetValue(5);
    EXPECT_EQ(changes, 2);
}

TEST(ProgressBar, Draws)
{
    TVaskProgressBar bar;
    bar.resize(102, 20);
    bar.SetValue(50);
    const QImage img = bar.grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-progress.png"));
    // At value 50 the fill ends near x 51, so x 10 lies in the bar, x 90 beyond it and x 0 on the
    // border.
    EXPECT_EQ(img.pixelColor(10, 3), QColor(0xFA, 0xCF, 0x4E));
    EXPECT_EQ(img.pixelColor(90, 3), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(0, 10), QColor(0x41, 0xC7, 0xD6));
}

TEST(IconButton, AutoSize)
{
    TVaskIconButton b;
    b.SetText(QStringLiteral("OK"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    b.SetBitmap(icon);
    b.SetAutoSize(true);
    const QFontMetricsF fm(b.Caption()->font());
    EXPECT_EQ(b.width(), int(std::ceil(12 + fm.horizontalAdvance(QStringLiteral("OK")) + 16 + 3 + 1)));
    EXPECT_EQ(b.height(), int(std::ceil(qMax(fm.height(), 16.0) + 12)));
}

TEST(IconButton, EnterClicksButOnlyAClickEndsTheDialog)
{
    QDialog dlg;
    auto *b = new TVaskIconButton(&dlg);
    b->SetModalResult(1);
    int clicks = 0;
    b->OnClick = [&](QObject *) { ++clicks; };
    // exec() blocks, so the input is queued to run inside its event loop. Return raises OnClick
    // but leaves the dialog open; the mouse click then ends it with the modal result 1. Without
    // that second step exec() would not return.
    QTimer::singleShot(0, &dlg, [&] {
        QTest::keyClick(b, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_EQ(dlg.exec(), 1);
    EXPECT_EQ(clicks, 2);
}

TEST(SpinBox, PreValueOverwritesTheList)
{
    TVaskSpinBox box;
    box.PrevList() = {1, 2, 3};
    box.SetPreValue(7);
    EXPECT_EQ(box.PrevList(), (QList<float>{7, 7, 7}));
    box.setRange(0, 10);
    // 12 is cut to the range's upper end, and the previous value takes the cut value, 10.
    box.SetValue(12);
    EXPECT_EQ(box.PreValue(), 10);
}

TEST(Line, BottomDrawsTheDiagonal)
{
    TVaskLine line;
    line.resize(20, 10);
    line.SetLineType(Bottom);
    // The ends lie half a pixel inside the 20 by 10 widget, at pixel centres.
    EXPECT_EQ(line.LinePoints(), QLineF(0.5, 0.5, 19.5, 9.5));
    line.SetLineType(Top);
    EXPECT_EQ(line.LinePoints(), QLineF(0.5, 0.5, 19.5, 0.5));
}

TEST(IconButton, DeactivationDropsTheWindowsFocus)
{
    QWidget form;
    auto *b = new TVaskIconButton(&form);
    form.show();
    form.activateWindow();
    b->setFocus();
    ASSERT_EQ(form.focusWidget(), b);
    // Sent straight to the button, so the outcome does not hang on the window system really
    // deactivating the form.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(b, &deactivate);
    EXPECT_EQ(form.focusWidget(), nullptr);
}
