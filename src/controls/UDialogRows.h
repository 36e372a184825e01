#pragma once

#include <QMargins>
#include <QString>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QObject;
class QRadioButton;
class QSpinBox;
class QWidget;

/**
 * Small builders for what dialogs are made of: lines of controls, a caption
 * with its control and hint, named check boxes and radio buttons, exclusive
 * groups, and check boxes bound to an option. A dialog reads as the list of
 * its rows; look and order stay the dialog's own (margins and spacing are
 * passed, nothing is styled here).
 */
namespace DialogRows {

/** Gives AWidget the name tests and style sheets find it by. */
template <class T>
T *Named(T *AWidget, const char *AName)
{
    AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
}

QCheckBox *Check(QWidget *AParent, const char *AName = nullptr, bool AChecked = false);
QRadioButton *Radio(QWidget *AParent, const char *AName = nullptr, bool AChecked = false);
/** A spin box with its range; the value stays the range's clamp of 0. */
QSpinBox *Spin(QWidget *AParent, const char *AName, int AMin, int AMax);
/** Makes the buttons one exclusive group, owned by AOwner. */
QButtonGroup *Group(QObject *AOwner, std::initializer_list<QAbstractButton *> AButtons);

/** Appends AItems to ALayout in order; a null item is a stretch of that factor. */
void Fill(QBoxLayout *ALayout, std::initializer_list<QWidget *> AItems, int AStretch = 1);

/** How a line sits: its layout's margins and spacing (-1: the style's), and the
 *  factor of the stretches its null items stand for. */
struct TRowLook
{
    QMargins Margins;
    int Spacing = -1;
    int Stretch = 1;
};

/** An empty line under AParent; its horizontal layout comes back through ALayout. */
QWidget *Line(QWidget *AParent, QHBoxLayout *&ALayout, TRowLook ALook = {});
/** A line under AParent holding AItems in order (a null item is a stretch). */
QWidget *Line(QWidget *AParent, std::initializer_list<QWidget *> AItems, TRowLook ALook = {});

/** A caption, its control and, when asked, a hint after it, the rest of the line left empty. */
struct TLabeledRow
{
    QWidget *Row = nullptr;
    QLabel *Caption = nullptr;
    QLabel *Hint = nullptr;
};
TLabeledRow LabeledRow(QWidget *AParent, QWidget *AControl, bool AWithHint = false, TRowLook ALook = {});

/**
 * Binds ABox to a yes/no option: the box shows ARead() now (when given; a
 * dialog that loads all its boxes at once passes none), and each toggle
 * writes the option through AWrite, except while *AMuted is true (a dialog
 * reloading its boxes from the options must not write them back).
 */
QCheckBox *BindCheck(QCheckBox *ABox, std::function<bool()> ARead, std::function<void(bool)> AWrite,
                     const bool *AMuted = nullptr);

} // namespace DialogRows
