/*
 * Checks the short-lived windows a program lays over its own: toasts, a callout, an information
 * panel, an overlay, a busy indicator and alert boxes. The fixture registers a main window and
 * replaces the clock, so a toast ages only when a test moves the time and calls Update. Windows
 * that should vanish are held by QPointer, which turns null once they are deleted. The last test
 * works without the fixture and checks which window is chosen as owner.
 */
#include "TestSupport.h"
#include <controls/UAlert.h>
#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>

#include <foundation/UGlobalTypes.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Installs itself as the interface clock for its lifetime and puts the earlier one back when
// destroyed, so instances have to be nested, not interleaved. Time stands still until a test
// changes Now.
class TManualClock : public IUiClock
{
public:
    TManualClock() { FPrevious = SetUiClock(this); }
    ~TManualClock() override { SetUiClock(FPrevious); }
    qint64 NowMs() const override { return Now; }
    qint64 Now = 1000;

private:
    IUiClock *FPrevious;
};

/** A main window for the prompt windows, restored afterwards. */
class PromptWindows : public ::testing::Test
{
protected:
    // Main gets a size but is not shown, so the tests ask isVisibleTo, which ignores a hidden
    // parent. A test that needs real clicks or a picture shows it itself.
    void SetUp() override
    {
        Main.resize(800, 600);
        SetApplicationMainForm(&Main);
    }
    // Runs before the fixture's members are destroyed, so the callout and the panel are released
    // while Main and the clock still exist.
    void TearDown() override
    {
        SetApplicationMainForm(nullptr);
        TPromptMessage::Hide();
        TPopInfo::ReleaseSelf();
    }
    QWidget Main;
    // Declared after Main and so destroyed before it: the earlier clock is back when Main deletes
    // its remaining children.
    TManualClock Clock;
};

} // namespace

TEST_F(PromptWindows, ToastShowsForItsDurationThenFadesOverOneSecond)
{
    // A duration of 0 stands for the default of 1200 ms; 500 is taken as given.
    const struct {
        int duration;
        int shown;
    } cases[] = {{0, 1200}, {500, 500}};
    for (const auto &c : cases) {
        Clock.Now = 1000;
        QPointer<TToast> toast = TToast::Show(QStringLiteral("Saved"), true, c.duration);
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->parentWidget(), &Main);
        EXPECT_EQ(toast->geometry().center(), Main.rect().center());
        // One millisecond before the end, at 1499 for the 500 ms case, the toast is still fully
        // opaque.
        Clock.Now = 1000 + c.shown - 1;
        toast->Update();
        EXPECT_FALSE(toast->Fading());
        EXPECT_EQ(toast->BoxOpacity(), 1.0);
        // Halfway through the fade: for 500 ms the fade starts at 1500, so at 2000 the opacity is
        // 0.5.
        Clock.Now = 1000 + c.shown + 500;
        toast->Update();
        EXPECT_TRUE(toast->Fading());
        EXPECT_NEAR(toast->BoxOpacity(), 0.5, 1e-9);
        EXPECT_TRUE(toast->Label()->isVisibleTo(toast));
        Clock.Now = 1000 + c.shown + 1000;
        toast->Update();
        // The finished toast is deleted through a posted event. No event loop runs here, so the
        // deletion has to be flushed before the pointer can turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(toast.isNull()) << c.duration;
    }
}

TEST_F(PromptWindows, ClickingAToastStartsTheFade)
{
    Main.show();
    QPointer<TToast> toast = TToast::Show(QStringLiteral("Saved"));
    Clock.Now += 100;
    QTest::mouseClick(toast, Qt::LeftButton);
    // The click came at 1100, so the one-second fade it started is over at 2100.
    Clock.Now += 1000;
    toast->Update();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(toast.isNull());
}

TEST_F(PromptWindows, AToastOverAModalDialogSitsOnTheDialog)
{
    QDialog dlg;
    dlg.resize(300, 200);
    // exec blocks until the dialog closes, so the check is queued beforehand and runs inside the
    // dialog's own loop, while it is modal. The accept call then lets exec return.
    QTimer::singleShot(0, &dlg, [&] {
        TToast *toast = TToast::Show(QStringLiteral("x"));
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->parentWidget(), &dlg);
        dlg.accept();
    });
    dlg.exec();
}

TEST_F(PromptWindows, CalloutGoesOnTabOrAPressButNotOnOtherKeys)
{
    auto *edit = new QLineEdit(&Main);
    edit->setGeometry(100, 50, 120, 24);
    auto &mm = TMessageManager::DefaultManager();
    // Key 65 is the letter A and leaves the callout open, key 9 is Tab and closes it, and a mouse
    // press closes it too.
    const struct {
        bool mouse;
        quint16 key;
        bool stays;
    } cases[] = {{false, 65, true}, {false, 9, false}, {true, 0, false}};
    for (const auto &c : cases) {
        TPromptMessage::Show(edit, QStringLiteral("Wrong value"));
        ASSERT_NE(TPromptMessage::Current(), nullptr);
        // The callout hangs from the lower edge of the box, 50 + 24 = 74, and starts 10 pixels
        // left of it, 100 - 10 = 90.
        EXPECT_EQ(TPromptMessage::Current()->pos(), QPoint(90, 74));
        if (c.mouse) {
            TFormMouseDownMessage m(mbLeft, {}, 1, 1);
            mm.SendMessage(nullptr, &m, false);
        } else {
            TFormKeyDownMessage k(c.key, {}, QChar());
            mm.SendMessage(nullptr, &k, false);
        }
        QApplication::processEvents();
        EXPECT_EQ(TPromptMessage::Current() != nullptr, c.stays) << c.key;
    }
    // A second message replaces the first; the text colour follows the background.
    TPromptMessage::Show(edit, QStringLiteral("One"));
    QPointer<TPromptMessage> first = TPromptMessage::Current();
    // Both colours passed are dark, so the text has to turn white. The first callout is gone as
    // soon as this call returns, with no deferred deletion to flush.
    TPromptMessage::Show(edit, QStringLiteral("Two"), 0xFF202020u, 0xFF000000u);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(TPromptMessage::Current()->TextLabel()->styleSheet().contains(QStringLiteral("#FFFFFF")));
    Main.show();
    QApplication::processEvents();
    TPromptMessage::Show(edit, QStringLiteral("Wrong value"));
    zvtest::SaveShot(Main.grab(), QStringLiteral("zv-callout.png"));
}

TEST_F(PromptWindows, InfoPanelAndOverlay)
{
    TPopInfo *info = TPopInfo::Show(&Main, QStringLiteral("Working"));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->Lab2->isVisibleTo(info));
    EXPECT_EQ(info->geometry().center(), Main.rect().center());
    QWidget other;
    QPointer<TPopInfo> old = info;
    // There is one panel at a time: showing it over another window deletes the old one at once.
    // The second label appears only when a second text is given.
    TPopInfo::Show(&other, QStringLiteral("Working"), QStringLiteral("step 2"));
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(TPopInfo::Current()->parentWidget(), &other);
    EXPECT_TRUE(TPopInfo::Current()->Lab2->isVisibleTo(TPopInfo::Current()));

    TFullScreenAlertWindow overlay(&Main);
    EXPECT_EQ(overlay.geometry(), Main.rect());
    int cancels = 0;
    overlay.OnCancel = [&] { ++cancels; };
    // The stop button stays hidden until cancelling is allowed; from then on its click reaches
    // OnCancel.
    EXPECT_FALSE(overlay.StopButton()->isVisibleTo(&overlay));
    overlay.SetCanCancel(true);
    overlay.StopButton()->click();
    EXPECT_EQ(cancels, 1);
    overlay.SetPrompt(QStringLiteral("Opening"), QStringLiteral("page 3"));
    EXPECT_EQ(overlay.InfoTitle()->text(), QStringLiteral("Opening"));
}

TEST_F(PromptWindows, BusyIndicatorHidesWithItsControl)
{
    TProgressIndicator *busy = ProgressIndicator();
    auto *panel = new QWidget(&Main);
    panel->resize(100, 100);
    busy->Show(panel);
    ASSERT_NE(busy->Indicator(), nullptr);
    // The 32-pixel indicator is centred in the 100-pixel panel: (100 - 32) / 2 = 34.
    EXPECT_EQ(busy->Indicator()->geometry(), QRect(34, 34, 32, 32));
    // The indicator goes with the control it covers, and the accessor then gives null, not a
    // dangling pointer. Hiding again, even twice, must not prevent the next Show.
    delete panel;
    EXPECT_EQ(busy->Indicator(), nullptr);
    busy->Hide();
    busy->Hide();
    busy->Show(&Main);
    EXPECT_NE(busy->Indicator(), nullptr);
    busy->Hide();
}

namespace {

/** The window of each alert box the real display shows, the box answered at once. */
QList<QWidget *> AlertOwners(const std::function<void()> &AShow)
{
    QList<QWidget *> owners;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            owners << box->parentWidget();
            box->reject();
        }
    });
    // Has to start before AShow, which blocks in the alert's own event loop. The timer fires
    // inside that loop, notes the box's parent and rejects the box, and that lets AShow return.
    poll.start();
    AShow();
    return owners;
}

} // namespace

// A message that ends work (a sync, an export) while the user is in another program: no
// window of the program is active, and the toast and the alert box still go over the
// program's main window (registered by it, or else a main window it shows), not nowhere.
// An active window, and a window named for the toast, still come first.
TEST(MessageOwner, ToastsAndAlertsFindTheMainWindowWhenNoWindowIsActive)
{
    TManualClock clock;
    QMainWindow main, other;
    main.resize(640, 480);
    other.resize(300, 200);
    const struct {
        const char *Name;
        bool Registered;
        bool OtherActive;
        QWidget *Expected;
    } cases[] = {{"registered, none active", true, false, &main},
                 {"a shown main window, none active", false, false, &main},
                 {"another window active", true, true, &other}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The earlier registration is kept and put back at the end of each round, so nothing leaks
        // into other tests.
        QWidget *old = SetMessageMainForm(c.Registered ? &main : nullptr);
        main.show();
        other.setVisible(c.OtherActive);
        // The active window is set by hand, so the result does not depend on how the platform
        // activates windows.
        QApplication::setActiveWindow(c.OtherActive ? &other : nullptr);
        ASSERT_EQ(QApplication::activeWindow(), c.OtherActive ? &other : nullptr);

        QPointer<TToast> toast = TToast::Show(QStringLiteral("Synced"));
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->parentWidget(), c.Expected);
        EXPECT_TRUE(toast->isVisible());
        // The manual clock stands still, so the toast would not fade by itself; it is deleted here
        // to keep rounds apart.
        delete toast.data();
        TControlsAlertDisplay alerts;
        EXPECT_EQ(AlertOwners([&] { alerts.Ok(QStringLiteral("Synced"), QString(), 0, 0); }),
                  QList<QWidget *>{c.Expected});
        // A toast for a window named goes there whatever window is active.
        QPointer<TToast> over = TToast::ShowOver(&main, QStringLiteral("Sync failed"));
        ASSERT_TRUE(over);
        EXPECT_EQ(over->parentWidget(), &main);
        delete over.data();

        main.hide();
        other.hide();
        SetMessageMainForm(old);
    }
    // No window at all: nothing to show a toast over.
    QApplication::setActiveWindow(nullptr);
    // Both windows still exist but are hidden and none is active, so no owner is found and Show
    // returns null.
    EXPECT_EQ(TToast::Show(QStringLiteral("Synced")), nullptr);
}
