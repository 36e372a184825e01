// What the benchmarks of the program's windows and panels share: the program's resources
// found in the build tree, boxes that end the run instead of waiting for an answer, and a
// count of the paints a timed span holds.
#pragma once

#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace zvbench {

/** A benchmark runs from the build tree, not beside an installed program: the icon libraries
 *  the window loads at start lie where the build put them. */
inline void UseBuildTreeResources()
{
#ifdef ZV_BINARY_DIR
    SetIconLibBaseDir(QStringLiteral(ZV_BINARY_DIR "/app/libs"));
#endif
}

/**
 * The box display of a benchmark: nobody answers a modal box offscreen, so a box (a start-up
 * failure, a question nobody expected) ends the run with its text and a failing status
 * instead of waiting for ever.
 */
class TEndRunAlerts : public IAlertDisplay
{
public:
    TEndRunAlerts() { FPrevious = TAlert::SetDisplay(this); }
    ~TEndRunAlerts() override { TAlert::SetDisplay(FPrevious); }
    TEndRunAlerts(const TEndRunAlerts &) = delete;
    TEndRunAlerts &operator=(const TEndRunAlerts &) = delete;

    TAlertResult Ok(const QString &AText, const QString &ATitle, int, int) override { End(AText, ATitle); }
    TAlertResult OkCanel(const QString &AText, const QString &ATitle) override { End(AText, ATitle); }
    TAlertResult YesNo(const QString &AText, const QString &ATitle, int, int) override { End(AText, ATitle); }
    TAlertResult YesNoCanel(const QString &AText, const QString &ATitle) override { End(AText, ATitle); }
    void ShowLanguageStringError(const QString &ACaption, const QString &, const QString &AText) override
    {
        End(AText, ACaption);
    }

private:
    [[noreturn]] static void End(const QString &AText, const QString &ATitle)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "The run ended on a box nobody can answer: %s%s%s\n", qPrintable(ATitle),
                     ATitle.isEmpty() ? "" : ": ", qPrintable(AText));
        std::fflush(stderr);
        // Not exit(): the windows and threads the run holds would be torn down half-made.
        std::_Exit(1);
    }

    IAlertDisplay *FPrevious = nullptr;
};

/**
 * Counts the paint events that reach a widget of class T or one inside it while the count
 * lives: a timed span that claims to hold a panel's first paint shows that it did.
 */
template <class T>
class TPaintCount : public QObject
{
public:
    TPaintCount() { qApp->installEventFilter(this); }
    ~TPaintCount() override { qApp->removeEventFilter(this); }
    int Count() const { return FCount; }

    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && AObject->isWidgetType())
            for (QWidget *w = static_cast<QWidget *>(AObject); w; w = w->parentWidget())
                if (qobject_cast<T *>(w)) {
                    ++FCount;
                    break;
                }
        return false;
    }

private:
    int FCount = 0;
};

} // namespace zvbench
