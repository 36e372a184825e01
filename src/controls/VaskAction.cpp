#include "VaskAction.h"

#include "ZvKeyCodes.h"

TAcrossAction::TAcrossAction(QObject *AOwner) : QAction(AOwner)
{
}

void TAcrossAction::SetIsUseShortCut(bool Value)
{
    FIsUseShortCut = Value;
    try {
        SetShortCut(Value ? FWinShortCut : 0);
    } catch (...) {
        // A shortcut that cannot be applied leaves the action as it was; the
        // command itself still works from its menu.
    }
}

void TAcrossAction::SetShortCut(quint16 Value)
{
    FShortCut = Value;
    setShortcut(ShortCutToKeySequence(Value));
}

QString TAcrossAction::ShortCutText() const
{
    return ShortCutToText(FShortCut);
}

void TAcrossAction::SetGroupIndex(int Value)
{
    if (Value == FGroupIndex)
        return;
    FGroupIndex = Value;
    // Linked controls take their values from the action when it changes.
    emit changed();
}

QString GetShortCutHintSuffix(const TAcrossAction *AAction)
{
    if (!AAction)
        return QString();
    const QString Text = AAction->ShortCutText();
    return Text.isEmpty() ? QString() : QStringLiteral(" (") + Text + QLatin1Char(')');
}
