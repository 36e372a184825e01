#pragma once

#include <platform/ZvInput.h>

#include <QKeySequence>
#include <QtGlobal>

/**
 * The program's key codes are the 16-bit virtual-key codes its shortcut
 * table, actions and key hooks were written with (letters and digits are
 * their characters, VK_RETURN $0D, VK_LEFT $25, …). These converters are the
 * one bridge between them and Qt's keys.
 *
 * A shortcut value holds the key code in its low byte; $2000 adds Shift,
 * $4000 Ctrl, $8000 Alt and $1000 the Command (Meta) key.
 */

/** The virtual-key code of a Qt key; keypad digits and operators get their
 *  keypad codes when Keypad is set. 0 for a key without a code. */
quint16 QtKeyToVirtualKey(int QtKey, bool Keypad = false);
/** The Qt key of a virtual-key code; 0 for a code without a key. */
int VirtualKeyToQtKey(quint16 VirtualKey);

/** The shift state of Qt's modifiers and buttons. */
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);

constexpr quint16 scCommand = 0x1000;
constexpr quint16 scShift = 0x2000;
constexpr quint16 scCtrl = 0x4000;
constexpr quint16 scAlt = 0x8000;

/** The key sequence of a shortcut value; an empty sequence for 0 or a key
 *  Qt does not know. */
QKeySequence ShortCutToKeySequence(quint16 ShortCut);
/** The shortcut value of the first key of a sequence; 0 when it has none. */
quint16 KeySequenceToShortCut(const QKeySequence &Sequence);
/** The shortcut as menu text in the platform's wording ("Ctrl+Shift+Up");
 *  empty for none. */
QString ShortCutToText(quint16 ShortCut);
