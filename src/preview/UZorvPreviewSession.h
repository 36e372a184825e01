// A preview a person can use: drives the controller in its order, answers the
// links the played components follow, and hosts their popups while it runs.
#pragma once

#include "UZorvPreviewController.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class TFormPopupHookHost;
class TProjectManager;
class TZorvComponent;
class TZorvLink;
class TZorvPage;
class TZorvPageWorkContainer;

/**
 * One run of the preview over the page the work area shows. The window's
 * input reaches the preview through the application's hooks (the session
 * feeds them from AForm while it runs). The session ends on the navigation
 * bar's exit (or Stop); OnEnded then runs once and the editor is back.
 */
class TZorvPreviewSession : public QObject
{
    Q_OBJECT
public:
    TZorvPreviewSession(QWidget *AForm, TZorvPageWorkContainer *AContainer, TProjectManager *AManager,
                        QObject *AParent = nullptr);
    ~TZorvPreviewSession() override;

    /** Starts on the shown page; the page-load interactions and the input hooks follow
     *  AReadyDelay ms later (at once for 0). False, and nothing started, without a page. */
    bool Start(int AReadyDelay = 1000);
    void Stop();
    bool IsRunning() const { return FRunning; }
    TZorvPreviewController *Controller() const { return FController.data(); }
    /** The preview ended and the editor shows its page again. */
    std::function<void()> OnEnded;

    /** What a component's link does in the preview (the hook every played component gets). */
    void FollowLink(TZorvComponent *ACom, TZorvLink *ALink);

private:
    void HookComponents(TZorvPage *APage);
    void Ended();

    QPointer<QWidget> FForm;
    QPointer<TZorvPageWorkContainer> FContainer;
    TProjectManager *FManager;
    QPointer<TZorvPreviewController> FController;
    std::unique_ptr<TFormPopupHookHost> FPopupHost;
    QPointer<QObject> FFormHooks;
    bool FRunning = false;
    quint64 FReadyTicket = 0;

public:
    /** Runs as the controller starts, before the first page plays (the host strips its window). */
    std::function<void()> OnStartBefore;
    /** The navigation bar asks for full screen or for the window (default: the form's own
     *  full-screen state, the controller told afterwards). */
    std::function<void(bool AFullScreen)> OnFullScreenRequest;
    /** Runs when the ready delay ended, just before the controller takes input and shows. */
    std::function<void()> OnReady;
};
