#include <components/ZvComponentsRegistration.h>
#include <controls/ZvControlsRegistration.h>
#include <document/UZorvPagesDesktop.h>
#include <document/ZvDocumentRegistration.h>
#include <document_ui/ZvDocumentUiRegistration.h>
#include <editor/ZvEditorRegistration.h>
#include <foundation/ZvFoundationRegistration.h>
#include <foundation_ui/ZvFoundationUiRegistration.h>
#include <platform/ZvPlatformRegistration.h>

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.2"));

    // Start-up order: lowest layer first, so every service a higher layer looks up exists.
    ZvRegisterPlatform();
    ZvRegisterFoundation();
    ZvRegisterFoundationUi();
    ZvRegisterDocument();
    ZvRegisterDocumentUi();
    // Fonts, the request hook and the desktop project-manager factory, before any window.
    RegisterDesktopClasses();
    ZvRegisterControls();
    ZvRegisterComponents();
    ZvRegisterEditor();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zorvane"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
