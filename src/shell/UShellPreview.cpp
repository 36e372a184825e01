#include "UShellPreview.h"

#include "FormMain.h"
#include <kinds/UZorvComGraffiti.h>

#include <document/UZorvTypes.h>
#include <preview/UZorvPreviewSession.h>

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace {

const char *const SessionName = "MainWindowPreviewSession";

} // namespace

TZorvPreviewSession *MainWindowPreview(TFrm_Main &AWindow)
{
    auto *s = AWindow.findChild<TZorvPreviewSession *>(QLatin1String(SessionName), Qt::FindDirectChildrenOnly);
    return s && s->IsRunning() ? s : nullptr;
}

bool StartMainWindowPreview(TFrm_Main &AWindow, int AReadyDelay)
{
    if (MainWindowPreview(AWindow) || !AWindow.ProjectManager() || !AWindow.WorkContainer())
        return false;
    if (TZorvPageWorker *w = AWindow.PageWorker())
        ExitGraffitiEdit(*w); // the page plays as it was before the board opened
    // The stand-alone viewer is nothing but the preview: it takes input at once.
    if (IsPreviewApp)
        AReadyDelay = 0;
    auto *session =
        new TZorvPreviewSession(&AWindow, AWindow.WorkContainer(), AWindow.ProjectManager(), &AWindow);
    session->setObjectName(QLatin1String(SessionName));
    // The page plays in the whole width of the window: the side panels of the
    // editor step aside while it runs.
    QList<QPointer<QWidget>> hidden;
    for (QWidget *panel : {AWindow.Rect_LeftPanel, AWindow.Lay_RightPanel})
        if (panel && panel->isVisible()) {
            hidden << panel;
            panel->hide();
        }
    QPointer<TZorvPreviewSession> guard(session);
    auto restore = [hidden] {
        for (const QPointer<QWidget> &panel : hidden)
            if (panel)
                panel->show();
    };
    session->OnEnded = [guard, restore] {
        restore();
        if (guard)
            guard->deleteLater();
    };
    if (!session->Start(AReadyDelay)) {
        restore();
        delete session;
        return false;
    }
    return true;
}

void PrepareMainWindowPreview(TFrm_Main &AWindow, const QString &APreviewFile)
{
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), &AWindow);
    f5->setObjectName(QStringLiteral("PreviewShortcut"));
    f5->setContext(Qt::WindowShortcut);
    QPointer<TFrm_Main> window(&AWindow);
    QObject::connect(f5, &QShortcut::activated, &AWindow, [window] {
        if (window)
            StartMainWindowPreview(*window);
    });
    if (IsPreviewApp) {
        // The viewer opens its own project as it is first shown, then plays it.
        QTimer::singleShot(0, &AWindow, [window] {
            if (window)
                StartMainWindowPreview(*window, 0);
        });
        return;
    }
    if (APreviewFile.isEmpty())
        return;
    AWindow.SetCommandLineProject(APreviewFile);
    // The window opens the project as it is first shown; the preview follows.
    QTimer::singleShot(0, &AWindow, [window] {
        if (window)
            StartMainWindowPreview(*window);
    });
}

int RunZorvMainWindowWithPreview(const QString &APreviewFile)
{
    TFrm_Main window;
    PrepareMainWindowPreview(window, APreviewFile);
    window.showMaximized();
    return QApplication::exec();
}
