// The print dialog: printer, paper, orientation, margins, zoom, picture quality,
// position, copies and scope of a print job, with the first sheet's preview.
#pragma once

#include "UZorvPrinter.h"

#include <controls/UDialogForm.h>

#include <QImage>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

/** The first sheet as the options place it: the paper, the dashed margins and the picture. */
class TPrintPreview : public QWidget
{
    Q_OBJECT
public:
    TPrintPreview(QWidget *AParent, TPrintOption *APrintOption, IPrintBackEnd &ABackEnd);
    /** Not owned. */
    void SetBitmap(const QImage *ABitmap) { FBitmap = ABitmap; update(); }
    const QImage *Bitmap() const { return FBitmap; }
    /** Where the paper and the picture lie on the control; empty when not shown. */
    QRectF PageRect() const;
    QRectF PictureRect() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    /** The paper, its printable area and the picture's place, in the preview's device units. */
    void Layout(QRect &APage, QRect &AMargin, QRect &APicture) const;
    QRectF Map(const QRect &ARect) const;

    TPrintOption *FPrintOption;
    IPrintBackEnd &FBackEnd;
    const QImage *FBitmap = nullptr;
    // The sheet shows the page at a tenth of its size: drawn straight, one-pixel borders
    // fall between the samples and vanish, so an averaged copy is kept for the shown size.
    mutable QImage FShown;
    mutable qint64 FShownKey = 0;
};

class TPrintForm : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** None of them is owned; the cache is the process's when null. */
    TPrintForm(QWidget *AParent, TZorvPageWorker *APageWorker, TPrintOption *APrintOption, IPrintBackEnd &ABackEnd,
               TZorvCacheManager *ACache = nullptr);
    ~TPrintForm() override;

    /** Ignored when empty; else the nodes the job prints. */
    void SetContents(const QList<TZorvAbstractNode *> &AContents);
    TPrintPreview *Preview() const { return FPrintPreview; }
    /** The papers the dialog offers, in its list's order; they go with the dialog. */
    const std::vector<std::unique_ptr<TPrintPaperSize>> &PaperSizes() const { return FPaperSizeList; }

    QComboBox *cmb_Printer = nullptr;
    QComboBox *cmb_PaperSize = nullptr;
    QRadioButton *rb_portrait = nullptr;
    QRadioButton *rb_landscape = nullptr;
    QCheckBox *chb_AutoRotate = nullptr;
    QLineEdit *edt_Top = nullptr;
    QLineEdit *edt_Left = nullptr;
    QLineEdit *edt_Bottom = nullptr;
    QLineEdit *edt_Right = nullptr;
    QLineEdit *edt_Copies = nullptr;
    QCheckBox *chk_Align = nullptr;
    QWidget *layout_preview = nullptr;
    QWidget *Lay_Scope = nullptr;
    QRadioButton *Rad_Scope_Project = nullptr;
    QRadioButton *Rad_Scope_Page = nullptr;
    QLabel *Lbl_PrintPageName = nullptr;
    QLabel *Lbl_PageCount = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_OK = nullptr;
    QSpinBox *SpinBox_Scale = nullptr;
    QWidget *Lay_ImageScale = nullptr;
    QRadioButton *RadioBtn_OneScale = nullptr;
    QRadioButton *RadioBtn_TwoScale = nullptr;
    QRadioButton *RadioBtn_ThreeScale = nullptr;
    QWidget *Lay_PrintCenter = nullptr;

protected:
    void InitStringResource() override;
    /** Return confirms as OK does: the busy check, the PDF's name and the saved settings. */
    void keyPressEvent(QKeyEvent *e) override;

private:
    void BuildControls();
    void BuildPaperRows(QGridLayout *AGrid, int &ARow);
    void BuildOutputRows(QGridLayout *AGrid, int &ARow);
    void LoadSavedSettings();
    void UpdateScopeInfo();
    void ReloadPreviewBitmap();
    void PaperChanged(int AIndex);
    void OrientationClicked(TPrinterOrientation AValue);
    void AutoRotateChanged(bool AChecked);
    /** A margin or the copies as typed, judged when the entry is committed: taken, held to
     *  the field's range or refused, and whatever is not taken as typed said at the field. */
    void CommitMargin(QLineEdit *AEdit, float &AMargin);
    void CommitCopies();
    void OkClicked();

    TPrintOption *FPrintOption;
    IPrintBackEnd &FBackEnd;
    QList<TZorvAbstractNode *> FContents;
    TZorvPageWorker *FPageWorker;
    TZorvCacheManager *FCache;
    std::vector<std::unique_ptr<TPrintPaperSize>> FPaperSizeList;
    QImage FBitmap;
    /** Picture pixels per page unit of FBitmap. */
    double FBitmapScale = 1;
    TPrintPreview *FPrintPreview = nullptr;
    QButtonGroup *FOrientationGroup = nullptr;
    QLabel *Lbl_Printer = nullptr, *Lbl_Paper = nullptr, *Lbl_Orientation = nullptr, *Lbl_Margin = nullptr;
    QLabel *Lbl_Top = nullptr, *Lbl_Left = nullptr, *Lbl_Bottom = nullptr, *Lbl_Right = nullptr;
    QLabel *Lbl_Copies = nullptr, *Lbl_Scope = nullptr, *Lbl_Zoom = nullptr, *Lbl_ImageScale = nullptr;
    QLabel *Lbl_Position = nullptr;
};
