#pragma once

// Running the page in preview on the real view: presses made with QTest on
// the page worker's viewport, and a recording run time that tells which
// entry and event each press started.

#include "KindsFixture.h"

#include <components/UZorvComInput.h>
#include <document/UZorvInteractiveData.h>
#include <foundation/UZorvServices.h>

#include <QCoreApplication>
#include <QTest>

/** Records what the preview asked of the interaction run time. */
class TRecordingRunTime : public IInteractiveManager
{
public:
    TRecordingRunTime() { TZorvServices::RegisterService(this, 0); }
    ~TRecordingRunTime() override { TZorvServices::UnRegisterService(this); }
    TRecordingRunTime(const TRecordingRunTime &) = delete;
    TRecordingRunTime &operator=(const TRecordingRunTime &) = delete;

    bool IsRunning() const override { return false; }
    void Start(TZorvComponent *ASourceCom, TInteractiveBehaviour *ABehaviour, TZorvComponent *) override
    {
        // "entry index:event type" of the behaviour started.
        QString what = QStringLiteral("?");
        for (int e = 0; e < ASourceCom->InteractiveEntries().Count(); ++e) {
            TInteractiveData *data = ASourceCom->InteractiveEntries().Items(e)->Data();
            for (int i = 0; data && i < data->EventItems.Count(); ++i) {
                TInteractiveEvent *ev = data->EventItems[i];
                if (ev->BehaviourItems.Count() > 0 && ev->BehaviourItems[0] == ABehaviour)
                    what = QStringLiteral("%1:%2").arg(e).arg(ev->EventType);
            }
        }
        Started << what;
    }
    void TerminateAll() override {}
    void SetTerminateFinishProc(std::function<void()>) override {}

    QStringList Started;
};

class KindsPreviewFixture : public KindsFixture
{
protected:
    /** Every entry of the component runs a behaviour on each of the events, aimed at ATarget. */
    static void AimEvents(TZorvComponent *ACom, TZorvComponent *ATarget, const QStringList &AEvents)
    {
        for (int e = 0; e < ACom->InteractiveEntries().Count(); ++e)
            for (const QString &ev : AEvents)
                ACom->InteractiveEntries().Items(e)->CreateNewTarget(ev, ATarget->ID(), true);
    }
    /** The stored page run in preview, shown on screen. */
    void EnterPreview()
    {
        ASSERT_TRUE(Worker->SavePageComsData(true));
        Worker->SetIsPreview(true);
        Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false);
        TZorvInputDispatcher *d = TZorvInputDispatcher::Find(Worker->scene());
        ASSERT_NE(d, nullptr);
        d->TickCount = [this] { return Ticks; };
        Worker->show();
        QCoreApplication::processEvents();
        Worker->viewport()->repaint();
    }
    void LeavePreview()
    {
        Worker->Clear(false, true);
        Worker->SetIsPreview(false);
        Worker->hide();
    }
    /** A left press and release on the view at the component's local point (pointer moved there first). */
    void PressAt(TZorvComponent *ACom, const QPointF &ALocal)
    {
        Ticks += 1000; // never a double click
        const QPoint v = Worker->mapFromScene(ACom->mapToScene(ALocal));
        QTest::mouseMove(Worker->viewport(), v);
        QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, v);
        QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, v);
        QCoreApplication::processEvents();
    }

    quint32 Ticks = 100000;
};
