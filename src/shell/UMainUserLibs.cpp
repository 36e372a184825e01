/*
 * Joins the library manager to the main window in both directions. The manager calls the widget
 * methods here when it needs a dialog, a message, a file choice or the progress overlay, and its
 * event callbacks run the window's editing, placing and dragging. A component chosen by search or
 * double-click is read as page XML by ComData and handed to the window's placing object, while a
 * dragged one goes through the window's own drag and drop.
 */
#include "UMainUserLibs.h"

#include "FormMain.h"
#include "UMainPlacing.h"
#include "UMainUserLibContacts.h"

#include <assets/UZorvUserLib.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskListBox.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/ZvPictureFiles.h>
#include <panels/FormAddComToLibDlg.h>
#include <panels/FrameUserLibs.h>

#include <QCoreApplication>
#include <controls/UFileDialogs.h>
#include <QLineEdit>
#include <QPointF>

namespace {

/** Where a component chosen without a point lands. */
const QPointF EntryPoint(12, 12);

/** The component's page XML; a component whose file is gone is reported, not placed. */
QString ComData(TZorvUserLibComAsset *ACom)
{
    // No exception leaves this function: its text goes to the log and to a toast, and callers take
    // the empty string as nothing to place.
    try {
        return ACom->Data();
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("A library component could not be read: ") + QString::fromUtf8(E.what()));
        TToast::Show(QString::fromUtf8(E.what()));
        return QString();
    }
}

} // namespace

// ---- the platform's library file choices --------------------------------------------------------

QString IShellFileDialogs::AskUserLibFileName(QWidget *AParent)
{
    return ZvAskOpenFile(AParent, QString::fromLatin1(FdpUserLib), QStringLiteral("Zorvane LibFile (*.zvl *.zvb)"));
}

QStringList IShellFileDialogs::AskUserLibPictureFiles(QWidget *AParent)
{
    return ZvAskOpenFiles(AParent, QString::fromLatin1(FdpImage), PictureFileFilter(MessageTable[msgImage]));
}

// ---- the window's side ------------------------------------------------------------------------------

void TFrm_Main::InitUserLibEvents()
{
    // Neither pointer is kept, since the window is the QObject parent and deletes both objects.
    new TMainUserLibs(*this);
    new TMainUserLibContacts(this);
}

void TFrm_Main::CreateUserLibPanel()
{
    TZorvUserLibManager &m = UserLibManager();
    // Once per window, and only for a signed-in user whose libraries are loaded.
    if (m.IsCreatedPanel() || m.CurrentEmail().isEmpty() || !Pnl_MyLibs)
        return;
    m.CreateUserLibPanel(Pnl_MyLibs);
}

TMainUserLibs::TMainUserLibs(TFrm_Main &AWindow) : QObject(&AWindow), FWindow(AWindow)
{
    setObjectName(QStringLiteral("MainUserLibs"));
    // The widgets installed before are kept so that the destructor can put them back.
    FOldWidgets = SetUserLibWidgets(this);
    SubscribeEvents();
}

TMainUserLibs::~TMainUserLibs()
{
    // This runs as a child of the window being destroyed, so the steps here use the manager and
    // FProgress but not FWindow.
    CloseProgress();
    UnsubscribeEvents();
    // The panel goes with the window.
    UserLibManager().DropDisplay();
    SetUserLibWidgets(FOldWidgets);
}

void TMainUserLibs::SubscribeEvents()
{
    // The callbacks are stored in the manager, outside the window, so they hold a guarded pointer
    // that turns null once the window is destroyed.
    QPointer<TFrm_Main> self(&FWindow);
    TZorvUserLibEvent &e = *UserLibManager().Event();
    e.OnAddComToLibEvent = [self](TZorvUserLibAsset *ALib, const QString &AName) {
        TZorvPageWorker *w = self ? self->PageWorker() : nullptr;
        // Only the owner adds to a library.
        if (!w || !ALib || !ALib->CheckPermission())
            return;
        // A failed add is logged and shown, and the return skips the rebuild below because the
        // library has gained nothing to show.
        try {
            w->AddComToUserLib(*ALib, AName);
        } catch (const std::exception &E) {
            WriteLog(QStringLiteral("TFrm_Main.AddComToUserLib: ") + QString::fromUtf8(E.what()));
            TAlert::Ok(QString::fromUtf8(E.what()));
            return;
        }
        // Only a library that is on display has its list rebuilt and brought to the front; a
        // hidden one takes the component without changing the panel.
        if (ALib->Info().IsShow) {
            UserLibManager().BuildLibrary(false, ALib->Info().ID);
            self->SwitchLibType(LtUserLibs);
        }
    };
    e.OnImportImageToLibEvent = [self](TZorvUserLibAsset *ALib) {
        TZorvPageWorker *w = self ? self->PageWorker() : nullptr;
        if (!w || !ALib || !ALib->CheckPermission())
            return;
        // The editor is checked again for each file, so if it goes away during the import the
        // remaining pictures are turned down instead of reaching a deleted object.
        QPointer<TZorvPageWorker> worker(w);
        // A file that is no picture the program takes becomes no empty entry: it is said
        // with its reason once the others are in.
        QStringList refused;
        // The refusals are collected by reference in a local list that is read right after this
        // call, so the callback has to finish its work before ImportPictures returns.
        UserLibManager().ImportPictures(ALib, [worker, ALib, &refused](const QString &AFile) {
            if (const QString failure = CheckPictureFile(AFile); !failure.isEmpty()) {
                refused << failure;
                return false;
            }
            if (!worker)
                return false;
            worker->AddImageToUserLib(*ALib, AFile);
            return true;
        });
        if (!refused.isEmpty())
            TAlert::Ok(refused.join(QLatin1Char('\n')));
    };
    e.OnComSearchEvent = [self](TZorvUserLibComAsset *ACom) {
        if (!self || !self->PageWorker() || !ACom)
            return;
        const QString xml = ComData(ACom);
        if (!xml.isEmpty())
            self->Placing().ImportUserLibXml(xml, 0, EntryPoint);
    };
    e.OnComDbClickEvent = [self](TZorvUserLibComAsset *ACom) {
        // When the open page is locked for this user, a double-click stops here, before the
        // component is even read.
        if (!self || !self->PageWorker() || !ACom || self->IsOpenPageLockedForMe())
            return;
        const QString xml = ComData(ACom);
        if (!xml.isEmpty())
            self->Placing().ImportUserLibXml(xml, 4, EntryPoint);
    };
    e.OnComStartDragEvent = [self](QObject *AList, TZorvUserLibComAsset *) {
        // The mark is set on the list even if the window is gone; OnComEndDragEvent clears the
        // same property and hides the drop layer shown below.
        if (AList)
            AList->setProperty("IsDragging", true);
        if (!self)
            return;
        self->SetPageDropLayerVisible(true);
        // The list's drag is the window's own, with the page as its target: a plain drag
        // carries only the item's text, which the page cannot place.
        if (auto *list = dynamic_cast<TVaskListBox *>(AList))
            list->DragStarter = [self](QListWidgetItem *AItem, const QImage &AThumb, QPoint AOffset) {
                if (!self)
                    return;
                // The offset changes sign on its way to the window: (10, 6) is passed on as (-10,
                // -6).
                self->SetDragThumbOffset(-QPointF(AOffset));
                // The item travels as an untyped pointer inside the variant, so the receiver must
                // cast it back to QListWidgetItem, and the item must stay alive until the drop is
                // handled.
                self->FMBeginDragDrop(QVariant::fromValue(static_cast<void *>(AItem)), AThumb);
            };
    };
    e.OnComEndDragEvent = [self](QObject *AList, TZorvUserLibComAsset *) {
        if (AList)
            AList->setProperty("IsDragging", false);
        if (self)
            self->SetPageDropLayerVisible(false);
    };
    // A single click has no effect in the window.
    e.OnComClickEvent = [](TZorvUserLibComAsset *) {};
}

void TMainUserLibs::UnsubscribeEvents()
{
    // The event object belongs to the manager and stays; only its callbacks are emptied. A
    // callback added in SubscribeEvents has to be emptied here as well.
    TZorvUserLibEvent &e = *UserLibManager().Event();
    e.OnAddComToLibEvent = {};
    e.OnImportImageToLibEvent = {};
    e.OnComSearchEvent = {};
    e.OnComDbClickEvent = {};
    e.OnComStartDragEvent = {};
    e.OnComEndDragEvent = {};
    e.OnComClickEvent = {};
}

IUserLibDisplay *TMainUserLibs::CreateUserLibPanel(QObject *AParent, TZorvUserLibGroup *AGroup)
{
    return CreateUserLibsFrame(AParent, AGroup, &UserLibManager());
}

bool TMainUserLibs::ShowAddComToLibDialog(QObject *AParent, TZorvUserLibGroup *AGroup, const QString &AProposedName,
                                          TAddComToLibChoice &AChoice)
{
    auto *parent = qobject_cast<QWidget *>(AParent);
    // Without a usable parent widget the dialog is placed over the main window.
    TFrm_AddComToLibDlg dialog(parent ? parent : &FWindow);
    dialog.SetUserLibGroup(AGroup);
    dialog.SetComName(AProposedName);
    // Cancelling leaves AChoice untouched, so the caller must go by the returned value. On
    // acceptance both names are trimmed, and "  Icons " arrives as "Icons".
    if (dialog.exec() != mrOk)
        return false;
    AChoice.NewLibrary = dialog.IsNewLibrary();
    AChoice.NewLibName = dialog.Edt_AddUserLibName->text().trimmed();
    AChoice.LibGuid = dialog.GetUserLibID();
    AChoice.ComName = dialog.Edt_Name->text().trimmed();
    return true;
}

void TMainUserLibs::Toast(const QString &AText)
{
    TToast::Show(AText);
}

void TMainUserLibs::Alert(const QString &AText)
{
    TAlert::Ok(AText);
}

QString TMainUserLibs::PickLibraryFile()
{
    return ShellFileDialogs().AskUserLibFileName(&FWindow);
}

QStringList TMainUserLibs::PickPictureFiles()
{
    return ShellFileDialogs().AskUserLibPictureFiles(&FWindow);
}

void TMainUserLibs::ShowProgress(const QString &ATitle, const QString &ADetail)
{
    // One overlay serves a whole run of calls, each changing only its text; after CloseProgress
    // the guarded pointer is null and the next call makes a new one.
    if (!FProgress) {
        FProgress = new TFullScreenAlertWindow(&FWindow);
        FProgress->setObjectName(QStringLiteral("UserLibProgress"));
    }
    FProgress->SetPrompt(ATitle, ADetail);
    FProgress->show();
    // User input is held back while events are processed, so that a click or key cannot start
    // another command in the middle of the work.
    FProgress->raise();
    // The main thread works on: let the overlay paint between the files.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainUserLibs::CloseProgress()
{
    // The overlay is also a child of the window and may already be deleted; the pointer is then
    // null and the delete does nothing.
    delete FProgress.data();
}
