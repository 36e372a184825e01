#pragma once

#include <QAction>

/**
 * The action of every main-window command: a Windows and a Mac shortcut
 * (the program's 16-bit shortcut values, see ZvKeyCodes.h), and a switch
 * that takes the shortcut off and puts the Windows one back. The Windows
 * set is the one in use on every desktop the program runs on; the Mac value
 * is stored only.
 */
class TAcrossAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(int WinShortCut READ WinShortCut WRITE SetWinShortCut)
    Q_PROPERTY(int MacShortCut READ MacShortCut WRITE SetMacShortCut)
    Q_PROPERTY(bool IsUseShortCut READ IsUseShortCut WRITE SetIsUseShortCut)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)

public:
    explicit TAcrossAction(QObject *AOwner = nullptr);

    quint16 WinShortCut() const { return FWinShortCut; }
    /** Stored only; SetIsUseShortCut(true) applies it. */
    void SetWinShortCut(int Value) { FWinShortCut = static_cast<quint16>(Value); }
    quint16 MacShortCut() const { return FMacShortCut; }
    void SetMacShortCut(int Value) { FMacShortCut = static_cast<quint16>(Value); }

    bool IsUseShortCut() const { return FIsUseShortCut; }
    /** True makes WinShortCut the action's shortcut, false leaves it without. */
    void SetIsUseShortCut(bool Value);

    /** The shortcut in effect (0 for none). */
    quint16 ShortCut() const { return FShortCut; }
    void SetShortCut(quint16 Value);
    /** The shortcut in effect as menu text; empty without one. */
    QString ShortCutText() const;

    /** The radio group the action's controls share; 0 for none. */
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);

private:
    quint16 FWinShortCut = 0;
    quint16 FMacShortCut = 0;
    bool FIsUseShortCut = true;
    quint16 FShortCut = 0;
    int FGroupIndex = 0;
};

/** What a hover hint adds for an action's shortcut: a blank and the shortcut in
 *  parentheses; empty when the action has none (or is null). */
QString GetShortCutHintSuffix(const TAcrossAction *AAction);
