// Every dialog that takes a number or a name, its fields read off the real
// dialog: each number field, typed into past both ends of its range, with more
// digits than any number and with no number at all, answers as its range says
// (held to it, shown in the field) or refuses (the value as it was), and says so
// at the field; each name field stops at its limit and says so. The New project
// dialog keeps a size it had to hold to the range on screen before it closes.
#include "MainWindowFixture.h"

#include "EntryTestSupport.h"
#include "ScopedLanguage.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <assets/UZorvUserLibManager.h>

#include <cloud/accounts/FormUserInfo.h>
#include <controls/UEntryLimits.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskNumbers.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvDocument.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/print/FormPrinter.h>
#include <export/print/UZorvPrinter.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/FormAddComToLibDlg.h>
#include <panels/FormAddLibDlg.h>
#include <panels/FormProjectRenameDlg.h>
#include <panels/FormUserLibShareDlg.h>
#include <shell/FormNewProject2.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using zvtest::NoteAt;
using zvtest::SpinText;

class DialogEntrySweep : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(English.Loaded);
    }
    void TearDown() override
    {
        TFieldNote::Hide();
        MainWindowFixture::TearDown();
    }

    static void Focus(QWidget *AField)
    {
        QApplication::setActiveWindow(AField->window());
        AField->setFocus();
    }
    /** A whole new entry typed into a field as a designer does, without committing it. */
    static void Type(QWidget *AField, const QString &AText)
    {
        Focus(AField);
        QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(AField, Qt::Key_Backspace);
        QTest::keyClicks(AField, AText);
    }
    /** Where an entry is left for: the dialog's first button (focus moves, nothing is clicked). */
    static QWidget *LeaveTarget(QWidget *ADialog)
    {
        for (QPushButton *b : ADialog->findChildren<QPushButton *>())
            if (b->isVisibleTo(ADialog) && b->isEnabled())
                return b;
        return nullptr;
    }

    /**
     * Sweeps the fields of a shown dialog, committing each entry by leaving the field for
     * one of its buttons. ANoLimit names the one-line fields that take any length (addresses, passwords
     * checked elsewhere), each with why; any other field without a limit is a fault.
     * Returns how many fields were swept.
     */
    int Sweep(QWidget *ADialog, const QMap<QString, QString> &ANoLimit)
    {
        int swept = 0;
        QWidget *leaveTo = LeaveTarget(ADialog);
        if (!leaveTo) {
            ADD_FAILURE() << "no button to leave a field for";
            return 0;
        }
        const QStringList numbers = {QStringLiteral("99999999"), QStringLiteral("-99999999"), QStringLiteral("1e9"),
                                     QString(120, QLatin1Char('9')), QStringLiteral("-5"), QStringLiteral("x")};
        for (QAbstractSpinBox *box : ADialog->findChildren<QAbstractSpinBox *>()) {
            if (!box->isVisibleTo(ADialog) || !box->isEnabled())
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_TRUE(qobject_cast<TVaskSpinBox *>(box) || qobject_cast<TVaskIntSpinBox *>(box))
                << box->metaObject()->className() << " drops keys";
            ++swept;
            for (const QString &typed : numbers) {
                SCOPED_TRACE(typed.left(12).toStdString());
                const double min = box->property("minimum").toDouble(), max = box->property("maximum").toDouble();
                const auto *real = qobject_cast<QDoubleSpinBox *>(box);
                const double before = box->property("value").toDouble();
                const QString beforeText = box->text();
                const TNumberEntry e = JudgeNumberEntry(typed, min, max, real ? real->decimals() : 0);
                TFieldNote::Hide();
                Type(box, typed);
                EXPECT_EQ(box->text(), box->property("prefix").toString() + typed + box->property("suffix").toString())
                    << "every key stays";
                Focus(leaveTo);
                const bool refused = e.Verdict == TNumberEntryVerdict::NotNumber || e.Verdict == TNumberEntryVerdict::Empty;
                if (refused) {
                    EXPECT_EQ(box->property("value").toDouble(), before);
                    EXPECT_EQ(box->text(), beforeText);
                } else {
                    EXPECT_DOUBLE_EQ(box->property("value").toDouble(), e.Value);
                }
                if (e.Verdict != TNumberEntryVerdict::AsTyped)
                    EXPECT_EQ(NoteAt(box), NumberEntryMessage(e.Verdict, typed, SpinText(box, min), SpinText(box, max),
                                                              SpinText(box, e.Value)));
            }
        }
        for (TNumberEdit *edit : ADialog->findChildren<TNumberEdit *>()) {
            if (!edit->isVisibleTo(ADialog) || !edit->isEnabled())
                continue;
            SCOPED_TRACE(edit->objectName().toStdString());
            ++swept;
            for (const QString &typed : numbers) {
                SCOPED_TRACE(typed.left(12).toStdString());
                const QString before = edit->text();
                TFieldNote::Hide();
                Type(edit, typed);
                EXPECT_EQ(edit->text(), typed) << "every key stays";
                Focus(leaveTo);
                const TNumberEntry e = JudgeNumberEntry(typed, edit->MinValue(), edit->MaxValue(), 0);
                const QString shown = e.Verdict == TNumberEntryVerdict::NotNumber ? before : QString::number(qint64(e.Value));
                EXPECT_EQ(edit->text(), shown);
                EXPECT_EQ(NoteAt(edit).isEmpty(), shown == typed);
            }
        }
        for (QLineEdit *line : ADialog->findChildren<QLineEdit *>()) {
            if (qobject_cast<QAbstractSpinBox *>(line->parentWidget()) || qobject_cast<TNumberEdit *>(line) ||
                !line->isVisibleTo(ADialog) || !line->isEnabled() || line->isReadOnly())
                continue;
            const QString name = line->objectName().isEmpty() && qobject_cast<QComboBox *>(line->parentWidget())
                                     ? line->parentWidget()->objectName()
                                     : line->objectName();
            SCOPED_TRACE(name.toStdString());
            const int limit = TextLengthLimit(line);
            if (limit < 0) {
                EXPECT_TRUE(ANoLimit.contains(name)) << "a one-line field without a limit";
                continue;
            }
            ++swept;
            TFieldNote::Hide();
            Type(line, QString(limit + 5, QLatin1Char('n')));
            EXPECT_EQ(line->text(), QString(limit, QLatin1Char('n')));
            EXPECT_EQ(NoteAt(line), FormatMsg(msgTextEntryTooLong, {limit}));
        }
        for (QPlainTextEdit *memo : ADialog->findChildren<QPlainTextEdit *>()) {
            const int limit = TextLengthLimit(memo);
            if (!memo->isVisibleTo(ADialog) || memo->isReadOnly() || limit < 0)
                continue;
            SCOPED_TRACE(memo->objectName().toStdString());
            ++swept;
            TFieldNote::Hide();
            Focus(memo);
            memo->clear();
            QTest::keyClicks(memo, QString(limit + 3, QLatin1Char('m')));
            EXPECT_EQ(memo->toPlainText().size(), limit);
            EXPECT_EQ(NoteAt(memo), FormatMsg(msgTextEntryTooLong, {limit}));
        }
        TFieldNote::Hide();
        return swept;
    }

    TScopedLanguage English;
};

void ClickTile(TFrm_NewProject2 &ADlg, TZorvPlatform APlatform)
{
    TPlatformItem *tile = ADlg.PlatformGroup().Item(int(APlatform));
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
}

TEST_F(DialogEntrySweep, EveryDialogsNumberAndNameFieldsAnswerAWrongEntry)
{
    ShowWindow();
    int swept = 0;
    {
        TFrm_NewProject2 dlg;
        dlg.SetNewProjectType(ptTeamProject);
        dlg.show();
        for (const TZorvPlatform platform : {MtWeb, MtCustom, MtPad, MtMobile}) {
            SCOPED_TRACE(int(platform));
            ClickTile(dlg, platform);
            if (platform == MtMobile || platform == MtPad)
                dlg.Cmb_MobilePageSize->setCurrentIndex(dlg.Cmb_MobilePageSize->count() - 1);
            swept += Sweep(&dlg, {});
        }
        dlg.reject();
    }
    {
        TExportSettingDlg dlg;
        dlg.show();
        swept += Sweep(&dlg, {{QStringLiteral("edt_FilePath"), QStringLiteral("a folder, chosen or typed")}});
        dlg.reject();
    }
    {
        TFrmNetworkProxy dlg;
        dlg.show();
        // Make the address and port fields take input.
        if (auto *type = dlg.findChild<QComboBox *>())
            type->setCurrentIndex(1);
        swept += Sweep(&dlg, {{QStringLiteral("Edt_IpAddress"), QStringLiteral("a host name or address, checked when used")},
                        {QStringLiteral("Edt_UserName"), QStringLiteral("the proxy's own account")},
                       {QStringLiteral("Edt_Password"), QStringLiteral("the proxy's own account")}});
        dlg.reject();
    }
    {
        TFrm_ProjectRenameDlg dlg(nullptr);
        dlg.show();
        swept += Sweep(&dlg, {});
        dlg.reject();
    }
    {
        TFrm_AddLibDlg dlg(nullptr);
        dlg.show();
        swept += Sweep(&dlg, {});
        dlg.reject();
    }
    {
        // No library of the user's own yet: the component's name and a new library's.
        TFrm_AddComToLibDlg dlg(nullptr);
        dlg.SetUserLibGroup(nullptr);
        dlg.show();
        swept += Sweep(&dlg, {});
        dlg.reject();
    }
    {
        // The dialog asks the service for the library's shares as it shows: a service that
        // refuses the call answers at once, and its toast is waited for and taken away.
        const zvtest::RefusingPort refusing;
        const QString api = TURLHelper::ApiBase;
        TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:%1/v3").arg(refusing.port());
        const auto back = qScopeGuard([&] { TURLHelper::ApiBase = api; });
        QTemporaryDir libs;
        TZorvUserLibManager manager(libs.path());
        TFrm_UserLibShareDlg dlg(nullptr, &manager);
        dlg.show();
        const auto toast = [] {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *t = qobject_cast<TToast *>(w); t && t->isVisible())
                    return t;
            return static_cast<TToast *>(nullptr);
        };
        ASSERT_TRUE(zvtest::WaitFor([&] { return toast() != nullptr; }));
        delete toast();
        swept += Sweep(&dlg, {});
        dlg.reject();
    }
    {
        // The print dialog over the window's open page, with the platform's printers.
        ASSERT_TRUE(CreateZorvCacheManager(Dir.filePath(QStringLiteral("cache"))));
        const auto cache = qScopeGuard([] { ReleaseZorvCacheManager(); });
        Window->OpenProjectFromFile(MakeProject(QStringLiteral("print.zv"), {QStringLiteral("Home")}), true);
        ASSERT_NE(Window->PageWorker(), nullptr);
        {
            TZorvPrinter printer(Window->PageWorker());
            printer.FContents << Doc()->MainModule();
            TPrintForm dlg(Window.get(), Window->PageWorker(), &printer.PrintOption(), printer.BackEnd());
            dlg.SetContents(printer.FContents);
            dlg.show();
            const QString margin = QStringLiteral("a margin: a number judged when committed, held to 0 to 10 and said (PrintDialogTest)");
            swept += Sweep(&dlg, {{QStringLiteral("edt_Top"), margin},
                                  {QStringLiteral("edt_Bottom"), margin},
                                  {QStringLiteral("edt_Left"), margin},
                                  {QStringLiteral("edt_Right"), margin},
                                  {QStringLiteral("edt_Copies"), QStringLiteral("the copies: a number judged when committed, held to 1 to 999 and said (PrintDialogTest)")}});
            dlg.reject();
        }
        Window->CloseProject(false);
    }
    EXPECT_GE(swept, 16);
}

// The custom size of the New project dialog typed past its range: Return holds it
// to the range in the field and says so, and the dialog stays open on it; the next
// Return makes the project of the size shown.
TEST_F(DialogEntrySweep, ANewProjectSizePastItsRangeIsShownHeldBeforeTheDialogCloses)
{
    TFrm_NewProject2 dlg;
    dlg.show();
    ClickTile(dlg, MtCustom);
    Type(dlg.Num_Height, QStringLiteral("99999999"));
    EXPECT_EQ(dlg.Num_Height->text(), QStringLiteral("99999999")) << "not the 999 of its first keys";
    QTest::keyClick(dlg.Num_Height, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible()) << "the held size is shown before the dialog goes";
    EXPECT_EQ(dlg.Num_Height->text(), QStringLiteral("6000"));
    EXPECT_EQ(NoteAt(dlg.Num_Height), NumberEntryMessage(TNumberEntryVerdict::OutOfRange, QStringLiteral("99999999"),
                                                         QStringLiteral("200"), QStringLiteral("6000"),
                                                         QStringLiteral("6000")));
    QTest::keyClick(dlg.Num_Height, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(mrOk));
    EXPECT_EQ(dlg.GetProjectParams().FDefaultPageSize.height(), 6000);

    // A web page's width below 500 is held to 500 in the field itself.
    TFrm_NewProject2 web;
    web.show();
    ClickTile(web, MtWeb);
    Type(web.Num_Width, QStringLiteral("300"));
    Focus(web.Num_Height);
    EXPECT_EQ(web.Num_Width->text(), QStringLiteral("500"));
    EXPECT_EQ(NoteAt(web.Num_Width), NumberEntryMessage(TNumberEntryVerdict::OutOfRange, QStringLiteral("300"),
                                                        QStringLiteral("500"), QStringLiteral("3000"),
                                                        QStringLiteral("500")));
    EXPECT_EQ(web.GetProjectParams().FDefaultPageSize.width(), 500);
    web.reject();
}

} // namespace
