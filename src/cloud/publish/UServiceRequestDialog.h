#pragma once

#include <controls/UDialogForm.h>

/**
 * A dialog whose OK asks the service and ends only on its agreement. Return asks as OK
 * does; while the answer is awaited the dialog stays: Escape, the close button and
 * reject do nothing.
 */
class TServiceRequestDialog : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** Whether the request runs now. */
    bool IsRunning() const { return FRunning; }

    void reject() override;

protected:
    explicit TServiceRequestDialog(QWidget *AParent);
    /** What OK and Return do: check the entry and ask the service. */
    virtual void Submit() = 0;
    /** The dialog's own part of being busy (its buttons, an overlay). */
    virtual void ShowRunning(bool AValue) = 0;
    void SetRunning(bool AValue);
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    bool FRunning = false;
};
