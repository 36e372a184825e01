// The page-tree export: the project's page tree, or the subtree of the page
// chosen in the project tree, as a picture (tree view, mind map) or as text
// (plain, CSV, HTML, Markdown, XML), previewed and saved by the same object.
#pragma once

#include "UZorvDiagram.h"

#include <controls/UDialogForm.h>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class TProjectManager;
class TVaskComboColorBox;
class TZorvAbstractNode;

/** The kinds in the order the dialog lists them. */
enum TExportKind { etTreeViewImage, etMindMapImage, etText, etCsv, etHtml, etMarkDown, etXML };

/** The file extension of a kind ("png", "txt", …). */
QString ExportKindExtension(TExportKind AKind);

/** Base of the previews: builds what the kind shows and saves it. */
class TCustomDemo : public QWidget
{
    Q_OBJECT
public:
    TCustomDemo(TExportKind AKind, QWidget *AParent);

    TExportKind Kind() const { return FKind; }
    TProjectManager *Project() const { return FProject; }
    void SetProject(TProjectManager *AValue);
    /** 1: the whole project; 0: the project tree's current selection. */
    int Scope() const { return FScope; }
    void SetScope(int AValue) { FScope = quint8(AValue ? 1 : 0); }
    bool IsFirstDo() const { return FIsFirstDo; }

    virtual bool CanExport() { return true; }
    void Build();
    /** Writes what the preview shows; the error's text, empty on success. */
    virtual QString SaveToFile(const QString &AFileName) = 0;

    /** The node the export starts from: the main module, or the first selected
     *  node of the project tree; none when nothing is selected. */
    TZorvAbstractNode *ExportRoot() const;

protected:
    virtual void DoProjectChanged() {}
    virtual void DoBuild() = 0;

    bool FIsFirstDo = true;
    TExportKind FKind;
    TProjectManager *FProject = nullptr;
    quint8 FScope = 1;
};

/** One of the five text kinds. */
class TTextDemo : public TCustomDemo
{
    Q_OBJECT
public:
    TTextDemo(TExportKind AKind, QWidget *AParent);

    QString Text() const;
    QString SaveToFile(const QString &AFileName) override;

    /** The text of a kind for the subtree of ARoot (empty without a root). */
    static QString BuildText(TExportKind AKind, TZorvAbstractNode *ARoot);
    /** Writes the text line by line as UTF-8 with a signature, CR LF after every
     *  line; the error's text, empty on success. */
    static QString SaveText(const QString &AText, const QString &AFileName);

    QLabel *TextControl() const { return FTextControl; }

protected:
    void DoBuild() override;

private:
    QScrollArea *FScroll = nullptr;
    QLabel *FTextControl = nullptr;
};

/** One of the two picture kinds: a read-only diagram saved as PNG. */
class TDiagramDemo : public TCustomDemo
{
    Q_OBJECT
public:
    TDiagramDemo(TExportKind AKind, QWidget *AParent);

    TDiagramMode Mode() const { return FMode; }
    void SetMode(TDiagramMode AValue);
    TDiagramWorker *Worker() const { return FWorker; }
    TDiagramWorkerContent *Content() const { return FWorker->Content(); }

    /** At most 6000 by 6000; otherwise says why not and refuses. */
    bool CanExport() override;
    QString SaveToFile(const QString &AFileName) override;
    /** The picture SaveToFile writes. */
    QImage Picture() const;

protected:
    void DoProjectChanged() override;
    void DoBuild() override;

private:
    TDiagramWorker *FWorker = nullptr;
    TDiagramMode FMode = dmMindMap;
};

/** Runs one step of an export so that its failure ends as the caller decides. */
using TExportGuard = std::function<void(const std::function<void()> &AStep)>;

/** The page-tree export dialog. */
class TFrm_ExportTree : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ExportTree(QWidget *AParent = nullptr);
    ~TFrm_ExportTree() override;

    void SetProjectManager(TProjectManager *AValue);
    TCustomDemo *Demo(TExportKind AKind) const { return FDemos.value(int(AKind)); }
    /** The preview of the chosen kind (none before one is chosen). */
    TCustomDemo *CurrentDemo() const;
    int Scope() const { return FScope; }
    /** Runs each export step through the caller's failure handling (none: it is run as is). */
    void SetExportGuard(TExportGuard AGuard) { FExportGuard = std::move(AGuard); }

    void done(int AResult) override;

    QListWidget *Lst_Type = nullptr;
    QWidget *Rect_Demo = nullptr, *Rect_Demo_top = nullptr, *Rect_Options = nullptr, *Rect_Setting = nullptr;
    QLabel *Lab_DemoInfo = nullptr, *Lab_Scope = nullptr;
    QRadioButton *Rad_Whole = nullptr, *Rad_Sel = nullptr;
    QCheckBox *Chk_OpenFolder = nullptr, *Chk_OpenFile = nullptr;
    QWidget *Lay_Options_Diagram = nullptr;
    QCheckBox *Chk_ShowBackground = nullptr, *Chk_Gradient = nullptr;
    QLabel *Lab_BackgroundColor = nullptr, *Lab_theme = nullptr;
    TVaskComboColorBox *Color_background = nullptr;
    QComboBox *Cmb_Theme = nullptr;
    QPushButton *Btn_Export = nullptr, *Btn_Close = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildOptions(QVBoxLayout *AOptions);
    void ConnectControls();
    void Rad_SelChange();
    void RefreshDemo();
    void ApplyDiagramOptions();
    void ShowBackgroundChanged();
    void BackgroundColorChanged();
    void ThemeChanged();
    void doSetDiagramIsGradient();
    void ExportClick();
    void DoExport();
    void SaveOptions();
    TDiagramDemo *CurrentDiagram() const;

    quint8 FScope = 1;
    TProjectManager *FProjectManager = nullptr;
    bool FNeedChangeDemoByListChange = false;
    quint32 OldDiagramDemoBackgroundColor = 0xFFFFFFFF;
    QList<TCustomDemo *> FDemos;
    bool FShown = false;
    TExportGuard FExportGuard;
};

/** Opens the page-tree export dialog for the project, modally (once at a time); its
 *  export steps run through AGuard, and AShown hears of the dialog before it is shown. */
void ShowExportTreeForm(QWidget *AParent, TProjectManager *AProjectManager, TExportGuard AGuard = {},
                        const std::function<void(QWidget *)> &AShown = {});
