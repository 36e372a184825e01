/*
 * Places navigation components on a page, draws the page into an image and compares it with a
 * stored picture. Each test hands ForBothSkins a lambda, which runs once per skin after a page is
 * opened, builds its components with Make and ends in Check. Check draws the region at both scales
 * through Shot and takes part of the picture's name from Skin, so Skin has to be set before the
 * lambda runs.
 */
#include "GoldenPictures.h"
#include "KindDefaultTexts.h"
#include "KindsFixture.h"

#include <kinds/UZorvComNavKinds.h>

#include <QTest>

#include <functional>

// The navigation kinds drawn on the page at 100 % and 200 %, in both skins,
// against golden pictures.
class NavigationPaint : public KindsFixture
{
protected:
    // Deselects the root group's items first, so the picture does not depend on which of them was
    // left selected. The scale goes both to the worker and to Render, and the worker is put back
    // to 1 so the next step starts from the plain scale.
    QImage Shot(const QRectF &ARegion, double AScale)
    {
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            c->SetIsSelected(false);
        Worker->SetScaleValue(AScale);
        QImage img = Render(ARegion, AScale);
        Worker->SetScaleValue(1);
        return img;
    }
    void Check(const QRectF &ARegion, const QString &AName)
    {
        // The same region is asked for at both scales. AName "bars" with Skin "sketch" at 2.0
        // gives the name bars_sketch_200. A mismatch at one scale does not keep the other from
        // being checked.
        for (const double scale : {1.0, 2.0}) {
            const QImage img = Shot(ARegion, scale);
            const QString name = QStringLiteral("%1_%2_%3").arg(AName, Skin, QString::number(int(scale * 100)));
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
    }
    void ForBothSkins(const std::function<void()> &ADraw)
    {
        for (const TZorvComponentSkinType skin : {McWireframe, McSketch}) {
            Open(MtWeb, skin);
            Skin = skin == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
            ADraw();
        }
    }
    // Gives null when the new component is not a T. Only a null AText keeps the text the component
    // came with; an empty but non-null string is still set.
    template <typename T>
    T *Make(const char *AType, QPointF APos, const QString &AText = QString())
    {
        auto *c = qobject_cast<T *>(New(QString::fromLatin1(AType), APos));
        if (c && !AText.isNull())
            c->SetText(AText);
        return c;
    }
    QString Skin = QStringLiteral("wireframe");
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();
};

TEST_F(NavigationPaint, ButtonAndScopeBarsWithAHover)
{
    ForBothSkins([this] {
        auto *bar = Make<TZorvButtonBar>("ButtonBar", QPointF(10, 10));
        bar->SetWidth(300);
        bar->SetShowHover(true);
        bar->SetHoveredColor(0xFFFFCC00);
        // The pointer over the third segment, as the dispatcher hands it.
        bar->MouseMove({}, 250, 10);
        auto *scope = Make<TZorvScopeBar>("ScopeBar", QPointF(10, 60));
        scope->SetWidth(300);
        scope->SetSelectedIndex(1);
        scope->SetShowHover(true);
        scope->SetHoveredColor(0xFFFFCC00);
        scope->MouseMove({}, 250, 20);
        auto *one = Make<TZorvScopeBar>("ScopeBar", QPointF(10, 130), QStringLiteral("Alone"));
        one->SetWidth(120);
        Check(QRectF(4, 4, 320, 180), QStringLiteral("bars"));
    });
}

TEST_F(NavigationPaint, SiteMapAndItsErrorBox)
{
    ForBothSkins([this] {
        Make<TZorvSiteMap>("SiteMap", QPointF(10, 10));
        Make<TZorvSiteMap>("SiteMap", QPointF(10, 330), QStringLiteral("Home\r\nAbout"));
        // The region runs from y 4 to 424, so the second map, starting at 330, lands in the same
        // picture as the first.
        Check(QRectF(4, 4, 560, 420), QStringLiteral("sitemap"));
    });
}

TEST_F(NavigationPaint, LinkBarAndBreadCrumbs)
{
    ForBothSkins([this] {
        auto *bar = Make<TZorvLinkBar>("LinkBar", QPointF(10, 10));
        bar->SetSelectedIndex(1);
        Make<TZorvBreadCrumbs>("BreadCrumbs", QPointF(10, 50));
        Check(QRectF(4, 4, 300, 80), QStringLiteral("links"));
    });
}

TEST_F(NavigationPaint, SquareAndLeanTabBars)
{
    ForBothSkins([this] {
        auto *square = Make<TZorvTabBar>("Tab", QPointF(10, 10));
        square->SetSelectedIndex(1);
        TRange r(4, 0, 9, 1);
        square->SetRadius(&r);
        auto *lean = Make<TZorvTabBar>("Tab", QPointF(290, 10));
        lean->SetTabStyle(csLean);
        lean->SetHTabDirection(VdBottom);
        lean->SetTabPosition(HaRight);
        lean->SetSelectedIndex(2);
        Check(QRectF(4, 4, 560, 132), QStringLiteral("tabbars"));
    });
}

TEST_F(NavigationPaint, VerticalTabBarOnBothSides)
{
    ForBothSkins([this] {
        auto *left = Make<TZorvVerticalTabBar>("VerticalTabBar", QPointF(10, 10));
        left->SetSelectedIndex(1);
        // The doubled backslash puts a backslash and the letter r into the text, not a carriage
        // return, unlike the real line breaks in the site map test.
        auto *right = Make<TZorvVerticalTabBar>("VerticalTabBar", QPointF(230, 10), QStringLiteral("First,Second\\rline"));
        right->SetVTabDirection(HdRight);
        right->SetTabDirection(SmVert);
        TRange r(6, 0, 12, 1);
        right->SetRadius(&r);
        Check(QRectF(4, 4, 440, 252), QStringLiteral("vtabbars"));
    });
}

TEST_F(NavigationPaint, TabStripAndAccordion)
{
    ForBothSkins([this] {
        auto *strip = Make<TZorvAndroidTabs>("Tabs", QPointF(10, 10));
        strip->SetSelectedIndex(1);
        auto *acc = Make<TZorvAccordion>("Accordion", QPointF(10, 80));
        acc->SetSelectedIndex(2);
        auto *closed = Make<TZorvAccordion>("Accordion", QPointF(190, 80));
        closed->SetSelectedIndex(0);
        Check(QRectF(4, 4, 356, 330), QStringLiteral("strip_accordion"));
    });
}
