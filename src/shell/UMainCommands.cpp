// The window's commands that step, size and show: keyboard nudges and one-pixel
// sizing of the selection, text-size steps, full screen, the preview and the
// format painter. Each does nothing without an editor.
#include "FormMain.h"
#include "UMainManager.h"
#include "UShellPreview.h"

#include <components/UZorvGroup.h>

#include <editor/UPageArrange.h>
#include <editor/UZorvPageWorker.h>

#include <QAction>

void TFrm_Main::BuildCommandHandlers()
{
    auto on = [this](const char *AName, std::function<void(TZorvPageWorker &)> AHandler) {
        connect(Action(QString::fromLatin1(AName)), &QAction::triggered, this, [this, AHandler] {
            if (TZorvPageWorker *w = PageWorker())
                AHandler(*w);
        });
    };
    struct TStep
    {
        const char *Move, *Grid, *Size;
        TPosDirection Direction;
    };
    for (const TStep &s : {TStep{"Act_MoveComLeft", "Act_MoveComSnapGridLeft", "Act_SizeComByOnePixelLeft", DtLeft},
                           TStep{"Act_MoveComRight", "Act_MoveComSnapGridRight", "Act_SizeComByOnePixelRight", DtRight},
                           TStep{"Act_MoveComUp", "Act_MoveComSnapGridUp", "Act_SizeComByOnePixelUp", DtUp},
                           TStep{"Act_MoveComDown", "Act_MoveComSnapGridDown", "Act_SizeComByOnePixelDown", DtDown}}) {
        const TPosDirection d = s.Direction;
        on(s.Move, [d](TZorvPageWorker &w) { MoveCom(w, d, false); });
        on(s.Grid, [d](TZorvPageWorker &w) { MoveCom(w, d, true); });
        on(s.Size, [d](TZorvPageWorker &w) { SizeComByOnePixel(w, d); });
    }
    on("Act_SetComSizeLarge", [](TZorvPageWorker &w) { ChangeSelTextSize(w, true); });
    on("Act_SetComSizeSmall", [](TZorvPageWorker &w) { ChangeSelTextSize(w, false); });
    on("Act_FormatPainter", [this](TZorvPageWorker &) { OpenFormatPainter(); });
    BuildGroupHandlers();
    connect(Action(QStringLiteral("Act_Preview")), &QAction::triggered, this, [this] { StartMainWindowPreview(*this); });
    connect(Action(QStringLiteral("Act_FullScreen")), &QAction::triggered, this, [this] {
        FIsFullScreen = !FIsFullScreen;
        if (FIsFullScreen)
            showFullScreen();
        else
            showMaximized();
    });
}

void TFrm_Main::BuildGroupHandlers()
{
    // The update pass sets the tags: 0 groups the selection, 1 ungroups the one selected group.
    connect(Action(QStringLiteral("Act_Group")), &QAction::triggered, this, [this] {
        if (!PageWorker())
            return;
        if (Action(QStringLiteral("Act_Group"))->data().toInt() == 0)
            MainManager().EditAction().Group();
        else
            MainManager().EditAction().UnGroup();
    });
    connect(Action(QStringLiteral("Act_EditGroup")), &QAction::triggered, this, [this] {
        TZorvPageWorker *w = PageWorker();
        TZorvGroup *g = w ? w->ActiveGroup() : nullptr;
        if (!g)
            return;
        auto *one = g->SelItems().size() == 1 ? dynamic_cast<TZorvGroup *>(g->SelItems().first()) : nullptr;
        if (one && one != w->RootGroup())
            w->EditGroup(one, true);
        else if (g != w->RootGroup() && g->IsEditing() && g->ParentGroup())
            w->EndEditGroup(g, true);
    });
}
