#pragma once

#include <controls/UDialogForm.h>
#include <components/UZorvComEditorHooks.h>

#include <QImage>
#include <QPointer>
#include <QSizeF>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedLayout;
class TPicturePreview;
class TZorvImageGird;

/**
 * Where an image component's picture comes from: a local file, a web address or the
 * photo search. It returns the picture and its address; ShowImportImageDialog turns the
 * address into a file in the program's temporary folder.
 */
class TFrm_ImportImage : public TFrm_Dialog
{
    Q_OBJECT
public:
    enum TSource { SrcLocal = 0, SrcWeb = 1, SrcPhoto = 2 };

    explicit TFrm_ImportImage(QWidget *AOwner);
    ~TFrm_ImportImage() override;

    /** The picture of the visible source, shrunk to the compress size when compressing. */
    QImage GetImageBitmap() const;
    QString GetImageURL() const;
    bool GetIsOriginSize() const;

    void SetIsCompress(bool AValue);
    bool IsCompress() const { return FIsCompress; }
    void SetIsMoilbeProject(bool AValue);
    void SetCompressSize(const QSizeF &AValue) { FCompressSize = AValue; }
    QSizeF CompressSize() const { return FCompressSize; }

    /** Whether the photo search is offered (it needs a key). */
    bool PhotoSourceOffered() const;
    bool IsWebLoading() const { return FWebLoading; }
    bool IsPhotoLoading() const { return FPhotoLoading; }
    int PageIndex() const { return FPageIndex; }
    TZorvImageGird *PhotoGrid() const { return FGrid; }
    /** Asks for a local picture file; tests answer it. */
    std::function<QString(QWidget *)> OnBrowseFile;

    /** The import, as the image and the cover flow ask for it: false when cancelled or
     *  when nothing usable was chosen (then AResult is empty). */
    static bool ShowImportImageDialog(bool AIsMobile, const QSizeF &ACompressSize, bool ACompress, QWidget *AOwner,
                                      TImportImageResult &AResult);

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QWidget *BuildLocalPage(QWidget *AContent);
    QWidget *BuildWebPage(QWidget *AContent);
    QWidget *BuildPhotoPage(QWidget *AContent);
    void SourceChanged(int AIndex);
    void UpdatePrompts();
    void EnterPressed();
    void BrowseLocal();
    void StartWebDownload(bool AAskType);
    void DownloadWebPicture();
    /** A failed web picture: AText says why, the download message when empty. */
    void WebFailed(const QString &AText = QString());
    void StartPhotoSearch();
    void PhotoSearchEnded(bool AOk, const QString &AAnswer);
    void CompressChanged(bool AChecked);
    void Page(int ADelta);

    QListWidget *FListBox = nullptr;
    QStackedLayout *FPages = nullptr;
    QWidget *FLayLocal = nullptr, *FLayWeb = nullptr, *FLayPhoto = nullptr;
    QLineEdit *FEdtLocal = nullptr, *FEdtWeb = nullptr, *FEdtPhoto = nullptr;
    QPushButton *FBtnLocalFolder = nullptr, *FBtnOpenFile = nullptr, *FBtnWebDownload = nullptr;
    QPushButton *FBtnPhotoSearch = nullptr, *FBtnPrePage = nullptr, *FBtnNextPage = nullptr;
    TPicturePreview *FImgLocal = nullptr, *FImgWeb = nullptr;
    QLabel *FLabWebEnterURL = nullptr, *FLabWebInfo = nullptr, *FLabPhotoSearch = nullptr;
    QLabel *FAniPhotoLoading = nullptr, *FLabPhotoInfo = nullptr;
    QWidget *FPhotoImages = nullptr;
    QCheckBox *FChkIsOriginSize = nullptr, *FChkIsCompress = nullptr;

    bool FWebLoading = false;
    bool FPhotoLoading = false;
    int FPageIndex = 0;
    int FPageSize = 6;
    QString FSearchText;
    TZorvImageGird *FGrid = nullptr;
    bool FIsCompress = false;
    QSizeF FCompressSize;
    bool FIsMoilbeProject = false;
    QPointer<QObject> FWebRequest;
};

/** The dialog as the components find it (TZorvServices); registered while it lives. */
class TImportImageDialogService : public IImportImageDialog
{
public:
    TImportImageDialogService();
    ~TImportImageDialogService() override;
    TImportImageDialogService(const TImportImageDialogService &) = delete;
    TImportImageDialogService &operator=(const TImportImageDialogService &) = delete;
    bool ShowImportImageDialog(bool AIsMobile, const QSizeF &AContentSize, TImportImageResult &AResult) override;
};

/** The program's import dialog from now on (once). */
void ZvRegisterImportImageDialog();
