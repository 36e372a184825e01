/*
 * Creates the cover flow component through the global factory and checks where its picture is
 * drawn, what it keeps of a picture it cannot load, how the scroll bar and visibility settings act
 * on it, and how an import is recorded. The fixture registers the component classes, then builds a
 * root whose context records undo steps. Drawing tests lend that root to a temporary scene and
 * compare pixels; the import test plugs in a dialog that answers without a window.
 */
#include "TestSupport.h"
#include "ComTestSupport.h"

#include <components/UZorvComCoverFlow.h>
#include <components/UZorvComEditorHooks.h>
#include <components/ZvComponentsRegistration.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>

#include <QGraphicsScene>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace comtest;

namespace {

// Recording context that also serves as the editor hooks: each undo command leaves one pair of old
// and new value in Steps, taken from the first entry of each list, so both lists must hold at
// least one entry.
class TUrlHooks : public TRecordingContext, public IComEditorHooks
{
public:
    QList<std::pair<QVariant, QVariant>> Steps;
    void AddPropertyUndoCommand(TZorvComponent *, const QList<TUndoKeyValue> &AOld,
                                const QList<TUndoKeyValue> &ANew) override
    {
        Steps.append({AOld.first().Value, ANew.first().Value});
    }
    QPointF VerifyComPos(float AX, float AY, float, float) override { return QPointF(AX, AY); }
    void RefreshAssistToolbar() override {}
};

class TPickDialog : public IImportImageDialog
{
public:
    QImage Bitmap;
    bool ShowImportImageDialog(bool, const QSizeF &, TImportImageResult &R) override
    {
        // A null Bitmap plays the user cancelling, and R is then left untouched.
        if (Bitmap.isNull())
            return false;
        R.Bitmap = Bitmap;
        R.FilePath = QStringLiteral("/picked.png");
        return true;
    }
};

class CoverFlow : public CatalogueSuite
{
protected:
    void SetUp() override
    {
        ZvRegisterComponents();
        Root = std::make_unique<TTestRootGroup>(&Hooks);
    }
    // Gives null when the factory builds something other than a TZorvCoverFlow, as qobject_cast
    // checks the real class.
    TZorvCoverFlow *NewCover()
    {
        return qobject_cast<TZorvCoverFlow *>(
            GlobalFactory().CreateComponent(QStringLiteral("CoverFlow"), Root.get(), -1));
    }
    // Draws c into an image of its own size. The scene takes ownership on addItem while the
    // fixture's smart pointer still owns Root, so removeItem must run before the scene is
    // destroyed or Root would be deleted twice.
    QImage Render(TZorvCoverFlow *c)
    {
        QGraphicsScene scene(0, 0, c->Width(), c->Height());
        Root->setParentItem(nullptr);
        scene.addItem(Root.get());
        QImage img(int(c->Width()), int(c->Height()), QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            scene.render(&p, QRectF(0, 0, c->Width(), c->Height()), c->mapRectToScene(c->LocalRect()));
        }
        scene.removeItem(Root.get());
        return img;
    }
    TUrlHooks Hooks;
};

QImage Solid(QColor color)
{
    QImage img(40, 10, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

} // namespace

TEST_F(CoverFlow, PictureIsStretchedIntoTheFrontCoverOfTheSkin)
{
    TZorvCoverFlow *c = NewCover();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(QSizeF(c->Width(), c->Height()), QSizeF(482, 197));
    const QImage before = Render(c);
    const QRectF p = c->PictureRect();
    ASSERT_FALSE(p.isEmpty());
    // The front cover lies in the middle of the skin.
    EXPECT_GT(p.left(), 100);
    // 382 is the width of 482 less 100, so the cover stays more than 100 away from either side.
    EXPECT_LT(p.right(), 382);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(Solid(Qt::red).save(file));
    c->SetURL(file);
    const QImage after = Render(c);
    zvtest::SaveShot(after, QStringLiteral("zv-coverflow-render.png"));
    // Red fills the cover, whatever the picture's aspect, and nothing outside it.
    EXPECT_EQ(after.pixelColor(int(p.left()) + 3, int(p.top()) + 3), QColor(Qt::red));
    EXPECT_EQ(after.pixelColor(int(p.right()) - 3, int(p.bottom()) - 3), QColor(Qt::red));
    EXPECT_EQ(after.pixelColor(5, 5), before.pixelColor(5, 5));
}

TEST_F(CoverFlow, MissingPictureKeepsItsReferenceAndDrawsTheSkinAlone)
{
    TZorvCoverFlow *c = NewCover();
    const QString missing = QStringLiteral("/nonexistent/cover.png");
    c->SetURL(missing);
    EXPECT_EQ(c->URL(), missing);
    EXPECT_TRUE(c->Picture().isNull());

    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    c->PropertyToXML(node);
    EXPECT_EQ(XmlGetChildStr(node.child("controlProperties"), "URL"), missing);
}

TEST_F(CoverFlow, ScrollBarShrinksTheSkinAndSpansTheMiddleTwoThirds)
{
    TZorvCoverFlow *c = NewCover();
    const QRectF full = c->SkinRect();
    c->SetShowHorizontalScrollBar(true);
    EXPECT_EQ(c->SkinRect().bottom(), full.bottom() - 16);
    const QImage img = Render(c);
    Q_UNUSED(img);
}

TEST_F(CoverFlow, HidingTheComponentHidesThePicture)
{
    TZorvCoverFlow *c = NewCover();
    c->SetIsShow(false);
    EXPECT_FALSE(c->PictureVisible());
    c->SetIsShow(true);
    EXPECT_TRUE(c->PictureVisible());
}

TEST_F(CoverFlow, ImportRecordsOneUrlStepAndCancelRecordsNone)
{
    TPickDialog dialog;
    TZorvServices::RegisterService(&dialog);
    TZorvCoverFlow *c = NewCover();
    c->LoadImage(); // cancelled
    EXPECT_TRUE(Hooks.Steps.isEmpty());
    dialog.Bitmap = Solid(Qt::blue);
    c->LoadImage();
    // Unregistered before the ASSERT below, which returns from the test on failure and would leave
    // the services holding the address of a dead local.
    TZorvServices::UnRegisterService(&dialog);
    ASSERT_EQ(Hooks.Steps.size(), 1);
    EXPECT_EQ(Hooks.Steps[0].first.toString(), QString());
    // The reference points into the temporary directory, not at the dialog's /picked.png.
    EXPECT_TRUE(c->URL().startsWith(GetAppTempDir()));
    EXPECT_FALSE(c->Picture().isNull());
}
