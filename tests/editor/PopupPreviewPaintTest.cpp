/*
 * Opens a popup panel in preview and compares real pixels: content over backdrop over page. The
 * popup is built on the editing canvas, saved into the page document and loaded again in preview,
 * so what is drawn comes from the stored page. The scene is then rendered to an image whose pixels
 * match page points one to one.
 */
#include "TestSupport.h"
#include "PageWorkerFixture.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>

#include <QPainter>

namespace {

class PopupPreviewPaintTest : public PageWorkerFixture
{
protected:
    PopupPreviewPaintTest() : PageWorkerFixture(QSize(1000, 800)) {}

    // Returns the URL that an image component gives a 20 x 20 picture of one colour. The probe is
    // gone on return, so just the URL is handed on.
    static QString PictureFile(QColor AColor)
    {
        QImage pic(20, 20, QImage::Format_ARGB32);
        pic.fill(AColor);
        TZorvImage probe(nullptr, -1, nullptr, QStringLiteral("Image"));
        probe.SetNewBitmap(pic);
        return probe.URL();
    }
};

TEST_F(PopupPreviewPaintTest, AShownPopupsContentIsDrawnCentredAboveThePage)
{
    LoadWith(QString());
    TZorvRootGroup *root = Worker->RootGroup();
    auto *page = qobject_cast<TZorvImage *>(root->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), false, QString()));
    ASSERT_NE(page, nullptr);
    page->SetURL(PictureFile(Qt::red));
    page->SetSize(QSizeF(800, 600));
    auto *popup = qobject_cast<TZorvPopupPanel *>(root->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(700, 500), false, QString()));
    ASSERT_NE(popup, nullptr);
    popup->SetIsShowBackground(true);
    auto *content = qobject_cast<TZorvGroup *>(popup->Content());
    content->SetIsForceCreateChild(true);
    auto *inside = qobject_cast<TZorvImage *>(content->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), false, QString()));
    content->SetIsForceCreateChild(false);
    ASSERT_NE(inside, nullptr);
    inside->SetURL(PictureFile(Qt::blue));
    inside->SetSize(QSizeF(300, 200));
    // The preview below loads from the page document, so the canvas has to be written there first.
    ASSERT_TRUE(Worker->SavePageComsData(false));

    Worker->SetIsPreview(true);
    Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false);
    // Loading builds new components, so the editing canvas's pointer is dropped and the popup is
    // looked up among the new items.
    popup = nullptr;
    for (TZorvComponent *c : Worker->RootGroup()->Items())
        if (auto *p = qobject_cast<TZorvPopupPanel *>(c))
            popup = p;
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->HasPopupParts());
    // In preview the content hangs under the root group, which makes its pos() a page position.
    EXPECT_EQ(popup->Content()->parentItem(), Worker->RootGroup());

    popup->RequestVisibility(vbShow, nullptr); // no runner: the popup opens and places its content
    ASSERT_TRUE(popup->IsOpened());
    // x = (800 - 300) / 2 = 250 and y = (600 - 200) / 2 = 200.
    EXPECT_EQ(popup->Content()->pos(), QPointF(250, 200)) << "centred on the 800 x 600 page";
    // What the script's first steps do: show the backdrop and the content.
    popup->Background()->setVisible(true);
    popup->Content()->setVisible(true);

    QImage shot(800, 600, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    {
        QPainter p(&shot);
        Worker->Scene()->render(&p, QRectF(0, 0, 800, 600), Worker->Content()->sceneBoundingRect());
    }
    zvtest::SaveShot(shot, QStringLiteral("popup-preview.png"));
    // The backdrop covers the page with the popup's colour at the kept alpha, drawn by the panel kind.
    EXPECT_EQ(QRectF(popup->Background()->pos(), QSizeF(popup->Background()->Width(), popup->Background()->Height())),
              QRectF(0, 0, 800, 600));
    EXPECT_EQ(popup->Background()->GetColor() >> 24, 112u);
    // Outside the content the red page shows through the backdrop, dimmed by its colour.
    const QColor backdrop = QColor::fromRgba(popup->Background()->GetColor());
    const double a = 112 / 255.0;
    const QColor dimmed = shot.pixelColor(100, 100);
    // Source-over blending: a is about 0.44, so the red page keeps 255 * 0.56, about 143, plus the
    // backdrop's share. Two levels of rounding are allowed.
    EXPECT_NEAR(dimmed.red(), 255 * (1 - a) + backdrop.red() * a, 2);
    EXPECT_NEAR(dimmed.green(), backdrop.green() * a, 2);
    EXPECT_NEAR(dimmed.blue(), backdrop.blue() * a, 2);
    EXPECT_NE(dimmed, QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(400, 300), QColor(Qt::blue)) << "the content above the page";
    // x = 240 is 10 pixels left of the content, which starts at 250. Blue is exactly 0 there as
    // long as neither the page nor the popup's colour has any.
    EXPECT_EQ(shot.pixelColor(240, 300).blue(), 0) << "and only where it lies";
}

} // namespace
