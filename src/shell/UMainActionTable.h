#pragma once

#include <QString>

#include <vector>

/** Which list an action of the main window belongs to and what it is. */
enum TMainActionKind {
    akAcross, ///< a TAcrossAction of the main list (shortcuts for both platforms)
    akPlain,  ///< a plain action of the main list (no shortcuts)
    akTeam    ///< an action of the team-project list (no category, no shortcut)
};

/** One row of the main window's action table. Shortcuts are written as menus show
 *  them ("Ctrl+Shift+Up"; "Cmd" is the Command key); empty for none. */
struct TMainActionRow
{
    const char *Name;
    const char *Category;
    const char *WinShortCut;
    const char *MacShortCut;
    TMainActionKind Kind;
    /** Reached by no menu, button or key of its own: another control of the window runs
     *  it, or it does nothing (the row's comment says which). */
    bool Internal = false;
};

/** Every command of the main window, in the order the window makes them. */
const std::vector<TMainActionRow> &MainActionTable();

/** The shortcut value (virtual key, 0x1000 Cmd, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt)
 *  of a text of the table; 0 for an empty text. */
quint16 MainActionShortCut(const char *AText);
