// Publishing personal cloud projects against the local service: the release alert after a
// release sync, the result procedure, the prototype settings and share passwords, the
// share address; and the alert, the share options and the options frame on their own.
#include "CloudEngineFixture.h"
#include "ZvLocalService.h"

#include <cloud/publish/FormReleaseAlert.h>
#include <cloud/publish/FormSetPassword.h>
#include <cloud/publish/FormShareOptions.h>
#include <cloud/publish/FrameHtmlOptions.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskQRCode.h>
#include <foundation/ZvPictureFiles.h>

#include "PictureFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>

namespace cloudtest {
namespace {

// An editor whose platform and demo flag are plain fields, so a test can turn it into another kind
// of project between two publishes without calling Init on the engine again.
class TPlatformEditor : public TFakeEditor
{
public:
    TZorvPlatform Platform() const override { return Kind; }
    bool IsDemoProject() const override { return Demo; }
    TZorvPlatform Kind = MtMobile;
    bool Demo = false;
};

// Looks at top-level widgets only, so a T embedded in another window is not found. With several
// visible at once, whichever Qt lists first is returned; null means none is showing.
template <class T>
T *Visible()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<T *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

/** Runs AAction once on the first visible T, as soon as it shows (also inside another
 *  modal loop). */
template <class T>
class TModalScript : public QObject
{
public:
    // Polling starts with construction, so the script has to be created before the call that opens
    // the dialog. That call may not return until the dialog closes, and the timer still ticks
    // inside its event loop.
    explicit TModalScript(std::function<void(T &)> AAction) : FAction(std::move(AAction))
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            T *w = Visible<T>();
            // The timer is never stopped, so Started is what keeps later ticks from running the
            // action a second time. It is set before the action because the action may itself run
            // an event loop.
            if (!w || Started)
                return;
            Started = true;
            FAction(*w);
            // Set after the action has returned, so waiting for Done also covers the waits inside
            // it. A failed ASSERT in the action only leaves the lambda, and Done is still set
            // then.
            Done = true;
        });
        FTimer.start();
    }
    bool Started = false;
    bool Done = false;

private:
    std::function<void(T &)> FAction;
    QTimer FTimer;
};

// Goes through all widgets rather than the top-level ones, because a toast may be a child of a
// dialog. Visibility is not checked, so a toast of an earlier step can still be in the list;
// callers therefore look for a text in it and don't compare the whole list.
QStringList ToastTexts()
{
    QStringList out;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *t = qobject_cast<TToast *>(w))
            out << t->Label()->text();
    return out;
}

// Sends real key events, as a user would, instead of calling setText. The old text is selected and
// deleted first, so an empty AText leaves the field empty rather than unchanged.
void Type(QLineEdit *AEdit, const QString &AText)
{
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClick(AEdit, Qt::Key_Delete);
    QTest::keyClicks(AEdit, AText);
}

// The platform name goes into the attribute as it stands, without XML escaping, so pass plain
// names such as MtMobile.
QByteArray ProjectIndex(const char *APlatform)
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?><project version=\"2.4\" name=\"Shop\"><params>"
                             "<projectParam platform=\"") +
           APlatform + QByteArrayLiteral("\"/></params></project>");
}

/** The export and preview options the dialogs read and write, and the password the
 *  alert keeps, put back after each test. */
struct TSavedPublishState {
    // The initialisers take the snapshot when the object is constructed. E and P have to stay
    // declared first, since the fields below read through them in declaration order.
    TExportData *E = GetAppOption()->ExportData();
    TPreviewData *P = GetAppOption()->Preview();
    bool Panel = E->IsHtmlShowControllerPanel, Guide = E->IsHtmlShowIOSGuide, QR = E->IsHtmlShowQRCode,
         Invite = E->IsHtmlShowInvitationInfo;
    QString Shell = E->HtmlShellOS, Icon = E->HtmlBrowserIcon;
    quint32 Back = E->HtmlBackgroundColor, PreviewBack = P->PreviewBackgroundColor;
    QString Password = LastSharePassword;
    // Runs when the owning fixture is destroyed, so the options are put back even if a failed
    // ASSERT ended the test early. An option newly changed by a test has to be saved above and
    // written back here as well.
    ~TSavedPublishState()
    {
        E->IsHtmlShowControllerPanel = Panel;
        E->IsHtmlShowIOSGuide = Guide;
        E->IsHtmlShowQRCode = QR;
        E->IsHtmlShowInvitationInfo = Invite;
        E->HtmlShellOS = Shell;
        E->HtmlBrowserIcon = Icon;
        E->HtmlBackgroundColor = Back;
        P->PreviewBackgroundColor = PreviewBack;
        LastSharePassword = Password;
    }
};

class CloudPublish : public CloudSyncEngine
{
protected:
    void SetUp() override
    {
        CloudSyncEngine::SetUp();
        Phone.Name = QStringLiteral("Shop");
        // The base SetUp has to come first, as it is what makes the engine ready. From here on the
        // engine works with Phone, not with the fixture's own Editor.
        Engine->Init(&Phone);
    }

    /** The project in the cloud as a project of that platform; its cloud ID. */
    QString InCloud(const char *APlatform)
    {
        const TEntryList entries = With(Base, QStringLiteral("Main.zvk"), ProjectIndex(APlatform));
        // The upload is made under Phone's name, because Listed() finds the project by that name.
        // A test that wants another name sets Phone.Name before calling InCloud.
        Editor.Name = Phone.Name;
        Upload(entries);
        // A local project with the same entries as the upload, so the two are in step. File is
        // kept for tests that publish from the local file rather than by cloud ID.
        File = Project(entries);
        const TCloudProjectInfo p = Listed();
        // EXPECT rather than ASSERT, because gtest's fatal checks can only be used in functions
        // that return void.
        EXPECT_FALSE(p.ID.isEmpty());
        return p.ID;
    }

    /** The project as the service lists it now. */
    TCloudProjectInfo Listed()
    {
        std::optional<TCloudProjectInfo> found;
        bool done = false;
        // The answer comes later through one of the two callbacks, which write to locals by
        // reference. The function must therefore not return before one of them has run. A failed
        // request also ends the wait and gives an empty record, the same as a project that is not
        // listed.
        CloudRequests::List(
            nullptr,
            [&](const QList<TCloudProjectInfo> &AList) {
                // There is no break, so with two projects of the same name the last one listed
                // wins.
                for (const TCloudProjectInfo &p : AList)
                    if (p.Name == Phone.Name)
                        found = p;
                done = true;
            },
            [&](const QString &) { done = true; });
        EXPECT_TRUE(zvtest::WaitFor([&] { return done; }));
        return found.value_or(TCloudProjectInfo());
    }

    /** Publishes through the engine, closing the alert with AInAlert's last step. */
    void PublishWith(const QString &AID, std::function<void(TFrm_ReleaseAlert &)> AInAlert,
                     TPublishResultProc AResult = {})
    {
        // The script is in place before publishing starts, so the alert is caught whenever it
        // appears. The click on Close follows AInAlert, which must leave the alert open and any
        // dialog of its own closed.
        TModalScript<TFrm_ReleaseAlert> alert([&](TFrm_ReleaseAlert &A) {
            if (AInAlert)
                AInAlert(A);
            QTest::mouseClick(A.Btn_Close, Qt::LeftButton);
        });
        // The platform passed is MtMobile whatever the project was uploaded as. A test about the
        // project's own platform has to go through Engine->Publish, as the first test does.
        Engine->PublishProject(AID, AResult, MtMobile, {});
        // Waits for the alert to disappear as well as for the script, since closing may finish
        // after the click. A failure here only leaves this helper, and the test goes on; the texts
        // of the message boxes are printed to show why no alert came.
        ASSERT_TRUE(zvtest::WaitFor([&] { return alert.Done && !Visible<TFrm_ReleaseAlert>(); })) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    }

    TSavedPublishState FSaved;
    TPlatformEditor Phone;
    QString File;
};

// Publishes one phone project and one web project from their local files. Both copies are equal,
// so no sync dialog may appear. The phone project gets a six-letter view code and a QR code of the
// share address; the web project gets neither, but its share page works the same way.
TEST_F(CloudPublish, AProjectInStepIsPublishedAtOnceAndItsShareAddressNamesIt)
{
    struct Case {
        const char *Platform;
        TZorvPlatform Kind;
        bool ViewCode;
    };
    for (const Case &c : {Case{"MtMobile", MtMobile, true}, Case{"MtWeb", MtWeb, false}}) {
        SCOPED_TRACE(c.Platform);
        // Each pass has its own name, "Shop MtMobile" and then "Shop MtWeb", so that the second
        // upload is a separate project and Listed() finds the right one.
        Phone.Name = QStringLiteral("Shop ") + QLatin1String(c.Platform);
        Phone.Kind = c.Kind;
        InCloud(c.Platform);
        TDialogScript sync(*Engine, {});
        QString key, share;
        bool qr = false;
        // The alert's fields are read while it is showing: isVisible() on a row would be false
        // once the dialog has closed.
        TModalScript<TFrm_ReleaseAlert> alert([&](TFrm_ReleaseAlert &A) {
            key = A.Edt_Key->text();
            share = A.Edt_HtmlURL->text();
            qr = A.Lay_QRCode->isVisible() && A.QRCode()->Text() == share;
            QTest::mouseClick(A.Btn_Close, Qt::LeftButton);
        });
        Engine->Publish(File, false);
        // The alert closing is not the end of the run, so the engine must be idle too before its
        // sync state is read.
        ASSERT_TRUE(zvtest::WaitFor([&] { return alert.Done && !Engine->IsRunning(); }));
        EXPECT_EQ(sync.Shown, 0);
        EXPECT_EQ(Engine->CurrentProjectSyncState(), SyFinish);
        EXPECT_EQ(qr, c.ViewCode);
        // Compares the match with the expectation, so for the web project the test fails if a code
        // does appear.
        EXPECT_EQ(QRegularExpression(QStringLiteral("^[A-Z]{6}$")).match(key).hasMatch(), c.ViewCode) << key.toStdString();
        if (!c.ViewCode)
            EXPECT_TRUE(key.isEmpty());
        // The share address has to lie on the local test service, which lets the test fetch the
        // page itself below.
        ASSERT_TRUE(share.startsWith(Service->Api(QStringLiteral("/prototype/")))) << share.toStdString();
        int status = 0;
        const QString page = QString::fromUtf8(zvtest::FetchRaw(share, {}, &status));
        EXPECT_EQ(status, 200);
        EXPECT_TRUE(page.contains(QStringLiteral("Project: ") + Phone.Name)) << page.toStdString();
        // The cloud list names the project's own platform, which decides whether its view code shows.
        const TCloudProjectInfo listed = Listed();
        EXPECT_EQ(listed.Platform, c.Kind);
        EXPECT_EQ(listed.key, key);
    }
    // An address nobody was given leads nowhere.
    int status = 0;
    zvtest::FetchRaw(Service->Api(QStringLiteral("/prototype/0123456789abcdef0123456789abcdef")), {}, &status);
    EXPECT_EQ(status, 404);
}

// The result procedure runs once with the settings in force at publishing and again after the
// alert, with what was changed there. The trace is: colour #112233 and no password, then colour
// #445566 and "pw1".
TEST_F(CloudPublish, TheResultComesTwiceEachTimeAfterTheSettingsAndLastWithTheConfirmedPassword)
{
    const QString id = InCloud("MtMobile");
    // The top byte is the alpha value; the share page shows only the remaining six digits, as
    // #112233.
    GetAppOption()->Preview()->PreviewBackgroundColor = 0xFF112233;
    QStringList passwords, pages;
    bool published = true;
    PublishWith(
        id,
        [&](TFrm_ReleaseAlert &A) {
            // Settings chosen while the alert shows go with the second report.
            GetAppOption()->Preview()->PreviewBackgroundColor = 0xFF445566;
            // The click on the options button returns only after the share options have closed, so
            // their script has to exist before it. Two scripts are then active, one inside the
            // other.
            TModalScript<TForm_ShareOptions> options([&](TForm_ShareOptions &O) {
                Type(O.FOptionFrame->Edt_Pwd, QStringLiteral("  pw1 "));
                QTest::mouseClick(O.ButtonOK(), Qt::LeftButton);
                // Submitting takes a round trip to the service, and the dialog closes only when
                // that succeeds. Waiting here keeps the checks after the click from running too
                // early.
                EXPECT_TRUE(zvtest::WaitFor([&] { return !O.isVisible(); }));
            });
            QTest::mouseClick(A.Btn_OptionSetting, Qt::LeftButton);
            EXPECT_TRUE(options.Done);
            EXPECT_EQ(LastSharePassword, QStringLiteral("pw1"));
        },
        [&](const QString &, const QString &AShareURL, const QString &APassword, bool AIsPublished) {
            passwords << APassword;
            // The page is fetched inside the callback, so it shows what the service held at the
            // moment of that report. This is what proves the settings were sent before the result
            // was reported.
            pages << QString::fromUtf8(zvtest::FetchRaw(AShareURL));
            published = published && AIsPublished;
        });
    // The second report may arrive after PublishWith has returned. The callback writes to locals
    // of this test, so the test has to wait for both.
    ASSERT_TRUE(zvtest::WaitFor([&] { return passwords.size() == 2; }));
    EXPECT_TRUE(published);
    EXPECT_EQ(passwords, (QStringList{QString(), QStringLiteral("pw1")}));
    EXPECT_TRUE(pages.value(0).contains(QStringLiteral("#112233"))) << pages.value(0).toStdString();
    EXPECT_TRUE(pages.value(1).contains(QStringLiteral("#445566"))) << pages.value(1).toStdString();
    EXPECT_EQ(Listed().Password, QStringLiteral("pw1"));
}

// One published project and one open alert serve all the picture files; the share options are
// opened anew for each. Every case starts without a remembered icon or old message texts, so a
// refused file must leave the page's logo empty.
TEST_F(CloudPublish, EveryKindOfFileChosenAsTheLauncherIconIsUploadedOrRefusedWithItsReason)
{
    // The share options of a published project, a file chosen as its launcher icon, OK: the
    // service then holds the icon made of it, or the box named the file and its reason and
    // no icon went up.
    const QString id = InCloud("MtMobile");
    const QColor colour(40, 140, 200);
    const std::vector<zvtest::TPictureFileCase> cases = zvtest::PictureFileCases(colour);
    QString share;
    int n = 0;
    PublishWith(id, [&](TFrm_ReleaseAlert &A) {
        share = A.Edt_HtmlURL->text();
        for (const zvtest::TPictureFileCase &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " " + c.FileName.toStdString());
            QTemporaryDir dir;
            const QString file = dir.filePath(c.FileName);
            ASSERT_TRUE(WriteFile(file, c.Data));
            // Without this the icon remembered from the case before would be sent again, and a
            // refused file would seem to have been uploaded.
            GetAppOption()->ExportData()->HtmlBrowserIcon.clear();
            Boxes.Texts.clear();
            QStringList said;
            TModalScript<TForm_ShareOptions> options([&](TForm_ShareOptions &O) {
                // Stands in for the file dialog, which a test could not answer.
                O.FOptionFrame->AskIconFile = [&](QWidget *, const QString &) { return file; };
                QTest::mouseClick(O.FOptionFrame->FIconControl, Qt::LeftButton);
                // Copied before OK is clicked, so it holds what choosing the file said and nothing
                // from the submission.
                said = Boxes.Texts;
                QTest::mouseClick(O.ButtonOK(), Qt::LeftButton);
                zvtest::WaitFor([&] { return !O.isVisible(); });
            });
            QTest::mouseClick(A.Btn_OptionSetting, Qt::LeftButton);
            // A failed ASSERT leaves only the alert's lambda and skips the remaining cases. The
            // count n, compared with the number of cases at the end, makes sure that none was
            // passed over.
            ASSERT_TRUE(options.Done);
            ++n;
            // What the share address now says of the project's settings.
            const QString page = QString::fromUtf8(zvtest::FetchRaw(share));
            // Takes the text between "Settings: " and the end of that line, which is a JSON
            // object. If the line is missing, the text is empty and so is the logo.
            const QString line = page.section(QStringLiteral("Settings: "), 1).section(QLatin1Char('\n'), 0, 0);
            const QString logo = QJsonDocument::fromJson(line.toUtf8()).object().value(QStringLiteral("logo")).toString();
            if (c.Taken) {
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                ASSERT_FALSE(logo.isEmpty()) << page.toStdString();
                // The frame's square of the 60 x 40 picture, never enlarged: its top part is the colour.
                const QImage icon = QImage::fromData(zvtest::FetchRaw(logo));
                EXPECT_EQ(icon.size(), QSize(60, 60));
                // A 60 x 40 picture centred in a 60 x 60 square fills rows 10 to 49, so row 14
                // lies just inside its upper edge.
                const QColor top = icon.pixelColor(30, 14);
                // A tolerance of 8 per channel, as lossy formats such as JPEG shift colours
                // slightly: red 40 passes from 32 to 48.
                EXPECT_NEAR(top.red(), colour.red(), 8);
                EXPECT_NEAR(top.green(), colour.green(), 8);
                EXPECT_NEAR(top.blue(), colour.blue(), 8);
            } else {
                const QByteArray reason(c.Reason);
                // Every reason other than these two counts as "not a picture", so a new reason in
                // the cases needs its own branch here.
                const TPictureDecode result = reason == "damaged"    ? TPictureDecode::Damaged
                                              : reason == "toolarge" ? TPictureDecode::TooLarge
                                                                     : TPictureDecode::NotAPicture;
                EXPECT_EQ(said, QStringList{PictureDecodeFailure(result, c.FileName)});
                EXPECT_TRUE(logo.isEmpty()) << logo.toStdString();
            }
        }
    });
    EXPECT_EQ(n, int(cases.size()));
}

// The cases build on one another through the password the service holds: " abc " is stored as
// "abc", "a b" is refused and leaves "abc", an empty text clears it, and the unknown project
// leaves it empty. Changing their order changes the expected values.
TEST_F(CloudPublish, ShareOptionsTrimAPasswordRefuseAnInnerBlankAndKeepOpenOnFailure)
{
    const QString id = InCloud("MtMobile");
    struct Case {
        const char *Typed;
        const char *ProjectID; // empty: the project's
        bool Closes;
        const char *Stored;
        const char *Toast;
    };
    for (const Case &c : {Case{" abc ", "", true, "abc", ""}, Case{"a b", "", false, "abc", "spaces"},
                          Case{"", "", true, "", ""}, Case{"xyz", "no-such-project", false, "", "not in the cloud"}}) {
        SCOPED_TRACE(c.Typed);
        // A marker value: the dialog on its own must not touch the remembered password, which the
        // alert keeps.
        LastSharePassword = QStringLiteral("before");
        TForm_ShareOptions options;
        options.SetProjectID(c.ProjectID[0] ? QLatin1String(c.ProjectID) : id);
        options.SetProjectPlatform(MtMobile);
        // The dialog passes success before failure while the engine takes failure before success,
        // so the two are swapped here on purpose.
        options.SetSubmitProc([this](const THtmlOptions &AOptions, const QString &AID, const QString &APassword,
                                     std::function<void()> ASuccess, std::function<void(const QString &)> AFail) {
            Engine->DoSetHTMLOptions(AOptions, AID, AFail, ASuccess, APassword);
        });
        options.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&options, zvtest::WaitCeilingMs));
        Type(options.FOptionFrame->Edt_Pwd, QLatin1String(c.Typed));
        QTest::mouseClick(options.ButtonOK(), Qt::LeftButton);
        // A password refused for its blank may never make the dialog busy; the wait then ends at
        // once. The short pass of timers after it lets a pending close happen before visibility is
        // judged.
        ASSERT_TRUE(zvtest::WaitFor([&] { return !options.IsBusy(); }));
        ASSERT_TRUE(zvtest::PassTimersDueWithin(30));
        EXPECT_EQ(!options.isVisible(), c.Closes);
        if (c.Closes)
            EXPECT_EQ(options.result(), int(mrOk));
        if (c.Toast[0])
            EXPECT_TRUE(ToastTexts().join('|').contains(QLatin1String(c.Toast))) << ToastTexts().join('|').toStdString();
        EXPECT_EQ(Listed().Password, QLatin1String(c.Stored));
        EXPECT_EQ(LastSharePassword, QStringLiteral("before"));
        // Ends the dialogs that were expected to stay open, so that none is still showing in the
        // next case.
        options.done(mrCancel);
    }
}

// As with the share options, each case starts from the password left by the one before. Tabs and
// blanks around the text are dropped, a blank inside is refused with a toast, and a refusal by the
// service appears in a message box.
TEST_F(CloudPublish, TheSharePasswordDialogSetsOnlyWhatTheServiceTakes)
{
    const QString id = InCloud("MtWeb");
    struct Case {
        QString ProjectID;
        QString Typed;
        bool Closes;
        QString Stored;
        QString Said;
    };
    const QList<Case> cases{
        {id, QStringLiteral("\t secret \t"), true, QStringLiteral("secret"), {}},
        {id, QStringLiteral("two words"), false, QStringLiteral("secret"), {}},
        {id, QString(), true, QString(), {}},
        {QStringLiteral("no-such-project"), QStringLiteral("pw"), false, QString(),
         QStringLiteral("The project is not in the cloud.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        Boxes.Texts.clear();
        TFormSetSharePassword dialog;
        TCloudProjectInfo project;
        project.ID = c.ProjectID;
        project.Name = QStringLiteral("Shop");
        project.Password = QStringLiteral("old");
        dialog.SetProject(project);
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, zvtest::WaitCeilingMs));
        // The current password is selected when the dialog opens, so typing replaces it.
        EXPECT_EQ(dialog.Edt_Password->selectedText(), QStringLiteral("old"));
        Type(dialog.Edt_Password, c.Typed);
        QTest::keyClick(dialog.Edt_Password, Qt::Key_Return);
        ASSERT_TRUE(zvtest::WaitFor([&] { return !dialog.IsRunning(); }));
        ASSERT_TRUE(zvtest::PassTimersDueWithin(30));
        EXPECT_EQ(!dialog.isVisible(), c.Closes);
        // The dialog's own copy of the project takes the new password only on success; after a
        // refusal it still says "old".
        EXPECT_EQ(dialog.FProject.Password, c.Closes ? c.Stored : QStringLiteral("old"));
        if (!c.Said.isEmpty())
            EXPECT_EQ(Boxes.Texts, QStringList{c.Said});
        // Picks out the case "two words": it has a blank, stays open and shows no box. The case
        // with tabs also contains blanks but closes, so it is left out.
        if (c.Typed.contains(QLatin1Char(' ')) && !c.Closes && c.Said.isEmpty())
            EXPECT_TRUE(ToastTexts().contains(MessageTable[msgCloudSharePasswordFormatError]));
        // The unknown project has no entry in the cloud list to compare with.
        if (c.ProjectID == id)
            EXPECT_EQ(Listed().Password, c.Stored);
        dialog.done(mrCancel);
    }
}

// Repeats the refusal for an unknown project with the interface switched to Chinese before the
// dialog is created. The text in the box must be the translated one, and the dialog must stay
// open.
TEST_F(CloudPublish, TheSharePasswordDialogTellsARefusalInTheInterfacesLanguage)
{
    ASSERT_TRUE(FLanguage.Switch(QStringLiteral("Chinese")));
    Boxes.Texts.clear();
    TFormSetSharePassword dialog;
    TCloudProjectInfo project;
    project.ID = QStringLiteral("no-such-project");
    project.Name = QStringLiteral("Shop");
    dialog.SetProject(project);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, zvtest::WaitCeilingMs));
    Type(dialog.Edt_Password, QStringLiteral("pw"));
    QTest::keyClick(dialog.Edt_Password, Qt::Key_Return);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !dialog.IsRunning(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("该项目不在云端。")});
    dialog.done(mrCancel);
}

TEST_F(CloudPublish, UnpublishingReportsEmptyTextsAndTheShareAddressLeadsNowhere)
{
    const QString id = InCloud("MtMobile");
    QString share;
    PublishWith(id, [&](TFrm_ReleaseAlert &A) { share = A.Edt_HtmlURL->text(); });
    ASSERT_TRUE(Listed().PublishedState);
    // Empty until a callback has run, which keeps "not reported yet" apart from a report made of
    // empty texts.
    std::optional<QStringList> reported;
    Engine->UnPublish(
        id,
        [&](const QString &AKey, const QString &AURL, const QString &APassword, bool AIsPublished) {
            // The flag is stored as text so that one comparison covers the whole report. The
            // failure callback stores a single entry, which can never equal the four expected
            // ones.
            reported = QStringList{AKey, AURL, APassword, AIsPublished ? QStringLiteral("true") : QStringLiteral("false")};
        },
        [&] { reported = QStringList{QStringLiteral("failed")}; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return reported.has_value(); }));
    EXPECT_EQ(*reported, (QStringList{QString(), QString(), QString(), QStringLiteral("false")}));
    EXPECT_FALSE(Listed().PublishedState);
    int status = 0;
    zvtest::FetchRaw(share, {}, &status);
    EXPECT_EQ(status, 404);
}

// The demo needs neither an upload nor an existing file: the path given here does not exist. The
// second half publishes an unknown cloud ID and expects one failure message, no result and no
// alert.
TEST_F(CloudPublish, TheDemoProjectShowsTheMakersPrototypeWithoutSettingsAndAFailureSaysSo)
{
    Phone.Demo = true;
    QString key, share;
    bool settings = true;
    TModalScript<TFrm_ReleaseAlert> alert([&](TFrm_ReleaseAlert &A) {
        key = A.Edt_Key->text();
        share = A.Edt_HtmlURL->text();
        settings = A.Btn_OptionSetting->isVisible();
        QTest::keyClick(&A, Qt::Key_Escape);
    });
    Engine->Publish(QStringLiteral("/nowhere/demo.zv"), false);
    // Checked without waiting, because for the demo Publish returns only after its alert has
    // closed. Escape in the script is what lets it return.
    ASSERT_TRUE(alert.Done);
    EXPECT_EQ(key, QStringLiteral("DEMO"));
    EXPECT_EQ(share, TURLHelper::PrototypeSiteUrl + QStringLiteral("/demo/index.html"));
    EXPECT_FALSE(settings);

    // A project the service does not hold is not published; the caller and the user hear it.
    Phone.Demo = false;
    // Counts both callbacks, so a failure that also reported a result would be noticed.
    int failures = 0, results = 0;
    Engine->PublishProject(
        QStringLiteral("no-such-project"), [&](const QString &, const QString &, const QString &, bool) { ++results; },
        MtWeb, [&] { ++failures; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return failures > 0; }));
    EXPECT_EQ(results, 0);
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgCloudPublishError]});
    EXPECT_FALSE(Visible<TFrm_ReleaseAlert>());
}

TEST_F(CloudPublish, TheSharePageWritesATitleAsOneLineOfText)
{
    Phone.Name = QStringLiteral("Shop\nInjected: yes <b>");
    const QString id = InCloud("MtWeb");
    QString share;
    PublishWith(id, [&](TFrm_ReleaseAlert &A) { share = A.Edt_HtmlURL->text(); });
    const QString page = QString::fromUtf8(zvtest::FetchRaw(share));
    EXPECT_TRUE(page.contains(QStringLiteral("Project: Shop\\u000aInjected: yes <b>"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("\nInjected")));
}

// ---------------------------------------------------------------- the dialogs alone

class ReleaseAlertDialogs : public ::testing::Test
{
protected:
    // This fixture has no service and no engine. The dialogs get their parameters and submit
    // procedures straight from the tests, while the options they share are still put back
    // afterwards.
    TScopedLanguage FLanguage;
    TSavedPublishState FSaved;
    zvtest::TScriptedAlerts Boxes;
};

TEST_F(ReleaseAlertDialogs, RowsAndHeightFollowThePlatformAndTheDemoKeyHasNoSettings)
{
    struct Case {
        TZorvPlatform Platform;
        const char *Key;
        bool Phone;
        bool Settings;
    };
    // The key decides about the settings button: " demo " and "DEMO" both count as the demo, so
    // blanks around it and case are ignored, while "demos" is an ordinary key. The platform alone
    // decides about the key and QR code rows and the height.
    for (const Case &c : {Case{MtWeb, "k", false, true}, Case{MtDesktop, "k", false, true},
                          Case{MtMobile, "ABCDEF", true, true}, Case{MtPad, "ABCDEF", true, true},
                          Case{MtMobile, " demo ", true, false}, Case{MtWeb, "DEMO", false, false},
                          Case{MtMobile, "demos", true, true}}) {
        SCOPED_TRACE(std::string(c.Key) + " " + std::to_string(c.Platform));
        TFrm_ReleaseAlert alert;
        TPublishProjectParam param;
        MakePublishParam(QStringLiteral("id"), QLatin1String(c.Key), QStringLiteral("https://example.test/d"), param,
                         c.Platform, QStringLiteral("pw"), QStringLiteral("https://example.test/prototype/x"));
        alert.SetPublishParam(param, {});
        alert.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert, zvtest::WaitCeilingMs));
        // The window may be larger than its box by the margins around it, so these are taken off
        // before the height is compared.
        const QMargins m = alert.BoxMargins();
        EXPECT_EQ(alert.height() - m.top() - m.bottom(),
                  c.Phone ? TFrm_ReleaseAlert::PhoneHeight : TFrm_ReleaseAlert::OtherHeight);
        EXPECT_EQ(alert.Lay_QRCode->isVisible(), c.Phone);
        EXPECT_EQ(alert.Lay_Key->isVisible(), c.Phone);
        EXPECT_EQ(alert.Btn_OptionSetting->isVisible(), c.Settings);
        // The row stays hidden although an address for it was passed in.
        EXPECT_FALSE(alert.Lay_URL->isVisible());
        EXPECT_EQ(alert.Edt_HtmlURL->text(), QStringLiteral("https://example.test/prototype/x"));
        // Giving the alert its parameters also sets the remembered password, before anything is
        // confirmed.
        EXPECT_EQ(LastSharePassword, QStringLiteral("pw"));
        if (c.Platform == MtMobile && c.Settings) {
            zvtest::SaveShot(alert.grab(), QStringLiteral("release-alert-phone.png"));
            // Copying gives the clipboard the plain address and says so.
            QTest::mouseClick(alert.Btn_CopyHtmlURL, Qt::LeftButton);
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://example.test/prototype/x"));
            // Plain text only, so that pasting into a formatted document gives the bare address.
            EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
            EXPECT_TRUE(ToastTexts().contains(MessageTable[msgCloudCopyURLSuccess]));
        }
        QTest::keyClick(&alert, Qt::Key_Escape);
        EXPECT_FALSE(alert.isVisible());
    }
}

TEST_F(ReleaseAlertDialogs, AFailedSubmissionKeepsTheOptionsOpenAndThePreviousPassword)
{
    TFrm_ReleaseAlert alert;
    TPublishProjectParam param;
    MakePublishParam(QStringLiteral("id"), QStringLiteral("ABCDEF"), QString(), param, MtMobile,
                     QStringLiteral("old"), QStringLiteral("https://example.test/prototype/x"));
    int submits = 0;
    QString sentPassword;
    // Never calls the success callback and fails after 10 ms. The delay gives the script time to
    // see the busy state, and the callback is copied into the timer because the arguments are gone
    // by then.
    alert.SetPublishParam(param, [&](const THtmlOptions &, const QString &, const QString &APassword,
                                     std::function<void()>, std::function<void(const QString &)> AFail) {
        ++submits;
        sentPassword = APassword;
        QTimer::singleShot(10, [AFail] { AFail(QStringLiteral("Refused by the service")); });
    });
    alert.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert, zvtest::WaitCeilingMs));
    bool stayed = false;
    QString toast;
    TModalScript<TForm_ShareOptions> options([&](TForm_ShareOptions &O) {
        EXPECT_EQ(O.FOptionFrame->Edt_Pwd->text(), QStringLiteral("old"));
        EXPECT_TRUE(O.FOptionFrame->Lay_Pwd->isVisible());
        EXPECT_TRUE(O.FOptionFrame->Lay_QRCode->isVisible());
        Type(O.FOptionFrame->Edt_Pwd, QStringLiteral("new"));
        QTest::keyClick(O.FOptionFrame->Edt_Pwd, Qt::Key_Return);
        // Checked straight after the key press, before the event loop can run the 10 ms timer.
        EXPECT_TRUE(O.IsBusy());
        EXPECT_TRUE(O.Rect_Indicator->isVisible());
        QTest::keyClick(&O, Qt::Key_Escape); // no closing while it runs
        EXPECT_TRUE(zvtest::WaitFor([&] { return !O.IsBusy(); }));
        stayed = O.isVisible() && !O.Rect_Indicator->isVisible();
        toast = ToastTexts().join('|');
        zvtest::SaveShot(O.grab(), QStringLiteral("share-options.png"));
        // The dialog is still open after the failure, so it has to be cancelled for the click on
        // the options button to return.
        QTest::mouseClick(O.ButtonCancel(), Qt::LeftButton);
    });
    QTest::mouseClick(alert.Btn_OptionSetting, Qt::LeftButton);
    ASSERT_TRUE(options.Done);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(sentPassword, QStringLiteral("new"));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(toast.contains(QStringLiteral("Refused by the service"))) << toast.toStdString();
    // A refused password must not replace the old one, neither in the alert nor in the remembered
    // value, although "new" was sent.
    EXPECT_EQ(alert.SharePassword(), QStringLiteral("old"));
    EXPECT_EQ(LastSharePassword, QStringLiteral("old"));
    alert.done(mrOk);
}

// The password row depends on being online alone, the QR code row on being online with a phone or
// tablet project, and the guide row on the platform alone. A blank project still has one shell
// entry, with an empty text.
TEST_F(ReleaseAlertDialogs, TheFrameShowsPasswordAndQRCodeRowsOnlyOnline)
{
    struct Case {
        bool Online;
        TZorvPlatform Platform;
        bool Password, QR, Guide;
        QStringList Shells;
    };
    const QList<Case> cases{
        {false, MtMobile, false, false, true, {"iPhone", "Android"}},
        {false, MtWeb, false, false, false, {"wb"}},
        {true, MtPad, true, true, true, {"iPad", "Tablet"}},
        {true, MtDesktop, true, false, false, {"desktop"}},
        {true, MtBlank, true, false, false, {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Platform) + (c.Online ? " online" : " export"));
        QWidget host;
        // The host owns the frame and deletes it at the end of each pass. It also has to be shown,
        // since isVisible() on a row is false while its window is hidden.
        auto *frame = new TFrm_HtmlOptions(&host);
        frame->SetIsOnline(c.Online);
        frame->SetProjectPlatform(c.Platform);
        host.resize(420, 320);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, zvtest::WaitCeilingMs));
        EXPECT_EQ(frame->Lay_Pwd->isVisible(), c.Password);
        EXPECT_EQ(frame->Lay_QRCode->isVisible(), c.QR);
        EXPECT_EQ(frame->Lay_iOSGuide->isVisible(), c.Guide);
        EXPECT_FALSE(frame->Lay_Invitation->isVisible());
        QStringList shells;
        for (int i = 0; i < frame->Cmb_Shell->count(); ++i)
            shells << frame->Cmb_Shell->itemText(i);
        EXPECT_EQ(shells, c.Shells);
        EXPECT_GE(frame->height(), frame->minimumHeight());
    }
}

TEST_F(ReleaseAlertDialogs, TheShareOptionsShowEveryRowWholeAboveTheButtons)
{
    // Without a compositing manager the dialog has no shadow margins: the case that cut off the
    // password row on a plain X server.
    const bool compositing = TFrm_Dialog::Compositing();
    // The setting is shared by all dialogs, so it is restored even when a failed ASSERT leaves the
    // test early.
    const auto restore = qScopeGuard([&] { TFrm_Dialog::SetCompositing(compositing); });
    for (bool composite : {true, false})
    for (TZorvPlatform platform : {MtMobile, MtPad, MtWeb}) {
        SCOPED_TRACE(std::to_string(platform) + (composite ? " composited" : " opaque"));
        // Set before the dialog is constructed, so that its margins are worked out for this case.
        TFrm_Dialog::SetCompositing(composite);
        TForm_ShareOptions options;
        options.SetProjectPlatform(platform);
        options.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&options, zvtest::WaitCeilingMs));
        // All positions are mapped to the dialog's own coordinates, because the widgets have
        // different parents and their y() values could not be compared directly.
        const int buttonsTop = options.ButtonOK()->mapTo(&options, QPoint(0, 0)).y();
        const auto bottomOf = [&](QWidget *AWidget) {
            return AWidget->mapTo(&options, QPoint(0, AWidget->height())).y();
        };
        ASSERT_TRUE(options.FOptionFrame->Edt_Pwd->isVisible());
        EXPECT_LE(bottomOf(options.FOptionFrame->Edt_Pwd), buttonsTop);
        // A parent that is too small clips the visible region, so it equals the full rectangle
        // only if no part of the field is cut off.
        EXPECT_EQ(options.FOptionFrame->Edt_Pwd->visibleRegion().boundingRect(), options.FOptionFrame->Edt_Pwd->rect());
        EXPECT_LE(bottomOf(options.FOptionFrame), buttonsTop);
        EXPECT_GE(options.FOptionFrame->height(), options.FOptionFrame->minimumHeight());
    }
}

// The frame makes its own icon file from the chosen picture and uploads that one. What is
// remembered is the user's file, since the icon file disappears with the frame.
TEST_F(ReleaseAlertDialogs, TheLauncherIconIsTheFramesOwnSquarePictureAndTheChoiceIsRemembered)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    QImage picture(600, 300, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(wide));
    const QByteArray before = ReadFile(wide);
    const QString junk = dir.filePath(QStringLiteral("junk.png"));
    // The name ends in .png but the content is text, so the frame has to judge the file by its
    // content.
    ASSERT_TRUE(WriteFile(junk, "not a picture"));

    QString iconPath;
    {
        QWidget host;
        auto *frame = new TFrm_HtmlOptions(&host);
        host.show();
        // One answer for each click on the icon: first the good picture, then the junk file. A
        // third click would find the list empty.
        QStringList answers{wide, junk};
        frame->AskIconFile = [&](QWidget *, const QString &AFilter) {
            EXPECT_TRUE(AFilter.endsWith(QStringLiteral("(*.png *.jpg *.jpeg *.bmp *.gif *.svg)"))) << AFilter.toStdString();
            return answers.takeFirst();
        };
        EXPECT_TRUE(frame->GetHtmlOptions().BrowserIcon.isEmpty()); // no picture yet: nothing to upload
        QTest::mouseClick(frame->FIconControl, Qt::LeftButton);
        iconPath = frame->GetHtmlOptions().BrowserIcon;
        ASSERT_EQ(iconPath, frame->IconPath());
        QImage icon(iconPath);
        EXPECT_EQ(icon.size(), QSize(TFrm_HtmlOptions::IconSide, TFrm_HtmlOptions::IconSide));
        // The 600 x 300 picture shrinks to 256 x 128 and fills rows 64 to 191 of the 256 square.
        // Row 10 is therefore transparent and row 128 is red.
        EXPECT_EQ(qAlpha(icon.pixel(128, 10)), 0); // the wide picture is centred on a transparent square
        EXPECT_EQ(icon.pixelColor(128, 128), QColor(Qt::red));
        // A file that is no picture keeps the icon and the remembered choice, and is said.
        EXPECT_TRUE(Boxes.Texts.isEmpty());
        QTest::mouseClick(frame->FIconControl, Qt::LeftButton);
        EXPECT_EQ(QImage(iconPath).size(), icon.size());
        EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgPictureUnreadable, {QStringLiteral("junk.png")})});
        frame->SaveOptions();
        EXPECT_EQ(GetAppOption()->ExportData()->HtmlBrowserIcon, wide);
    }
    EXPECT_EQ(ReadFile(wide), before); // the user's file is only read
    // The host and its frame were destroyed at the end of the block above, and the icon file must
    // have gone with them.
    EXPECT_FALSE(QFile::exists(iconPath));
    // The next frame starts from the remembered picture.
    TFrm_HtmlOptions again;
    // No file is chosen here: the icon is made again from the remembered picture, which still
    // exists because dir is still in scope.
    EXPECT_EQ(QImage(again.GetHtmlOptions().BrowserIcon).size(), QSize(256, 256));
}

} // namespace
} // namespace cloudtest
