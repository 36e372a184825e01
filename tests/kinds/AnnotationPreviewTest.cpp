/*
 * Presses on components in the preview and checks which event entries start. Each test aims an
 * atClick event at a label, notes the component's ID, enters the preview, fetches the component
 * again by that ID and presses at a point in its own coordinates. The recording run time collects
 * what was started as "entry:event", which is then compared.
 */
#include "KindsPreview.h"

#include <kinds/UZorvComAlert.h>

class AnnotationPreview : public KindsPreviewFixture
{
protected:
    TScopedMessageTexts KindTexts{{msgComDefaultTextAlert, QStringLiteral("Alert\r\nAre you sure you want to exit? \r\nNo,Yes")},
                                  {msgNo, QStringLiteral("No")},
                                  {msgYes, QStringLiteral("Yes")}};
};

TEST_F(AnnotationPreview, APressOnAnAlertButtonStartsThatButtonsEntry)
{
    TRecordingRunTime runTime;
    TZorvComponent *alert = New(QStringLiteral("Alert"), QPointF(20, 20));
    TZorvComponent *target = New(QStringLiteral("Label"), QPointF(500, 500));
    AimEvents(alert, target, {QStringLiteral("atClick")});
    // The ID is taken before the preview starts, because the component is looked up again there
    // and the old pointer is not used for pressing.
    const QString id = alert->ID();
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    alert = Com(id);
    ASSERT_TRUE(alert);
    // Entries follow the order of the captions "No,Yes" from 0, so the right button must start
    // entry 1.
    PressAt(alert, QPointF(150, 110)); // the right button "Yes"
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("1:atClick")});
    // Emptied between presses, so that each comparison sees one press.
    runTime.Started.clear();
    PressAt(alert, QPointF(50, 110)); // the left button "No"
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atClick")});
    runTime.Started.clear();
    PressAt(alert, QPointF(100, 40)); // the message: no button
    EXPECT_TRUE(runTime.Started.isEmpty());
    LeavePreview();
}

TEST_F(AnnotationPreview, AHotSpotShowsNothingInThePreviewButTakesTheClick)
{
    TRecordingRunTime runTime;
    TZorvComponent *spot = New(QStringLiteral("HotSpot"), QPointF(20, 20));
    TZorvComponent *target = New(QStringLiteral("Label"), QPointF(500, 500));
    AimEvents(spot, target, {QStringLiteral("atClick")});
    const QString id = spot->ID();
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    spot = Com(id);
    ASSERT_TRUE(spot);
    const QImage shown = Worker->viewport()->grab().toImage();
    const QPoint centre = Worker->mapFromScene(spot->mapToScene(QPointF(24, 24)));
    const QPoint outside = Worker->mapFromScene(spot->mapToScene(QPointF(80, 24)));
    // (24, 24) is inside the spot and (80, 24) beside it; equal colours mean that nothing of the
    // spot was drawn.
    EXPECT_EQ(shown.pixel(centre), shown.pixel(outside));
    PressAt(spot, QPointF(24, 24));
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atClick")});
    LeavePreview();
}
