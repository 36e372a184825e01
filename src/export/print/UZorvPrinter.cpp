#include "UZorvPrinter.h"

#include "FormPrinter.h"
#include "UZorvCache.h"

#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLoggers.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

int GRunningJobs = 0;

/** Rounds halves to even, as the printable area's edges are. */
int RoundEven(double AValue) { return int(std::nearbyint(AValue)); }

/** Sheets whose stored pictures are read while one is drawn: enough to keep the PDF busy, few in memory. */
constexpr int ReadAheadSheets = 3;

/** The scale a stored picture was painted at: the one asked, lower where the picture's size cap lowered it. */
double PictureScale(const TZorvPageCache &AEntry)
{
    return AEntry.FActualScale > 0 ? AEntry.FActualScale : std::max(1.0, double(AEntry.FScale));
}

} // namespace

QPageSize TPrintPaperSize::PageSize() const
{
    switch (FPaperSize) {
    case 8: return QPageSize(QPageSize::A3);
    case 11: return QPageSize(QPageSize::A5);
    case 70: return QPageSize(QPageSize::A6);
    case 6: return QPageSize(QPageSize::Statement);
    case 1: return QPageSize(QPageSize::Letter);
    case 5: return QPageSize(QPageSize::Legal);
    case 34: return QPageSize(QPageSize::EnvelopeB5);
    case 28: return QPageSize(QPageSize::EnvelopeC5);
    case 20: return QPageSize(QPageSize::Envelope10);
    case 27: return QPageSize(QPageSize::EnvelopeDL);
    case 37: return QPageSize(QPageSize::EnvelopeMonarch);
    default: return QPageSize(QPageSize::A4);
    }
}

std::vector<std::unique_ptr<TPrintPaperSize>> CreatePrintPaperSizes()
{
    static const struct {
        int Code;
        const char *Name;
    } papers[] = {{8, "A3"},      {9, "A4"},     {11, "A5"},     {70, "A6"},     {6, "Statement"}, {1, "Letter"},
                  {5, "Legal"},   {34, "EVN_B5"}, {28, "ENV_C5"}, {20, "ENV_10"}, {27, "ENV_DL"},   {37, "ENV_Monarch"}};
    std::vector<std::unique_ptr<TPrintPaperSize>> out;
    for (const auto &p : papers)
        out.push_back(std::make_unique<TPrintPaperSize>(p.Code, QString::fromLatin1(p.Name)));
    return out;
}

QRect PrintTargetRect(const QRect &AArea, QSize APicture, int AZoomScale, bool ACentred)
{
    if (APicture.isEmpty() || AArea.isEmpty())
        return {};
    // The area's right and bottom are exclusive edges here, as the sheet's margins are measured.
    const double aw = AArea.width(), ah = AArea.height();
    const double s = std::min(aw / APicture.width(), ah / APicture.height());
    const double z = AZoomScale / 100.0;
    const double w = APicture.width() * s * z, h = APicture.height() * s * z;
    int l, t, r, b;
    if (ACentred) {
        const double dx = (aw - w) / 2, dy = (ah - h) / 2;
        l = RoundEven(AArea.left() + dx);
        r = RoundEven(AArea.left() + aw - dx);
        t = RoundEven(AArea.top() + dy);
        b = RoundEven(AArea.top() + ah - dy);
    } else {
        l = AArea.left();
        t = AArea.top();
        r = RoundEven(w + l);
        b = RoundEven(h + t);
    }
    l = std::max(l, AArea.left());
    t = std::max(t, AArea.top());
    r = std::min(r, AArea.left() + AArea.width());
    b = std::min(b, AArea.top() + AArea.height());
    if (r <= l || b <= t)
        return {};
    return QRect(l, t, r - l, b - t);
}

// ---- the printer ---------------------------------------------------------------------------

TZorvPrinter::TRunningJob::TRunningJob() { ++GRunningJobs; }
TZorvPrinter::TRunningJob::~TRunningJob() { --GRunningJobs; }

TZorvPrinter::TZorvPrinter(TZorvPageWorker *APageWorker, std::unique_ptr<IPrintBackEnd> ABackEnd,
                           TZorvCacheManager *ACache)
    : FPrintOption(std::make_unique<TPrintOption>()), FPageWorker(APageWorker), FBackEnd(std::move(ABackEnd)),
      FCache(ACache)
{
    if (!FBackEnd)
        FBackEnd = CreatePlatformPrintBackEnd();
}

TZorvPrinter::~TZorvPrinter() = default;

TZorvCacheManager &TZorvPrinter::Cache() const { return FCache ? *FCache : ZorvCacheManager(); }

bool TZorvPrinter::IsPrinting() { return GRunningJobs > 0; }

TPrinterOrientation TZorvPrinter::GetOrientationByBitmap(const QImage &ABitmap, double AScale)
{
    return ABitmap.isNull() ? poPortrait : GetOrientationBySize(ABitmap.size(), AScale);
}

TPrinterOrientation TZorvPrinter::GetOrientationBySize(QSize APicture, double AScale)
{
    return APicture.width() > AScale * 1000 && APicture.width() > APicture.height() ? poLandscape : poPortrait;
}

TPrinterOrientation TZorvPrinter::SheetOrientation(QSize APicture, double AScale) const
{
    return FPrintOption->FAutoRotate ? GetOrientationBySize(APicture, AScale) : FPrintOption->FOrientation;
}

TPrinterOrientation TZorvPrinter::FirstSheetOrientation(const QList<TZorvPage *> &ASheets)
{
    for (TZorvPage *page : ASheets) {
        if (!FPrintOption->FAutoRotate)
            break;
        auto query = TZorvPageCacheQueryParameter::Create(page);
        SetPrintQuery(*query, FPrintOption->FImageScale);
        // Made now when the cache has none: the sheet would make it anyway.
        std::unique_ptr<TZorvPageCache> entry = Cache().FindPageCache(*query, true);
        if (!entry)
            continue;
        const QSize size = QImageReader(entry->PictureFile()).size();
        if (size.isValid())
            return SheetOrientation(size, PictureScale(*entry));
        const QImage picture = entry->GetBitmap();
        if (!picture.isNull())
            return SheetOrientation(picture.size(), PictureScale(*entry));
    }
    return FPrintOption->FAutoRotate ? poPortrait : FPrintOption->FOrientation;
}

void TZorvPrinter::TurnSheets(TPrinterOrientation AValue)
{
    FSheetOrientation = AValue;
    FBackEnd->SetOrientation(AValue);
    const double c = FBackEnd->Resolution() / 2.54;
    const QSize page = FBackEnd->PageSizePixels();
    const int l = RoundEven(c * FPrintOption->FMarginLeft), t = RoundEven(c * FPrintOption->FMarginTop);
    const int r = RoundEven(page.width() - c * FPrintOption->FMarginRight);
    const int b = RoundEven(page.height() - c * FPrintOption->FMarginBottom);
    FPrintArea = QRect(l, t, std::max(0, r - l), std::max(0, b - t));
}

void TZorvPrinter::SetPrintQuery(TZorvPageCacheQueryParameter &AQuery, double AImageScale)
{
    AQuery.FTransparent = false;
    AQuery.FOnlyContent = true;
    AQuery.FScale = AImageScale;
    AQuery.FIncludeBorder = false;
    AQuery.FIncludeOverBoundsCom = false;
    AQuery.FIncludeOverBoundsCommentCom = false;
    AQuery.FIncludeComment = true;
    AQuery.FIncludeComData = false;
    AQuery.FIsEffectiveArea = true;
}

void TZorvPrinter::ShowPrintForm(QWidget *AParent)
{
    if (IsPrinting()) {
        TAlert::Ok(MessageTable[msgPrintCurrentPrinting]);
        return;
    }
    if (FBackEnd->PrinterNames().isEmpty()) {
        TAlert::Ok(MessageTable[msgPrintCannotGetPrinterInfo]);
        return;
    }
    {
        TPrintForm form(AParent, FPageWorker, FPrintOption.get(), *FBackEnd, FCache);
        form.SetContents(FContents);
        if (form.exec() != QDialog::Accepted)
            return;
    }
    QCoreApplication::processEvents(); // the dialog's place is repainted before the job starts
    try {
        DoPrint();
    } catch (const EIngoreInfoError &e) {
        TAlert::Ok(e.Message());
        return;
    } catch (const std::exception &e) {
        TZorvLogger::Submit(QStringLiteral("print"), QString::fromUtf8(e.what()));
        TAlert::Ok(MessageTable[msgPrintError]);
        return;
    } catch (...) {
        TZorvLogger::Submit(QStringLiteral("print"));
        TAlert::Ok(MessageTable[msgPrintError]);
        return;
    }
    if (!FSkippedPages.isEmpty())
        TAlert::Ok(FormatMsg(msgPrintPagesLeftOut, {FSkippedPages.join(QStringLiteral(", "))}));
}

void TZorvPrinter::DoPrint()
{
    const TRunningJob running;
    FSkippedPages.clear();
    FPageNumber = 0;
    TZorvPage *shown = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    TZorvDocument *doc = FPageWorker ? dynamic_cast<TZorvDocument *>(FPageWorker->WorkerDocument()) : nullptr;
    std::unique_ptr<TFullScreenAlertWindow> overlay;
    try {
        if (FPrintOption->FPrintPaperSize)
            FBackEnd->SetPaper(*FPrintOption->FPrintPaperSize);
        switch (FPrintOption->FPrintType) {
        case PtProject:
            FTotalPageNumbers = doc ? doc->GetAllPageCount() : 0;
            break;
        case PtCurrentPage:
            FTotalPageNumbers = 1;
            break;
        case PtMultiPage:
            RaiseError(QStringLiteral("not support!"));
        }
        FTotalPageNumbers *= std::max(1, FPrintOption->FCopies);
        FCurrentNumber = 0;

        if (QWidget *owner = ApplicationMainForm()) {
            overlay = std::make_unique<TFullScreenAlertWindow>(owner);
            overlay->SetPrompt(MessageTable[msgPrintPromptPrepare], QString());
            overlay->show();
            FFullScreenAlert = overlay.get();
            QCoreApplication::processEvents();
        }

        FBackEnd->SetResolution(1200);
        // What the scope names, whatever the command opened the dialog with: the dialog's scope
        // buttons change the type, not the contents.
        QList<TZorvPage *> pages;
        if (FPrintOption->FPrintType == PtCurrentPage) {
            if (shown)
                pages << shown;
        } else if (doc)
            pages = doc->GetAllPages();
        QList<TZorvPage *> sheets;
        for (int copy = std::max(1, FPrintOption->FCopies); copy > 0; --copy)
            sheets << pages;
        // Auto rotation turns each sheet the way its picture stands, the picture upright on it, as
        // the dialog's preview shows the first; the printer takes the first sheet's way before it begins.
        TurnSheets(FirstSheetOrientation(sheets));

        if (!FBackEnd->BeginDoc())
            throw EIngoreInfoError(MessageTable[msgPrintCannotGetPrinterInfo]);
        FReads.clear();
        FReadNext = 0;
        ReadAhead(sheets, ReadAheadSheets - 1);
        for (int i = 0; i < sheets.size(); ++i)
            PrintPage(sheets, i);
        Cache().Save();
        if (!FBackEnd->EndDoc())
            RaiseError(MessageTable[msgPrintError]);
    } catch (...) {
        FReads.clear();
        FPageNumber = 0;
        FCurrentNumber = 0;
        FBackEnd->Abort();
        FFullScreenAlert = nullptr;
        overlay.reset();
        // Pictures of other pages were made on the editor: it shows its page again.
        if (FPageWorker)
            ShowPageAgain(Cache(), *FPageWorker, shown);
        throw;
    }
    FFullScreenAlert = nullptr;
    overlay.reset();
    if (FPageWorker)
        ShowPageAgain(Cache(), *FPageWorker, shown);
}

void TZorvPrinter::ReadAhead(const QList<TZorvPage *> &ASheets, int ALast)
{
    const bool pdf = FBackEnd->TakesPdfImages();
    for (; FReadNext <= ALast && FReadNext < ASheets.size(); ++FReadNext) {
        TPictureRead read;
        // Only a picture the cache holds already: making one needs the editor, which is the main thread's.
        auto query = TZorvPageCacheQueryParameter::Create(ASheets[FReadNext]);
        SetPrintQuery(*query, FPrintOption->FImageScale);
        if (std::unique_ptr<TZorvPageCache> entry = Cache().FindPageCache(*query, false)) {
            read.File = entry->PictureFile();
            read.Picture = std::async(std::launch::async, [file = read.File, pdf] {
                TSheetPicture out;
                QFile f(file);
                if (!f.open(QIODevice::ReadOnly))
                    return out;
                const QByteArray bytes = f.readAll();
                if (pdf) {
                    // An opaque picture goes in as stored; any other is decoded here, and compressed
                    // here too, so the sheets are only written on the main thread.
                    out.Pdf = PdfImageFromPng(bytes);
                    if (out.Pdf.IsNull())
                        out.Pdf = PdfImage(QImage::fromData(bytes, "PNG"));
                    return out;
                }
                out.Image = QImage::fromData(bytes, "PNG");
                return out;
            });
        }
        // Kept for a sheet without a stored picture as well, so the front is always the next sheet's.
        FReads.push_back(std::move(read));
    }
}

void TZorvPrinter::UpdatePrompt()
{
    if (auto *overlay = static_cast<TFullScreenAlertWindow *>(FFullScreenAlert)) {
        overlay->SetPrompt(FormatMsg(msgPrintPromptPageCount, {FTotalPageNumbers}),
                           FormatMsg(msgPrintPromptPageProgress, {FCurrentNumber}));
        QCoreApplication::processEvents();
    }
}

void TZorvPrinter::PrintPage(const QList<TZorvPage *> &ASheets, int AIndex)
{
    TZorvPage *page = ASheets[AIndex];
    ++FCurrentNumber;
    UpdatePrompt();
    TPictureRead read;
    if (!FReads.empty()) {
        read = std::move(FReads.front());
        FReads.pop_front();
    }
    auto query = TZorvPageCacheQueryParameter::Create(page);
    SetPrintQuery(*query, FPrintOption->FImageScale);
    std::unique_ptr<TZorvPageCache> entry = Cache().FindPageCache(*query, true);
    // Looked ahead only now: a picture this sheet made is then read for its next copy.
    ReadAhead(ASheets, AIndex + ReadAheadSheets);
    TSheetPicture picture;
    if (entry && read.Picture.valid() && read.File == entry->PictureFile())
        picture = read.Picture.get();
    if (entry && picture.IsNull())
        picture.Image = entry->GetBitmap();
    if (picture.IsNull()) {
        // No picture, or a stored one that does not decode: named once, after the job, however
        // many copies left it out.
        if (!FSkippedPages.contains(page->Title()))
            FSkippedPages << page->Title();
        return;
    }
    // The first sheet stands as the job began it (the same picture decided it).
    if (FPageNumber > 0) {
        const TPrinterOrientation turn = SheetOrientation(picture.Size(), PictureScale(*entry));
        if (turn != FSheetOrientation)
            TurnSheets(turn);
        FBackEnd->NewPage();
    }
    ++FPageNumber;
    const QRect target = PrintTargetRect(FPrintArea, picture.Size(), FPrintOption->FZoomScale,
                                         FPrintOption->FPositionCenter);
    if (target.isEmpty())
        return;
    if (!picture.Pdf.IsNull())
        FBackEnd->DrawPdfImage(picture.Pdf, target);
    else
        FBackEnd->DrawBitmap(picture.Image, target);
}

void PrintPages(QWidget *AParent, TZorvPageWorker *APageWorker, TProjectManager *AProjectManager, TPrintType AType,
                TZorvCacheManager *ACache)
{
    if (!APageWorker || !AProjectManager || !AProjectManager->Document())
        return;
    // The pictures are taken from the stored page, with what was changed on it last.
    APageWorker->SavePageComsData(true);
    TZorvPrinter printer(APageWorker, nullptr, ACache);
    printer.PrintOption().FPrintType = AType;
    if (AType == PtCurrentPage) {
        if (APageWorker->CurrentPage())
            printer.FContents << APageWorker->CurrentPage();
    } else
        printer.FContents << AProjectManager->Document()->MainModule();
    printer.ShowPrintForm(AParent);
}
