#pragma once

// What the tests of entry fields read off a field: the note under it and a spin
// box's own text of a value.

#include <controls/UEntryLimits.h>

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QLocale>

#include <cmath>

namespace zvtest {

/** The text of the note under AField; empty when the note shown is another's or none. */
inline QString NoteAt(const QWidget *AField)
{
    const TFieldNote *n = TFieldNote::Current();
    return n && n->Field() == AField ? n->Text() : QString();
}

/** A spin box's own text of a value (its locale, no group separators, no prefix or suffix). */
inline QString SpinText(const QAbstractSpinBox *ABox, double AValue)
{
    QLocale l = ABox->locale();
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    if (const auto *d = qobject_cast<const QDoubleSpinBox *>(ABox))
        return l.toString(AValue, 'f', d->decimals());
    return l.toString(qint64(std::llround(AValue)));
}

} // namespace zvtest
