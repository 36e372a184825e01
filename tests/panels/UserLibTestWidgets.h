#pragma once
// What a window supplies to the user library manager in the panel tests.

#include <panels/FrameUserLibs.h>

#include <QStringList>

namespace userlibtest {

/** What a window supplies to the manager: the panel made by the panels library, and
 *  the library file the test picks. */
class TTestLibWidgets : public IUserLibWidgets
{
public:
    explicit TTestLibWidgets(TZorvUserLibManager *AManager) : FManager(AManager) {}
    IUserLibDisplay *CreateUserLibPanel(QObject *AParent, TZorvUserLibGroup *AGroup) override
    {
        return CreateUserLibsFrame(AParent, AGroup, FManager);
    }
    bool ShowAddComToLibDialog(QObject *, TZorvUserLibGroup *, const QString &, TAddComToLibChoice &) override
    {
        return false;
    }
    void Toast(const QString &AText) override { Toasts << AText; }
    void Alert(const QString &AText) override { Toasts << AText; }
    QString PickLibraryFile() override { return LibraryFile; }
    QStringList PickPictureFiles() override { return {}; }
    void ShowProgress(const QString &, const QString &) override {}
    void CloseProgress() override {}
    QString LibraryFile;
    QStringList Toasts;

private:
    TZorvUserLibManager *FManager;
};

} // namespace userlibtest
