// Components reaching the open page from outside the editor: items of the
// window's lists dragged onto the page, and the clipboard pasted with the
// paste key (image files, a bitmap, text, a component sheet).
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "ClipboardGuard.h"
#include "EnglishMessageTexts.h"

#include <components/UZorvComAvatar.h>
#include <components/UZorvComBase.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskListBox.h>
#include <document/UZorvDocument.h>
#include <document/UZorvIconAssetData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <editor/UUndo.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvDataDirs.h>
#include <kinds/ZvKindsRegistration.h>
#include <shell/UMainPlacing.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using zvtest::MainWindowFixture;
using zvtest::TClipboardGuard;

/** An icon kind that takes library icons, standing in for the icon kind of the kinds library. */
class TFakeIcon : public TZorvIcon
{
public:
    using TZorvIcon::TZorvIcon;
    using TZorvIcon::SetSvgData;
    // A null asset leaves the ID empty, so a test can tell "no asset given" from a real one by
    // comparing IconID with an empty string.
    void SetIconData(const TIconAssetData *AValue) override { IconID = AValue ? AValue->ID() : QString(); }
    void SetSvgData(const TSvgAssetData *AValue) override { SvgFont = AValue ? AValue->FontName() : QString(); }
    QString IconID, SvgFont;
};

// The drag tests share state through the fixture: Open builds the tagged list, DragTo stores the
// item in Dragged, and the list's DragStarter hands that value to the window. Open therefore has
// to run before AddItem or DragTo, because both use List.
class MainPlacingTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The factory is global, so the creator registered before the test is kept here and
        // registered again in TearDown. Without that, later tests in the same process would go on
        // getting TFakeIcon for "Icon".
        FOldIcon = GlobalFactory().CreatorOf(QStringLiteral("Icon"));
        GlobalFactory().RegisterCreator(QStringLiteral("Icon"), [](TZorvGroupBase *g, int z, TZorvComData *d,
                                                                   const QString &t, IPageWorker *c) -> TZorvComponent * {
            return new TFakeIcon(g, z, d, t, c);
        });
        // These three worker options are global and the tests below overwrite them. Their values
        // are taken before a test body runs, so TearDown can write them back whatever the test
        // did.
        const TWorkerData *o = GetAppOption()->Worker();
        FOldSnap = o->IsSnapToGrid;
        FOldGridSize = o->GridSize;
        FOldSamePlace = o->IsPasteComAtSamePlace;
    }
    void TearDown() override
    {
        GetAppOption()->Worker()->IsSnapToGrid = FOldSnap;
        GetAppOption()->Worker()->GridSize = FOldGridSize;
        GetAppOption()->Worker()->IsPasteComAtSamePlace = FOldSamePlace;
        GlobalFactory().RegisterCreator(QStringLiteral("Icon"), FOldIcon);
        // These are copies the page made in the program's temporary folder, recorded by
        // TrackImages. A file that is already gone does no harm, since QFile::remove just returns
        // false.
        for (const QString &f : FMadeFiles)
            QFile::remove(f);
        MainWindowFixture::TearDown();
    }

    /** The window with a project of one web page open; a list of the program's own
     *  (tagged for dragging) in its left panel. */
    TZorvPageWorker *Open(const std::function<void(TZorvDocument *)> &AShape = {})
    {
        // AShape goes to MakeProject and lets a test add controls to the document before the
        // window opens the file. The default is an empty function, which leaves the one page
        // "Home" as MakeProject builds it.
        const QString file = MakeProject(QStringLiteral("place.zv"), {"Home"}, AShape);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        // The panel is the parent, so Qt deletes the list with it and the fixture must not delete
        // List itself.
        List = new TVaskListBox(w.Rect_LeftPanel);
        // The page accepts a drop only from a list with this tag. The test of refused drops
        // empties the property to get a list whose items still start a drag but are not placed.
        List->setProperty("TagString", QString::fromLatin1(AutoDragTag));
        List->setGeometry(0, 0, 200, 200);
        // The callback ignores its item argument and passes Dragged, so DragTo has to fill Dragged
        // before it sends the mouse press and the move that starts the drag.
        List->DragStarter = [this](QListWidgetItem *, const QImage &AThumb, QPoint) {
            Window->FMBeginDragDrop(Dragged, AThumb);
        };
        List->show();
        // Qt gives keyboard focus only to widgets of the active window, and the paste key and the
        // single-letter key both depend on that focus.
        QApplication::setActiveWindow(&w);
        return w.PageWorker();
    }

    QListWidgetItem *AddItem(TLibItemKind AKind, const QString &AValue)
    {
        // Constructing the item with List as its parent inserts it at once, and the list then owns
        // it. The value doubles as the visible text, while SetLibItem attaches the kind and value
        // that the drop needs.
        auto *item = new QListWidgetItem(AValue, List);
        SetLibItem(item, AKind, AValue);
        return item;
    }

    /** Presses on the item, drags it past the start distance and releases over the
     *  editor's viewport at the point given in the active group's coordinates. */
    void DragTo(QListWidgetItem *AItem, QPointF AGroupPoint, bool AOutside = false)
    {
        TZorvPageWorker *w = Window->PageWorker();
        // The raw pointer is wrapped as void*, so the item must stay in the list until the release
        // has been handled.
        Dragged = QVariant::fromValue(static_cast<void *>(AItem));
        QWidget *lv = List->viewport();
        const QPoint p = List->visualItemRect(AItem).center();
        QTest::mousePress(lv, Qt::LeftButton, {}, p);
        // The event is built by hand because a move during a drag has to carry the held button:
        // the changed button is none, the held buttons are the left one. The 10 pixel step to the
        // right is what begins the drag.
        QMouseEvent start(QEvent::MouseMove, QPointF(p + QPoint(10, 0)), lv->mapToGlobal(QPointF(p + QPoint(10, 0))),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lv, &start);
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // caller's own count checks still run afterwards.
        ASSERT_TRUE(Window->IsDragDrop());
        QWidget *vp = w->viewport();
        // The point goes from group to scene to viewport coordinates, and mapFromScene rounds to
        // whole pixels. Tests can therefore give positions in the group's own coordinates, however
        // the view is scrolled.
        QPoint at = w->mapFromScene(w->ActiveGroup()->mapToScene(AGroupPoint));
        QWidget *receiver = vp;
        // For a drop outside, the same events go to the toolbar at its own point (5, 5). The group
        // point the caller gave is then not used.
        if (AOutside) {
            receiver = Window->Rect_Toolbar;
            at = QPoint(5, 5);
        }
        // Two moves are sent, the first 3 pixels up and left of the target and the second on it,
        // so the window has already seen the pointer at the exact point when the release arrives.
        for (QPoint step : {at - QPoint(3, 3), at}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(step), receiver->mapToGlobal(QPointF(step)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(receiver, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), receiver->mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &release);
        // The drag has to end on release even when nothing is placed. A drag left open by a
        // refused drop would spoil the next DragTo of the same test.
        EXPECT_FALSE(Window->IsDragDrop());
    }

    QString MakePicture(const QString &AName, QSize ASize, const char *AFormat = "PNG")
    {
        // The picture lies in the test's own folder, so its path differs from that of the copy the
        // page makes. The format is given explicitly and does not depend on the file's suffix.
        const QString path = Dir.filePath(AName);
        QImage image(ASize, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, AFormat));
        return path;
    }

    void PressPasteKey()
    {
        TZorvPageWorker *w = Window->PageWorker();
        w->setFocus();
        QCoreApplication::processEvents(); // the window offers paste after the clipboard changed
        QTest::keyClick(w->viewport(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    /** Remembers the pictures the page copied into the temporary folder, to remove them. */
    void TrackImages(const QList<TZorvComponent *> &AComs)
    {
        // Components that are not images are passed over, so a mixed list may be given. Call this
        // before checks that can end the test, or the copies stay on disk.
        for (TZorvComponent *c : AComs)
            if (auto *img = qobject_cast<TZorvImage *>(c))
                FMadeFiles << img->URL();
    }

    TVaskListBox *List = nullptr;
    QVariant Dragged;
    TClipboardGuard Clip;
    TEnglishMessageTexts English;

private:
    TZorvComCreator FOldIcon;
    bool FOldSnap = false, FOldSamePlace = false;
    int FOldGridSize = 10;
    QStringList FMadeFiles;
};

// Snapping goes down to the grid line, not to the nearest one: with a grid of 10, x = 37 becomes
// 30, where rounding to the nearest would give 40, and y = 44 becomes 40.
TEST_F(MainPlacingTest, ACatalogueItemDroppedOnTheGridLandsSnappedAsOneUndoStepAndSelected)
{
    TZorvPageWorker *w = Open();
    ASSERT_NE(w, nullptr);
    GetAppOption()->Worker()->IsSnapToGrid = true;
    GetAppOption()->Worker()->GridSize = 10;
    TZorvGroup *root = w->RootGroup();
    const int before = root->GetComCount();
    DragTo(AddItem(TLibItemKind::Catalogue, QStringLiteral("Button")), QPointF(37, 44));
    ASSERT_EQ(root->GetComCount(), before + 1);
    TZorvComponent *made = root->Items().last();
    EXPECT_EQ(made->TypeID(), QStringLiteral("Button"));
    EXPECT_EQ(made->pos(), QPointF(30, 40));
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{made});
    // One step takes it away again.
    w->UndoManager()->Undo();
    EXPECT_EQ(root->GetComCount(), before);
}

// One item serves all four drops, and the last one succeeds. That shows the earlier refusals came
// from the place, the tag or the lock and not from a bad item.
TEST_F(MainPlacingTest, DropsOnALockedPageOutsideTheAreaOrOfAForeignListDoNothing)
{
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    const int before = root->GetComCount();
    QListWidgetItem *button = AddItem(TLibItemKind::Catalogue, QStringLiteral("Button"));
    DragTo(button, QPointF(50, 50), true);
    EXPECT_EQ(root->GetComCount(), before) << "outside the work area";
    List->setProperty("TagString", QString());
    DragTo(button, QPointF(50, 50));
    EXPECT_EQ(root->GetComCount(), before) << "a list the page does not take from";
    List->setProperty("TagString", QString::fromLatin1(AutoDragTag));
    Window->WorkContainer()->SetPageLockState(true, false);
    DragTo(button, QPointF(50, 50));
    EXPECT_EQ(root->GetComCount(), before) << "locked page";
    Window->WorkContainer()->SetPageLockState(false, false);
    DragTo(button, QPointF(50, 50));
    EXPECT_EQ(root->GetComCount(), before + 1);
}

TEST_F(MainPlacingTest, AnIconDroppedFromAListTakesItsAsset)
{
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    struct Case { bool Svg; };
    // Both rounds fill in the ID and the font name, so only IsSvg decides which setter is called.
    // With false the icon gets "home" and no font, with true it gets "glyphs" and no ID.
    for (const Case c : {Case{false}, Case{true}}) {
        auto *item = new QListWidgetItem(QStringLiteral("icon"), List);
        TLibIconAsset asset;
        asset.IsSvg = c.Svg;
        asset.ID = QStringLiteral("home");
        asset.FontName = QStringLiteral("glyphs");
        asset.FontCode = 0xE90A;
        SetLibIconItem(item, asset);
        DragTo(item, QPointF(60, 70));
        // TFakeIcon has no Q_OBJECT macro, so qobject_cast cannot be used for it. In the second
        // round the new icon lies on the first at the same point, and the last item is the newer
        // one.
        auto *icon = dynamic_cast<TFakeIcon *>(root->Items().last());
        ASSERT_NE(icon, nullptr) << c.Svg;
        EXPECT_EQ(icon->pos(), QPointF(60, 70));
        EXPECT_EQ(icon->IconID, c.Svg ? QString() : QStringLiteral("home"));
        EXPECT_EQ(icon->SvgFont, c.Svg ? QStringLiteral("glyphs") : QString());
        EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{icon});
    }
}

TEST_F(MainPlacingTest, AMasterDroppedOnATeamPageThisUserHasNotLockedIsNotPlaced)
{
    using pagexml::Control;
    TZorvPageWorker *w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, Control("A", "Image", 0, 200, 300));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvGroup *root = w->RootGroup();
    root->AddComToSelItems(root->GetComByID(QStringLiteral("A"), false));
    TZorvMaster *first = MasterSelection(*w, false);
    ASSERT_NE(first, nullptr);
    // The item carries the ID of a master made from the selected image, so the drop refers to a
    // master this project really has. The count is taken after that step, because making the
    // master can itself change the page's items.
    QListWidgetItem *item = AddItem(TLibItemKind::Master, first->MasterID());
    const qsizetype before = root->Items().size();
    CurrentProjectType = ptTeamProject;
    // This is the condition under test: in a team project the page is not locked by this user. The
    // same item is then dropped after switching to a personal project, which shows that only the
    // project type stood in the way.
    ASSERT_FALSE(w->CurrentPage()->IsLockedEditor());
    DragTo(item, QPointF(100, 100));
    EXPECT_EQ(root->Items().size(), before);
    CurrentProjectType = ptPersonalProject;
    DragTo(item, QPointF(100, 100));
    ASSERT_EQ(root->Items().size(), before + 1);
    auto *placed = qobject_cast<TZorvMaster *>(root->Items().last());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->pos(), QPointF(100, 100));
}

TEST_F(MainPlacingTest, SevenPngFilesPasteFiveCascadingWithTheHintAndATextFileIsSkipped)
{
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    QList<QUrl> urls;
    for (int i = 0; i < 7; ++i) {
        // Each picture has its own width, 40 to 46, so a pasted image can be traced back to its
        // file. The text file goes in after p1, which makes the order p0, p1, notes, p2 to p6.
        urls << QUrl::fromLocalFile(MakePicture(QStringLiteral("p%1.png").arg(i), QSize(40 + i, 30)));
        if (i == 1) {
            const QString text = Dir.filePath(QStringLiteral("notes.png"));
            QFile f(text);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("just words");
            f.close();
            urls << QUrl::fromLocalFile(text);
        }
    }
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    // The pop-up menu's paste puts them at its point.
    const int before = root->GetComCount();
    Window->Placing().PasteAt(QPointF(100, 50));
    const QList<TZorvComponent *> items = root->Items();
    ASSERT_EQ(items.size(), before + 5);
    QList<TZorvComponent *> images = items.mid(before);
    TrackImages(images);
    // The limit counts pictures and not clipboard entries, so p0 to p4 arrive although notes.png
    // stands third. For i = 2 the image is p2, taken from urls[3], with width 42 and position
    // (124, 74).
    for (int i = 0; i < 5; ++i) {
        auto *img = qobject_cast<TZorvImage *>(images[i]);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->pos(), QPointF(100 + 12 * i, 50 + 12 * i)) << i;
        EXPECT_EQ(img->Width(), 40 + i) << i;
        EXPECT_NE(img->URL(), urls[i < 2 ? i : i + 1].toLocalFile()) << "the page keeps its own copy";
        EXPECT_TRUE(img->URL().startsWith(GetAppTempDir()));
    }
    EXPECT_EQ(root->SelItems().size(), 5);
    // The text named as a picture is left out and said, with the limit, in a box that stays.
    EXPECT_EQ(Boxes.Texts, QStringList(QStringLiteral("\"notes.png\" is not a picture the program can use: pictures are "
                                                      "PNG, JPEG, BMP, GIF or SVG.\nPaste no more than 5 images once.")))
        << Boxes.Texts.join('|').toStdString();
    // One step takes all five away.
    w->UndoManager()->Undo();
    EXPECT_EQ(root->GetComCount(), before);
}

TEST_F(MainPlacingTest, TextIsCutAtItsLimitAndASheetWinsOverText)
{
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    const int before = root->GetComCount();
    auto *mime = new QMimeData;
    // 6000 characters are put in and 5120 are kept, so the text is shortened and not refused as a
    // whole.
    mime->setText(QString(6000, QLatin1Char('x')));
    QApplication::clipboard()->setMimeData(mime);
    PressPasteKey();
    ASSERT_EQ(root->GetComCount(), before + 1);
    TZorvComponent *text = root->Items().last();
    EXPECT_EQ(text->TypeID(), QStringLiteral("TextArea"));
    EXPECT_EQ(text->property("MultilineText").toString().size(), 5120);
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{text});

    // A copied component: the clipboard holds its sheet as text; the paste gives the component.
    TZorvComponent *image = root->CreateNewCom(QStringLiteral("Image"), QPointF(300, 200), false, QString());
    ASSERT_NE(image, nullptr);
    root->SelNone(false);
    root->SelOneItem(image);
    Window->Action(QStringLiteral("Act_CopyCom"))->trigger();
    // The copied sheet also reaches the clipboard as text, so a paste that looked at text first
    // would make a TextArea. The Image type checked below shows that the sheet is recognised
    // before that.
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasText());
    const int copied = root->GetComCount();
    PressPasteKey();
    ASSERT_EQ(root->GetComCount(), copied + 1);
    EXPECT_EQ(root->Items().last()->TypeID(), QStringLiteral("Image"));
}

// The option is switched on before the copy and the paste. The new component then gets the
// original's own position, (130, 170), and lies exactly over it.
TEST_F(MainPlacingTest, WithSamePlaceOnTheKeyPastesAtTheCopiedPlace)
{
    using pagexml::Control;
    TZorvPageWorker *w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, Control("A", "Image", 0, 130, 170));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    GetAppOption()->Worker()->IsPasteComAtSamePlace = true;
    TZorvGroup *root = w->RootGroup();
    root->SelOneItem(root->GetComByID(QStringLiteral("A"), false));
    Window->Action(QStringLiteral("Act_CopyCom"))->trigger();
    const int before = root->GetComCount();
    PressPasteKey();
    ASSERT_EQ(root->GetComCount(), before + 1);
    EXPECT_EQ(root->Items().last()->pos(), QPointF(130, 170));
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{root->Items().last()});
}

// The width sets the scale: 1200 / 2400 = 0.5, so the height becomes 1000 * 0.5 = 500, which fits
// within 800. The paste point is not moved to make room, so the image reaches x = 1210, past the
// page's right edge.
TEST_F(MainPlacingTest, ALargeBitmapShrinksToThePageKeepingItsProportions)
{
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    const QSizeF page = w->GetContentSize(); // 1200 x 800
    QImage big(2400, 1000, QImage::Format_ARGB32);
    big.fill(Qt::darkMagenta);
    QApplication::clipboard()->setImage(big);
    const int before = root->GetComCount();
    Window->Placing().PasteAt(QPointF(10, 10));
    ASSERT_EQ(root->GetComCount(), before + 1);
    auto *img = qobject_cast<TZorvImage *>(root->Items().last());
    ASSERT_NE(img, nullptr);
    TrackImages({img});
    EXPECT_EQ(img->Width(), page.width());
    EXPECT_EQ(img->Height(), 500);
    EXPECT_EQ(img->pos(), QPointF(10, 10));
}

TEST_F(MainPlacingTest, TheSelectionIsSavedAsAPictureOfItsSize)
{
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    TZorvComponent *a = root->CreateNewCom(QStringLiteral("Button"), QPointF(20, 30), false, QString());
    TZorvComponent *b = root->CreateNewCom(QStringLiteral("Button"), QPointF(200, 130), false, QString());
    ASSERT_TRUE(a && b);
    root->SelNone(false);
    root->AddComToSelItems(a);
    root->AddComToSelItems(b);
    root->SelCurrentItems();
    const QString file = Dir.filePath(QStringLiteral("selection.png"));
    // One answer is queued for the save dialog. The first run uses it up, so the second run finds
    // none and counts as cancelled.
    Dialogs.SaveAnswers << file;
    Window->Action(QStringLiteral("Act_SaveAsComsToImage"))->trigger();
    QImage saved(file);
    ASSERT_FALSE(saved.isNull());
    // The expected size is that of the rectangle round both buttons. It may be fractional while a
    // picture has whole pixels, hence the tolerance of 1.
    const QRectF r = root->GetAvailableComsRect({a, b});
    EXPECT_NEAR(saved.width(), r.width(), 1);
    EXPECT_NEAR(saved.height(), r.height(), 1);
    // Cancelled: nothing written.
    QFile::remove(file);
    Window->Action(QStringLiteral("Act_SaveAsComsToImage"))->trigger();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MainPlacingTest, TheLetterBOverTheCanvasPlacesAButtonAsOneUndoStep)
{
    ZvRegisterKinds();
    TZorvPageWorker *w = Open();
    TZorvGroup *root = w->RootGroup();
    GetAppOption()->IsUseSingleLetterShortcut = true;
    const int before = root->GetComCount();
    w->setFocus();
    // The pointer is put over the canvas before the key is sent, as the shortcut is meant for a
    // pointer that rests there. The events processed after the key let the placing finish before
    // the count is read.
    QTest::mouseMove(w->viewport(), QPoint(200, 150));
    QTest::keyClick(w, 'b');
    QCoreApplication::processEvents();
    ASSERT_EQ(root->GetComCount(), before + 1);
    TZorvComponent *button = root->Items().last();
    EXPECT_EQ(button->TypeID(), QStringLiteral("Button"));
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{button});
    w->UndoManager()->Undo();
    EXPECT_EQ(root->GetComCount(), before);
}

} // namespace
