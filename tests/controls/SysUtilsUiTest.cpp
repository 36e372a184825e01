/*
 * Checks helpers for finding the form of an object, keeping the main form, setting the mouse
 * cursor, reading the default font and capturing a window as an image. The main form and the
 * override cursor are state of the whole process, so the tests put them back or clear them.
 */
#include <controls/USysUtilsUi.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

TEST(SysUtilsUi, ParentFormsAndMainForm)
{
    QWidget form;
    auto *panel = new QWidget(&form);
    auto *label = new QLabel(panel);
    // Not a widget, so its form must be found by climbing through object parents.
    QObject plain(label);
    EXPECT_EQ(FindParentForm(label), &form);
    EXPECT_EQ(FindParentForm(&plain), &form);
    EXPECT_EQ(FindParentForm(&form), &form);
    QObject orphan;
    EXPECT_EQ(FindParentForm(&orphan), nullptr);
    EXPECT_EQ(FindParentForm(nullptr), nullptr);

    // Kept to be restored at the end, since the local form dies with this test.
    QWidget *before = ApplicationMainForm();
    SetApplicationMainForm(&form);
    EXPECT_EQ(ApplicationMainForm(), &form);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(GetActiveModalOrMainForm(), &form);
    SetApplicationMainForm(before);
}

TEST(SysUtilsUi, CursorFontAndWindowPicture)
{
    SetMouseCursor(Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetMouseCursor(Qt::PointingHandCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // The arrow stands for no override. Two cursors were set before, yet one call must leave none
    // on Qt's stack.
    SetMouseCursor(Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_FALSE(GetDefaultFontFamily().isEmpty());
    EXPECT_GT(GetDefaultFontSize(), 0);

    QWidget form;
    form.resize(30, 20);
    form.setAutoFillBackground(true);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, Qt::green);
    form.setPalette(pal);
    const QImage shot = CaptureFormBitmap(&form);
    // The capture is in device pixels, so the size grows with the screen's scale.
    ASSERT_EQ(shot.size(), QSize(30, 20) * form.devicePixelRatioF());
    EXPECT_EQ(shot.pixel(5, 5), 0xFF00FF00u);
}
