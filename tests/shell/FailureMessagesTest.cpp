// What the program says when a file, a picture or the service fails it, driven through the
// real window and dialogs in each interface language: one box (none is silent), the text
// of the table in use that names the cause, and nothing of it in another language.
#include "ClipboardGuard.h"
#include "MainWindowFixture.h"

#include "../panels/ImportImageTestSupport.h"

#include "ScopedLanguage.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <cloud/personal/FormSyncPrompts.h>
#include <cloud/personal/UCloudProtocol.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPagesDesktop.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UWebPages.h>
#include <panels/FormImportImage.h>
#include <shell/UShellCloudSync.h>

#include <QClipboard>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using zvtest::Child;
using zvtest::WaitFor;

bool HasHan(const QString &AText)
{
    for (const QChar c : AText)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

/** Whether AText, without the values it names (file names, addresses), holds words of
 *  another language than ALanguage: Latin words in a Chinese text (the product's own
 *  name aside), Chinese characters in an English one. */
bool HoldsAnotherLanguage(QString AText, const QStringList &AValues, const QString &ALanguage)
{
    for (const QString &v : AValues)
        AText.remove(v);
    if (ALanguage == QLatin1String("English"))
        return HasHan(AText);
    AText.remove(QStringLiteral("Zorvane"));
    // The names of file formats (PNG, SVG) are written the same in every language.
    AText.remove(QRegularExpression(QStringLiteral("\\b[A-Z]{2,4}\\b")));
    return AText.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

void WriteBytes(const QString &APath, const QByteArray &ABytes)
{
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << APath.toStdString();
    f.write(ABytes);
}

/** A socket's node at APath: a file the system opens for nobody, the administrator
 *  included (open() answers ENXIO), for a cause that is not a permission. It is bound
 *  through its folder's descriptor: a socket's address holds fewer bytes than the path
 *  of a test's folder may take. */
bool MakeSocketNode(const QString &APath)
{
    const QFileInfo info(APath);
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY);
    if (folder < 0)
        return false;
    const QByteArray path =
        QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(folder) + '/' + QFile::encodeName(info.fileName());
    sockaddr_un address{};
    bool bound = false;
    if (path.size() < qsizetype(sizeof address.sun_path)) {
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0); fd >= 0) {
            bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
            ::close(fd);
        }
    }
    ::close(folder);
    return bound;
}

class FailureMessages : public zvtest::MainWindowFixture
{
protected:
    static void SetUpTestSuite()
    {
        Service = std::make_unique<zvtest::TLocalService>();
        ASSERT_TRUE(Service->Start()) << Service->Error().toStdString();
    }
    static void TearDownTestSuite() { Service.reset(); }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The program's project alerts, which say what an open or a save met.
        ReleaseFactoryInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString &f : FLocked)
            QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        MainWindowFixture::TearDown();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    }

    /** A file the test takes every permission from; they are given back afterwards. */
    QString Lock(const QString &APath, QFileDevice::Permissions APermissions)
    {
        FLocked << APath;
        QFile::setPermissions(APath, APermissions);
        return APath;
    }

    /** A project of two pages written as NAME; AChange may rework its archive. */
    QString Project(const QString &AName, const std::function<void(TZipFileEx &)> &AChange = {})
    {
        QString second;
        QString path = MakeProject(AName, {QStringLiteral("Start"), QStringLiteral("Second")},
                                   [&second](TZorvDocument *D) {
                                       for (TZorvAbstractNode *n : D->GetMainModule()->AllNodeItems())
                                           if (n->Title() == QLatin1String("Second"))
                                               second = n->ID();
                                   });
        FSecondPage = second;
        if (AChange) {
            TZipFileEx zip;
            zip.Open(path, zmReadWrite);
            AChange(zip);
            zip.Close();
        }
        return path;
    }

    /** Opens APath as the user does, by Ctrl+O and the file dialog; the boxes it raised. */
    QStringList OpenByTheDialog(const QString &APath)
    {
        Boxes.Texts.clear();
        Dialogs.OpenAnswers = {APath};
        QTest::keyClick(Window.get(), Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
        return Boxes.Texts;
    }

    /** A window started with APath on its command line; the boxes its start raised. */
    QStringList StartWith(const QString &APath)
    {
        Window.reset();
        Boxes.Texts.clear();
        Window = std::make_unique<TFrm_Main>();
        Window->SetCommandLineProject(APath);
        Window->resize(1200, 800);
        Window->show();
        QCoreApplication::processEvents();
        return Boxes.Texts;
    }

    /** Picks APath as the local picture of the image import dialog; the boxes it raised. */
    QStringList PickLocalPicture(const QString &APath)
    {
        Boxes.Texts.clear();
        TFrm_ImportImage dialog(Window.get());
        dialog.show();
        zvtest::ChooseSource(dialog, TFrm_ImportImage::SrcLocal);
        dialog.OnBrowseFile = [APath](QWidget *) { return APath; };
        QTest::mouseClick(Child<QPushButton>(&dialog, "Btn_Local_Folder"), Qt::LeftButton);
        EXPECT_TRUE(dialog.GetImageURL().isEmpty());
        return Boxes.Texts;
    }

    /** Downloads AURL in the image import dialog; what its picture area then says. */
    QStringList PickWebPicture(const QString &AURL)
    {
        TFrm_ImportImage dialog(Window.get());
        dialog.show();
        zvtest::ChooseSource(dialog, TFrm_ImportImage::SrcWeb);
        zvtest::TypeAnd(dialog, "Edt_Web", AURL);
        EXPECT_FALSE(zvtest::WebEnded(dialog));
        auto *info = Child<QLabel>(&dialog, "Lab_Web_info");
        return info->isHidden() ? QStringList() : QStringList{info->text()};
    }

    /** A place to save into that refuses the write (the administrator writes through any
     *  mode bits: the system's own folder refuses it all the same). */
    QString RefusedTarget(const QString &AName)
    {
        if (::geteuid() == 0)
            return QStringLiteral("/sys/") + AName;
        const QString closed = Dir.filePath(QStringLiteral("closed"));
        QDir().mkpath(closed);
        Lock(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return QDir(closed).filePath(AName);
    }

    /** Opens AProject in the window and saves it as ATarget by Ctrl+Shift+S; the boxes. */
    QStringList SaveAs(const QString &AProject, const QString &ATarget)
    {
        Window->OpenProjectFromFile(AProject, true);
        QCoreApplication::processEvents();
        Boxes.Texts.clear();
        Dialogs.SaveAnswers = {ATarget};
        QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        return Boxes.Texts;
    }

    /** Pastes the files onto the page of AProject by Ctrl+V on the canvas; the boxes said. */
    QStringList PastePictureFiles(const QString &AProject, const QStringList &AFiles)
    {
        Window->OpenProjectFromFile(AProject, true);
        QCoreApplication::processEvents();
        for (TToast *t : Window->findChildren<TToast *>())
            delete t;
        zvtest::TClipboardGuard clip;
        auto *mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString &f : AFiles)
            urls << QUrl::fromLocalFile(f);
        mime->setUrls(urls);
        QApplication::clipboard()->setMimeData(mime);
        TZorvPageWorker *w = Window->PageWorker();
        const int before = w->RootGroup()->GetComCount();
        w->setFocus();
        QCoreApplication::processEvents();
        Boxes.Texts.clear();
        QTest::keyClick(w->viewport(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->RootGroup()->GetComCount(), before) << "nothing empty is placed";
        return Boxes.Texts;
    }

    static inline std::unique_ptr<zvtest::TLocalService> Service;
    QString FSecondPage;

private:
    QStringList FLocked;
};

/** A failure the user can run into, how it is brought about and what must be said. */
struct TFailure {
    const char *Name;
    /** Brings it about; gives the boxes shown. */
    std::function<QStringList()> Run;
    /** The text to be said (in the language in use), and the values it names. */
    std::function<QString()> Says;
    QStringList Values;
};

} // namespace

TEST_F(FailureMessages, EveryFileAndPictureFailureIsToldInEachInterfaceLanguage)
{
    // The files, made once: each case brings one failure about.
    const QString notAProject = Dir.filePath(QStringLiteral("notes.zv"));
    WriteBytes(notAProject, "these are notes, not a project");
    const QString noIndex = Project(QStringLiteral("noindex.zv"), [](TZipFileEx &Z) {
        Z.Delete(QStringLiteral("Main.zvk"));
    });
    const QString brokenIndex = Project(QStringLiteral("brokenindex.zv"), [](TZipFileEx &Z) {
        Z.Delete(QStringLiteral("Main.zvk"));
        Z.Add(QByteArray("<project><params><pageParam version=\"4.6\" a=/></params></project>"), QStringLiteral("Main.zvk"));
    });
    const QString noRead = Lock(Project(QStringLiteral("noread.zv")), {});
    const QString readOnly = Lock(Project(QStringLiteral("readonly.zv")), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString missing = Dir.filePath(QStringLiteral("gone/missing.zv"));
    const QString wrongKind = Dir.filePath(QStringLiteral("drawing.zvx"));
    WriteBytes(wrongKind, "x");
    const QString folder = Dir.filePath(QStringLiteral("folder.zv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString lostPage;
    const QString pageless = Project(QStringLiteral("pageless.zv"), [this, &lostPage](TZipFileEx &Z) {
        lostPage = FSecondPage;
        Z.Delete(QStringLiteral("ZBX/") + FSecondPage + QStringLiteral(".zbx"));
    });
    ASSERT_FALSE(lostPage.isEmpty());
    const QString brokenPicture = Dir.filePath(QStringLiteral("broken.png"));
    // A good picture's file, cut after its header.
    WriteBytes(brokenPicture,
               zvtest::FetchRaw(Service->Api(QStringLiteral("/test/picture?width=60&height=40&format=png"))).left(80));
    const QString notAPicture = Dir.filePath(QStringLiteral("notes.png"));
    WriteBytes(notAPicture, "these are notes, not a picture");
    const QString hugePicture = Dir.filePath(QStringLiteral("huge.png"));
    WriteBytes(hugePicture, zvtest::FetchRaw(Service->Api(QStringLiteral("/test/picture?width=20000&height=20000&format=png"))));
    const QString pictureFolder = Dir.filePath(QStringLiteral("album.png"));
    ASSERT_TRUE(QDir().mkpath(pictureFolder));
    const QString socketPicture = Dir.filePath(QStringLiteral("socket.png"));
    ASSERT_TRUE(MakeSocketNode(socketPicture)) << socketPicture.toStdString();
    const QString savable = Project(QStringLiteral("savable.zv"));
    const QString refusedTarget = RefusedTarget(QStringLiteral("Elsewhere.zv"));
    // Targets the system refuses whoever writes, each for a cause of its own: a folder's
    // place taken by a file, a name longer than a folder entry holds, a folder in the way.
    const QString underAFile = QDir(notAProject).filePath(QStringLiteral("Inside.zv"));
    const QString longName = Dir.filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".zv"));
    const QString textAddress = Service->Api(QStringLiteral("/test/text?body=hello"));
    const QString hugeAddress = Service->Api(QStringLiteral("/test/picture?width=20000&height=20000&format=png"));

    const auto native = [](const QString &APath) { return QDir::toNativeSeparators(APath); };
    const QList<TFailure> failures = {
        {"a file that is no project", [&] { return OpenByTheDialog(notAProject); },
         [] { return MessageTable[msgProjectFileFormatInvalid]; }},
        {"a project without its index", [&] { return OpenByTheDialog(noIndex); },
         [] { return MessageTable[msgProjectFileFormatInvalid]; }},
        {"a project whose index is no XML", [&] { return OpenByTheDialog(brokenIndex); },
         [] { return FormatMsg(msgProjectEntryUnreadable, {QStringLiteral("Main.zvk")}); },
         {QStringLiteral("Main.zvk")}},
        {"a project nobody may read", [&] { return OpenByTheDialog(noRead); },
         [] { return MessageTable[msgProjectReadErrorByPermission]; }},
        {"a read-only project", [&] { return OpenByTheDialog(readOnly); },
         [] { return MessageTable[msgProjectReadErrorByReadonly]; }},
        {"a project that is not there", [&] { return OpenByTheDialog(missing); },
         [&] {
             return MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") +
                    FormatMsg(msgProjectFileNotFound, {native(missing)});
         },
         {native(missing)}},
        {"a file of another kind", [&] { return OpenByTheDialog(wrongKind); },
         [] { return FormatMsg(msgProjectExtensionError, {QStringLiteral("zv")}); }, {QStringLiteral(".zv")}},
        {"a folder named like a project on the command line", [&] { return StartWith(folder); },
         [&] { return FormatMsg(msgFileIsFolder, {native(folder)}); }, {native(folder)}},
        {"a project named on the command line that is not there", [&] { return StartWith(missing); },
         [] { return FormatMsg(msgProjectFileNotFound, {QStringLiteral("missing.zv")}); }, {QStringLiteral("missing.zv")}},
        {"a project whose page has no entry", [&] { return OpenByTheDialog(pageless); },
         [] { return FormatMsg(msgProjectPagesUnreadable, {QStringLiteral("Second")}); }, {QStringLiteral("Second")}},
        {"a save as into a folder that refuses it", [&] { return SaveAs(savable, refusedTarget); },
         [] { return MessageTable[msgProjectSaveErrorByPermission]; }},
        {"a save as under a file", [&] { return SaveAs(savable, underAFile); },
         [&] { return FormatMsg(msgFileWriteErrorCode, {native(underAFile), ENOTDIR}); }, {native(underAFile)}},
        {"a save as with a name too long", [&] { return SaveAs(savable, longName); },
         [&] { return FormatMsg(msgFileWriteErrorCode, {native(longName), ENAMETOOLONG}); }, {native(longName)}},
        {"a save as onto a folder", [&] { return SaveAs(savable, folder); },
         [&] { return FormatMsg(msgFileIsFolder, {native(folder)}); }, {native(folder)}},
        {"a damaged picture pasted onto the page",
         [&] { return PastePictureFiles(savable, {brokenPicture}); },
         [] { return FormatMsg(msgPictureDamaged, {QStringLiteral("broken.png")}); }, {QStringLiteral("broken.png")}},
        {"a picture of 20000 x 20000 pasted onto the page",
         [&] { return PastePictureFiles(savable, {hugePicture}); },
         [] { return FormatMsg(msgPictureTooLarge, {QStringLiteral("huge.png")}); }, {QStringLiteral("huge.png")}},
        {"a folder named like a picture pasted onto the page",
         [&] { return PastePictureFiles(savable, {pictureFolder}); },
         [&] { return FormatMsg(msgFileIsFolder, {native(pictureFolder)}); }, {native(pictureFolder)}},
        {"a picture the system does not open pasted onto the page",
         [&] { return PastePictureFiles(savable, {socketPicture}); },
         [&] { return FormatMsg(msgFileReadErrorCode, {native(socketPicture), ENXIO}); }, {native(socketPicture)}},
        {"a text named like a picture pasted onto the page",
         [&] { return PastePictureFiles(savable, {notAPicture}); },
         [] { return FormatMsg(msgPictureUnreadable, {QStringLiteral("notes.png")}); }, {QStringLiteral("notes.png")}},
        {"a damaged picture", [&] { return PickLocalPicture(brokenPicture); },
         [] { return FormatMsg(msgPictureDamaged, {QStringLiteral("broken.png")}); }, {QStringLiteral("broken.png")}},
        {"a folder named like a picture", [&] { return PickLocalPicture(pictureFolder); },
         [&] { return FormatMsg(msgFileIsFolder, {native(pictureFolder)}); }, {native(pictureFolder)}},
        {"a picture the system does not open", [&] { return PickLocalPicture(socketPicture); },
         [&] { return FormatMsg(msgFileReadErrorCode, {native(socketPicture), ENXIO}); }, {native(socketPicture)}},
        {"a text named like a picture", [&] { return PickLocalPicture(notAPicture); },
         [] { return FormatMsg(msgPictureUnreadable, {QStringLiteral("notes.png")}); }, {QStringLiteral("notes.png")}},
        {"a picture of 20000 x 20000", [&] { return PickLocalPicture(hugePicture); },
         [] { return FormatMsg(msgPictureTooLarge, {QStringLiteral("huge.png")}); }, {QStringLiteral("huge.png")}},
        {"a web address that gives text", [&] { return PickWebPicture(textAddress); },
         [&] { return FormatMsg(msgPictureUnreadable, {textAddress}); }, {textAddress}},
        {"a web picture of 20000 x 20000", [&] { return PickWebPicture(hugeAddress); },
         [&] { return FormatMsg(msgPictureTooLarge, {hugeAddress}); }, {hugeAddress}},
    };

    for (const char *language : {"English", "Chinese", "ChineseTraditional"}) {
        TScopedLanguage scoped(QString::fromLatin1(language));
        ASSERT_TRUE(scoped.Loaded) << language;
        ShowWindow();
        for (const TFailure &f : failures) {
            SCOPED_TRACE(std::string(language) + ": " + f.Name);
            if (Window && Window->ProjectManager())
                Window->CloseProject(false);
            if (!Window)
                ShowWindow();
            const QStringList shown = f.Run();
            const QString says = f.Says();
            EXPECT_EQ(shown.size(), 1) << "one box, not none: " << shown.join(QStringLiteral(" | ")).toStdString();
            if (shown.size() != 1)
                continue;
            EXPECT_EQ(shown[0], says) << shown[0].toStdString() << "\n  instead of\n" << says.toStdString();
            EXPECT_FALSE(HoldsAnotherLanguage(shown[0], f.Values, QString::fromLatin1(language))) << shown[0].toStdString();
        }
        Window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Nothing was changed on the disk by what failed.
    EXPECT_EQ(ReadFile(notAProject), QByteArray("these are notes, not a project"));
}

TEST_F(FailureMessages, AFailedSaveAsLeavesTheStatusBarOnTheProjectsOwnName)
{
    const QString file = MakeProject(QStringLiteral("Orchard.zv"), {QStringLiteral("Trees")});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    QCoreApplication::processEvents();
    const QString before = w.Lab_PageWokeStatus->text();
    ASSERT_TRUE(before.startsWith(QStringLiteral("Orchard"))) << before.toStdString();
    const QString target = RefusedTarget(QStringLiteral("Meadow.zv"));
    Boxes.Texts.clear();
    Dialogs.SaveAnswers = {target};
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(Boxes.Texts.size(), 1) << "the failure is said";
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(w.ProjectManager()->FileName(), file);
    EXPECT_EQ(w.Lab_PageWokeStatus->text(), before) << "the failed name stays out of the status bar";
    EXPECT_EQ(w.ProjectManager()->Name(), QStringLiteral("Orchard"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orchard"));
}

TEST_F(FailureMessages, TheSyncNoticesLinkAndTheSyncMenusHelpOpenPagesOfTheService)
{
    // The sites are the local service's, as by default; the browser is a recorder.
    const bool wasChinese = TURLHelper::IsChineseSet();
    const QString root = Service->Root();
    const TServiceSites sites{Service->ApiBase(), root + LocalWebRootPath(TWebRoot::Site),
                              root + LocalWebRootPath(TWebRoot::Docs), root + LocalWebRootPath(TWebRoot::Prototype),
                              root + LocalWebRootPath(TWebRoot::Promotion), QStringLiteral("help@example.test")};
    TURLHelper::SetSites(sites, sites);
    QList<QUrl> opened;
    const TShellOpenHandler previous = SetShellOpenHandler([&opened](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    });
    const auto back = qScopeGuard([&] {
        SetShellOpenHandler(previous);
        TURLHelper::SetSites(TURLHelper::DefaultSites(), TURLHelper::DefaultSites());
        TURLHelper::Refill(wasChinese);
    });

    // "Please click here to learn more details and avoid loss of data!"
    {
        TForm_VersionUpgradeTips notice(nullptr, StNormal);
        notice.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice, zvtest::WaitCeilingMs));
        QLabel *link = Child<QLabel>(&notice, "Lab_Link");
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    }
    // The sync menu's Help.
    TCloudSyncScope cloud;
    TFrm_Main &w = ShowWindow();
    w.Action(QStringLiteral("Act_CloudProjectHelp"))->trigger();
    QCoreApplication::processEvents();

    ASSERT_EQ(opened.size(), 2);
    // The menu's Help is the page on cloud projects, at the address the program has always used.
    EXPECT_TRUE(opened[1].path().endsWith(TURLHelper::IsChineseSet() ? QStringLiteral("/support/question/48")
                                                                     : QStringLiteral("/support/question/33")))
        << opened[1].toString().toStdString();
    const TZorvMessageID topics[] = {msgCloudNamesHelpTitle, msgCloudProject};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(opened[i].toString().toStdString());
        int status = 0;
        const QString html = QString::fromUtf8(zvtest::FetchRaw(opened[i].toString(), QByteArray(), &status));
        EXPECT_EQ(status, 200);
        const QString language =
            WebPageLanguage(QUrlQuery(opened[i]).queryItemValue(QStringLiteral("lang")), QByteArray("en"));
        EXPECT_TRUE(html.contains(QStringLiteral("<title>") + BuiltInLanguageText(language, topics[i]).toHtmlEscaped() +
                                  QStringLiteral("</title>")))
            << html.left(300).toStdString();
    }
}

TEST_F(FailureMessages, EveryServiceFailureIsToldInEachInterfaceLanguage)
{
    // The personal cloud's question whether it holds a project, as a sync asks it: against a
    // service that is gone, and against one that refuses a caller without a valid sign-in.
    const bool wasChinese = TURLHelper::IsChineseSet();
    const auto back = qScopeGuard([&] {
        TURLHelper::SetSites(TURLHelper::DefaultSites(), TURLHelper::DefaultSites());
        TURLHelper::Refill(wasChinese);
    });
    const zvtest::RefusingPort refusing;
    struct TServiceCase {
        const char *Name;
        QString Api;
        TZorvMessageID Says;
    };
    const TServiceCase cases[] = {
        {"the service is gone", QStringLiteral("http://127.0.0.1:%1/v3").arg(refusing.port()),
         msgCloudSyncErrorByDisconnect},
        {"the service refuses the caller", Service->ApiBase(), msgUserPleaseLoginAgain},
    };
    for (const char *language : {"English", "Chinese", "ChineseTraditional"}) {
        TScopedLanguage scoped(QString::fromLatin1(language));
        ASSERT_TRUE(scoped.Loaded);
        for (const TServiceCase &c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.Name);
            TServiceSites sites = TURLHelper::DefaultSites();
            sites.ApiBase = c.Api;
            TURLHelper::SetSites(sites, sites);
            std::optional<QString> said;
            CloudRequests::Exists(nullptr, QStringLiteral("Orchard"), [&](bool) { said = QString(); },
                                  [&](const QString &AText) { said = AText; });
            ASSERT_TRUE(WaitFor([&] { return said.has_value(); }, 20000));
            EXPECT_EQ(*said, MessageTable[c.Says]);
            EXPECT_FALSE(HoldsAnotherLanguage(*said, {}, QString::fromLatin1(language))) << said->toStdString();
        }
    }
}
