#pragma once

// The text editor over the canvas as the canvas sees it: it remembers what it
// was given and what the test "types", and shows nothing.

#include <editor/UTextInput.h>

#include <QPointF>
#include <QString>

class TZorvComponent;

class TTextInputerForTest : public ITextInputer
{
public:
    void Popup(TZorvComponent *AMaster, QPointF AScenePos, const QString &AText) override
    {
        FMaster = AMaster;
        Pos = AScenePos;
        Typed = AText;
        Visible = true;
    }
    bool IsVisible() const override { return Visible; }
    TZorvComponent *Master() const override { return FMaster; }
    QString Text() const override { return Typed; }
    void Hide() override { Visible = false; }

    TZorvComponent *FMaster = nullptr;
    QPointF Pos;
    QString Typed;
    bool Visible = false;
};
