// The transfer requests: downloads to memory or to a file, and multipart uploads.
#include "HalvikHttpUtils.h"

#include "HalvikError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

TDownloader::TDownloader(const QString &AURL)
    : TBaseRequest(AURL)
{
}

// The request's callbacks hold a raw pointer to this object, so they must be cut before it goes.
TDownloader::~TDownloader()
{
    ReleaseClient();
}

void TDownloader::Execute()
{
    RunTransfer();
}

// Builds a new request for each run, dropping the one before. The callbacks capture this object,
// which is why ReleaseClient has to clear them.
void TDownloader::PrepareClient()
{
    ReleaseClient();
    // Transfers are never signed.
    FRequest = CreateClientRequest(FWorkMode, smNone, HttpRequestSetting().ProxyParams());
    FRequest->ReceiveDataCallBack = [this](int Percent) { DoReceiveData(Percent); };
    FRequest->OnDone = [this] { TransportDone(); };
    FRequest->MaxBytes = FMaxBytes;
    FRequest->MakeRequest(URL(), FParameter, FFormHeader, FHeader);
}

void TDownloader::ReleaseClient()
{
    if (!FRequest)
        return;
    // The handlers are cleared before the cancel, so cancelling cannot lead back into
    // TransportDone. Deletion is deferred because this can run inside the request's own OnDone
    // call. With FRequest null, a second call does nothing.
    FRequest->OnDone = nullptr;
    FRequest->ReceiveDataCallBack = nullptr;
    FRequest->SetCancel(true);
    FRequest->deleteLater();
    FRequest = nullptr;
}

// Dropping the handlers keeps the owner from hearing any more of this transfer. The request itself
// stays until EndTransfer or the next release.
void TDownloader::DoCancel()
{
    OnProgress = nullptr;
    OnFailed = nullptr;
    OnComplete = nullptr;
    OnProgressProc = nullptr;
    OnFailedProc = nullptr;
    OnCompleteProc = nullptr;
    if (FRequest)
        FRequest->SetCancel(true);
}

// Each early exit here clears FIsWorking and calls DoFinished; otherwise the transport's OnDone
// finishes the run later. Exceptions from creating the stream or starting the request become an
// ordinary failure.
void TDownloader::RunTransfer()
{
    if (URL().isEmpty()) {
        FIsWorking = false;
        DispatchFailed();
        DoFinished();
        return;
    }
    try {
        BeginTransfer();
        // Catches a cancel made before the request was sent. The run still finishes, but no
        // failure is reported.
        if (FIsCancel) {
            EndTransfer();
            DiscardResult();
            FIsWorking = false;
            DoFinished();
            return;
        }
        DoTransfer();
    } catch (const std::exception &) {
        FailTransfer();
    }
}

void TDownloader::BeginTransfer()
{
    FIsWorking = true;
    PrepareClient();
    // The old stream goes before CreateStream runs, because a memory download's buffer writes into
    // FData, which CreateStream clears.
    FDownloadStream.reset();
    FDownloadStream = CreateStream();
}

void TDownloader::DoTransfer()
{
    // The request gets a plain pointer; FDownloadStream keeps ownership and must stay in place
    // while data arrives.
    FRequest->Get(FDownloadStream.get());
}

void TDownloader::EndTransfer()
{
    ReleaseClient();
}

std::unique_ptr<QIODevice> TDownloader::CreateStream()
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    return buffer;
}

void TDownloader::TransportDone()
{
    if (!FRequest)
        return;
    if (FIsCancel || FRequest->Failed() || !AcceptStatus(FRequest->StatusCode())) {
        FailTransfer();
        return;
    }
    try {
        // Saving comes before EndTransfer because an upload reads its reply text from FRequest,
        // which EndTransfer sets to null.
        SaveResult();
        FIsWorking = false;
        if (!FIsCancel)
            DispatchComplete();
    } catch (const std::exception &) {
        // A failed save, or a completion handler that raised.
        EndTransfer();
        // DiscardResult is not called on this path, so a file already moved into place stays when
        // a completion handler raises.
        FIsWorking = false;
        DispatchFailed();
        DoFinished();
        return;
    }
    EndTransfer();
    DoFinished();
}

void TDownloader::FailTransfer()
{
    // The request is cancelled and let go before its stream is discarded.
    EndTransfer();
    DiscardResult();
    FIsWorking = false;
    DispatchFailed();
    DoFinished();
}

void TDownloader::DoReceiveData(int Percent)
{
    DispatchProgress(Percent);
}

// An exception from a handler is logged and goes no further, so it cannot stop the download. The
// cancel flag is tested again between the two because the first handler may cancel.
void TDownloader::DispatchProgress(int Percent)
{
    if (FIsCancel || (!OnProgress && !OnProgressProc))
        return;
    try {
        if (OnProgress)
            OnProgress(this, Percent);
        if (OnProgressProc && !FIsCancel)
            OnProgressProc(Percent);
    } catch (const std::exception &e) {
        HttpWriteLog(QStringLiteral("Download progress callback error: ") + ExceptionMessage(e));
    }
}

// Exceptions are let through here, unlike in the other two dispatchers: TransportDone catches them
// and reports the transfer as failed.
void TDownloader::DispatchComplete()
{
    if (FIsCancel)
        return;
    if (OnComplete)
        OnComplete(this);
    if (OnCompleteProc && !FIsCancel)
        OnCompleteProc();
}

void TDownloader::DispatchFailed()
{
    if (FIsCancel)
        return;
    try {
        if (OnFailed)
            OnFailed(this);
        if (OnFailedProc && !FIsCancel)
            OnFailedProc();
    } catch (const std::exception &e) {
        HttpWriteLog(QStringLiteral("Download failure callback error: ") + ExceptionMessage(e));
    }
}

// ---------------------------------------------------------------- memory

std::unique_ptr<QIODevice> TMemoryDownload::CreateStream()
{
    // The buffer writes straight into FData, so no SaveResult step is needed. Clearing it keeps a
    // shorter download from ending with bytes of a longer earlier one.
    FData.clear();
    auto buffer = std::make_unique<QBuffer>(&FData);
    buffer->open(QIODevice::WriteOnly);
    return buffer;
}

// ---------------------------------------------------------------- file

QString TFileDownloader::FreeFileName(const QString &Path)
{
    const QFileInfo info(Path);
    const QString folder = info.absolutePath();
    // Only the last suffix is split off: "a.tar.gz" gives "a.tar(1).gz", then "a.tar(2).gz" if
    // that is taken.
    const QString base = info.completeBaseName().trimmed();
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = QDir(folder).filePath(QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(ext));
        // exists() follows links and is false for a link whose target is gone, so links are tested
        // separately.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

std::unique_ptr<QIODevice> TFileDownloader::CreateStream()
{
    if (SavePath.trimmed().isEmpty())
        throw EHalvikError(QStringLiteral("No file to save the download to."));
    const QFileInfo info(SavePath);
    const QString folder = info.absolutePath();
    // One level only: a missing parent of the folder makes the download fail.
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        throw EDirPathError(QStringLiteral("Cannot create the folder %1").arg(folder));
    // The temporary file lies in the target's own folder, which keeps the later rename within one
    // file system. For "report.pdf" the name looks like ".report.pdf.Ab12Cd.part".
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX.part").arg(info.fileName())));
    if (!file->open())
        throw EHalvikError(QStringLiteral("Cannot write to the folder %1").arg(folder));
    return file;
}

void TFileDownloader::SaveResult()
{
    auto *file = dynamic_cast<QTemporaryFile *>(FDownloadStream.get());
    CheckTrue(file != nullptr);
    // Flushing brings out a late write error, such as a full disk, before the old file is
    // replaced.
    if (!file->flush())
        throw EHalvikError(QStringLiteral("Cannot write the downloaded file."));
    const QString temp = file->fileName();
    file->close();
    // QTemporaryFile creates its file for the owner alone; this gives the result the usual read
    // access for others.
    file->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QString target = QFileInfo(SavePath).absoluteFilePath();
    // rename() replaces an existing file in one step, so the old file stays intact
    // until the new one is complete; it fails where something cannot be replaced.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        if (!AutoRename)
            throw EHalvikError(QStringLiteral("Cannot replace %1").arg(target));
        // If the target "report.pdf" is a folder, for instance, the download is saved as
        // "report(1).pdf". QFile::rename does not overwrite, so it fails if that name has been
        // taken meanwhile.
        target = FreeFileName(target);
        if (!QFile::rename(temp, target))
            throw EHalvikError(QStringLiteral("Cannot write %1").arg(target));
    }
    // Turned off only after a rename has worked. On every throw above, the temporary file is still
    // removed along with its stream. SavePath then tells the caller the name really used.
    file->setAutoRemove(false);
    SavePath = target;
}

void TFileDownloader::DiscardResult()
{
    FDownloadStream.reset(); // the temporary file goes with it
}

// ---------------------------------------------------------------- upload

TFileUploader::TFileUploader(const QString &AURL)
    : TDownloader(AURL)
{
    // PrepareClient passes this mode on when it creates the request.
    FWorkMode = wmWrite;
}

void TFileUploader::DoTransfer()
{
    FRequest->Post();
}

void TFileUploader::SaveResult()
{
    FResponse = FRequest ? FRequest->Text() : QString();
}
