// The right-hand panel's geometry at 100 % and 200 %: nothing drawn outside
// its parent, and the property rows stay where they are while Tab walks them.
#include "PropertyPanelsTestSupport.h"

#include "TestSupport.h"

#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyControl.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using pagexml::Control;

/** The widget drawn at a device pixel ratio, as a screen at that scale shows it. */
QPixmap GrabAt(QWidget *AWidget, qreal ARatio)
{
    QPixmap p(AWidget->size() * ARatio);
    p.setDevicePixelRatio(ARatio);
    p.fill(Qt::white);
    AWidget->render(&p);
    return p;
}

/** The visible children reaching past the left or right edge of their visible parent (the
 *  sections fold their rows away downwards, which is theirs to clip), by name. */
std::string ChildrenOutsideAcross(QWidget *ARoot)
{
    QStringList out;
    for (QWidget *w : ARoot->findChildren<QWidget *>()) {
        QWidget *parent = w->parentWidget();
        if (!w->isVisibleTo(ARoot) || !parent || w->isWindow() || qobject_cast<QScrollArea *>(parent->parentWidget()))
            continue;
        if (w->geometry().left() < 0 || w->geometry().right() > parent->rect().right())
            out << QStringLiteral("%1 (%2..%3) in %4 (%5)")
                       .arg(QLatin1String(w->metaObject()->className()))
                       .arg(w->geometry().left())
                       .arg(w->geometry().right())
                       .arg(QLatin1String(parent->metaObject()->className()))
                       .arg(parent->width());
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

class PanelGeometry : public PropertyPanelFixture
{
};

TEST_F(PanelGeometry, TabWalksTheRowsWithoutShiftingThePanelSideways)
{
    TScopedLanguage english;
    LoadWith(Control("A", "Button", 0, 30, 40));
    auto *box = new TZorvPropPanelContainer(&Form);
    box->SetPageWorker(Worker.get());
    box->SetOnPropertyValueChangeEvents(Wire());
    // Short enough that the rows need the scroll bar.
    box->setGeometry(0, 0, 270, 330);
    box->show();
    box->LoadComProperties(Page, {Com("A")});
    QCoreApplication::processEvents();
    auto *area = qobject_cast<QScrollArea *>(box->CommonPropPanel()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_LE(box->CommonPropPanel()->width(), area->viewport()->width()) << "the rows fit beside the scroll bar";
    QWidget *first = nullptr;
    for (const auto &o : box->CommonPropPanel()->Builder()->PropObjects())
        if (TPropLayout *row = box->CommonPropPanel()->RowOf(o->PropName()); row && row->isVisibleTo(box)) {
            first = row->Editor();
            break;
        }
    ASSERT_NE(first, nullptr);
    QApplication::setActiveWindow(&Form);
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 25; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        EXPECT_EQ(area->horizontalScrollBar()->value(), 0) << "after " << i + 1 << " Tab";
        EXPECT_EQ(box->CommonPropPanel()->x(), 0) << "after " << i + 1 << " Tab";
    }
    for (qreal ratio : {1.0, 2.0}) {
        const QPixmap shot = GrabAt(box, ratio);
        EXPECT_EQ(shot.size(), box->size() * ratio);
        zvtest::SaveShot(shot, QStringLiteral("prop-panel-after-tab-%1.png").arg(int(ratio * 100)));
    }
    EXPECT_EQ(ChildrenOutsideAcross(box->CommonPropPanel()), "") << "no row cut at the panel's edge";
    delete box;
}

} // namespace
