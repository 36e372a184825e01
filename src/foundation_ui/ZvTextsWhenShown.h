#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

/**
 * Keeps the texts of a control in step with the language without making a language
 * switch pay for controls nobody sees: Refresh applies them at once while the control is
 * visible, and otherwise marks them stale and applies them when the control is next
 * shown (before it is painted). The control's own setter stays the one place that sets
 * its texts.
 */
class TTextsWhenShown : public QObject
{
public:
    TTextsWhenShown(QWidget *AWidget, std::function<void()> AApply);

    /** The texts of the current language: now while visible, else at the next show. */
    void Refresh();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QPointer<QWidget> FWidget;
    std::function<void()> FApply;
    bool FStale = false;
};
