#pragma once

#include <components/UZorvPopupHookHost.h>

class QWidget;
class TFormUIManager;
class TZorvPageWorker;

/**
 * The main form's side of a showing popup: its hooks go to the form's UI
 * manager as priority mouse-down hooks that leave the form's own handling
 * running, and form points reach the page through the page worker's view.
 * The main window registers one (TZorvServices) while it shows a preview.
 */
class TFormPopupHookHost : public IPopupHookHost
{
public:
    TFormPopupHookHost(TFormUIManager &AManager, TZorvPageWorker &AWorker, QWidget *AForm)
        : FManager(AManager), FWorker(AWorker), FForm(AForm)
    {
    }
    void HookMouseDown(const void *AKey, THandler AHandler) override;
    void UnHookMouseDown(const void *AKey) override;
    QPointF FormToPage(const QPointF &AFormPoint) const override;
    QString CurrentPageID() const override;

private:
    TFormUIManager &FManager;
    TZorvPageWorker &FWorker;
    QWidget *FForm;
};
