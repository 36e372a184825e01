/*
 * Builds rows of dialog controls as plain widgets with horizontal layouts, leaving lifetime to
 * Qt's parent tree. One Line overload makes the empty row and hands back its layout; the item-list
 * overload fills that through Fill, while LabeledRow adds its own labels and control. BindCheck
 * links a finished box to an option through two callbacks.
 */
#include "UDialogRows.h"

#include "VaskSmallControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace DialogRows {

namespace {

template <class T>
T *NewNamed(QWidget *AParent, const char *AName)
{
    auto *w = new T(AParent);
    if (AName)
        w->setObjectName(QString::fromLatin1(AName));
    return w;
}

} // namespace

QCheckBox *Check(QWidget *AParent, const char *AName, bool AChecked)
{
    auto *c = NewNamed<QCheckBox>(AParent, AName);
    if (AChecked)
        c->setChecked(true);
    return c;
}

QRadioButton *Radio(QWidget *AParent, const char *AName, bool AChecked)
{
    auto *r = NewNamed<QRadioButton>(AParent, AName);
    if (AChecked)
        r->setChecked(true);
    return r;
}

QSpinBox *Spin(QWidget *AParent, const char *AName, int AMin, int AMax)
{
    auto *s = NewNamed<TVaskIntSpinBox>(AParent, AName);
    s->setRange(AMin, AMax);
    return s;
}

QButtonGroup *Group(QObject *AOwner, std::initializer_list<QAbstractButton *> AButtons)
{
    auto *g = new QButtonGroup(AOwner);
    for (QAbstractButton *b : AButtons)
        g->addButton(b);
    return g;
}

// With {a, nullptr, b} the stretch takes the spare width, so a sits at the left end and b at the
// right.
void Fill(QBoxLayout *ALayout, std::initializer_list<QWidget *> AItems, int AStretch)
{
    for (QWidget *w : AItems) {
        if (w)
            ALayout->addWidget(w);
        else
            ALayout->addStretch(AStretch);
    }
}

QWidget *Line(QWidget *AParent, QHBoxLayout *&ALayout, TRowLook ALook)
{
    auto *w = new QWidget(AParent);
    ALayout = new QHBoxLayout(w);
    ALayout->setContentsMargins(ALook.Margins);
    if (ALook.Spacing >= 0)
        ALayout->setSpacing(ALook.Spacing);
    return w;
}

QWidget *Line(QWidget *AParent, std::initializer_list<QWidget *> AItems, TRowLook ALook)
{
    QHBoxLayout *l = nullptr;
    QWidget *w = Line(AParent, l, ALook);
    Fill(l, AItems, ALook.Stretch);
    return w;
}

TLabeledRow LabeledRow(QWidget *AParent, QWidget *AControl, bool AWithHint, TRowLook ALook)
{
    TLabeledRow r;
    QHBoxLayout *l = nullptr;
    r.Row = Line(AParent, l, ALook);
    r.Caption = new QLabel(r.Row);
    // The row takes over the control, whatever its parent was, and deletes it along with itself.
    AControl->setParent(r.Row);
    l->addWidget(r.Caption);
    l->addWidget(AControl);
    if (AWithHint) {
        r.Hint = new QLabel(r.Row);
        l->addWidget(r.Hint);
    }
    l->addStretch(ALook.Stretch);
    return r;
}

QCheckBox *BindCheck(QCheckBox *ABox, std::function<bool()> ARead, std::function<void(bool)> AWrite, const bool *AMuted)
{
    // Set before the connection below exists, so showing the option's value does not write it
    // back.
    if (ARead)
        ABox->setChecked(ARead());
    // The flag is captured by address and read at each toggle, so it must outlive ABox. AWrite is
    // called untested and must not be empty.
    QObject::connect(ABox, &QCheckBox::toggled, ABox, [AWrite = std::move(AWrite), AMuted](bool AOn) {
        if (!AMuted || !*AMuted)
            AWrite(AOn);
    });
    return ABox;
}

} // namespace DialogRows
