// Printing: one picture per page on a sheet each, the pictures taken from the
// page snapshot cache and placed inside the margins of the chosen paper.
#pragma once

#include "UPdfSheetWriter.h"

#include <QImage>
#include <QList>
#include <QPageSize>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <deque>
#include <future>
#include <memory>
#include <vector>

class QWidget;
class TProjectManager;
class TZorvAbstractNode;
class TZorvCacheManager;
class TZorvPage;
class TZorvPageCacheQueryParameter;
class TZorvPageWorker;

enum TPrintType { PtProject, PtCurrentPage, PtMultiPage };
enum TPrinterOrientation { poPortrait, poLandscape };

/** One paper of the dialog: its shown name and its paper code. */
class TPrintPaperSize
{
public:
    TPrintPaperSize(int APaperSize, const QString &AName) : FName(AName), FPaperSize(APaperSize) {}
    std::unique_ptr<TPrintPaperSize> Clone() const { return std::make_unique<TPrintPaperSize>(FPaperSize, FName); }
    /** The paper the code stands for (A4 for a code not in the table). */
    QPageSize PageSize() const;

    QString FName;
    int FPaperSize;
};

/** The twelve papers in the order the dialog offers them. */
std::vector<std::unique_ptr<TPrintPaperSize>> CreatePrintPaperSizes();

class TPrintOption
{
public:
    /** A copy of the dialog's paper: the job runs after the dialog, and its list, are gone. */
    std::unique_ptr<TPrintPaperSize> FPrintPaperSize;
    int FCopies = 1;
    bool FAutoRotate = true;
    bool FPositionCenter = true;
    TPrinterOrientation FOrientation = poPortrait;
    float FMarginLeft = 1;
    float FMarginTop = 1;
    float FMarginRight = 1;
    float FMarginBottom = 1;
    TPrintType FPrintType = PtProject;
    int FZoomScale = 100;
    float FImageScale = 1;
};

/**
 * What a job needs of a printer. The program's is the platform printer object
 * (PrintBackEnd.cpp); the tests record the sheets instead.
 */
class IPrintBackEnd
{
public:
    virtual ~IPrintBackEnd() = default;
    /** Every printer the user can choose; the active one is among them. */
    virtual QStringList PrinterNames() const = 0;
    virtual QString ActivePrinter() const = 0;
    /** False when no printer of that name exists. */
    virtual bool SetActivePrinter(const QString &AName) = 0;
    /** Whether the active printer writes a file, whose name must then be given before the job. */
    virtual bool WritesFile() const = 0;
    virtual void SetOutputFile(const QString &AFileName) = 0;
    virtual QString OutputFile() const = 0;
    virtual void SetPaper(const TPrintPaperSize &APaper) = 0;
    virtual TPrinterOrientation Orientation() const = 0;
    /** The orientation of the sheets begun from now on: set before BeginDoc for the first sheet,
     *  between sheets for the sheets after NewPage. */
    virtual void SetOrientation(TPrinterOrientation AValue) = 0;
    /** Asks for a resolution; the printer may settle on another, which Resolution tells. */
    virtual void SetResolution(int ADpi) = 0;
    virtual int Resolution() const = 0;
    /** The whole sheet in device pixels, for the orientation set. */
    virtual QSize PageSizePixels() const = 0;
    /** False when the printer cannot start. */
    virtual bool BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void DrawBitmap(const QImage &ABitmap, const QRect &ATarget) = 0;
    /** Whether DrawPdfImage takes pictures made ready for a PDF (by the job's workers). */
    virtual bool TakesPdfImages() const { return false; }
    /** Called only when TakesPdfImages says so. */
    virtual void DrawPdfImage(const TPdfImage &, const QRect &) {}
    /** False when the printed result could not be completed. */
    virtual bool EndDoc() = 0;
    /** Drops the job; nothing of it stays. */
    virtual void Abort() = 0;
    /** Whether a document is begun and not yet ended. */
    virtual bool InDoc() const = 0;
};

/** The platform printer: the system's printers and "PDF file". */
std::unique_ptr<IPrintBackEnd> CreatePlatformPrintBackEnd();

/** Fit of a picture into the printable area: centred, or from its top left corner; clipped to the area. */
QRect PrintTargetRect(const QRect &AArea, QSize APicture, int AZoomScale, bool ACentred);

class TZorvPrinter
{
public:
    /** Neither is owned; the cache is the process's when null; the platform printer without a back end. */
    explicit TZorvPrinter(TZorvPageWorker *APageWorker, std::unique_ptr<IPrintBackEnd> ABackEnd = nullptr,
                          TZorvCacheManager *ACache = nullptr);
    virtual ~TZorvPrinter();

    /** Prints with the current options; errors propagate. */
    virtual void DoPrint();
    /** The dialog over AParent and, on OK, the job; every failure ends in an alert. */
    virtual void ShowPrintForm(QWidget *AParent = nullptr);

    /** Whether a print job of the program runs now. */
    static bool IsPrinting();
    /** Landscape for a picture wider than it is high and wider than AScale x 1000 pixels (1000 page
     *  units at the picture's scale): the way auto rotation turns the sheet that picture is printed on. */
    static TPrinterOrientation GetOrientationByBitmap(const QImage &ABitmap, double AScale);
    static TPrinterOrientation GetOrientationBySize(QSize APicture, double AScale);
    /** The page picture a print uses: content only, opaque, comments, effective area. */
    static void SetPrintQuery(TZorvPageCacheQueryParameter &AQuery, double AImageScale);

    /** Marks a print job of the program as running while it lives. */
    class TRunningJob
    {
    public:
        TRunningJob();
        ~TRunningJob();
        TRunningJob(const TRunningJob &) = delete;
        TRunningJob &operator=(const TRunningJob &) = delete;
    };

    TPrintOption &PrintOption() { return *FPrintOption; }
    IPrintBackEnd &BackEnd() { return *FBackEnd; }
    TZorvCacheManager &Cache() const;
    /**
     * What the dialog names: the main module, or the one open page. The job prints what the print
     * type names: the document's every page, or the page the editor shows.
     */
    QList<TZorvAbstractNode *> FContents;
    int PageNumber() const { return FPageNumber; }
    int TotalPageNumbers() const { return FTotalPageNumbers; }
    /** Titles of the pages left out for want of a picture in the last job. */
    const QStringList &SkippedPages() const { return FSkippedPages; }

private:
    /** A sheet's picture, turned for it: decoded, or made ready for a back end that takes PDF images. */
    struct TSheetPicture
    {
        QImage Image;
        TPdfImage Pdf;
        bool IsNull() const { return Image.isNull() && Pdf.IsNull(); }
        QSize Size() const { return Pdf.IsNull() ? Image.size() : Pdf.Size; }
    };
    /** A stored picture read for its sheet away from the main thread. */
    struct TPictureRead
    {
        QString File;
        std::future<TSheetPicture> Picture;
    };


    /** The sheet of ASheets[AIndex]; the stored pictures of the sheets after it are read meanwhile. */
    void PrintPage(const QList<TZorvPage *> &ASheets, int AIndex);
    /** The way the sheet of a picture of that size and scale stands: the picture's own way with
     *  auto rotation, else the orientation chosen. */
    TPrinterOrientation SheetOrientation(QSize APicture, double AScale) const;
    /** The orientation of the first sheet that will be printed, found before the job begins. */
    TPrinterOrientation FirstSheetOrientation(const QList<TZorvPage *> &ASheets);
    /** The sheets begin in that orientation from now on; the printable area follows. */
    void TurnSheets(TPrinterOrientation AValue);
    /** Starts reading the stored pictures of the sheets up to ALast, in order. */
    void ReadAhead(const QList<TZorvPage *> &ASheets, int ALast);
    void UpdatePrompt();

    std::unique_ptr<TPrintOption> FPrintOption;
    int FPageNumber = 0;
    TZorvPageWorker *FPageWorker;
    int FTotalPageNumbers = 0;
    int FCurrentNumber = 0;
    QWidget *FFullScreenAlert = nullptr;
    std::unique_ptr<IPrintBackEnd> FBackEnd;
    TZorvCacheManager *FCache;
    QRect FPrintArea;
    TPrinterOrientation FSheetOrientation = poPortrait;
    QStringList FSkippedPages;
    /**
     * The stored pictures of the sheets that follow the one drawn, oldest first: decoding a picture
     * takes longer than the printer takes to draw it, so a few are read side by side.
     */
    std::deque<TPictureRead> FReads;
    int FReadNext = 0;
};

/** The print command of the window: the dialog for the whole project or the open page, then the job. */
void PrintPages(QWidget *AParent, TZorvPageWorker *APageWorker, TProjectManager *AProjectManager, TPrintType AType,
                TZorvCacheManager *ACache = nullptr);
