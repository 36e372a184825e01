/*
 * Runs export jobs over a list of project nodes and turns pages into picture files. The base class
 * fixes the sequence (prepare, count, export, clean up) and reports the end through callbacks; a
 * middle layer puts a cancellable prompt around it. The picture exporter walks the node tree,
 * picks a free file name per page, gets the picture from the page cache and writes it. Everything
 * runs in the caller's thread, so cancelling works by a flag that is set while events are
 * processed and read between nodes.
 */
#include "UExportUtils.h"

#include "UZorvCache.h"

#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/ZvValueForms.h>

#include <pugixml.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxTitleLength = 120;

bool IsPage(const TZorvAbstractNode *ANode) { return ANode && ANode->NodeDataType() == ndtPageData; }
bool IsModule(const TZorvAbstractNode *ANode)
{
    return ANode && (ANode->NodeDataType() == ndtModuleData || ANode->NodeDataType() == ndtMainModuleData);
}

/** Pages below the node, deleted ones included, the node itself not. */
int PagesBelow(const TZorvAbstractNode *ANode)
{
    return ANode ? ANode->GetAllNodeCount(true, false, TNodeDataTypes{ndtPageData}) : 0;
}

} // namespace

// Makes one path component out of a title, never empty: "a/b..c" becomes "a_b_c", and a lone "."
// or an empty title becomes "_". Separators and double dots must go, since the result is joined to
// a folder and could otherwise lead out of it.
QString SafeExportFileTitle(const QString &ATitle)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(ATitle.size());
    for (QChar c : ATitle)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control || refused.contains(c))
                   ? QChar(u'_')
                   : c;
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("_"));
    if (out == QLatin1String("."))
        out = QStringLiteral("_");
    // The limit covers the title alone; serial number, "(1)" suffix and extension are added later.
    if (out.size() > MaxTitleLength)
        out.truncate(MaxTitleLength);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// ---- the base --------------------------------------------------------------------------

TExportBase::TExportBase(TZorvPageWorker *APageWorker, const QList<TZorvAbstractNode *> &AList)
    : FPageWorker(APageWorker), FList(AList)
{
    if (!APageWorker)
        throw std::invalid_argument("Parameter is null.");
}

TExportBase::~TExportBase() = default;

// Lets the prompt repaint and a click on its cancel button arrive while the job occupies the
// thread.
void TExportBase::ProcessMessages() { QCoreApplication::processEvents(); }

TZorvCacheManager &TExportBase::Cache() const { return FCache ? *FCache : ZorvCacheManager(); }

void TExportBase::Start()
{
    if (FList.isEmpty())
        return;
    DoStart();
}

// Only raises the flag: the running step finishes first, and DoStart calls ACancelProc after the
// clean-up. A later call replaces the earlier callback.
void TExportBase::Cancel(std::function<void()> ACancelProc)
{
    FIsCancel = true;
    FCancelProc = std::move(ACancelProc);
}

// Exceptions from the steps end here and become callbacks. With FAutoRelease the object deletes
// itself as the last act, so it must come from new and may not be touched after Start returns.
void TExportBase::DoStart()
{
    ZorvAppStatusManager()->SetAppStatus(TZorvAppStatus::asExporting);
    FIsRuning = true;
    // A throw skips the regular DoAfterExport below, so the failure paths call it here. If
    // DoAfterExport itself threw, it runs a second time and has to bear that.
    auto after = [this] {
        try {
            DoAfterExport();
        } catch (...) {
            // Ending the run may not hide the failure that ended it.
        }
    };
    // A cancelled run reports no failure. Only EHalvikError brings a text for the user; other
    // exceptions go to the log and pass an empty string.
    auto fail = [this](const QString &AText) {
        if (!FIsCancel && FFailProc)
            FFailProc(AText);
    };
    try {
        DoBeforeExport();
        CalcPageTotalCount();
        DoExport();
        DoAfterExport();
        if (!FIsCancel && FSuccessProc) {
            ProcessMessages();
            FSuccessProc();
        }
    } catch (const EHalvikError &e) {
        after();
        fail(e.Message());
    } catch (const std::exception &e) {
        TZorvLogger::Submit(QStringLiteral("TExportBase.DoStart"), QString::fromUtf8(e.what()));
        after();
        fail(QString());
    } catch (...) {
        TZorvLogger::Submit(QStringLiteral("TExportBase.DoStart"));
        after();
        fail(QString());
    }
    FIsRuning = false;
    if (FIsCancel && FCancelProc)
        FCancelProc();
    ZorvAppStatusManager()->RestoreAppStatus(TZorvAppStatus::asExporting);
    if (FAutoRelease)
        delete this;
}

void TExportBase::DoBeforeExport()
{
    if (FBeforeProc)
        FBeforeProc();
    FCurrentExportIndex = 0;
    // Kept so that DoAfterExport can bring the editor back to this page.
    FCurrentPage = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
}

void TExportBase::DoAfterExport()
{
    if (FPageWorker)
        ShowPageAgain(Cache(), *FPageWorker, FCurrentPage);
    Cache().Save();
    if (FAfterProc)
        FAfterProc();
}

// A listed page with three pages below it counts four; a listed module counts just the pages below
// it.
void TExportBase::CalcPageTotalCount()
{
    FPageTotalCount = 0;
    for (TZorvAbstractNode *n : std::as_const(FList))
        FPageTotalCount += (IsPage(n) ? 1 : 0) + PagesBelow(n);
}

void TExportBase::DoProgress(TZorvAbstractNode *ANode)
{
    if (!FIsCancel && FExportProgress)
        FExportProgress(FPageTotalCount, FCurrentExportIndex, ANode);
}

// ---- with the prompt ----------------------------------------------------------------------

TExportAlertBase::~TExportAlertBase() { delete FPromptAlert; }

void TExportAlertBase::DoBeforeExport()
{
    DoShowPrompt();
    TExportBase::DoBeforeExport();
    ProcessMessages();
}

void TExportAlertBase::DoAfterExport()
{
    // The base restores the editor's page first, while the prompt is still up.
    TExportBase::DoAfterExport();
    ClosePrompt();
    ProcessMessages();
}

void TExportAlertBase::DoShowPrompt()
{
    if (!FShowPrompt)
        return;
    QWidget *owner = FPromptOwner ? FPromptOwner : ApplicationMainForm();
    FPromptAlert = new TFullScreenAlertWindow(owner);
    FPromptAlert->SetPrompt(MessageTable[msgExportPictureProgressStart], QString());
    FPromptAlert->SetCanCancel(true);
    // The handler only sets the flag, so the prompt isn't deleted from within its own click;
    // ClosePrompt does that once the job ends.
    FPromptAlert->OnCancel = [this] { Cancel(nullptr); };
    FPromptAlert->show();
}

void TExportAlertBase::ClosePrompt()
{
    delete FPromptAlert;
    FPromptAlert = nullptr;
    if (QWidget *owner = FPromptOwner ? FPromptOwner : ApplicationMainForm())
        owner->update();
}

void TExportAlertBase::UpdatePrompt(const QString &ATitle, const QString &AInfo)
{
    if (FPromptAlert)
        FPromptAlert->SetPrompt(ATitle, AInfo);
}

// ---- pictures ---------------------------------------------------------------------------

TExportPicture::TExportPicture(TZorvPageWorker *APageWorker, const QList<TZorvAbstractNode *> &AList,
                               const TExportPictureSetting &ASetting)
    : TExportAlertBase(APageWorker, AList), FSetting(ASetting)
{
}

void TExportPicture::Start()
{
    if (FList.isEmpty())
        return;
    ProcessMessages();
    // Width 0 means no padding, as in "1-Home"; ExportNodes sets a width when it enters a folder.
    FDigits = 0;
    DoStart();
}

void TExportPicture::DoProgress(TZorvAbstractNode *ANode)
{
    if (!FShowPrompt || !ANode)
        return;
    UpdatePrompt(FormatMsg(msgExportExportingTitle, {FSetting.TotalPages}),
                 FormatMsg(msgExportExportingInfo, {QStringLiteral("%1, %2").arg(FCurrentExportIndex).arg(
                                                       ANode->GetTreePath(QStringLiteral("/")))}));
}

void TExportPicture::DoExport()
{
    ExportNodes(FList, FSetting.FilePath);
    ProcessMessages();
    if (FSetting.CompleteOpenFolder && !FIsCancel)
        ShowInExplorer(FSetting.FilePath);
}

// Works depth first, one folder per level. The counter is local and advances for pages only, so
// numbering restarts at 1 in each folder and modules use up no number.
void TExportPicture::ExportNodes(const QList<TZorvAbstractNode *> &AList, const QString &AFolder)
{
    int i = 0;
    for (TZorvAbstractNode *node : AList) {
        if (FIsCancel)
            return;
        const QString sub = QDir(AFolder).filePath(SafeExportFileTitle(node->Title()));
        if (IsPage(node)) {
            ++i;
            auto *page = static_cast<TZorvPage *>(node);
            // A page with exported children moves into its own folder as number 0, ahead of them.
            // With 12 pages below, the width is 2: "00-Home", then "01-..."; with 120 it is 3:
            // "000-Home". The width must be set before ExportPage, which builds the name from it.
            if (FSetting.IncludeChildPage && PagesBelow(node) > 0) {
                FDigits = std::max(2, int(QString::number(PagesBelow(node)).size()));
                ExportPage(page, sub, 0);
            } else
                ExportPage(page, AFolder, i);
        }
        // Modules are always entered, as they have no picture themselves; pages only when child
        // pages are wanted.
        if ((FSetting.IncludeChildPage || IsModule(node)) && !node->NodeItems().isEmpty()) {
            FDigits = std::max(2, int(QString::number(PagesBelow(node)).size()));
            const bool expanded = node->IsExpanded();
            ExportNodes(node->NodeItems(), sub);
            node->SetIsExpanded(expanded);
        }
    }
}

QString TExportPicture::BaseFileName(const QString &AFolder, const QString &ATitle, int AIndex) const
{
    const QString title = SafeExportFileTitle(ATitle);
    return FSetting.AutoAddSerialNumber
               ? QDir(AFolder).filePath(QStringLiteral("%1-%2").arg(AIndex, FDigits, 10, QLatin1Char('0')).arg(title))
               : QDir(AFolder).filePath(title);
}

// Tries the plain name, then "(1)", "(2)" and so on: two pages "Home" without serial numbers give
// "Home" and "Home(1)".
QString TExportPicture::GetExportFileName(const QString &AFolder, const QString &ATitle, int AIndex) const
{
    const QString base = BaseFileName(AFolder, ATitle, AIndex);
    QString name = base;
    // Overwriting replaces what earlier exports left, never a picture of this one: two pages of
    // one title (or of titles made alike) each keep a file.
    for (int n = 1; WrittenByThisJob(name + FSetting.FileExtension)
                    || (!FSetting.OverrideSave && QFileInfo::exists(name + FSetting.FileExtension));
         ++n)
        name = base + QStringLiteral("(%1)").arg(n);
    return name + FSetting.FileExtension;
}

// Compares cleaned absolute paths without regard to case, because "Home" and "home" are one file
// on many systems. ExportPage must build its entries in the same way.
bool TExportPicture::WrittenByThisJob(const QString &AFile) const
{
    return FWritten.contains(QDir::cleanPath(QFileInfo(AFile).absoluteFilePath()).toCaseFolded());
}

// Lowers FPageScale for MtMobile and MtPad so that neither side exceeds 6000 pixels. A 1000 by
// 3000 page at scale 3 would be 9000 high; min(6, 2) gives scale 2, hence 2000 by 6000.
void TExportPicture::AdjustScale(TZorvPage *APage, bool AWithShell, bool AWithOverBoundsComs)
{
    const TZorvPlatform platform = FPageWorker->ProjectPlatform();
    if (platform != MtMobile && platform != MtPad)
        return;
    const QSize size = APage->PageDocument()->PageSize();
    double w = size.width(), h = size.height();
    if (AWithShell) {
        const QMarginsF m = FPageWorker->ShellFramePadding();
        w += std::round(m.left()) + std::round(m.right());
        h += std::round(m.top()) + std::round(m.bottom());
    }
    if (AWithOverBoundsComs) {
        QRectF valid;
        // Unites the rectangles of the top-level controls; a number that can't be read counts as
        // 0.
        for (pugi::xml_node c = APage->PageDocument()->ControlsData().child("control"); c; c = c.next_sibling("control"))
            valid |= QRectF(TryUtf8ToDoubleInv(c.attribute("x").value()).value_or(0),
                            TryUtf8ToDoubleInv(c.attribute("y").value()).value_or(0),
                            TryUtf8ToDoubleInv(c.attribute("w").value()).value_or(0),
                            TryUtf8ToDoubleInv(c.attribute("h").value()).value_or(0));
        w = std::max(w, std::round(valid.width()));
        h = std::max(h, std::round(valid.height()));
    }
    // Keeps the divisions below from a zero size.
    if (w <= 0 || h <= 0)
        return;
    if (w * FPageScale > 6000 || h * FPageScale > 6000)
        FPageScale = std::min(6000 / w, 6000 / h);
}

void TExportPicture::ExportPage(TZorvPage *APage, const QString &AFolder, int AIndex)
{
    ++FCurrentExportIndex;
    // Both name checks must come before this page enters FWritten, or it would find its own file
    // and count as a duplicate.
    const QString file = GetExportFileName(AFolder, APage->Title(), AIndex);
    // Another page of this job has the name this page's title gives: said when the job ends.
    const bool numbered = WrittenByThisJob(BaseFileName(AFolder, APage->Title(), AIndex) + FSetting.FileExtension);
    try {
        ForceDirectoriesEx(QFileInfo(file).absolutePath());
    } catch (const std::exception &) {
        throw EHalvikError(MessageTable[msgAssetExportErrorByFileCreate]);
    }
    // isSymLink is asked as well because exists() is false for a link whose target is gone.
    const QFileInfo target(file);
    // The picture replaces the file only once it is complete; what cannot be replaced stops the job.
    if ((target.exists() || target.isSymLink()) && (!target.isFile() || !QFileInfo(target.absolutePath()).isWritable()))
        throw EHalvikError(FormatMsg(msgFileIsBeingUsed, {file}));
    // A cancel arriving here still lets this page finish; ExportNodes stops before the next node.
    DoProgress(APage);
    ProcessMessages();
    // Reset for each page, since AdjustScale may have lowered it for the one before.
    FPageScale = FSetting.Scale;
    AdjustScale(APage, FSetting.ShowFacade, FSetting.IncludOutComs);

    auto q = TZorvPageCacheQueryParameter::Create(APage);
    q->FTransparent = FSetting.Transprant;
    q->FOnlyContent = !FSetting.ShowFacade;
    q->FScale = FPageScale;
    q->FIncludeBorder = FSetting.AddBorder;
    q->FIncludeOverBoundsCom = FSetting.IncludOutComs;
    q->FIncludeComment = FSetting.IncludeCommentComs;
    q->FIncludeOverBoundsCommentCom = FSetting.IncludeOutCommentComs;
    q->FIsEffectiveArea = FSetting.IsEffectiveArea;
    q->FMargin = FSetting.Margin;
    q->FShellOS = FSetting.ShellOS;
    q->FShellDrawMode = FSetting.ShellDrawMode;
    std::unique_ptr<TZorvPageCache> picture = Cache().FindPageCache(*q, true);
    const QString failed = MessageTable[msgCreateBitmapError] + QLatin1Char(' ') + APage->Title();
    if (!picture)
        throw std::runtime_error(failed.toStdString());
    // Quality -1 copies the cached picture file unchanged; other values encode a JPEG. JPEG has no
    // transparency, so the picture is first painted on white.
    if (FSetting.Quality != -1) {
        const QImage shot = picture->GetBitmap();
        if (shot.isNull())
            throw std::runtime_error(failed.toStdString());
        QImage white(shot.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        {
            QPainter p(&white);
            p.drawImage(0, 0, shot);
        }
        QSaveFile out(file);
        QImageWriter writer(&out, "JPEG");
        writer.setQuality(FSetting.Quality);
        // The order matters: if opening or writing fails, the commit is not reached and QSaveFile
        // leaves an existing file as it was.
        if (!out.open(QIODevice::WriteOnly) || !writer.write(white) || !CommitSaveFile(out))
            throw std::runtime_error(failed.toStdString());
    } else if (!picture->CopyFileTo(file))
        throw std::runtime_error(failed.toStdString());
    FWritten.insert(QDir::cleanPath(QFileInfo(file).absoluteFilePath()).toCaseFolded());
    // Lists just the pages that clashed with another page of this job; a number given because of
    // an older file on disk isn't recorded.
    if (numbered)
        FNumbered.append({APage->GetTreePath(QStringLiteral("/")),
                          QDir(FSetting.FilePath).relativeFilePath(QFileInfo(file).absoluteFilePath())});
}
