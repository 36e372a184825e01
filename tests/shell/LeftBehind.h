#pragma once

// What a page, a preview or a window may leave behind in the process after it has
// gone: handlers on the application's input hooks, event filters on the application,
// and timers and animations that still run. Read before and after and compared.

#include <controls/URootUI.h>

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtCore/private/qhooks_p.h>
#include <QtCore/private/qobject_p.h>

#include <string>
#include <unordered_set>

namespace zvtest {

/**
 * Every object made on the main thread while it lives, as Qt announces each
 * object's start and end to a tool that asks (the hooks a debugging tool uses).
 * Only one may live at a time; the announcements go back to whoever had them.
 */
class TLiveObjects
{
public:
    TLiveObjects()
    {
        FOldAdd = qtHookData[QHooks::AddQObject];
        FOldRemove = qtHookData[QHooks::RemoveQObject];
        Current() = this;
        qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&Added);
        qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&Removed);
    }
    ~TLiveObjects()
    {
        qtHookData[QHooks::AddQObject] = FOldAdd;
        qtHookData[QHooks::RemoveQObject] = FOldRemove;
        Current() = nullptr;
    }
    TLiveObjects(const TLiveObjects &) = delete;
    TLiveObjects &operator=(const TLiveObjects &) = delete;

    /** The one living now, or null. */
    static TLiveObjects *Instance() { return Current(); }

    /** Something will run in a moment by itself: a one-shot timer due within a second (what
     *  a click starts a moment later: the typing box, the interactions' start) or an
     *  animation that ends by itself. */
    bool Busy() const
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
        for (QObject *o : FObjects) {
            if (auto *a = qobject_cast<QAbstractAnimation *>(o);
                a && a->state() == QAbstractAnimation::Running && a->loopCount() > 0)
                return true;
            auto *timer = qobject_cast<QTimer *>(o);
            const bool oneShot = (timer && timer->isSingleShot()) ||
                                 qstrcmp(o->metaObject()->className(), "QSingleShotTimer") == 0;
            if (!oneShot || !dispatcher)
                continue;
            for (const QAbstractEventDispatcher::TimerInfo &t : dispatcher->registeredTimers(o))
                if (t.interval <= 1000)
                    return true;
        }
        return false;
    }

    /** "Class(name)" of each object with a timer of its own or a running animation, sorted. */
    QStringList Running() const
    {
        QStringList out;
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
        for (QObject *o : FObjects) {
            bool runs = dispatcher && !dispatcher->registeredTimers(o).isEmpty();
            if (auto *a = qobject_cast<QAbstractAnimation *>(o); a && a->state() == QAbstractAnimation::Running)
                runs = true;
            if (runs)
                out << QStringLiteral("%1(%2)").arg(QLatin1String(o->metaObject()->className()), o->objectName());
        }
        out.sort();
        return out;
    }

private:
    static TLiveObjects *&Current()
    {
        static TLiveObjects *current = nullptr;
        return current;
    }
    // Objects of other threads (the network's) come and go on their own; they hold no page.
    static void Added(QObject *AObject)
    {
        if (Current() && QCoreApplication::instance() && QThread::currentThread() == qApp->thread())
            Current()->FObjects.insert(AObject);
    }
    static void Removed(QObject *AObject)
    {
        if (Current() && QCoreApplication::instance() && QThread::currentThread() == qApp->thread())
            Current()->FObjects.erase(AObject);
    }

    quintptr FOldAdd = 0, FOldRemove = 0;
    std::unordered_set<QObject *> FObjects;
};

/** What runs for the whole window at one moment. */
struct TLeftBehind
{
    int Hooks = 0;
    int AppFilters = 0;
    QStringList Running;

    bool operator==(const TLeftBehind &o) const
    {
        return Hooks == o.Hooks && AppFilters == o.AppFilters && Running == o.Running;
    }
    bool operator!=(const TLeftBehind &o) const { return !(*this == o); }
    std::string Text() const
    {
        return QStringLiteral("%1 input hooks, %2 application filters, running: %3")
            .arg(Hooks)
            .arg(AppFilters)
            .arg(Running.join(QStringLiteral(", ")))
            .toStdString();
    }
};

/** Runs events until ALive is no longer busy; false when it still is after 5 s. */
inline bool Settle(const TLiveObjects &ALive)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (ALive.Busy() && t.elapsed() < 5000);
    return !ALive.Busy();
}

inline TLeftBehind ReadLeftBehind(const TLiveObjects &ALive)
{
    TLeftBehind r;
    r.Hooks = RootUI().Manager()->HookCount();
    if (QObjectPrivate::ExtraData *extra = QObjectPrivate::get(qApp)->extraData)
        for (const QPointer<QObject> &f : extra->eventFilters)
            if (f)
                ++r.AppFilters;
    r.Running = ALive.Running();
    return r;
}

} // namespace zvtest
