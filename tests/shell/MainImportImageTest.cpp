// The image's "insert picture" command in the real window opens the import dialog; a
// picture fetched from a web address of our local service ends up shown by the image,
// its file in the program's temporary folder.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "../panels/ImportImageTestSupport.h"
#include "ZvLocalService.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvServices.h>

#include <QTimer>

namespace {

using pagexml::Control;

// Drives the insert-picture command through the real window and checks that a picture served over
// HTTP by a local service ends up in the selected image. SetUp starts the service, points the
// temporary folder at a directory owned by the fixture and saves three global import options. The
// test queues its dialog input before triggering the command. TearDown destroys the window and
// waits for network services to finish before it restores the global state.
class MainImportImageTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Service = std::make_unique<zvtest::TLocalService>();
        ASSERT_TRUE(Service->Start()) << Service->Error().toStdString();
        SetTempBaseDir(Temp.path());
        TWorkerData *o = GetAppOption()->Worker();
        // The order here must match the std::get indices in TearDown: method, original size,
        // compress.
        FOld = {o->ImportImageMethod, o->IsImportImageComIsOriginSize, o->IsImportImageComIsCompress};
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        // EXPECT rather than ASSERT, so a timeout is reported but the restoring below still runs.
        EXPECT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        // Objects released with deleteLater are destroyed now, while the test's temporary folder
        // is still set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetTempBaseDir(QString());
        TWorkerData *o = GetAppOption()->Worker();
        o->ImportImageMethod = std::get<0>(FOld);
        o->IsImportImageComIsOriginSize = std::get<1>(FOld);
        o->IsImportImageComIsCompress = std::get<2>(FOld);
        MainWindowFixture::TearDown();
    }
    std::unique_ptr<zvtest::TLocalService> Service;
    // Deleted with the fixture object, after TearDown has already stopped using it as the
    // temporary base.
    QTemporaryDir Temp;

private:
    std::tuple<int, bool, bool> FOld;
};

TEST_F(MainImportImageTest, TheInsertPictureCommandImportsAWebPictureIntoTheImage)
{
    const QString file = MakeProject("import-image.zv", {"P"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), Control("A", "Image", 0, 100, 50));
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    QCoreApplication::processEvents();
    TImportImageDialogService dialogService;
    ASSERT_EQ(TZorvServices::Get<IImportImageDialog>(), &dialogService);
    TZorvRootGroup *root = w.PageWorker()->RootGroup();
    auto *image = qobject_cast<TZorvImage *>(root->GetComByID(QStringLiteral("A"), true));
    ASSERT_NE(image, nullptr);
    root->SelNone(false);
    root->AddComToSelItems(image);
    root->SelCurrentItems();
    QCoreApplication::processEvents();
    // Read after the selection is made, so the final comparison counts only what the import adds.
    const int steps = w.PageWorker()->UndoManager()->CurrentPage()->Header();

    const QString url = Service->Api(QStringLiteral("/test/picture?width=64&height=48&format=png"));
    bool shown = false;
    // Queued before the trigger, because the modal dialog holds up that call and the timer has to
    // fire inside its event loop. A failed ASSERT in the lambda leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<TFrm_ImportImage *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = true;
        zvtest::ChooseSource(*d, TFrm_ImportImage::SrcWeb);
        zvtest::TypeAnd(*d, "Edt_Web", url);
        ASSERT_TRUE(zvtest::WebEnded(*d));
        QTest::mouseClick(d->ButtonOK(), Qt::LeftButton);
    });
    w.Action(QStringLiteral("Act_ImageComInsertPicture"))->trigger();
    QCoreApplication::processEvents();
    // Catches a dialog that never appeared, in which case the checks inside the lambda proved
    // nothing.
    ASSERT_TRUE(shown);
    EXPECT_TRUE(image->URL().startsWith(GetAppTempDir())) << image->URL().toStdString();
    EXPECT_TRUE(QFileInfo::exists(image->URL()));
    // The whole import is a single undo step: from position 0 it would move to 1.
    EXPECT_EQ(w.PageWorker()->UndoManager()->CurrentPage()->Header(), steps + 1);
}

} // namespace
