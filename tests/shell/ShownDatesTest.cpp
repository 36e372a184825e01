// Every place of the program that shows a date or a time, in each built-in interface
// language: the place as the user sees it (a dialog, a list row, a question), one moment
// written in the form of the language in use. The language is switched through the
// language manager and put back afterwards.
#include "MainWindowFixture.h"
#include "ScopedLanguage.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <cloud/personal/FormCloudProjectInfoDlg.h>
#include <cloud/personal/FormCloudProjectList.h>
#include <cloud/personal/FormSyncAlarmInfo.h>
#include <cloud/personal/UZorvCloudProjectManager.h>
#include <cloud/team/FormTeamProjectList.h>
#include <cloud/team/FrameProjectItemRender.h>
#include <cloud/team/UTeamRecords.h>
#include <document/UTeamProjectRevisions.h>
#include <document/UZorvBackup.h>
#include <document/ZipFileEx.h>
#include <document_ui/FrameRevisionItemRender.h>
#include <foundation/UZorvDataDirs.h>
#include <panels/UPageZoomer.h>
#include <shell/FormCleanBackup.h>
#include <shell/FormProjectHistory.h>
#include <shell/FormUpdate.h>
#include <shell/UUpdateManager.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

using namespace zvtest;

namespace {

/** How much of a moment a place shows. */
enum class TForm { Date, Minutes, Seconds };

/** A moment as each language writes it. */
QString Written(const char *ALanguage, const QDateTime &AMoment, TForm AForm)
{
    // A moment given in UTC is expected in the machine's own zone: 12:00 UTC reads 20:00 where
    // local time is UTC+8.
    const QDateTime local = AMoment.toLocalTime();
    // The byte array makes this a comparison of characters; == on two char pointers would compare
    // addresses.
    const bool english = QByteArray(ALanguage) == "English";
    QString pattern = english ? QStringLiteral("d MMM yyyy") : QStringLiteral("yyyy年M月d日");
    // At most one of the two endings is added, and a plain date gets none. 17 December 2026,
    // 23:36:42 becomes "17 Dec 2026 23:36" in English with minutes, and "2026年12月17日 23:36:42" in
    // the other languages with seconds.
    if (AForm == TForm::Minutes)
        pattern += QStringLiteral(" HH:mm");
    if (AForm == TForm::Seconds)
        pattern += QStringLiteral(" HH:mm:ss");
    // The C locale keeps the month as "Dec" whatever locale the machine or the program runs under.
    return QLocale::c().toString(local, pattern);
}

// The backup folder is emptied before and after each test, because the backup browser and the
// clean-up list what they find there, and the test reads their first row.
class ShownDates : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QDir(GetBackupDir()).removeRecursively();
    }
    void TearDown() override
    {
        // Events still queued are handled while the fixture is intact; the base class is torn down
        // last, the reverse of SetUp.
        QCoreApplication::processEvents();
        QDir(GetBackupDir()).removeRecursively();
        MainWindowFixture::TearDown();
    }

    /** A backup of a small project, made at ATime. */
    void Backup(const QString &AID, const QString &AName, const QDateTime &ATime)
    {
        const QString source = Dir.filePath(QStringLiteral("source.zv"));
        // The project is zipped once per test folder; a further backup in the same test reuses the
        // file.
        if (!QFileInfo::exists(source))
            TZipFileEx::ZipDirectoryContents(source, DataPath(QStringLiteral("../../document/data/projects/basic")));
        // The manager asks this callback which project it is backing up, so the ID and name come
        // from the arguments while the content comes from the shared source file.
        TBackupManager m([=, this] {
            TBackupProjectInfo info;
            info.ID = AID;
            info.Name = AName;
            info.ProjectType = ptPersonalProject;
            info.FileName = Dir.filePath(AName + QStringLiteral(".zv"));
            return info;
        });
        // The clock has to be set before the backup is forced, as it supplies the time the backup
        // carries.
        m.SetClock([=] { return ATime; });
        EXPECT_NE(m.ForceBackup(source), nullptr);
    }
};

} // namespace

// Each table row names a place, the moment and precision expected there, and a function that
// produces the place and returns its text. Nine places in three languages give 27 checks. Every
// function builds or opens its place anew, so the text is made after the language switch and not
// left over from the previous one.
TEST_F(ShownDates, EveryPlaceThatShowsAMomentWritesItInTheInterfacesLanguage)
{
    // One moment late in a day, in local time, and the demo's revision, made in UTC.
    const QDateTime moment(QDate(2026, 12, 17), QTime(23, 36, 42));
    const QDateTime demoRevision(QDate(2016, 12, 19), QTime(12, 0), Qt::UTC);
    // This is the only backup in the emptied folder, so both the browser and the clean-up must
    // show this one.
    Backup(QStringLiteral("P-DATES"), QStringLiteral("Orchard"), moment);

    // The functions capture by reference and run only in the loop below, so the main window they
    // use need not exist yet while the table is filled.
    const struct {
        const char *Place;
        QDateTime Moment;
        TForm Form;
        /** Shows the place and gives the text it shows. */
        std::function<QString()> Shown;
    } places[] = {
        {"the personal revision history", demoRevision, TForm::Seconds,
         [&] {
             QString text;
             // The timer works the dialog from inside: it polls every 10 ms until the dialog is
             // visible, idle and has a row, then reads the text and closes it.
             QTimer script;
             script.setInterval(10);
             QObject::connect(&script, &QTimer::timeout, &script, [&] {
                 TFrm_CloudProjectInfoDlg *dialog = ZorvCloudProjectManager().Dialog();
                 if (!dialog || !dialog->isVisible() || dialog->IsBusy() || dialog->RowCount() == 0)
                     return;
                 // Stopped before anything else, so that the script handles the dialog once.
                 script.stop();
                 const QLabel *time = dialog->Row(0)->Lab_Synctime;
                 text = time->text();
                 // Shown whole in its column.
                 EXPECT_LE(time->fontMetrics().horizontalAdvance(text), time->contentsRect().width());
                 dialog->reject();
             });
             // It must be running before the dialog is asked for, because the text is returned as
             // soon as that call comes back.
             script.start();
             ZorvCloudProjectManager().ShowCloudProjectInfo(true, QString(), {}, QStringLiteral("Demo"), Window.get());
             return text;
         }},
        {"a row of the team revision history", moment.toUTC(), TForm::Seconds,
         [&] {
             TFrameHistoryItemRender row;
             TProjectHistoryVersionInfo info;
             info.Version = 3;
             info.SyncTime = moment.toUTC(); // the service's times are in UTC
             row.SetHistoryVersion(info);
             return row.Lab_Date->text();
         }},
        {"the backup browser", moment, TForm::Seconds,
         [&] {
             QString text;
             // The answer is set up before the action is triggered, since it has to be waiting
             // when the dialog opens.
             TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
                 QTRY_VERIFY(ADlg.Lay_Content->isVisible());
                 ADlg.Cmb_SwitchProject->setCurrentIndex(ADlg.Cmb_SwitchProject->findText(QStringLiteral("Orchard")));
                 // Without a record the text stays empty and the comparison in the loop fails,
                 // instead of the test reading a missing item.
                 if (ADlg.Lst_HistoryRecord->count() > 0)
                     text = ADlg.Lst_HistoryRecord->item(0)->text();
                 ADlg.reject();
             });
             Window->Action(QStringLiteral("Act_ProjectHistory"))->trigger();
             EXPECT_EQ(answer.Shown, 1);
             return text;
         }},
        {"the backup clean-up", moment, TForm::Date,
         [&] {
             TFrmCleanBackup dialog;
             // A clock one day after the moment gives the backup a fixed age, whatever today's
             // date is.
             dialog.SetClock([=] { return moment.addDays(1); });
             dialog.show();
             // The dialog is shown without a loop of its own, so the test waits for the list to be
             // filled before reading it.
             EXPECT_TRUE(zvtest::WaitFor([&] { return dialog.IsFilled(); }));
             return dialog.Lst_Projects->count() > 0 ? dialog.Lst_Projects->item(0)->text() : QString();
         }},
        {"a row of the cloud project list", moment, TForm::Minutes,
         [&] {
             // The row at the widths of the list's header, as the list lays it out.
             TFrm_CloudList list(Window.get());
             QList<int> widths;
             for (int c = 0; c < list.Header->count(); ++c)
                 widths << list.Header->sectionSize(c);
             TFrmCloudProjectItemRender row;
             TCloudProjectInfo project;
             project.Name = QStringLiteral("Orchard");
             project.LatestVersionTime = moment;
             row.SetProject(project);
             row.ResetLayout(widths);
             const QString text = row.FLabDate->text();
             // A label returns its full text even when the column cuts it off on screen, so the
             // width is checked separately.
             EXPECT_LE(row.FLabDate->fontMetrics().horizontalAdvance(text), row.FLabDate->contentsRect().width());
             return text;
         }},
        {"a row of the team project list", moment.toUTC(), TForm::Minutes,
         [&] {
             TFrameProjectItemRender row;
             TProjectInfo project;
             project.Title = QStringLiteral("Orchard");
             project.UpdateTime = moment.toUTC();
             row.SetProjectInfo(&project);
             // At the widths of the list's columns.
             row.SetColumnWidth(TFormTeamProjectList::ColumnWidths(), int(TFormTeamProjectList::ColumnWidths().size()) - 1);
             const QLabel *date = row.Lab_LastModifyDate;
             EXPECT_LE(date->fontMetrics().horizontalAdvance(date->text()), date->contentsRect().width());
             return date->text();
         }},
        {"the sync question's two sides", moment, TForm::Minutes,
         [&] {
             TFrmSyncAlarmInfo dialog;
             dialog.SetSyncState(SyPull);
             dialog.InitMsg(2, 2, moment, moment);
             // Both sides are joined into one text, so the checks for stray date forms in the loop
             // cover the two of them together.
             return dialog.Txt_CloudInfo->text() + QLatin1Char('|') + dialog.Txt_LocalInfo->text();
         }},
        {"a team page's picture in the project tree", moment, TForm::Minutes,
         [&] {
             TPageZoomer zoomer(Window.get());
             zoomer.SetModifiedTime(moment);
             return zoomer.ModifiedText();
         }},
        {"the release notes of an update", moment, TForm::Date,
         [&] {
             TUpdateEntity update;
             auto version = std::make_unique<TVersionEntity>();
             version->Version = QStringLiteral("9.9.9");
             version->UpdateTime = moment;
             // The list takes ownership of the entry; the local pointer is empty from here on.
             update.VersionList.push_back(std::move(version));
             return UpdateReleaseNotesText(update, false);
         }},
    };

    // The window comes first because several places use it as their parent or trigger one of its
    // actions.
    ShowWindow();
    // The guard spans the whole loop, so the earlier language also returns when an assertion
    // leaves the test early.
    TScopedLanguage language(QStringLiteral("English"));
    ASSERT_TRUE(language.Loaded);
    for (const char *lang : {"English", "Chinese", "ChineseTraditional"}) {
        ASSERT_TRUE(language.Switch(QString::fromLatin1(lang)));
        for (const auto &p : places) {
            SCOPED_TRACE(std::string(lang) + ": " + p.Place);
            const QString shown = p.Shown();
            const QString expected = Written(lang, p.Moment, p.Form);
            // The places may show other text around the moment, such as a project name, so the
            // form is searched for and not compared whole.
            EXPECT_TRUE(shown.contains(expected)) << shown.toStdString() << "\n  does not hold " << expected.toStdString();
            // The moment appears in that form only: no second, numeric or English form beside it.
            if (QByteArray(lang) != "English") {
                // Both moments fall in December, and the other two languages write the month as a
                // number, so "Dec" could only come from an English form.
                EXPECT_FALSE(shown.contains(QStringLiteral("Dec"))) << shown.toStdString();
            }
            // The numeric form is refused in English too, for either of the two dates the table
            // uses.
            EXPECT_FALSE(shown.contains(QStringLiteral("2026-12-17")) || shown.contains(QStringLiteral("2016-12-19")))
                << shown.toStdString();
        }
    }
}
