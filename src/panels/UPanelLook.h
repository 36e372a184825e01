// What the side panels share of their look.
#pragma once

#include <QColor>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

/** Gives a side panel its light fill and a column layout without margins. */
inline QVBoxLayout *MakePanelColumn(QWidget *APanel, int ASpacing)
{
    APanel->setAutoFillBackground(true);
    QPalette Pal = APanel->palette();
    Pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    APanel->setPalette(Pal);
    auto *Lay = new QVBoxLayout(APanel);
    Lay->setContentsMargins(0, 0, 0, 0);
    Lay->setSpacing(ASpacing);
    return Lay;
}
