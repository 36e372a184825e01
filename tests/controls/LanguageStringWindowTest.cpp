/*
 * Fills the error window with a title, a heading and a list of keys, then checks its lines, sizes,
 * button and background colour.
 */
#include "TestSupport.h"
#include <foundation_ui/ZvWidgetAlertDisplay.h>

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(LanguageStringWindow, OneLinePerEntryOnAWhiteWindow)
{
    TFrmLanguageStringError window;
    window.SetTexts(QStringLiteral("String resource is missing"),
                    QStringLiteral("Failed to load Zorvane string resource as the following resource is missing:"),
                    QStringLiteral("Key: A missing\r\nKey: B missing\r\n"));
    // The text ends with a line break, so splitting it leaves an empty last line.
    EXPECT_EQ(window.Lines(), (QStringList{QStringLiteral("Key: A missing"), QStringLiteral("Key: B missing"),
                                           QString()}));
    EXPECT_EQ(window.size(), QSize(500, 300));
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("Btn_Ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QString::fromUtf8("\xE7\xA1\xAE\xE5\xAE\x9A"));
    EXPECT_EQ(ok->size(), QSize(80, 28));
    window.show();
    // Lets pending show and layout events run before the window is grabbed.
    QApplication::processEvents();
    const QImage img = window.grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-langerror.png"));
    // A point near the corner shows the window's background.
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
}
