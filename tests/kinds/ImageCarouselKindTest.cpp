/*
 * Tests the image carousel from the editor to preview: stored values, the image dialog with its
 * background picture copies, undo, auto-play, and the indicators, arrows and swipes. Source
 * pictures are generated in one temporary folder and the program's copies go to another, so the
 * copies can be counted on their own. In preview the tests work with the carousel shown there,
 * fetched anew after EnterPreview, and auto-play runs on a queue that the test empties by hand. A
 * switch between images stays open until doAfterInteractionFinish is called, so the tests call it
 * themselves before the next step.
 */
#include "GoldenPictures.h"
#include "EnglishMessageTexts.h"
#include "KindsPreview.h"
#include "ZvLocalService.h"

#include <controls/VaskControls.h>
#include <editor/UComAssistToolbar.h>
#include <editor/UUndo.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvPictureWrites.h>
#include <kinds/FormMultiImgSelect.h>
#include <kinds/UZorvComImageCarousel.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

// The image carousel: pictures chosen in the image dialog (one undo step), the
// stored values, auto-play on a hand-driven clock, and the indicators, arrows
// and swipes the user works with in preview.
class ImageCarouselKind : public KindsPreviewFixture
{
protected:
    void SetUp() override
    {
        KindsPreviewFixture::SetUp();
        SetTempBaseDir(Temp.path());
    }
    void TearDown() override
    {
        // The copies are written before their folder goes.
        EXPECT_TRUE(zvpictures::WaitForAllPictureFiles());
        // The base folder is reset while Temp still exists. Temp is deleted only afterwards, when
        // the fixture's members are destroyed.
        SetTempBaseDir(QString());
        KindsPreviewFixture::TearDown();
    }
    // Stands in for a timer: calls are stored with their delay and run when the test says so,
    // which makes the intervals exact and the test independent of real time.
    struct TQueue
    {
        // Sorted by delay, with equal delays in the order they were added. The key is the delay as
        // it was asked for, not a moment in time, so a Run that comes too early does not count
        // towards the next one.
        std::multimap<int, std::function<void()>> Calls;
        TZorvImageCarousel::TScheduler Scheduler()
        {
            // The scheduler keeps a pointer to this queue, so the queue must stay alive while a
            // carousel can still schedule through it.
            return [this](int AMs, std::function<void()> AProc) { Calls.emplace(AMs, std::move(AProc)); };
        }
        /** Runs every call due within AMs; returns how many ran. */
        int Run(int AMs)
        {
            int n = 0;
            while (!Calls.empty() && Calls.begin()->first <= AMs) {
                // The call is moved out and erased before it runs, because it may schedule another
                // and so change the map. A new call due within AMs still runs in the same loop, so
                // one that always schedules itself again would never end.
                auto proc = std::move(Calls.begin()->second);
                Calls.erase(Calls.begin());
                proc();
                ++n;
            }
            return n;
        }
    };
    QString Picture(const QString &AName, QColor AColour, QSize ASize = QSize(80, 40))
    {
        const QString path = Files.filePath(AName);
        QImage img(ASize, QImage::Format_ARGB32);
        img.fill(AColour);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // The names depend only on the index, so a second call writes the same files again. The
    // colours repeat after five pictures.
    QStringList Pictures(int ACount)
    {
        static const QColor colours[] = {QColor(74, 111, 165), QColor(214, 120, 65), QColor(90, 170, 90),
                                         QColor(160, 80, 160), QColor(60, 160, 170)};
        QStringList out;
        for (int i = 0; i < ACount; ++i)
            out << Picture(QStringLiteral("pic%1.png").arg(i), colours[i % 5]);
        return out;
    }
    TZorvImageCarousel *NewCarousel(int AImages)
    {
        auto *c = qobject_cast<TZorvImageCarousel *>(New(QStringLiteral("ImageCarousel"), QPointF(40, 40)));
        if (c && AImages > 0) {
            c->SetImages(Pictures(AImages));
            // Forgets the steps of creating the carousel and filling it, so that a test's undo
            // cannot reach back into its preparation.
            Worker->UndoManager()->Clear();
        }
        return c;
    }
    // Preview shows a carousel of its own, so a pointer taken in the editor must not be used
    // there. This finds the first one in the current root group, or null.
    TZorvImageCarousel *Shown() const
    {
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            if (auto *s = qobject_cast<TZorvImageCarousel *>(c))
                return s;
        return nullptr;
    }
    /** While the next modal dialog runs, AProc works it (files chosen by a stand-in for the file dialog). */
    static void WhenDialogShows(std::function<void(TForm_MultiImgSelected *)> AProc)
    {
        // Must be called before the action that opens the dialog. That action blocks in the
        // dialog's own event loop, and the zero timer fires inside it.
        QTimer::singleShot(0, [AProc] {
            auto *dlg = qobject_cast<TForm_MultiImgSelected *>(QApplication::activeModalWidget());
            // A failed assertion here leaves only this lambda, not the test. That is why tests
            // also keep a flag telling whether the dialog was really worked.
            ASSERT_TRUE(dlg);
            AProc(dlg);
        });
    }
    QPoint ViewPoint(TZorvComponent *ACom, QPointF ALocal) const
    {
        return Worker->mapFromScene(ACom->mapToScene(ALocal));
    }
    QTemporaryDir Temp;
    // Holds the source pictures, apart from Temp, so that a listing of the program's copies does
    // not include them.
    QTemporaryDir Files;
};

// A new carousel and a stored one without a fit mode differ: the new one covers, the stored one
// stretches. The cases below also show that a missing element and an unknown name lead to
// different values.
TEST_F(ImageCarouselKind, StoredValuesAndTheirDefaults)
{
    TZorvImageCarousel *fresh = NewCarousel(0);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(QSizeF(fresh->Width(), fresh->Height()), QSizeF(400, 100));
    EXPECT_EQ(fresh->FitMode(), fmAutoFit) << "a new carousel covers";
    EXPECT_TRUE(fresh->IsAutoPlay());
    EXPECT_TRUE(fresh->IsShowIndicator());
    EXPECT_EQ(fresh->AniType(), spaNone);
    EXPECT_FALSE(fresh->IsSupportSetAsSource()) << "a source only with a picture";
    EXPECT_TRUE(fresh->IsSupportSetAsTarget());
    // An unknown fmZoom gives fmAutoFit, but an empty fitMode element gives fmStretchFit like a
    // missing one. Unknown indicator names give the rectangle and the top. The interval is kept
    // between 1000 and 100000, so 10 becomes 1000 and 500000 becomes 100000. The colour 4282022869
    // is 0xFF3A7BD5 in decimal.
    const struct
    {
        const char *Elements;
        TImageCarouselFitMode Fit;
        TZorvImageSlider::TImageSliderIndicatorType Type;
        TZorvImageSlider::TImageSliderIndicatorDirection Direction;
        float Interval;
        quint32 Colour;
        bool AutoPlay, ShowIndicator;
    } cases[] = {
        {"", fmStretchFit, TZorvImageSlider::SiCircle, TZorvImageSlider::sidBottom, 3000, 0xFFFFFFFF, true, true},
        {"<fitMode>fmAutoFit</fitMode><indicatorType>SiNumber</indicatorType><indicatorDirection>sidLeft"
         "</indicatorDirection><playInterval>4500</playInterval><indicatorColor>4282022869</indicatorColor>"
         "<isAutoPlay>False</isAutoPlay><isShowIndicator>False</isShowIndicator>",
         fmAutoFit, TZorvImageSlider::SiNumber, TZorvImageSlider::sidLeft, 4500, 0xFF3A7BD5, false, false},
        {"<fitMode>fmZoom</fitMode><indicatorType>SiStar</indicatorType><indicatorDirection>sidMiddle"
         "</indicatorDirection><playInterval>500000</playInterval>",
         fmAutoFit, TZorvImageSlider::SiRectangle, TZorvImageSlider::sidTop, 100000, 0xFFFFFFFF, true, true},
        {"<fitMode></fitMode><playInterval>10</playInterval>", fmStretchFit, TZorvImageSlider::SiCircle,
         TZorvImageSlider::sidBottom, 1000, 0xFFFFFFFF, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Elements);
        LoadWith(QStringLiteral("<control controlID=\"c\" controlTypeID=\"ImageCarousel\" x=\"0\" y=\"0\" w=\"300\" "
                                "h=\"100\"><controlProperties>%1</controlProperties></control>")
                     .arg(QString::fromLatin1(c.Elements)));
        auto *s = qobject_cast<TZorvImageCarousel *>(Com(QStringLiteral("c")));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->FitMode(), c.Fit);
        EXPECT_EQ(s->IndicatorType(), c.Type);
        EXPECT_EQ(s->IndicatorDirection(), c.Direction);
        EXPECT_EQ(s->PlayIntervalValue(), c.Interval);
        EXPECT_EQ(s->IndicatorColor(), c.Colour);
        EXPECT_EQ(s->IsAutoPlay(), c.AutoPlay);
        EXPECT_EQ(s->IsShowIndicator(), c.ShowIndicator);
    }
}

TEST_F(ImageCarouselKind, HandMadePageSavesBackByteForByte)
{
    const QString stored =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/image_carousel_kind.xml"))).remove(u'\n');
    ASSERT_FALSE(stored.isEmpty());
    LoadWith(stored);
    auto *c = qobject_cast<TZorvImageCarousel *>(Com(QStringLiteral("carousel")));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Images().size(), 2);
    EXPECT_EQ(c->SelectedIndex(), 1);
    EXPECT_EQ(c->Images()[0]->URL(), QStringLiteral("/pics/first slide.png")) << "a missing picture keeps its path";
    EXPECT_EQ(c->Images()[1]->FitMode(), fmStretchFit) << "the images take the carousel's fit mode";
    // Of the two images only the selected one, index 1, is shown.
    EXPECT_FALSE(c->Images()[0]->IsShow());
    EXPECT_TRUE(c->Images()[1]->IsShow());
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
}

TEST_F(ImageCarouselKind, TheDialogOpenedByADoubleClickSetsThePicturesInOneStep)
{
    TZorvImageCarousel *c = NewCarousel(0);
    ASSERT_TRUE(c);
    const QString id = c->ID();
    Worker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    const QString empty = Saved();
    const QStringList files = Pictures(3);
    // The middle of the 400 by 100 carousel.
    const QPoint at = ViewPoint(c, QPointF(200, 50));
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{c});
    bool ran = false;
    // The lambda runs while the double click below is still being handled, so the locals it
    // captures by reference are alive.
    WhenDialogShows([&](TForm_MultiImgSelected *ADialog) {
        ran = true;
        EXPECT_EQ(ADialog->Count(), 0);
        // Replaces the file dialog, which would otherwise open when the add tile is clicked and
        // wait for a user.
        ADialog->OnBrowseFiles = [&](QWidget *) { return files; };
        QTest::mouseClick(ADialog->AddTile(), Qt::LeftButton, {}, ADialog->AddTile()->rect().center());
        EXPECT_EQ(ADialog->Count(), 3);
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton, {}, ADialog->ButtonOK()->rect().center());
    });
    QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(ran);
    // The carousel is looked up by its ID after the edit, and again after undo and redo, so the
    // test does not depend on the old object having survived.
    c = qobject_cast<TZorvImageCarousel *>(Com(id));
    ASSERT_EQ(c->Images().size(), 3);
    EXPECT_EQ(c->SelectedIndex(), 2) << "the dialog's checked picture is shown";
    EXPECT_TRUE(c->IsSupportSetAsSource());
    for (int i = 0; i < 3; ++i) {
        TZorvImageBackground *image = c->Images()[i];
        EXPECT_TRUE(image->URL().startsWith(GetAppTempDir())) << "a copy is kept";
        EXPECT_TRUE(image->HasBitmap());
        EXPECT_EQ(image->Caption(), QStringLiteral("pic%1").arg(i));
        EXPECT_EQ(QRectF(image->X(), image->Y(), image->Width(), image->Height()), QRectF(0, 0, 400, 100));
        EXPECT_EQ(image->IsShow(), i == 2);
    }
    // The copies are written in the background: each is the picture shown, at the page's size at most.
    ASSERT_TRUE(zvpictures::WaitForAllPictureFiles());
    for (TZorvImageBackground *image : c->Images()) {
        const QImage copy(image->URL());
        ASSERT_FALSE(copy.isNull()) << image->URL().toStdString();
        EXPECT_LE(copy.width(), Worker->RootGroup()->Width());
        EXPECT_LE(copy.height(), Worker->RootGroup()->Height());
    }
    const QString three = Saved();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Comparable(Saved()), Comparable(empty)) << "the whole edit is one step";
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Comparable(Saved()), Comparable(three));

    // Fewer pictures delete from the end; Cancel changes nothing.
    c = qobject_cast<TZorvImageCarousel *>(Com(id));
    // The path is copied as text, because the image objects may change once the dialog is
    // accepted.
    const QStringList kept{c->Images()[0]->URL()};
    WhenDialogShows([](TForm_MultiImgSelected *ADialog) {
        QTest::keyClick(ADialog, Qt::Key_Escape);
    });
    // Opens the same dialog as the double click, this time through the carousel's asMultiImage
    // value.
    c->SetValue(asMultiImage, QVariant());
    EXPECT_EQ(Comparable(Saved()), Comparable(three));
    WhenDialogShows([](TForm_MultiImgSelected *ADialog) {
        // The later tile is deleted first, so that index 1 still means the second picture
        // afterwards.
        ADialog->DeleteImageTile(ADialog->Tiles()[2]);
        ADialog->DeleteImageTile(ADialog->Tiles()[1]);
        ADialog->accept();
    });
    c->SetValue(asMultiImage, QVariant());
    ASSERT_EQ(c->Images().size(), 1);
    EXPECT_EQ(c->Images()[0]->URL(), kept[0]);
    // The picture at index 2 is gone, so the selection has to move to one that exists.
    EXPECT_EQ(c->SelectedIndex(), 0);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Comparable(Saved()), Comparable(three)) << "the surplus images come back in one step";
    Worker->hide();
}

// A picture's copy is started as soon as the dialog takes it; the import uses
// it, and copies of pictures deleted in the dialog or of a cancelled dialog are
// dropped without a file left behind.
TEST_F(ImageCarouselKind, CopiesStartWhilePicturesArePickedAndThoseNotKeptAreDropped)
{
    TZorvImageCarousel *c = NewCarousel(0);
    ASSERT_TRUE(c);
    const QString id = c->ID();
    // Lists the folder anew at each call, so the results can be compared before and after an
    // action.
    const auto copiesOnDisk = [] {
        return QDir(GetAppTempDir()).entryList({QStringLiteral("*.png")}, QDir::Files);
    };
    {
        // Held: a copy is written only when waited for, so what was dropped was never written.
        zvpictures::THoldPictureWrites hold;
        // The dialog is created but not run, so its steps can be made directly and the pending
        // writes counted between them.
        const std::unique_ptr<TForm_MultiImgSelected> dialog = c->MakeImagesDialog(nullptr);
        dialog->AddFiles(Pictures(3));
        EXPECT_EQ(zvpictures::PendingPictureFiles(), 3) << "each copy starts as its picture is taken";
        dialog->DeleteImageTile(dialog->Tiles()[1]);
        c->SetImages(dialog->ImgList());
        EXPECT_EQ(zvpictures::PendingPictureFiles(), 2) << "the deleted picture's copy is dropped";
        ASSERT_EQ(c->Images().size(), 2);
        ASSERT_TRUE(zvpictures::WaitForAllPictureFiles());
        QStringList urls;
        for (TZorvImageBackground *image : c->Images())
            urls << QFileInfo(image->URL()).fileName();
        QStringList onDisk = copiesOnDisk();
        // Both lists are sorted because the folder's order need not be that of the carousel.
        urls.sort();
        onDisk.sort();
        EXPECT_EQ(onDisk, urls) << "the copies the carousel shows, and no other";
    }
    // A cancelled dialog leaves nothing: through the user's path, a double click and Escape.
    const QStringList before = copiesOnDisk();
    Worker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    const QPoint at = ViewPoint(c, QPointF(200, 50));
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, at);
    bool ran = false;
    WhenDialogShows([&](TForm_MultiImgSelected *ADialog) {
        ran = true;
        // Gives the last two of four pictures. With the two the carousel already has, the dialog
        // then shows four.
        ADialog->OnBrowseFiles = [&](QWidget *) { return Pictures(4).mid(2); };
        QTest::mouseClick(ADialog->AddTile(), Qt::LeftButton, {}, ADialog->AddTile()->rect().center());
        EXPECT_EQ(ADialog->Count(), 4);
        QTest::keyClick(ADialog, Qt::Key_Escape);
    });
    QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(ran);
    // Escape has to drop the two copies begun by the dialog. One still pending would be written
    // later, after the folder had been checked.
    EXPECT_EQ(zvpictures::PendingPictureFiles(), 0);
    EXPECT_EQ(copiesOnDisk(), before);
    EXPECT_EQ(qobject_cast<TZorvImageCarousel *>(Com(id))->Images().size(), 2);
    Worker->hide();
}

TEST_F(ImageCarouselKind, OneImageNeverPlaysAndTheFirstSwitchComesOneIntervalAfterPreviewStarts)
{
    for (const int count : {1, 3}) {
        SCOPED_TRACE(count);
        LoadWith(QString());
        TZorvImageCarousel *c = NewCarousel(count);
        ASSERT_TRUE(c);
        c->SetPlayIntervalValue(2000);
        TRecordingRunTime runTime;
        TQueue queue;
        EnterPreview();
        c = Shown();
        ASSERT_TRUE(c);
        // The preview's own carousel takes the hand-driven clock before it plays.
        c->SetScheduler(queue.Scheduler());
        // Hiding and showing the carousel starts play anew, this time through the queue. That is
        // why exactly one call is expected in it below.
        c->SetIsShow(false);
        EXPECT_FALSE(c->IsTimerEnabled()) << "a hidden carousel does not play";
        c->SetIsShow(true);
        if (count == 1) {
            EXPECT_FALSE(c->IsTimerEnabled());
            EXPECT_TRUE(queue.Calls.empty());
            // A swipe on one image switches nothing.
            const QPoint from = ViewPoint(c, QPointF(300, 50)), to = ViewPoint(c, QPointF(100, 50));
            QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, from);
            QTest::mouseMove(Worker->viewport(), to);
            QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, to);
            EXPECT_EQ(c->SelectedIndex(), 0);
            LeavePreview();
            continue;
        }
        ASSERT_TRUE(c->IsTimerEnabled());
        ASSERT_EQ(queue.Calls.size(), 1u);
        EXPECT_EQ(queue.Calls.begin()->first, 2000);
        // One millisecond short of the interval nothing may run. The call stays in the queue with
        // its delay of 2000, so the next Run finds it.
        EXPECT_EQ(queue.Run(1999), 0);
        EXPECT_EQ(c->SelectedIndex(), 0);
        EXPECT_EQ(queue.Run(2000), 1);
        EXPECT_EQ(c->SelectedIndex(), 1);
        EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atFire")}) << "the switch runs in entry 0";
        EXPECT_FALSE(c->IsTimerEnabled()) << "the interval counts from the end of the switch";
        EXPECT_FALSE(c->CanSkip());
        // Ends the switch by hand. Only then is the new image the one shown, and only then does
        // the next interval begin.
        c->doAfterInteractionFinish(false);
        EXPECT_TRUE(c->IsTimerEnabled());
        EXPECT_TRUE(c->Images()[1]->IsShow());
        EXPECT_FALSE(c->Images()[0]->IsShow());
        // After the last image comes the first.
        queue.Run(2000);
        c->doAfterInteractionFinish(false);
        queue.Run(2000);
        EXPECT_EQ(c->SelectedIndex(), 0);
        LeavePreview();
        EXPECT_TRUE(queue.Calls.empty() || !c);
    }
}

TEST_F(ImageCarouselKind, IndicatorsArrowsAndSwipesThroughTheView)
{
    TZorvImageCarousel *c = NewCarousel(3);
    ASSERT_TRUE(c);
    // Keeps auto-play from changing the selected image between the presses.
    c->SetIsAutoPlay(false);
    TRecordingRunTime runTime;
    EnterPreview();
    c = Shown();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->IndicatorLayer());
    c->IndicatorLayer()->Layout();
    const QList<QRectF> rects = c->IndicatorLayer()->IndicatorRects();
    ASSERT_EQ(rects.size(), 3);
    // 16-pixel indicators, 10 apart, centred along the bottom.
    EXPECT_EQ(rects[0], QRectF((400 - 68) / 2.0, 74, 16, 16));
    // Two steps of 16 + 10 px.
    EXPECT_EQ(rects[2].left() - rects[0].left(), 52);
    const auto finish = [&] { c->doAfterInteractionFinish(false); };
    PressAt(c, rects[2].center());
    EXPECT_EQ(c->SelectedIndex(), 2);
    // A press on an indicator while the switch runs does nothing.
    PressAt(c, rects[0].center());
    EXPECT_EQ(c->SelectedIndex(), 2);
    finish();
    // The next arrow on the last image does nothing; the back arrow goes back.
    PressAt(c, QPointF(390, 50));
    EXPECT_EQ(c->SelectedIndex(), 2);
    PressAt(c, QPointF(10, 50));
    EXPECT_EQ(c->SelectedIndex(), 1);
    finish();
    // Hovering near an edge shows its arrow.
    QTest::mouseMove(Worker->viewport(), ViewPoint(c, QPointF(380, 50)));
    EXPECT_TRUE(c->IndicatorLayer()->ShowNext());
    EXPECT_FALSE(c->IndicatorLayer()->ShowBack());
    // A swipe left goes to the next image, right to the one before; short moves are clicks.
    const auto swipe = [&](qreal AFrom, qreal ATo) {
        Ticks += 1000;
        QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, ViewPoint(c, QPointF(AFrom, 40)));
        QTest::mouseMove(Worker->viewport(), ViewPoint(c, QPointF(ATo, 40)));
        QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, ViewPoint(c, QPointF(ATo, 40)));
    };
    swipe(250, 150);
    EXPECT_EQ(c->SelectedIndex(), 2);
    finish();
    swipe(150, 250);
    EXPECT_EQ(c->SelectedIndex(), 1);
    finish();
    // A move of 30 px, too short for a swipe. The press is also far enough from both edges to miss
    // the arrows.
    swipe(200, 170);
    EXPECT_EQ(c->SelectedIndex(), 1) << "a move of 50 or less is a click";
    LeavePreview();
}

TEST_F(ImageCarouselKind, ClickingThePictureRunsItsOwnInteraction)
{
    TZorvImageCarousel *c = NewCarousel(2);
    ASSERT_TRUE(c);
    c->SetIsAutoPlay(false);
    // Placed outside the carousel, which covers 40 to 440 across and 40 to 140 down, so it cannot
    // take the press.
    TZorvComponent *target = New(QStringLiteral("Button"), QPointF(500, 300));
    ASSERT_TRUE(target);
    // The event belongs to the first image, not to the carousel. The press must therefore reach
    // the image lying inside it.
    AimEvents(c->Images()[0], target, {QStringLiteral("atClick")});
    TRecordingRunTime runTime;
    EnterPreview();
    c = Shown();
    ASSERT_TRUE(c);
    PressAt(c, QPointF(200, 40));
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atClick")});
    LeavePreview();
}

TEST_F(ImageCarouselKind, PicturesAndIndicatorsAsTheyLook)
{
    const QString wide = Picture(QStringLiteral("wide.png"), QColor(74, 111, 165), QSize(300, 100));
    {
        // Paints the outer thirds in other colours, so that a cut at the sides can be told from a
        // picture squeezed to fit.
        QImage img(wide);
        QPainter p(&img);
        p.fillRect(QRect(0, 0, 100, 100), QColor(214, 120, 65));
        p.fillRect(QRect(200, 0, 100, 100), QColor(90, 170, 90));
        p.end();
        ASSERT_TRUE(img.save(wide));
    }
    // Covering cuts the picture equally on both sides; stretching shows it whole.
    TZorvImageCarousel *fit = NewCarousel(0);
    fit->SetSize(QSizeF(100, 100));
    fit->SetImages({wide});
    // The 300 by 100 picture already has the height of the 100 by 100 carousel, so covering keeps
    // its scale and cuts (300 - 100) / 2 = 100 px from each side.
    EXPECT_EQ(fit->Images()[0]->SourceRect(), QRectF(100, 0, 100, 100));
    fit->SetFitMode(fmStretchFit);
    EXPECT_EQ(fit->Images()[0]->SourceRect(), QRectF(0, 0, 300, 100));
    // The selection is cleared before the carousel is deleted, so that it does not still refer to
    // the component.
    Worker->RootGroup()->SelNone(false);
    Worker->RootGroup()->DeleteCom2(fit, false, false, true);

    for (const auto type : {TZorvImageSlider::SiRectangle, TZorvImageSlider::SiCircle, TZorvImageSlider::SiNumber}) {
        LoadWith(QString());
        TZorvImageCarousel *c = NewCarousel(3);
        ASSERT_TRUE(c);
        c->SetSize(QSizeF(240, 100));
        c->SetIsAutoPlay(false);
        c->SetIndicatorType(type);
        TRecordingRunTime runTime;
        EnterPreview();
        c = Shown();
        ASSERT_TRUE(c);
        for (const double scale : {1.0, 2.0}) {
            Worker->SetScaleValue(scale);
            const QImage img = Render(c->sceneBoundingRect().adjusted(-4, -4, 4, 4), scale);
            Worker->SetScaleValue(1);
            // The indicator type goes into the name as its number, so reordering the enum would
            // make the test look for other golden files.
            const QString name = QStringLiteral("image_carousel_%1_%2").arg(int(type)).arg(int(scale * 100));
            // Saved before the comparison, so the picture is there to look at when it does not
            // match.
            zvtest::SaveShot(img, name);
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
        LeavePreview();
    }
    // The empty carousel in the editor invites a double click.
    TEnglishMessageTexts english;
    LoadWith(QString());
    TZorvImageCarousel *empty = NewCarousel(0);
    ASSERT_TRUE(empty);
    empty->SetSize(QSizeF(240, 100));
    Worker->RootGroup()->SelNone(false);
    const QImage editor = Render(empty->sceneBoundingRect().adjusted(-4, -4, 4, 4));
    zvtest::SaveShot(editor, QStringLiteral("image_carousel_empty"));
    EXPECT_TRUE(zvtest::MatchesGolden(editor, QStringLiteral("image_carousel_empty")));
}
