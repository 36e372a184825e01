// The platform printer behind print jobs: the system's printers, and a PDF file
// written beside its name and moved into place only when the job completed.
// The PDF is written by our sheet writer, from pictures the job's workers made
// ready; the system's printers draw through QPainter.

#include "UZorvPrinter.h"

#include <foundation/UMessageTable.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUuid>

#include <cstdio>
#include <memory>

namespace {

// Prints sheets along one of two paths, chosen by FPdf: a QPainter on the QPrinter, or FWriter
// filling a part file. The QPrinter exists on both paths, since paper, orientation and resolution
// are kept in it; for a PDF it only supplies these measures. A job runs from BeginDoc, which
// already opens the first sheet, through drawing calls with NewPage between sheets, to EndDoc or
// Abort. An existing FPainter or an open FWriter is what marks a job as running.
class TPlatformPrintBackEnd : public IPrintBackEnd
{
public:
    TPlatformPrintBackEnd()
    {
        const QString def = QPrinterInfo::defaultPrinterName();
        SetActivePrinter(def.isEmpty() ? PdfName() : def);
    }
    ~TPlatformPrintBackEnd() override { Abort(); }

    static QString PdfName() { return MessageTable[msgPrintPdfFile]; }

    QStringList PrinterNames() const override
    {
        QStringList out = QPrinterInfo::availablePrinterNames();
        out << PdfName();
        return out;
    }
    QString ActivePrinter() const override { return FPdf ? PdfName() : FPrinter->printerName(); }
    bool SetActivePrinter(const QString &AName) override
    {
        // Recreate would destroy the QPrinter the running job still draws on or measures by, so a
        // switch is refused until the job ends.
        if (InDoc())
            return false;
        if (AName == PdfName()) {
            Recreate(QPrinter::PdfFormat, QString());
            return true;
        }
        if (!QPrinterInfo::availablePrinterNames().contains(AName))
            return false;
        Recreate(QPrinter::NativeFormat, AName);
        return true;
    }
    bool WritesFile() const override { return FPdf; }
    void SetOutputFile(const QString &AFileName) override { FTarget = AFileName; }
    QString OutputFile() const override { return FTarget; }
    void SetPaper(const TPrintPaperSize &APaper) override { FPrinter->setPageSize(APaper.PageSize()); }
    TPrinterOrientation Orientation() const override
    {
        return FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
    }
    void SetOrientation(TPrinterOrientation AValue) override
    {
        FPrinter->setPageOrientation(AValue == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    void SetResolution(int ADpi) override
    {
        // A printer that cannot print that finely keeps the finest it offers.
        const QList<int> offered = FPdf ? QList<int>() : QPrinterInfo(*FPrinter).supportedResolutions();
        int dpi = ADpi;
        if (!offered.isEmpty() && !offered.contains(ADpi)) {
            // The first entry stands only if nothing offered is at or below the request. With 300,
            // 600 and 1200 offered, 800 gives 600 and 200 gives 300.
            dpi = offered.first();
            for (int r : offered)
                if (r <= ADpi && (dpi > ADpi || r > dpi))
                    dpi = r;
        }
        FPrinter->setResolution(dpi);
    }
    int Resolution() const override { return FPrinter->resolution(); }
    QSize PageSizePixels() const override { return FPrinter->pageLayout().fullRectPixels(FPrinter->resolution()).size(); }

    bool BeginDoc() override
    {
        if (InDoc())
            return false;
        if (FPdf) {
            if (FTarget.isEmpty())
                return false;
            const QFileInfo target(FTarget);
            // The part file lies in the target's own folder, so the rename in EndDoc stays within
            // one file system. The random id keeps jobs for the same target apart: plan.pdf
            // becomes .plan.pdf.<32 hex digits>.part.
            FPartFile = QDir(target.absolutePath())
                            .filePath(QStringLiteral(".%1.%2.part").arg(target.fileName(),
                                                                       QUuid::createUuid().toString(QUuid::Id128)));
            FPrinter->setOutputFileName(FPartFile);
        }
        if (FPdf) {
            if (!FWriter.Open(FPartFile, FPrinter->pageLayout().fullRectPoints().size())) {
                RemovePart();
                return false;
            }
            return true;
        }
        FPainter = std::make_unique<QPainter>();
        if (!FPainter->begin(FPrinter.get())) {
            // InDoc goes by this pointer, so a painter that failed to begin must not stay behind.
            FPainter.reset();
            RemovePart();
            return false;
        }
        FPainter->setRenderHint(QPainter::SmoothPixmapTransform);
        return true;
    }
    void NewPage() override
    {
        // A sheet turned since the last one (auto rotation) is of the paper turned.
        FWriter.NewPage(FPrinter->pageLayout().fullRectPoints().size());
        if (FPainter && !FPrinter->newPage())
            throw std::runtime_error("The printer refused a new sheet.");
    }
    void DrawBitmap(const QImage &ABitmap, const QRect &ATarget) override
    {
        // A painter exists only in a system printer's job; without one the picture is converted
        // here and goes to the PDF.
        if (FPainter)
            FPainter->drawImage(ATarget, ABitmap);
        else
            FWriter.DrawImage(PdfImage(ABitmap), Points(ATarget));
    }
    bool TakesPdfImages() const override { return FPdf; }
    void DrawPdfImage(const TPdfImage &APicture, const QRect &ATarget) override
    {
        // Outside a PDF job the writer has no open file and drops the picture silently, so callers
        // ask TakesPdfImages first.
        FWriter.DrawImage(APicture, Points(ATarget));
    }
    bool EndDoc() override
    {
        if (!InDoc())
            return false;
        if (!FPdf) {
            const bool ok = FPainter->end();
            FPainter.reset();
            return ok;
        }
        // Close reports any write that failed since Open, and it closes the file whatever the
        // result, so the job is over either way.
        const bool ok = FWriter.Close();
        if (!ok || !QFileInfo(FPartFile).isFile()) {
            RemovePart();
            return false;
        }
        // The finished file replaces the named one in one step, so no half-written PDF is ever seen there.
        const bool moved = std::rename(QFile::encodeName(FPartFile).constData(), QFile::encodeName(FTarget).constData()) == 0;
        if (!moved)
            RemovePart();
        FPartFile.clear();
        return moved;
    }
    void Abort() override
    {
        // Does nothing when no job runs, so the destructor can call it after a finished job too.
        // The printer is aborted before the painter ends, because ending first would complete the
        // job and let it print.
        if (FPainter) {
            if (!FPdf)
                FPrinter->abort();
            FPainter->end();
            FPainter.reset();
        }
        // The file is closed before it is removed, as Windows does not delete an open one.
        FWriter.Discard();
        RemovePart();
    }
    bool InDoc() const override { return FPainter != nullptr || FWriter.IsOpen(); }

private:
    /** Device pixels of the sheet in the PDF's points. */
    QRectF Points(const QRect &APixels) const
    {
        // At 300 dpi k is 0.24, so 2480 pixels become 595.2 points. y still counts from the top
        // here; the writer turns it over.
        const double k = 72.0 / FPrinter->resolution();
        return QRectF(APixels.x() * k, APixels.y() * k, APixels.width() * k, APixels.height() * k);
    }
    void Recreate(QPrinter::OutputFormat AFormat, const QString &AName)
    {
        // Paper and orientation outlive the switch, but the resolution does not: it has to be set
        // again afterwards. The first call has no printer to copy from and takes A4.
        const QPageLayout layout = FPrinter ? FPrinter->pageLayout() : QPageLayout();
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FPrinter->setOutputFormat(AFormat);
        if (!AName.isEmpty())
            FPrinter->setPrinterName(AName);
        // Sheets are placed by their own margins: the painter starts at the paper's corner.
        FPrinter->setFullPage(true);
        if (layout.isValid()) {
            FPrinter->setPageSize(layout.pageSize());
            FPrinter->setPageOrientation(layout.orientation());
        } else
            FPrinter->setPageSize(QPageSize(QPageSize::A4));
        FPdf = AFormat == QPrinter::PdfFormat;
    }
    void RemovePart()
    {
        if (!FPartFile.isEmpty())
            QFile::remove(FPartFile);
        FPartFile.clear();
    }

    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
    TPdfSheetWriter FWriter;
    bool FPdf = false;
    QString FTarget;
    // Non-empty only while a PDF job has a part file to move or remove; RemovePart relies on this.
    QString FPartFile;
};

} // namespace

std::unique_ptr<IPrintBackEnd> CreatePlatformPrintBackEnd() { return std::make_unique<TPlatformPrintBackEnd>(); }
