/*
 * Drives the dialog with mouse, wheel and key events and reads back its count, picture list,
 * checked index and messages. A test that starts with pictures sets count, list and index in that
 * order before showing the dialog, and OnBrowseFiles takes the place of choosing files. Short
 * notices are looked up among the application's widgets, while boxes are recorded by the scripted
 * alerts, so both have to be cleared between cases that share a test.
 */
#include "EnglishMessageTexts.h"
#include "ScriptedAlerts.h"
#include "TestSupport.h"

#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <document/UZorvDocument.h>
#include <foundation/UMessageTable.h>
#include <kinds/FormMultiImgSelect.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

// The multi-image dialog: tiles added through the add tile (files chosen by a
// stand-in for the file dialog), the limit of eight, refused files, deleting,
// choosing and reordering tiles with the mouse and keys.
class MultiImageDialog : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Toasts are found across the whole application, so one left over would be counted by the
        // next test.
        for (TToast *t : Toasts())
            delete t;
    }
    // The file format follows from the suffix in the name, and a second call with the same name
    // overwrites the first picture. The checks use EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString Picture(const QString &AName, QSize ASize = QSize(60, 40), QColor AColour = QColor(74, 111, 165))
    {
        const QString path = Dir.filePath(AName);
        QImage img(ASize, QImage::Format_ARGB32);
        img.fill(AColour);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    QString Junk(const QString &AName)
    {
        const QString path = Dir.filePath(AName);
        // The file is closed, and its content written out, when it goes out of scope on return.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
        return path;
    }
    QStringList Pictures(int ACount, const QString &APrefix)
    {
        QStringList out;
        // Files are numbered after the prefix, such as p0.png and p1.png, so sets that must differ
        // need different prefixes. A count of zero gives an empty list.
        for (int i = 0; i < ACount; ++i)
            out << Picture(QStringLiteral("%1%2.png").arg(APrefix).arg(i));
        return out;
    }
    /** The dialog shown modally, as the carousel shows it (without blocking the test). */
    void Show(TForm_MultiImgSelected &ADialog)
    {
        ADialog.setModal(true);
        ADialog.show();
        // Handles the pending show and layout events, so that the tiles have their places before a
        // test clicks them.
        QCoreApplication::processEvents();
    }
    static QList<TToast *> Toasts()
    {
        QList<TToast *> out;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *t = qobject_cast<TToast *>(w))
                out << t;
        return out;
    }
    static QStringList ToastTexts()
    {
        QStringList out;
        for (TToast *t : Toasts())
            out << t->Label()->text();
        return out;
    }
    static void Click(QWidget *AWidget, QPoint APos = QPoint())
    {
        // A null point stands for the centre of the widget, so the corner (0, 0) itself cannot be
        // asked for.
        QTest::mouseClick(AWidget, Qt::LeftButton, {}, APos.isNull() ? AWidget->rect().center() : APos);
        QCoreApplication::processEvents();
    }
    TEnglishMessageTexts English;
    zvtest::TScriptedAlerts Boxes;
    // The folder and the pictures in it go when the test ends, so paths must not be used beyond
    // one test.
    QTemporaryDir Dir;
};

TEST_F(MultiImageDialog, FilesPastTheLimitOrUnreadableAreNamedAndNotAdded)
{
    // The dialog holds at most eight pictures: six present and five picked leave room for two. In
    // the last row 5 + 4 would pass the limit, but two files are refused, so 5 + 2 = 7 fits and no
    // notice about the limit may appear.
    const struct
    {
        const char *Name;
        int Present;
        QStringList Picked;
        int Added;
        bool LimitToast;
        QStringList Refused;
    } cases[] = {
        {"five files with six present", 6, Pictures(5, QStringLiteral("p")), 2, true, {}},
        {"three files with none present", 0, Pictures(3, QStringLiteral("q")), 3, false, {}},
        {"refused files count for nothing", 5,
         QStringList{Junk(QStringLiteral("notes.txt")), Junk(QStringLiteral("broken.png")),
                     Picture(QStringLiteral("a.jpg")), Picture(QStringLiteral("b.png"))},
         2, false, {QStringLiteral("notes.txt"), QStringLiteral("broken.png")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm_MultiImgSelected dialog;
        const QStringList present = Pictures(c.Present, QStringLiteral("present"));
        dialog.SetCount(c.Present);
        dialog.SetImgList(present);
        dialog.SetItemIndex(0);
        int asked = 0;
        dialog.OnBrowseFiles = [&](QWidget *) {
            ++asked;
            return c.Picked;
        };
        Show(dialog);
        // One tile more than there are pictures: the add tile, which comes last.
        ASSERT_EQ(dialog.Tiles().size(), c.Present + 1);
        Click(dialog.AddTile());
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(dialog.Count(), c.Present + c.Added);
        EXPECT_EQ(dialog.ImgList().size(), c.Present + c.Added);
        EXPECT_EQ(dialog.ImgList().mid(0, c.Present), present) << "the pictures present stay first";
        // In the first row this is 6 + 2 - 1 = 7, the index of the eighth picture.
        EXPECT_EQ(dialog.ItemIndex(), c.Present + c.Added - 1) << "the last picture is checked";
        EXPECT_TRUE(dialog.Tiles().at(dialog.ItemIndex())->IsChecked());
        const QStringList toasts = ToastTexts();
        // The notice is recognised by the number in it, so its wording may change as long as the
        // limit is named.
        const bool limit = std::any_of(toasts.begin(), toasts.end(),
                                       [](const QString &t) { return t.contains(QStringLiteral("8")); });
        EXPECT_EQ(limit, c.LimitToast) << toasts.join(u'|').toStdString();
        // A refused file is named with its reason in a box that stays until it is closed.
        ASSERT_EQ(Boxes.Texts.size(), c.Refused.isEmpty() ? 0 : 1) << Boxes.Texts.join(u'|').toStdString();
        for (const QString &name : c.Refused)
            EXPECT_TRUE(Boxes.Texts.first().contains(name)) << name.toStdString();
        // The recorder outlives the loop's dialogs, so the texts have to be cleared for the next
        // row.
        Boxes.Texts.clear();
        for (const QString &file : dialog.ImgList())
            EXPECT_TRUE(TZorvDocument::IsAllowedImageSource(file) || present.contains(file));
        for (TToast *t : Toasts())
            delete t;
    }
}

TEST_F(MultiImageDialog, EightPicturesDisableTheAddTileUntilOneIsDeleted)
{
    TForm_MultiImgSelected dialog;
    dialog.SetCount(8);
    dialog.SetImgList(Pictures(8, QStringLiteral("e")));
    dialog.SetItemIndex(7);
    int asked = 0;
    dialog.OnBrowseFiles = [&](QWidget *) {
        ++asked;
        return QStringList{Picture(QStringLiteral("more.png"))};
    };
    Show(dialog);
    EXPECT_FALSE(dialog.AddTile()->TileEnabled());
    Click(dialog.AddTile());
    EXPECT_EQ(asked, 0) << "no file dialog past eight pictures";
    // The add tile still takes the click when TileEnabled() is false, but answers with a notice
    // instead of calling OnBrowseFiles.
    ASSERT_EQ(Toasts().size(), 1);
    EXPECT_TRUE(ToastTexts().first().contains(QStringLiteral("8")));
    for (TToast *t : Toasts())
        delete t;

    // The last tile's delete button: the check moves to the new last picture, the add tile comes back.
    TImgItem *last = dialog.Tiles().at(7);
    ASSERT_TRUE(last->DeleteButton());
    // The row shows five tiles: scroll to the end with the wheel first.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent wheel(QPointF(20, 20), dialog.ImgBox()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(dialog.ImgBox(), &wheel);
    }
    EXPECT_EQ(dialog.ImgBox()->FirstVisible(), 4);
    ASSERT_TRUE(last->isVisible());
    Click(last->DeleteButton());
    EXPECT_EQ(dialog.Count(), 7);
    // Seven pictures are left, so the last index is 6.
    EXPECT_EQ(dialog.ItemIndex(), 6);
    EXPECT_TRUE(dialog.AddTile()->TileEnabled());
    Click(dialog.AddTile());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialog.Count(), 8);
}

TEST_F(MultiImageDialog, PressesChooseDragsReorderAndTheDeleteKeyRemoves)
{
    TForm_MultiImgSelected dialog;
    const QStringList pictures = Pictures(3, QStringLiteral("r"));
    dialog.SetCount(3);
    dialog.SetImgList(pictures);
    dialog.SetItemIndex(0);
    Show(dialog);
    const QList<TImgItem *> tiles = dialog.Tiles();
    // Three pictures and the add tile.
    ASSERT_EQ(tiles.size(), 4);
    // A press chooses the tile: it is checked.
    Click(tiles[2]);
    EXPECT_EQ(dialog.ItemIndex(), 2);
    EXPECT_TRUE(tiles[2]->IsChecked());
    EXPECT_FALSE(tiles[0]->IsChecked());

    // Dragging the first tile onto the third moves it there; onto the add tile is refused.
    QWidget *box = dialog.ImgBox();
    // Presses, moves and releases go to the box that holds the tiles, at positions taken from the
    // tiles' geometry. The move is built by hand so that it carries the left button as held down.
    const auto drag = [&](TImgItem *AFrom, TImgItem *ATo) {
        const QPoint from = AFrom->geometry().center(), to = ATo->geometry().center();
        QTest::mousePress(box, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), box->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, Qt::LeftButton, {}, to);
    };
    drag(tiles[0], tiles[2]);
    // Moving the first of r0, r1, r2 onto the third shifts the other two forward: r1, r2, r0.
    EXPECT_EQ(dialog.ImgList(), (QStringList{pictures[1], pictures[2], pictures[0]}));
    EXPECT_EQ(dialog.ItemIndex(), 2) << "the dragged tile stays checked";
    // The list is fetched again, since the one taken before the drag may no longer have the tiles
    // in their order.
    drag(dialog.Tiles()[1], dialog.AddTile());
    EXPECT_EQ(dialog.ImgList(), (QStringList{pictures[1], pictures[2], pictures[0]}));
    EXPECT_EQ(dialog.Tiles().last(), dialog.AddTile());

    // Delete removes the chosen tile; the check stays in range.
    Click(dialog.Tiles()[2]);
    QTest::keyClick(&dialog, Qt::Key_Delete);
    // The third place now holds the first picture, the one dragged there, so r1 and r2 remain and
    // the check falls back from 2 to 1.
    EXPECT_EQ(dialog.ImgList(), (QStringList{pictures[1], pictures[2]}));
    EXPECT_EQ(dialog.ItemIndex(), 1);
    EXPECT_EQ(dialog.Count(), 2);
    // Delete with nothing chosen (a press on the add tile chooses nothing) removes nothing.
    dialog.OnBrowseFiles = [](QWidget *) { return QStringList(); };
    Click(dialog.AddTile());
    QTest::keyClick(&dialog, Qt::Key_Delete);
    EXPECT_EQ(dialog.Count(), 2);
}

TEST_F(MultiImageDialog, ReturnAcceptsEscapeCancelsAndAMissingPictureKeepsItsPath)
{
    // No file is written under this name, so the dialog gets a path with nothing behind it.
    const QString gone = Dir.filePath(QStringLiteral("gone.png"));
    const QString kept = Picture(QStringLiteral("kept.png"));
    // Each key gets a dialog of its own, as the key ends it. The results are cast to int to match
    // what result() returns.
    for (const auto &[key, result] : {std::pair{Qt::Key_Return, int(mrOk)}, std::pair{Qt::Key_Escape, int(mrCancel)}}) {
        TForm_MultiImgSelected dialog;
        dialog.SetCount(2);
        dialog.SetImgList({gone, kept});
        dialog.SetItemIndex(1);
        Show(dialog);
        EXPECT_FALSE(dialog.Tiles()[0]->HasPicture());
        EXPECT_EQ(dialog.ImgList(), (QStringList{gone, kept})) << "an image whose file went missing is not dropped";
        QTest::keyClick(&dialog, key);
        EXPECT_EQ(dialog.result(), result);
    }
}

TEST_F(MultiImageDialog, TheDialogAsItLooks)
{
    TForm_MultiImgSelected dialog;
    dialog.SetCount(3);
    dialog.SetImgList({Picture(QStringLiteral("wide.png"), QSize(160, 60), QColor(74, 111, 165)),
                       Picture(QStringLiteral("tall.png"), QSize(50, 120), QColor(214, 120, 65)),
                       Picture(QStringLiteral("square.png"), QSize(80, 80), QColor(90, 170, 90))});
    dialog.SetItemIndex(1);
    Show(dialog);
    EXPECT_EQ(dialog.Title(), MessageTable[msgImportImage]);
    const int edge = dialog.Tiles()[0]->width();
    // Five tiles share the width left after 60 pixels, rounded down: a box 660 wide would give
    // tiles of 120.
    EXPECT_EQ(edge, int((dialog.ImgBox()->width() - 60) / 5));
    EXPECT_EQ(dialog.Tiles()[0]->height(), edge);
    const QImage shot = dialog.grab().toImage();
    zvtest::SaveShot(shot, QStringLiteral("multi_image_dialog.png"));
    // The checked tile's frame is the accent colour; the add tile's plus sign is grey.
    const QImage tile = dialog.Tiles()[1]->grab().toImage();
    bool accent = false;
    // The row at half height crosses the frame's left and right sides, so the search needs no
    // knowledge of how wide the frame is.
    for (int x = 0; x < tile.width() && !accent; ++x)
        accent = tile.pixelColor(x, tile.height() / 2) == QColor::fromRgba(0xFF41C7D6);
    EXPECT_TRUE(accent);
    const QImage add = dialog.AddTile()->grab().toImage();
    EXPECT_EQ(add.pixelColor(add.width() / 2, add.height() / 2), QColor::fromRgba(0xFFB9B9B9));
}

// Files are taken with a counting bar shown while they are decoded (when more
// than one is taken at once); the bar goes once they are taken.
TEST_F(MultiImageDialog, SeveralFilesAreCountedWhileTheyAreTaken)
{
    struct TCase
    {
        int Files;
        QList<int> Shown;
    };
    // A single file shows no bar, hence no values. With three files the bar shows how many are
    // done before each one is taken: 0, 1, 2, and not 3.
    const TCase cases[] = {{1, {}}, {3, {0, 1, 2}}};
    for (const TCase &c : cases) {
        TForm_MultiImgSelected dialog;
        Show(dialog);
        QList<int> counted;
        struct TCounter : QObject
        {
            QList<int> &Counted;
            QProgressBar *Bar;
            TCounter(QList<int> &ACounted, QProgressBar *ABar) : Counted(ACounted), Bar(ABar) {}
            bool eventFilter(QObject *, QEvent *AEvent) override
            {
                // Records the bar's value at each paint, which is what a user could have seen.
                // Returning false lets the bar go on and paint itself.
                if (AEvent->type() == QEvent::Paint)
                    Counted << Bar->value();
                return false;
            }
        } counter(counted, dialog.ImportProgress());
        dialog.ImportProgress()->installEventFilter(&counter);
        dialog.OnBrowseFiles = [&](QWidget *) { return Pictures(c.Files, QStringLiteral("count")); };
        Click(dialog.AddTile());
        // Taken off before the checks, so that later paints cannot add values.
        dialog.ImportProgress()->removeEventFilter(&counter);
        EXPECT_EQ(dialog.Count(), c.Files);
        // The bar may be painted more than once at one value. Only neighbours that are equal are
        // merged, so 0, 0, 1, 2, 2 becomes 0, 1, 2, while a step back would still show.
        counted.erase(std::unique(counted.begin(), counted.end()), counted.end());
        EXPECT_EQ(counted, c.Shown) << c.Files << " files: one step shown per file taken";
        if (c.Files > 1) {
            EXPECT_EQ(dialog.ImportProgress()->maximum(), c.Files);
        }
        EXPECT_FALSE(dialog.ImportProgress()->isVisible()) << "gone once the files are taken";
        dialog.reject();
    }
}
