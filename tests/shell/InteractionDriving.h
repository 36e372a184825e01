#pragma once

// The interaction editor of the real window driven as a designer drives it: every press,
// double click and wheel turn goes through the window system's hand-over (SystemInput.h),
// the preview is started with F5 and left with its exit button. The bodies are compiled once
// (InteractionDriving.cpp).

#include "MainWindowFixture.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class TFrame_InteractivePanel;
class TInteractiveManager;
class TZorvComponent;
class TZorvPageWorker;
class TZorvPreviewController;
class TZorvTreeView;

namespace zvtest {

class InteractionDriving : public MainWindowFixture
{
protected:
    InteractionDriving();
    ~InteractionDriving() override;
    void SetUp() override;
    void TearDown() override;

    /** A project of one page AShape fills through a page editor (components made with their
     *  defaults), opened in the window at ASize. AExpanded: the options of a designer who left
     *  the interactions tab in front with both of its sections open. */
    TFrm_Main &OpenSized(QSize ASize, const std::function<void(TZorvPageWorker &)> &AShape,
                         TZorvPlatform APlatform = MtWeb, bool AExpanded = true);
    /** A component of kind AType made at APos on AWorker's page, with the ID AID (its alias too). */
    static TZorvComponent *Make(TZorvPageWorker &AWorker, const QString &AType, QPointF APos, const QString &AID);
    TZorvPageWorker *Worker() const;
    TZorvComponent *Com(const QString &AID) const;
    TZorvTreeView *ProjectTree() const;

    /** A click on the component on the canvas (editor or preview). */
    void ClickOnCanvas(TZorvComponent *ACom, Qt::MouseButton AButton = Qt::LeftButton,
                       Qt::KeyboardModifiers AMods = {});
    /** The interactions tab in front and the component interaction section open, as clicks. */
    TFrame_InteractivePanel *ShowInteractions();
    /** Targets "+", then the picker's "linked to this component" (ATarget null) or a double
     *  click on ATarget's row; the event dialog that follows gets ACommand clicked and OK.
     *  False when some step could not be taken. */
    bool AddCommand(TZorvComponent *ATarget, const QString &ACommand);

    /** Where the interaction editor can be seen: its scroll area's viewport, within the
     *  property panel, above the outline (window coordinates). */
    QRect PanelSight() const;
    /** Whether all of AWidget lies in PanelSight. */
    bool InSight(const QWidget *AWidget) const;
    /** A click on AWidget (its middle, or ALocal) as the designer makes it: out of sight in the
     *  interaction editor, the wheel brings the point in first; fails when nothing does. */
    ::testing::AssertionResult ClickInSight(QWidget *AWidget, QPoint ALocal = QPoint(-1, -1));

    /** F5, waiting until the page plays. */
    TZorvPreviewController *StartPreview();
    /** The preview's exit button, waiting until the editor is back. */
    void StopPreview();

    /** The property panel, the canvas and the project tree each take a press at their
     *  middle themselves: no layer lies over them. AWhen names the moment in a failure. */
    void ExpectTakesTheMouse(const char *AWhen);

    TInteractiveManager *RunTime() const { return FRunTime.get(); }
    /** The errors the window would have reported since the last look, one a line. */
    std::string ErrorsText();

private:
    std::unique_ptr<TInteractiveManager> FRunTime;
    QStringList FErrors;
    std::function<void(std::exception_ptr)> FOldHandler;
    QVariantMap FRunTimeOptions;
};

} // namespace zvtest
