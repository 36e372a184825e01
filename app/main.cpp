#include <shell/UStartApplication.h>
#include <shell/UZorvErrorFeedBack.h>
#include <panels/UZorvSimpleProject.h>

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>

#include <cstdio>
#include <memory>

namespace {

int RunPlaceholderWindow()
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zorvane"));
    window.resize(1280, 800);

    // Until the shell's main window exists: "zorvane FILE.zv" shows the project's
    // first page in the work area, with rulers.
    std::unique_ptr<TProjectManager> project;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1) {
        const QString file = QFileInfo(args[1]).absoluteFilePath();
        project = std::make_unique<TProjectManager>();
        project->SetDisplayFactory(ZvProjectTreeFactory());
        TZorvPage *page = nullptr;
        if (project->OpenProject(&window, nullptr, file, false) && project->Document()) {
            // The page the tree opened (the one last open in this project), else the first.
            page = project->Display() ? project->Display()->GetCurrentOpenPage() : nullptr;
            if (!page)
                page = project->Document()->GetFirstPage();
        }
        if (!page) {
            std::fprintf(stderr, "Zorvane: the project \"%s\" cannot be opened or has no page.\n",
                         qPrintable(file));
            return 1;
        }
        auto *container = new TZorvPageWorkContainer(&window);
        auto *worker = new TZorvPageWorker(project->Document()->ProjectParam().Params, container);
        worker->SetDocument(project->Document());
        worker->OnError = [](TZorvPageWorker *, const QString &AMsg) {
            std::fprintf(stderr, "Zorvane: %s\n", qPrintable(AMsg));
        };
        container->SetWorker(worker);
        ZvKeepGuideLinesInPages(container);
        // The project tree at the left: a click on a page shows it in the work area.
        window.setCentralWidget(ZvProjectTreeBeside(project.get(), container, [container](TZorvPage *P) {
            ZvWriteShownPageBeforeSave(container, true);
            if (ZvShowPageInWorkArea(container, P))
                container->SetIsShowRuler(true);
        }));
        if (!ZvShowPageInWorkArea(container, page)) {
            std::fprintf(stderr, "Zorvane: the page \"%s\" cannot be shown.\n", qPrintable(page->Title()));
            return 1;
        }
        container->SetIsShowRuler(true);
        window.setWindowTitle(QStringLiteral("%1 - Zorvane").arg(QFileInfo(file).fileName()));
    }
    window.show();
    const int rc = QApplication::exec();
    // The canvas goes before the project whose pages it shows.
    if (QWidget *c = window.centralWidget())
        delete c;
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    TZorvApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.2"));
    return StartApplication(RunPlaceholderWindow);
}
