#include "UMainUserLibs.h"

#include "FormMain.h"
#include "UMainPlacing.h"

#include <components/UZorvGroup.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikLogger.h>

#include <QPointF>

namespace {

IUserLibManager *GUserLibManager = nullptr;

/** Where an entry chosen without a point lands. */
const QPointF EntryPoint(12, 12);

} // namespace

IUserLibManager *SetShellUserLibManager(IUserLibManager *AManager)
{
    IUserLibManager *old = GUserLibManager;
    GUserLibManager = AManager;
    return old;
}

IUserLibManager *ShellUserLibManager()
{
    return GUserLibManager;
}

void TFrm_Main::InitUserLibEvents()
{
    if (IUserLibManager *m = ShellUserLibManager())
        ConnectUserLibEvents(*m);
}

void TFrm_Main::ConnectUserLibEvents(IUserLibManager &AManager)
{
    QPointer<TFrm_Main> self(this);
    TUserLibEvents &e = AManager.Events();
    IUserLibManager *manager = &AManager;
    e.OnAddComToLib = [self, manager](IUserLibAsset *ALib, const QString &AName) {
        TZorvPageWorker *w = self ? self->PageWorker() : nullptr;
        // Only the owner adds to a library.
        if (!w || !ALib || !ALib->CheckPermission())
            return;
        w->AddComToUserLib(*ALib, AName);
        if (ALib->IsShown()) {
            manager->BuildLibrary(false, ALib->LibraryID());
            self->SwitchLibType(LtUserLibs);
        }
    };
    e.OnImportImageToLib = [self](IUserLibAsset *ALib) {
        TZorvPageWorker *w = self ? self->PageWorker() : nullptr;
        if (!w || !ALib || !ALib->CheckPermission())
            return;
        for (const QString &file : ALib->ImportPictures()) {
            try {
                w->AddImageToUserLib(*ALib, file);
            } catch (const std::exception &E) {
                WriteLog(QStringLiteral("Picture into a library: ") + QString::fromUtf8(E.what()));
            }
        }
    };
    e.OnUserLibComSearch = [self](IUserLibComAsset *AAsset) {
        if (self && self->PageWorker() && AAsset)
            self->Placing().ImportUserLibXml(AAsset->GetData(), 0, EntryPoint);
    };
    e.OnUserLibComDbClick = [self](IUserLibComAsset *AAsset) {
        if (!self || !self->PageWorker() || !AAsset || self->IsOpenPageLockedForMe())
            return;
        self->Placing().ImportUserLibXml(AAsset->GetData(), 4, EntryPoint);
    };
    e.OnUserLibComStartDrag = [self](QObject *AList, IUserLibComAsset *) {
        if (AList)
            AList->setProperty("IsDragging", true);
        if (self)
            self->SetPageDropLayerVisible(true);
    };
    e.OnUserLibComEndDrag = [self](QObject *AList, IUserLibComAsset *) {
        if (AList)
            AList->setProperty("IsDragging", false);
        if (self)
            self->SetPageDropLayerVisible(false);
    };
    e.OnUserlibComClick = [](IUserLibComAsset *) {};
}
