/*
 * Translates keys between Qt and the program's virtual-key codes through two constant tables, with
 * plain arithmetic for the runs of letters, digits, keypad digits and function keys. The shortcut
 * converters build on that: the low byte goes through the key lookup, the high bits become Qt
 * modifiers, and menu text is made from the resulting key sequence. Zero means no key in both
 * directions, so a failed lookup ends as an empty sequence or shortcut 0. There is no changing
 * state, so the calls may come in any order.
 */
#include "ZvKeyCodes.h"

#include <QHash>

#include <utility>

namespace {

struct TKeyPair
{
    int Qt;
    quint16 Vk;
};

// Keys whose code is not their character. Letters and digits are mapped by
// range below.
const TKeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},      {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},       {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},      {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D},     {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},      {Qt::Key_Meta, 0x5B},      {Qt::Key_Menu, 0x5D},       {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA},     {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},      {Qt::Key_Comma, 0xBC},     {Qt::Key_Less, 0xBC},       {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},   {Qt::Key_Greater, 0xBE},    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},  {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},        {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
};

// Keypad keys: digits and operators with the keypad modifier.
const TKeyPair kKeypad[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Slash, 0x6F},
};

} // namespace

quint16 QtKeyToVirtualKey(int QtKey, bool Keypad)
{
    // A keypad key that is neither a digit nor in kKeypad falls through to the ordinary lookup:
    // keypad 5 gives 0x65, but keypad Enter still gives 0x0D.
    if (Keypad) {
        if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
            return static_cast<quint16>(0x60 + (QtKey - Qt::Key_0));
        for (const TKeyPair &p : kKeypad)
            if (p.Qt == QtKey)
                return p.Vk;
    }
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
        return static_cast<quint16>(QtKey);
    // Both ranges run without gaps, so the distance from F1 is enough: F5 is 0x70 + 4 = 0x74.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return static_cast<quint16>(0x70 + (QtKey - Qt::Key_F1));
    // Characters that share a key share a code, such as Semicolon and Colon at 0xBA, so the way
    // back yields just the first of them.
    for (const TKeyPair &p : kKeys)
        if (p.Qt == QtKey)
            return p.Vk;
    return 0;
}

int VirtualKeyToQtKey(quint16 VirtualKey)
{
    if ((VirtualKey >= 'A' && VirtualKey <= 'Z') || (VirtualKey >= '0' && VirtualKey <= '9'))
        return VirtualKey;
    // Keypad digits come back as the ordinary digit keys: 0x65 and '5' both give Key_5. A caller
    // that needs the difference has to add the keypad modifier itself.
    if (VirtualKey >= 0x60 && VirtualKey <= 0x69)
        return Qt::Key_0 + (VirtualKey - 0x60);
    if (VirtualKey >= 0x70 && VirtualKey <= 0x87)
        return Qt::Key_F1 + (VirtualKey - 0x70);
    for (const TKeyPair &p : kKeypad)
        if (p.Vk == VirtualKey)
            return p.Qt;
    // The first pair of a code is its plain key (Return before Enter, Equal
    // before Plus).
    for (const TKeyPair &p : kKeys)
        if (p.Vk == VirtualKey)
            return p.Qt;
    return 0;
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState s;
    if (Modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (Modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (Modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (Modifiers & Qt::MetaModifier)
        s |= ssCommand;
    if (Buttons & Qt::LeftButton)
        s |= ssLeft;
    if (Buttons & Qt::RightButton)
        s |= ssRight;
    if (Buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

QKeySequence ShortCutToKeySequence(quint16 ShortCut)
{
    const int key = VirtualKeyToQtKey(ShortCut & 0xFF);
    // A value with modifier bits but no key, such as 0x2000, has a low byte of 0 and ends here
    // too.
    if (ShortCut == 0 || key == 0)
        return QKeySequence();
    Qt::KeyboardModifiers mods;
    if (ShortCut & scShift)
        mods |= Qt::ShiftModifier;
    if (ShortCut & scCtrl)
        mods |= Qt::ControlModifier;
    if (ShortCut & scAlt)
        mods |= Qt::AltModifier;
    if (ShortCut & scCommand)
        mods |= Qt::MetaModifier;
    // Without this modifier 0x6B would become a plain Plus and convert back to 0xBB instead of
    // 0x6B.
    if ((ShortCut & 0xFF) >= 0x60 && (ShortCut & 0xFF) <= 0x6F)
        mods |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

quint16 KeySequenceToShortCut(const QKeySequence &Sequence)
{
    if (Sequence.isEmpty())
        return 0;
    const QKeyCombination c = Sequence[0];
    const quint16 vk = QtKeyToVirtualKey(c.key(), c.keyboardModifiers() & Qt::KeypadModifier);
    if (vk == 0)
        return 0;
    // The codes from the lookup fit in the low byte, so the flags cannot collide with them:
    // Ctrl+Shift+Up is 0x26 | 0x2000 | 0x4000 = 0x6026.
    quint16 sc = vk;
    if (c.keyboardModifiers() & Qt::ShiftModifier)
        sc |= scShift;
    if (c.keyboardModifiers() & Qt::ControlModifier)
        sc |= scCtrl;
    if (c.keyboardModifiers() & Qt::AltModifier)
        sc |= scAlt;
    if (c.keyboardModifiers() & Qt::MetaModifier)
        sc |= scCommand;
    return sc;
}

QString ShortCutToText(quint16 ShortCut)
{
    QString text = ShortCutToKeySequence(ShortCut).toString(QKeySequence::NativeText);
    // The program names the main typing key Enter in its menus and hints.
    if (text == QLatin1String("Return") || text.endsWith(QLatin1String("+Return")))
        text.replace(text.size() - 6, 6, QStringLiteral("Enter"));
    return text;
}
