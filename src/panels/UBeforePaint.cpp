/*
 * Queues a callable as an event to a hidden child of the owner, made on the first call and found
 * again among the owner's children after that.
 */
#include "UBeforePaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

QEvent::Type StepEventType()
{
    // Registered once, on first use, so that each step carries the type number event() compares
    // with.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

class TStepEvent : public QEvent
{
public:
    explicit TStepEvent(std::function<void()> AStep) : QEvent(StepEventType()), Step(std::move(AStep)) {}
    std::function<void()> Step;
};

/** Receives the steps for its owner, and goes with it (taking what is still posted along). */
class TStepRunner : public QObject
{
public:
    using QObject::QObject;

protected:
    bool event(QEvent *AEvent) override
    {
        if (AEvent->type() != StepEventType())
            return QObject::event(AEvent);
        static_cast<TStepEvent *>(AEvent)->Step();
        return true;
    }
};

} // namespace

void PostBeforePaint(QObject *AOwner, std::function<void()> AStep)
{
    if (!AOwner)
        return;
    TStepRunner *runner = nullptr;
    for (QObject *child : AOwner->children())
        if ((runner = dynamic_cast<TStepRunner *>(child)))
            break;
    if (!runner)
        runner = new TStepRunner(AOwner);
    // The queue takes over the event; steps of equal priority run in the order they were posted.
    QCoreApplication::postEvent(runner, new TStepEvent(std::move(AStep)), Qt::HighEventPriority);
}
