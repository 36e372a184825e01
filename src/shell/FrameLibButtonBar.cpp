/*
 * Draws a strip of four tabs with a maximise/restore button and turns clicks into two states, the
 * chosen resource type and the expand state. A click on a tab reaches eventFilter, then TabClick
 * and SetLibType, and UpdateTabs repaints the tabs and reports the type. The button goes through
 * SetLibsExpandState, which reports only real changes. The Tabs table ties each type to its widget
 * names and hint, and both construction and redrawing walk through it, so the names given to the
 * labels are also the keys to find them again.
 */
#include "FrameLibButtonBar.h"

#include "ULayoutToggle.h"

#include <foundation/UMessageTable.h>
#include <foundation_ui/UZorvHints.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

/** A tab: rounded top corners, filled while it is the one chosen. */
class TLibTab : public QWidget
{
public:
    // With the row's top margin of 4, the height of 26 fills the 30-pixel strip down to its lower
    // edge.
    explicit TLibTab(QWidget *AParent) : QWidget(AParent) { setFixedSize(40, 26); }
    // ARGB colour; 0 means unpainted, which lets the grey of the strip show through.
    quint32 Fill = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!Fill)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Up the left side, across the top and down the right, with square lower corners. Each
        // upper corner is a curve whose control point is the corner itself: in a 40 x 26 tab the
        // left one runs from (0, 4) to (4, 0).
        QPainterPath path;
        const QRectF r = QRectF(rect());
        path.moveTo(r.bottomLeft());
        path.lineTo(r.left(), r.top() + 4);
        path.quadTo(r.topLeft(), QPointF(r.left() + 4, r.top()));
        path.lineTo(r.right() - 4, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + 4));
        path.lineTo(r.bottomRight());
        path.closeSubpath();
        p.fillPath(path, QColor::fromRgba(Fill));
    }
};

// Declared ahead because the lambda in TabPicture calls it.
void DrawTabPicture(QPainter &p, TLibType AType);

/** The tab's picture: the catalogue, the icons, the libraries or the masters, grey or dark when chosen. */
QImage TabPicture(TLibType AType, bool AChecked)
{
    return SmallToolPicture(18, AChecked ? 0xFF2D2D2Du : 0xFF8A8A8Au, [AType](QPainter &p) { DrawTabPicture(p, AType); });
}

// Coordinates are meant for the 18-unit picture that TabPicture asks for, with its centre at 9.
void DrawTabPicture(QPainter &p, TLibType AType)
{
    switch (AType) {
    case LtCom: // a box and a ball
        p.drawRect(QRectF(2.5, 8.5, 7, 7));
        p.drawEllipse(QRectF(8.5, 2.5, 7, 7));
        break;
    case LtIcon: { // a star
        QPainterPath star;
        // Ten points 36 degrees apart, alternating between radius 7 and 3, starting straight up: i
        // = 0 gives (9, 2.5), i = 1 about (10.8, 7.1). The first point opens the path, the others
        // extend it.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.0 : 7.0;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(9 + r * std::cos(a), 9.5 + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
        break;
    }
    case LtUserLibs: // a stack of books
        p.drawRect(QRectF(2.5, 3.5, 4, 12));
        p.drawRect(QRectF(7.5, 3.5, 4, 12));
        p.drawLine(QPointF(12.5, 4.5), QPointF(15.5, 15.5));
        break;
    case LtMaster: { // a diamond with its inner one
        QPolygonF outer({QPointF(9, 2), QPointF(16, 9), QPointF(9, 16), QPointF(2, 9)});
        p.drawPolygon(outer);
        p.drawPolygon(QPolygonF({QPointF(9, 6), QPointF(12, 9), QPointF(9, 12), QPointF(6, 9)}));
        break;
    }
    }
}

struct TTabInfo
{
    TLibType Type;
    const char *Rect, *Image, *Checked;
    TZorvMessageID Hint;
};

// In the order shown; the checked pictures keep the names the bar has always had.
const TTabInfo Tabs[] = {
    {LtCom, "Rect_Components", "Img_Components", "Img_Components_Checked", msgComs},
    {LtIcon, "Rect_Icons", "Img_Icons", "Img_Icons_Checked", msgIcon},
    {LtUserLibs, "Rect_Libs", "Img_Libs", "Img_Libs_Checked", msgUserLib},
    {LtMaster, "Rect_Masters", "Img_Masters", "Img_Master_Checked", msgMaster},
};

} // namespace

TFrame_LibButtonBar::TFrame_LibButtonBar(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FLibsButtonBar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Rect_Title = new QWidget(this);
    Rect_Title->setObjectName(QStringLiteral("Rect_Title"));
    Rect_Title->setAutoFillBackground(true);
    QPalette pal = Rect_Title->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFD9D9D9u));
    Rect_Title->setPalette(pal);
    Rect_Title->setFixedHeight(30);
    outer->addWidget(Rect_Title);
    auto *row = new QHBoxLayout(Rect_Title);
    row->setContentsMargins(4, 4, 6, 0);
    row->setSpacing(2);
    for (const TTabInfo &info : Tabs) {
        auto *tab = new TLibTab(Rect_Title);
        tab->setObjectName(QString::fromLatin1(info.Rect));
        // TabClick reads this back to learn which type was clicked.
        tab->setProperty("Tag", int(info.Type));
        auto *stack = new QVBoxLayout(tab);
        stack->setContentsMargins(0, 0, 0, 0);
        // Both pictures share the tab's layout and only one is visible at a time; a hidden label
        // takes no room, so the visible one stays centred.
        for (bool checked : {false, true}) {
            auto *img = new QLabel(tab);
            img->setObjectName(QString::fromLatin1(checked ? info.Checked : info.Image));
            img->setAlignment(Qt::AlignCenter);
            // Lets clicks through to the tab, where the event filter is installed.
            img->setAttribute(Qt::WA_TransparentForMouseEvents);
            img->setPixmap(QPixmap::fromImage(TabPicture(info.Type, checked)));
            img->setVisible(!checked);
            stack->addWidget(img);
        }
        tab->installEventFilter(this);
        row->addWidget(tab, 0, Qt::AlignBottom);
        // Tab() answers from these members, so they must be set before TabHints and UpdateTabs run
        // below.
        switch (info.Type) {
        case LtCom: Rect_Components = tab; break;
        case LtIcon: Rect_Icons = tab; break;
        case LtUserLibs: Rect_Libs = tab; break;
        case LtMaster: Rect_Masters = tab; break;
        }
    }
    row->addStretch(1);
    auto *layout1 = new QWidget(Rect_Title);
    layout1->setObjectName(QStringLiteral("Layout1"));
    auto *right = new QVBoxLayout(layout1);
    right->setContentsMargins(0, 0, 0, 4);
    auto *toggle = new TLayoutToggle(layout1);
    Rect_Layout = toggle;
    Rect_Layout->setObjectName(QStringLiteral("Rect_Layout"));
    right->addWidget(Rect_Layout, 0, Qt::AlignCenter);
    row->addWidget(layout1);
    // The two pictures belong to the toggle; the bar keeps pointers to switch them.
    Img_Max = toggle->Img_Max;
    Img_Restore = toggle->Img_Restore;
    // From a folded area too, the button expands it.
    toggle->OnClick = [this] { SetLibsExpandState(FLibsExpandState == esMax ? esNormal : esMax); };
    TabHints();
    // Shows the initial type. No callback can be set yet, so this first redraw reports nothing,
    // and an owner has to read LibType() or call SetLibType after connecting.
    UpdateTabs();
}

// Null for a value outside the four types. UpdateTabs does not test for it, because it asks only
// for types listed in Tabs.
QWidget *TFrame_LibButtonBar::Tab(TLibType AType) const
{
    switch (AType) {
    case LtCom: return Rect_Components;
    case LtIcon: return Rect_Icons;
    case LtUserLibs: return Rect_Libs;
    case LtMaster: return Rect_Masters;
    }
    return nullptr;
}

void TFrame_LibButtonBar::SetLibType(TLibType AValue)
{
    FLibType = AValue;
    UpdateTabs();
}

// The new state is stored before the report, so the callback already reads it from
// LibsExpandState(). The pictures and hint then use the field, not AValue: if the callback sets
// another state, they end up showing that later one.
void TFrame_LibButtonBar::SetLibsExpandState(TLibsExpandState AValue)
{
    if (AValue != FLibsExpandState) {
        FLibsExpandState = AValue;
        if (OnLibsExpandStateChageProc)
            OnLibsExpandStateChageProc(AValue);
    }
    Img_Max->setVisible(FLibsExpandState != esMax);
    Img_Restore->setVisible(FLibsExpandState == esMax);
    if (THintManager *hints = GetHintManager())
        hints->SetHint(Rect_Layout, MessageTable[FLibsExpandState == esMax ? msgRestore : msgMaximize]);
}

void TFrame_LibButtonBar::ResetString()
{
    TabHints();
}

void TFrame_LibButtonBar::TabHints()
{
    THintManager *hints = GetHintManager();
    if (!hints)
        return;
    // The window's Ctrl+Tab moves to the next tab.
    for (const TTabInfo &info : Tabs)
        hints->SetHint(Tab(info.Type), MessageTable[info.Hint] + QStringLiteral(" (Ctrl+Tab)"));
    // The button's hint names what a click will do, so it depends on the state as well as the
    // language.
    hints->SetHint(Rect_Layout, MessageTable[FLibsExpandState == esMax ? msgRestore : msgMaximize]);
}

void TFrame_LibButtonBar::TabClick(QWidget *ATab)
{
    SetLibType(TLibType(ATab->property("Tag").toInt()));
}

// The chosen tab is filled and raised above its neighbours, and each tab swaps its pair of
// pictures. Only one callback runs: LibTypeChangedProc is called just when OnLibTypeChanged is
// empty. IsBlocked() stays true during that call, so the receiver can tell that it comes from a
// redraw.
void TFrame_LibButtonBar::UpdateTabs()
{
    FIsBlocked = true;
    for (const TTabInfo &info : Tabs) {
        // The cast holds because the constructor stores nothing but TLibTab objects in the members
        // behind Tab().
        auto *tab = static_cast<TLibTab *>(Tab(info.Type));
        const bool chosen = info.Type == FLibType;
        tab->Fill = chosen ? 0xFFFAFAFAu : 0;
        chosen ? tab->raise() : tab->lower();
        tab->findChild<QLabel *>(QString::fromLatin1(info.Image))->setVisible(!chosen);
        tab->findChild<QLabel *>(QString::fromLatin1(info.Checked))->setVisible(chosen);
        tab->update();
    }
    if (OnLibTypeChanged)
        OnLibTypeChanged(FLibType);
    else if (LibTypeChangedProc)
        LibTypeChangedProc(FLibType);
    FIsBlocked = false;
}

// Acts on the release, and only inside the tab, so dragging off a tab before letting go leaves the
// choice as it was. A click on the tab already chosen is reported again.
bool TFrame_LibButtonBar::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        auto *tab = qobject_cast<QWidget *>(AWatched);
        auto *e = static_cast<QMouseEvent *>(AEvent);
        if (tab && e->button() == Qt::LeftButton && tab->rect().contains(e->position().toPoint())) {
            TabClick(tab);
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}
