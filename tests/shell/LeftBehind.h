#pragma once

// What a page, a preview or a window may leave behind in the process after it has
// gone: handlers on the application's input hooks, event filters on the application,
// and timers and animations that still run. Read before and after and compared.

#include <components/UZorvComBase.h>
#include <controls/URootUI.h>

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtCore/private/qhooks_p.h>
#include <QtCore/private/qobject_p.h>

#include <string>
#include <unordered_set>
#include "ZvLocalService.h"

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

    /** Something will run in a moment by itself: an animation, work a view put off until
     *  the events of the moment have run (a timer of no delay), or a one-shot timer due
     *  within a tenth of a second (what a click starts a moment later: the typing box,
     *  the interactions' start, a link followed). */
    bool Busy() const
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
        for (QObject *o : FObjects) {
            if (auto *a = qobject_cast<QAbstractAnimation *>(o); a && a->state() == QAbstractAnimation::Running)
                return true;
            if (!dispatcher)
                continue;
            const QList<QAbstractEventDispatcher::TimerInfo> timers = dispatcher->registeredTimers(o);
            if (timers.isEmpty())
                continue;
            // Animations made before these objects were counted run on the same driver.
            if (qobject_cast<QAnimationDriver *>(o))
                return true;
            auto *timer = qobject_cast<QTimer *>(o);
            const bool oneShot = (timer && timer->isSingleShot()) ||
                                 qstrcmp(o->metaObject()->className(), "QSingleShotTimer") == 0;
            for (const QAbstractEventDispatcher::TimerInfo &t : timers)
                if (t.interval == 0 || (oneShot && t.interval <= 100))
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
            // Qt's own pixmap cache trims itself on a timer of its own while it holds pictures.
            if (runs && qstrcmp(o->metaObject()->className(), "QPMCache") != 0)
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

    std::string Text() const
    {
        return QStringLiteral("%1 input hooks, %2 application filters, running: %3")
            .arg(Hooks)
            .arg(AppFilters)
            .arg(Running.join(QStringLiteral(", ")))
            .toStdString();
    }
};

/** The objects of the components shown on a page, with everything they own (their
 *  timers, animations and parts), to look at once the page is left. */
class TPageObjects
{
public:
    explicit TPageObjects(const QList<TZorvComponent *> &AComponents)
    {
        for (TZorvComponent *c : AComponents) {
            FObjects << QPointer<QObject>(c);
            for (QObject *o : c->findChildren<QObject *>())
                FObjects << QPointer<QObject>(o);
            for (QGraphicsItem *i : c->childItems())
                if (auto *child = qobject_cast<TZorvComponent *>(i->toGraphicsObject()))
                    *this += TPageObjects({child});
        }
    }
    TPageObjects &operator+=(const TPageObjects &AOther)
    {
        FObjects += AOther.FObjects;
        return *this;
    }

    /** "Class(name)" of each object still there with a timer of its own or a running animation. */
    QStringList Running() const
    {
        QStringList out;
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
        for (const QPointer<QObject> &o : FObjects) {
            if (!o)
                continue;
            bool runs = dispatcher && !dispatcher->registeredTimers(o).isEmpty();
            if (auto *a = qobject_cast<QAbstractAnimation *>(o.data()); a && a->state() == QAbstractAnimation::Running)
                runs = true;
            if (!runs)
                continue;
            QString what = QStringLiteral("%1(%2)").arg(QLatin1String(o->metaObject()->className()), o->objectName());
            if (auto *owner = qobject_cast<TZorvComponent *>(o->parent()))
                what += QStringLiteral(" of ") + owner->TypeID();
            out << what;
        }
        out.removeDuplicates();
        out.sort();
        return out;
    }

private:
    QList<QPointer<QObject>> FObjects;
};

/** Runs events until ALive is no longer busy (at least one round); fails the test when it
 *  still is at the shared ceiling. */
inline void Settle(const TLiveObjects &ALive)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(zvtest::WaitFor([&ALive] { return !ALive.Busy(); })) << "still busy: " << ALive.Busy();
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
