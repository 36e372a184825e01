// A floating panel that is no pop-up window of the toolkit (it leaves the focus where it was)
// closes as a menu does: Escape anywhere in its window, a press outside it and its owner, a
// modal window over it, its owner hidden; it watches the program's input only while it shows.
#include <controls/UPopupDismiss.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include "ZvLocalService.h"

namespace {

/** Counts the key presses a widget gets. */
struct TKeyCount : QObject
{
    int Escapes = 0;
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Escape)
            ++Escapes;
        return false;
    }
};

/** A window with the panel's owner (a box), another box, and the panel: a window of its own
 *  below the owner, shown without taking the focus. */
struct TForm
{
    // First, so it outlives the widgets: closing the window hides the owner, which closes the panel.
    QList<TPopupDismiss::TReason> Reasons;
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    QLineEdit *Owner = new QLineEdit(Window.get());
    QLineEdit *Other = new QLineEdit(Window.get());
    QWidget *Panel = new QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint);
    TPopupDismiss *Dismiss = nullptr;

    TForm()
    {
        Window->resize(400, 300);
        Owner->setGeometry(10, 10, 120, 22);
        Other->setGeometry(10, 240, 120, 22);
        Panel->setAttribute(Qt::WA_ShowWithoutActivating);
        Panel->resize(120, 80);
        Dismiss = new TPopupDismiss(Panel, Owner, [this](TPopupDismiss::TReason AReason) {
            Reasons << AReason;
            Panel->hide();
        });
        Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get(), zvtest::WaitCeilingMs));
        Other->setFocus();
    }
    void Open()
    {
        Panel->move(Owner->mapToGlobal(QPoint(0, Owner->height())));
        Panel->show();
        QCoreApplication::processEvents();
    }
    static void Click(QWidget *AWidget)
    {
        QWidget *top = AWidget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, AWidget->mapTo(top, AWidget->rect().center()));
        QCoreApplication::processEvents();
    }
    void Escape() { QTest::keyClick(Window->windowHandle(), Qt::Key_Escape); }
};

} // namespace

TEST(PopupDismiss, EscapeAnywhereInItsWindowClosesItAndGoesNoFurther)
{
    TForm f;
    TKeyCount keys;
    f.Other->installEventFilter(&keys);
    f.Open();
    ASSERT_TRUE(f.Panel->isVisible());
    // The focus is in another box of the window, not in the panel's owner.
    ASSERT_EQ(QApplication::focusWidget(), f.Other);
    f.Escape();
    EXPECT_FALSE(f.Panel->isVisible());
    EXPECT_EQ(f.Reasons, QList<TPopupDismiss::TReason>{TPopupDismiss::drEscape});
    EXPECT_EQ(keys.Escapes, 0) << "the key that closed the panel does nothing more";
    // With the panel closed, Escape is the focused box's again.
    f.Escape();
    EXPECT_EQ(keys.Escapes, 1);
    EXPECT_EQ(f.Reasons.size(), 1);
}

TEST(PopupDismiss, APressOutsideClosesItAPressOnItOrOnItsOwnerDoesNot)
{
    TForm f;
    f.Open();
    TForm::Click(f.Panel);
    TForm::Click(f.Owner);
    EXPECT_TRUE(f.Panel->isVisible());
    EXPECT_TRUE(f.Reasons.isEmpty());
    TForm::Click(f.Other);
    EXPECT_FALSE(f.Panel->isVisible());
    EXPECT_EQ(f.Reasons, QList<TPopupDismiss::TReason>{TPopupDismiss::drPressOutside});

    // An owner that closes on presses itself turns that off.
    f.Dismiss->SetClosesOnPressOutside(false);
    f.Open();
    TForm::Click(f.Other);
    EXPECT_TRUE(f.Panel->isVisible());
}

TEST(PopupDismiss, AModalWindowOverItsWindowClosesIt)
{
    TForm f;
    f.Open();
    QDialog modal(f.Window.get());
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.Panel->isVisible());
    EXPECT_EQ(f.Reasons, QList<TPopupDismiss::TReason>{TPopupDismiss::drBlocked});
}

TEST(PopupDismiss, HidingItsOwnerClosesIt)
{
    TForm f;
    f.Open();
    f.Owner->hide();
    EXPECT_FALSE(f.Panel->isVisible());
    EXPECT_EQ(f.Reasons, QList<TPopupDismiss::TReason>{TPopupDismiss::drOwnerHidden});
}

TEST(PopupDismiss, AMenuOpenOverItTakesTheFirstEscapeAndItsPress)
{
    TForm f;
    f.Open();
    auto *menu = new QMenu(f.Panel);
    menu->addAction(QStringLiteral("One"));
    menu->popup(f.Panel->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000));
    // The press outside the menu closes the menu only.
    TForm::Click(f.Other);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(f.Panel->isVisible());
    menu->popup(f.Panel->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000));
    QTest::keyClick(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : f.Window->windowHandle(),
                    Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(f.Panel->isVisible());
    f.Escape();
    EXPECT_FALSE(f.Panel->isVisible());
}

TEST(PopupDismiss, ItWatchesTheProgramsInputOnlyWhileItShows)
{
    TForm f;
    EXPECT_FALSE(f.Dismiss->IsWatching());
    f.Open();
    EXPECT_TRUE(f.Dismiss->IsWatching());
    f.Panel->hide();
    EXPECT_FALSE(f.Dismiss->IsWatching());
    f.Open();
    f.Escape();
    EXPECT_FALSE(f.Dismiss->IsWatching());
}
