/*
 * Lets the user take a picture from a local file, a web address or a photo search, and hands back
 * the bitmap with the path of a temporary file. The three sources are pages of one stacked layout,
 * and the list row, the page index and the stored import method share the same numbering. Each
 * page keeps its own picture, and GetImageBitmap and GetImageURL read from the page that is not
 * hidden. Web requests answer later through callbacks, with one loading flag for the download and
 * one for the search to refuse a second start. ShowImportImageDialog sets the options, runs the
 * dialog and writes the result, and the service at the end offers that call to the rest of the
 * program.
 */
#include "FormImportImage.h"

#include "UZorvImageGrid.h"

#include <assets/UImportPicture.h>
#include <controls/UDialogRows.h>
#include <controls/UGraphicsUtils.h>
#include <controls/USysUtilsUi.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvaneOptions.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>


/** A picture preview: centred at its own size while it fits its parent with 10 to
 *  spare on each side, else 10 in from every edge and the picture fitted into it. */
class TPicturePreview : public QWidget
{
public:
    // The preview is in no layout, so it watches its parent and places itself again when the
    // parent is resized.
    explicit TPicturePreview(QWidget *AParent) : QWidget(AParent) { AParent->installEventFilter(this); }
    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &AImage)
    {
        FPicture = AImage;
        // The new picture can have another size, so the geometry is worked out again. The explicit
        // repaint covers a picture that ends up with the same geometry as the one before.
        Place();
        update();
    }
    void Place()
    {
        const QWidget *p = parentWidget();
        const QSize s = FPicture.size();
        // In a parent of 400 by 300, a picture of 100 by 80 passes both tests and lands at (150,
        // 110) in its own size. One that is 380 wide fails, since 380 is not less than 400 - 20,
        // and gets the area 380 by 280 at (10, 10). Without a picture the same inset area is used,
        // which keeps the preview clickable.
        if (!FPicture.isNull() && s.width() < p->width() - 20 && s.height() < p->height() - 20)
            setGeometry((p->width() - s.width()) / 2, (p->height() - s.height()) / 2, s.width(), s.height());
        else
            setGeometry(p->rect().adjusted(10, 10, -10, -10));
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            Place();
        // The parent still has to handle its own resize.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        if (FPicture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(TZorvImageGridItem::FittedRect(FPicture.size(), rect()), FPicture);
    }
    void mousePressEvent(QMouseEvent *) override
    {
        // An empty std::function throws when it is called, and the web page's preview has none
        // set.
        if (OnClick)
            OnClick();
    }

public:
    std::function<void()> OnClick;

private:
    QImage FPicture;
};

namespace {

QLabel *PromptOver(QLineEdit *AEdit, const QString &AName)
{
    auto *label = new QLabel(AEdit);
    label->setObjectName(AName);
    // The prompt lies on top of the edit, so clicks have to pass through it to place the cursor.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color: #A0A0A0;"));
    label->move(6, 0);
    label->setFixedHeight(AEdit->sizeHint().height());
    return label;
}

// Puts the widgets side by side and gives the spare width to the one at AStretchIndex. With an
// edit and a button and index 0, the edit gets stretch 1 and the button 0; an index outside the
// list leaves them all without stretch.
QWidget *Row(QWidget *AParent, std::initializer_list<QWidget *> AWidgets, int AStretchIndex)
{
    auto *row = new QWidget(AParent);
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (QWidget *w : AWidgets)
        lay->addWidget(w, i++ == AStretchIndex ? 1 : 0);
    return row;
}

QPushButton *Button(QWidget *AParent, const QString &AName)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(AName);
    // Push buttons in a dialog are auto-default in Qt and could then be triggered by Enter, which
    // this dialog uses for searching and downloading.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QWidget *PreviewArea(QWidget *AParent, const QString &AName)
{
    auto *area = new QWidget(AParent);
    area->setObjectName(AName);
    // A plain child widget does not paint its palette background unless this is on, and the grey
    // set below would not show.
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    area->setPalette(pal);
    return area;
}

// The application options must exist before this is called, since the pointer is used without a
// test.
TWorkerData *WorkerOptions()
{
    return GetAppOption()->Worker();
}

} // namespace

TFrm_ImportImage::TFrm_ImportImage(QWidget *AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_ImportImage"));
    OnBrowseFile = [](QWidget *AParent) {
        return ZvAskOpenFile(AParent, QString::fromLatin1(FdpImage), PictureFileFilter(MessageTable[msgImage]));
    };
    QWidget *content = ContentArea();
    auto *main = new QHBoxLayout(content);
    main->setContentsMargins(20, 10, 20, 10);
    FListBox = new QListWidget(content);
    FListBox->setObjectName(QStringLiteral("ListBox1"));
    FListBox->setFixedWidth(140);
    FListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows have to come in the order of SrcLocal, SrcWeb and SrcPhoto. InitStringResource
    // finds the items by these values, and SourceChanged uses the row number directly as the page
    // index.
    for (const char *name : {"LstItem_LocalImage", "LstItem_WebImage", "LstItem_Photo"}) {
        auto *item = new QListWidgetItem(FListBox);
        item->setData(Qt::UserRole, QString::fromLatin1(name));
    }
    main->addWidget(FListBox);
    auto *right = new QVBoxLayout;
    main->addLayout(right, 1);
    FPages = new QStackedLayout;
    right->addLayout(FPages, 1);

    FPages->addWidget(BuildLocalPage(content));

    FPages->addWidget(BuildWebPage(content));

    FPages->addWidget(BuildPhotoPage(content));

    FChkIsOriginSize = DialogRows::Check(content, "Chk_IsOriginSize", true);
    FChkIsCompress = DialogRows::Check(content, "Chk_IsCompress");
    // SetIsMoilbeProject shows the box again for mobile projects. GetImageBitmap ignores its tick
    // while it is hidden.
    FChkIsCompress->hide();
    auto *checks = new QHBoxLayout;
    DialogRows::Fill(checks, {FChkIsOriginSize, FChkIsCompress, nullptr});
    right->addLayout(checks);

    // The local path edit is left out because it is read-only and has no prompt over it.
    for (QLineEdit *edit : {FEdtWeb, FEdtPhoto}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePrompts(); });
    }
    connect(FListBox, &QListWidget::currentRowChanged, this, [this](int AIndex) { SourceChanged(AIndex); });
    // The clicked signal comes from the user and not from setChecked, so restoring the stored
    // state or putting the tick back does not ask the question again.
    connect(FChkIsCompress, &QCheckBox::clicked, this, [this](bool AChecked) { CompressChanged(AChecked); });

    // Three fifths of the screen across, 3.2 fifths down and at least 600 high.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1280, 800);
    // A screen of 1920 by 1080 gives 1152 by 691. At a height of 768 the share is only 492, so the
    // minimum of 600 is used.
    SetFormSize(qRound(screen.width() * 3.0 / 5), qMax(600, qRound(screen.height() * 3.2 / 5)));
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StEscape}, false);
    // The row is hidden and not removed, so the row numbers of the other sources and the pages
    // stay as they are.
    if (!PhotoSourceOffered())
        FListBox->item(SrcPhoto)->setHidden(true);
    InitStringResource();
    UpdatePrompts();
}

/** The local file: its path, a browse button and the picture, a click on which browses too. */
QWidget *TFrm_ImportImage::BuildLocalPage(QWidget *AContent)
{
    FLayLocal = new QWidget(AContent);
    FLayLocal->setObjectName(QStringLiteral("Lay_Local"));
    auto *lay = new QVBoxLayout(FLayLocal);
    lay->setContentsMargins(0, 0, 0, 0);
    FEdtLocal = new QLineEdit(FLayLocal);
    FEdtLocal->setObjectName(QStringLiteral("Edt_Local"));
    // The path changes only through BrowseLocal, which sets it together with the picture it has
    // read.
    FEdtLocal->setReadOnly(true);
    FBtnLocalFolder = Button(FLayLocal, QStringLiteral("Btn_Local_Folder"));
    FBtnLocalFolder->setText(QStringLiteral("..."));
    lay->addWidget(Row(FLayLocal, {FEdtLocal, FBtnLocalFolder}, 0));
    QWidget *area = PreviewArea(FLayLocal, QStringLiteral("Rect_Local"));
    // Created before the button, so the large plus sign lies above the preview. The area's layout
    // holds the button alone, and the preview places itself.
    FImgLocal = new TPicturePreview(area);
    FImgLocal->setObjectName(QStringLiteral("Img_Local"));
    FImgLocal->OnClick = [this] { BrowseLocal(); };
    FBtnOpenFile = Button(area, QStringLiteral("Btn_OpenFile"));
    FBtnOpenFile->setFlat(true);
    FBtnOpenFile->setText(QStringLiteral("+"));
    FBtnOpenFile->setStyleSheet(QStringLiteral("font-size: 64px; color: #B0B0B0; border: none;"));
    auto *centre = new QVBoxLayout(area);
    centre->addWidget(FBtnOpenFile, 0, Qt::AlignCenter);
    lay->addWidget(area, 1);
    connect(FBtnLocalFolder, &QPushButton::clicked, this, [this] { BrowseLocal(); });
    connect(FBtnOpenFile, &QPushButton::clicked, this, [this] { BrowseLocal(); });
    return FLayLocal;
}

/** The web address: the address, its download button and the downloaded picture. */
QWidget *TFrm_ImportImage::BuildWebPage(QWidget *AContent)
{
    FLayWeb = new QWidget(AContent);
    FLayWeb->setObjectName(QStringLiteral("Lay_Web"));
    auto *lay = new QVBoxLayout(FLayWeb);
    lay->setContentsMargins(0, 0, 0, 0);
    FEdtWeb = new QLineEdit(FLayWeb);
    FEdtWeb->setObjectName(QStringLiteral("Edt_Web"));
    FLabWebEnterURL = PromptOver(FEdtWeb, QStringLiteral("Lab_Web_EnterURL"));
    FBtnWebDownload = Button(FLayWeb, QStringLiteral("Btn_Web_Download"));
    lay->addWidget(Row(FLayWeb, {FEdtWeb, FBtnWebDownload}, 0));
    QWidget *area = PreviewArea(FLayWeb, QStringLiteral("Rect_Web"));
    FImgWeb = new TPicturePreview(area);
    FImgWeb->setObjectName(QStringLiteral("Img_Web"));
    FLabWebInfo = new QLabel(area);
    FLabWebInfo->setObjectName(QStringLiteral("Lab_Web_info"));
    FLabWebInfo->setAlignment(Qt::AlignCenter);
    auto *centre = new QVBoxLayout(area);
    centre->addWidget(FLabWebInfo, 0, Qt::AlignCenter);
    FLabWebInfo->hide();
    lay->addWidget(area, 1);
    // The button asks for the content type before it downloads, while Enter in the edit downloads
    // straight away. Both refuse an empty address and a second start while one is running.
    connect(FBtnWebDownload, &QPushButton::clicked, this, [this] {
        if (!FEdtWeb->text().trimmed().isEmpty() && !FWebLoading)
            StartWebDownload(true);
    });
    return FLayWeb;
}

/** The photo search: the words, the search button, the found pictures and their paging. */
QWidget *TFrm_ImportImage::BuildPhotoPage(QWidget *AContent)
{
    FLayPhoto = new QWidget(AContent);
    FLayPhoto->setObjectName(QStringLiteral("Lay_Photo"));
    auto *lay = new QVBoxLayout(FLayPhoto);
    lay->setContentsMargins(0, 0, 0, 0);
    FEdtPhoto = new QLineEdit(FLayPhoto);
    FEdtPhoto->setObjectName(QStringLiteral("Edt_Photo"));
    FLabPhotoSearch = PromptOver(FEdtPhoto, QStringLiteral("Lab_Photo_Search"));
    FBtnPhotoSearch = Button(FLayPhoto, QStringLiteral("VaskSpeedButton_Photo_Search"));
    lay->addWidget(Row(FLayPhoto, {FEdtPhoto, FBtnPhotoSearch}, 0));
    FPhotoImages = PreviewArea(FLayPhoto, QStringLiteral("Rectangle_Photo_Images"));
    auto *gridLay = new QVBoxLayout(FPhotoImages);
    gridLay->setContentsMargins(0, 0, 0, 0);
    FGrid = new TZorvImageGird(FPhotoImages, 10, 10);
    gridLay->addWidget(FGrid);
    // A double click on a found picture ends the dialog as OK does.
    FGrid->OnItemDoubleClicked = [this] { accept(); };
    // This label and the message label below are in no layout. They are centred by hand at the
    // moment they are shown.
    FAniPhotoLoading = new QLabel(QStringLiteral("…"), FPhotoImages);
    FAniPhotoLoading->setObjectName(QStringLiteral("Ani_Photo_Loading"));
    FAniPhotoLoading->setStyleSheet(QStringLiteral("font-size: 32px; color: #808080;"));
    FAniPhotoLoading->hide();
    FLabPhotoInfo = new QLabel(FPhotoImages);
    FLabPhotoInfo->setObjectName(QStringLiteral("Lab_Photo_Info"));
    FLabPhotoInfo->hide();
    lay->addWidget(FPhotoImages, 1);
    FBtnPrePage = Button(FLayPhoto, QStringLiteral("Btn_Photo_PrePage"));
    FBtnPrePage->setText(QStringLiteral("<"));
    FBtnNextPage = Button(FLayPhoto, QStringLiteral("Btn_Photo_NextPage"));
    FBtnNextPage->setText(QStringLiteral(">"));
    // There is nothing to page through before a first search has ended, and PhotoSearchEnded then
    // sets both buttons.
    FBtnPrePage->setEnabled(false);
    FBtnNextPage->setEnabled(false);
    lay->addWidget(DialogRows::Line(FLayPhoto, {nullptr, FBtnPrePage, FBtnNextPage}));
    // The button takes the same path as the Enter key, so the words are trimmed and stored in the
    // same way.
    connect(FBtnPhotoSearch, &QPushButton::clicked, this, [this] { EnterPressed(); });
    connect(FBtnPrePage, &QPushButton::clicked, this, [this] { Page(-1); });
    connect(FBtnNextPage, &QPushButton::clicked, this, [this] { Page(1); });
    return FLayPhoto;
}

TFrm_ImportImage::~TFrm_ImportImage()
{
    // The hints are withdrawn with the dialog.
    FBtnLocalFolder->setToolTip(QString());
    FBtnWebDownload->setToolTip(QString());
}

void TFrm_ImportImage::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    if (!FListBox) // the base asks while it sets up, before the controls exist
        return;
    SetTitle(MessageTable[msgImportImage]);
    FListBox->item(SrcLocal)->setText(MessageTable[msgLocal]);
    FListBox->item(SrcWeb)->setText(MessageTable[msgWeb]);
    FListBox->item(SrcPhoto)->setText(MessageTable[msgImportDesignImagesPictureTitle]);
    FLabPhotoInfo->setText(MessageTable[msgImportDesignDownloadImageError]);
    FChkIsCompress->setText(MessageTable[msgImportDesignCompressImage]);
    FLabWebEnterURL->setText(MessageTable[msgImportDesignEnterImageURL]);
    // The prompt is in no layout and has to take the width of its new text itself.
    FLabWebEnterURL->adjustSize();
    FLabPhotoSearch->setText(MessageTable[msgSearch]);
    FLabPhotoSearch->adjustSize();
    FBtnLocalFolder->setToolTip(MessageTable[msgBrowse] + QStringLiteral("..."));
    FBtnWebDownload->setText(MessageTable[msgDownload]);
    FBtnWebDownload->setToolTip(MessageTable[msgImportDesignDownloadPicture]);
    FBtnPhotoSearch->setText(MessageTable[msgSearch]);
    ButtonOK()->setText(MessageTable[msgOK]);
    ButtonCancel()->setText(MessageTable[msgCancel]);
    // Sets the current value again only to renew the text of the size box, which depends on it.
    SetIsCompress(FIsCompress);
}

bool TFrm_ImportImage::PhotoSourceOffered() const
{
    // Without a service key no search can be made, so the photo source is not offered.
    return !PhotoServiceSites().Key.isEmpty();
}

void TFrm_ImportImage::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reading the options again then would undo what the user has chosen meanwhile.
    if (e->spontaneous())
        return;
    TWorkerData *options = WorkerOptions();
    int method = options->ImportImageMethod;
    // A stored value outside the known sources, or one whose row is hidden, falls back to the
    // local file. The photo source can be stored from an earlier run in which it was still
    // offered.
    if (method < SrcLocal || method > SrcPhoto || FListBox->item(method)->isHidden())
        method = SrcLocal;
    FListBox->setCurrentRow(method);
    // setCurrentRow sends no signal when the row is already current, so the page and the focus are
    // also set directly.
    SourceChanged(method);
    FChkIsOriginSize->setChecked(options->IsImportImageComIsOriginSize);
    FChkIsCompress->setChecked(options->IsImportImageComIsCompress);
}

void TFrm_ImportImage::SourceChanged(int AIndex)
{
    // The list reports -1 when no row is current.
    if (AIndex < 0)
        return;
    // The source is remembered as soon as it is chosen, even when the dialog is cancelled
    // afterwards.
    WorkerOptions()->ImportImageMethod = AIndex;
    FPages->setCurrentIndex(AIndex);
    if (AIndex == SrcWeb)
        FEdtWeb->setFocus();
    else if (AIndex == SrcPhoto)
        FEdtPhoto->setFocus();
    UpdatePrompts();
}

void TFrm_ImportImage::UpdatePrompts()
{
    FLabWebEnterURL->setVisible(FEdtWeb->text().isEmpty());
    FLabPhotoSearch->setVisible(FEdtPhoto->text().isEmpty());
}

bool TFrm_ImportImage::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FEdtWeb || AWatched == FEdtPhoto) {
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(AEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter searches or downloads; it never ends the dialog.
                EnterPressed();
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusIn && !static_cast<QLineEdit *>(AWatched)->text().isEmpty()) {
            (AWatched == FEdtWeb ? FLabWebEnterURL : FLabPhotoSearch)->hide();
        } else if (AEvent->type() == QEvent::FocusOut) {
            // Brings the prompt back when the edit is left empty.
            UpdatePrompts();
        }
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFrm_ImportImage::EnterPressed()
{
    // The stacked layout hides every page but the current one, so the hidden flags tell which
    // source is active. On the local page neither branch applies and Enter does nothing.
    if (!FLayPhoto->isHidden() && !FEdtPhoto->text().trimmed().isEmpty()) {
        // Paging sends FSearchText and not the content of the edit, so words typed without
        // starting a search do not change what the next page shows.
        FSearchText = FEdtPhoto->text().trimmed();
        StartPhotoSearch();
    } else if (!FLayWeb->isHidden() && !FEdtWeb->text().trimmed().isEmpty() && !FWebLoading) {
        StartWebDownload(false);
    }
}

// --- local file ---------------------------------------------------------

void TFrm_ImportImage::BrowseLocal()
{
    const QString path = OnBrowseFile ? OnBrowseFile(this) : QString();
    // A cancelled choice or a path that does not exist leaves the page and its picture as they
    // were.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QImage image;
    const QString failure = ReadPictureFile(path, image);
    if (failure.isEmpty()) {
        FImgLocal->SetPicture(image);
        FEdtLocal->setText(path);
        FBtnOpenFile->hide();
        return;
    }
    // Clearing the picture also withdraws the result: GetImageURL returns an empty text when the
    // preview has no width, even though the edit still shows the earlier path.
    FImgLocal->SetPicture(QImage());
    FBtnOpenFile->show();
    TAlert::Ok(failure);
}

// --- web address --------------------------------------------------------

void TFrm_ImportImage::StartWebDownload(bool AAskType)
{
    // Set before the first check, because each way out has to clear it again: WebFailed does so
    // after an error and OnComplete after a finished download. A new way out that skips both would
    // block later downloads.
    FWebLoading = true;
    FLabWebInfo->setText(QString());
    FLabWebInfo->show();
    FImgWeb->hide();
    const QString url = FEdtWeb->text().trimmed();
    // Only web addresses: a file or any other scheme is not fetched.
    if (!IsHttpUrl(url)) {
        WebFailed();
        return;
    }
    // Without the question about the type, the download starts at once and the decoding alone
    // decides whether the data is a picture.
    if (!AAskType) {
        DownloadWebPicture();
        return;
    }
    auto *head = new THttpRequest(url);
    head->Method = HmHeader;
    head->AddFreeNotifySelf(this);
    FWebRequest = head;
    // Only the answer's Content-Type is judged here. A page or an archive is turned away before
    // its body is fetched, and the picture itself comes with a second request.
    head->OnLoadSuccess = [this, head](const QString &) {
        if (IsAcceptedPictureType(head->ResponseHeader().GetValue(QStringLiteral("Content-Type"))))
            DownloadWebPicture();
        else
            WebFailed();
    };
    head->OnLoadFailed = [this](THttpError) { WebFailed(); };
    head->Start();
}

void TFrm_ImportImage::DownloadWebPicture()
{
    auto *download = new TMemoryDownload(FEdtWeb->text().trimmed());
    download->AddParameter(QStringLiteral("clientversion"), QStringLiteral("3.1.2"));
    // Limits how much data an address can load into memory.
    download->SetMaxBytes(MaxWebPictureBytes);
    download->AddFreeNotifySelf(this);
    FWebRequest = download;
    // With 40 percent loaded the label shows the word for download followed by 40%.
    download->OnProgress = [this](TDownloader *, int APercent) {
        FLabWebInfo->setText(MessageTable[msgDownload] + QLatin1Char(' ') + QString::number(APercent) + QLatin1Char('%'));
    };
    download->OnComplete = [this](TDownloader *ASender) {
        // Cleared before the data is decoded, so the user can try again whatever the decoding
        // gives.
        FWebLoading = false;
        QImage image;
        // Downloaded, but no picture the program can take: the message says so.
        const QString failure = PictureDecodeFailure(
            DecodePicture(static_cast<TMemoryDownload *>(ASender)->MemoryStream(), image), FEdtWeb->text().trimmed());
        if (!failure.isEmpty()) {
            WebFailed(failure);
            return;
        }
        // Message and preview share one area, so the one goes before the other appears.
        // StartWebDownload did the reverse.
        FLabWebInfo->hide();
        FImgWeb->SetPicture(image);
        FImgWeb->show();
    };
    download->OnFailed = [this](TDownloader *) { WebFailed(); };
    download->Start();
}

void TFrm_ImportImage::WebFailed(const QString &AText)
{
    FWebLoading = false;
    // The picture is emptied as well as hidden, so that OK after a failure cannot return the one
    // from an earlier download.
    FImgWeb->SetPicture(QImage());
    FImgWeb->hide();
    // An empty text stands for a failure without a reason of its own and gives the general
    // download message.
    FLabWebInfo->setText(AText.isEmpty() ? MessageTable[msgImportDesignDownloadImageError] : AText);
    FLabWebInfo->show();
}

// --- photo search -------------------------------------------------------

void TFrm_ImportImage::StartPhotoSearch()
{
    // One search at a time, since the answer is put into the one grid and judged with the one page
    // index.
    if (FPhotoLoading)
        return;
    // The old pictures go at once, and a search that fails leaves none of them to be chosen.
    FGrid->Clear();
    const TPhotoServiceSites sites = PhotoServiceSites();
    auto *request = new THttpRequest(sites.SearchURL());
    request->AddParameter(QStringLiteral("method"), QStringLiteral("flickr.photos.search"));
    request->AddParameter(QStringLiteral("api_key"), sites.Key);
    request->AddParameter(QStringLiteral("format"), QStringLiteral("json"));
    request->AddParameter(QStringLiteral("sort"), QStringLiteral("relevance"));
    request->AddParameter(QStringLiteral("page"), QString::number(FPageIndex));
    request->AddParameter(QStringLiteral("per_page"), QString::number(FPageSize));
    request->AddParameter(QStringLiteral("text"), FSearchText);
    request->AddParameter(QStringLiteral("clientversion"), QStringLiteral("3.1.2"));
    request->AddFreeNotifySelf(this);
    request->OnLoadSuccess = [this](const QString &AText) { PhotoSearchEnded(true, AText); };
    request->OnLoadFailed = [this](THttpError) { PhotoSearchEnded(false, QString()); };
    // The flag and the loading sign are set before Start, so whenever the answer comes
    // PhotoSearchEnded finds them in place and can take them back.
    FPhotoLoading = true;
    // Half of the spare space goes on each side: a sign 40 wide in an area 600 wide starts at (600
    // - 40) / 2 = 280.
    FAniPhotoLoading->move((FPhotoImages->width() - FAniPhotoLoading->width()) / 2, (FPhotoImages->height() - FAniPhotoLoading->height()) / 2);
    FAniPhotoLoading->show();
    FAniPhotoLoading->raise();
    FLabPhotoInfo->hide();
    request->Start();
}

void TFrm_ImportImage::PhotoSearchEnded(bool AOk, const QString &AAnswer)
{
    FPhotoLoading = false;
    FAniPhotoLoading->hide();
    // Stays empty after a failed request, an empty answer, an answer that yields no list or a
    // search without matches. All four end in the same message below.
    QStringList urls;
    if (AOk && !AAnswer.isEmpty())
        urls = TZorvPhotoImageBean(AAnswer, PhotoServiceSites().ImageBase).ImageURLs().value_or(QStringList());
    if (!urls.isEmpty())
        FGrid->AddURL(urls);
    else {
        // The size has to fit the text before the position is worked out from it.
        FLabPhotoInfo->adjustSize();
        FLabPhotoInfo->move((FPhotoImages->width() - FLabPhotoInfo->width()) / 2, (FPhotoImages->height() - FLabPhotoInfo->height()) / 2);
        FLabPhotoInfo->show();
        FLabPhotoInfo->raise();
    }
    // The paging buttons stay usable after a failure: another page may hold photos.
    FBtnNextPage->setEnabled(true);
    // On page index 0 there is nothing before it.
    FBtnPrePage->setEnabled(FPageIndex != 0);
}

void TFrm_ImportImage::Page(int ADelta)
{
    // A step back from index 0 would give -1 and is refused, as is a step while a search is
    // running.
    if (FPhotoLoading || FPageIndex + ADelta < 0)
        return;
    FPageIndex += ADelta;
    // Both stay off until PhotoSearchEnded sets them again from the new index.
    FBtnPrePage->setEnabled(false);
    FBtnNextPage->setEnabled(false);
    StartPhotoSearch();
}

// --- options and result -------------------------------------------------

void TFrm_ImportImage::CompressChanged(bool AChecked)
{
    WorkerOptions()->IsImportImageComIsCompress = AChecked;
    FIsCompress = AChecked;
    // Only switching the compression off in a mobile project is questioned; switching it on is
    // taken as it is.
    if (FIsMoilbeProject && !AChecked) {
        TAlert::YesNo(MessageTable[msgImportDesignQueryCompressImage], MessageTable[msgWaring]);
        // Anything but a yes counts as no, so closing the question puts the tick, the stored
        // option and the field back to on.
        if (TAlert::LastResult() != arYes) {
            FChkIsCompress->setChecked(true);
            WorkerOptions()->IsImportImageComIsCompress = true;
            FIsCompress = true;
        }
    }
    SetIsCompress(FIsCompress);
}

void TFrm_ImportImage::SetIsCompress(bool AValue)
{
    // Changes the field and the text of the size box only. The tick of the compress box is left to
    // the callers.
    FIsCompress = AValue;
    FChkIsOriginSize->setText(AValue ? MessageTable[msgImportDesignActualRatio] : MessageTable[msgImportDesignOriginSize]);
}

void TFrm_ImportImage::SetIsMoilbeProject(bool AValue)
{
    FIsMoilbeProject = AValue;
    FChkIsCompress->setVisible(AValue);
}

QImage TFrm_ImportImage::GetImageBitmap() const
{
    QImage image;
    // The pages' own hidden flags are used because they still hold once exec has closed the
    // dialog, when isVisible would be false for every page.
    if (!FLayPhoto->isHidden())
        image = FGrid->GetSelectedBitmap();
    else if (!FLayLocal->isHidden())
        image = FImgLocal->Picture();
    else if (!FLayWeb->isHidden())
        image = FImgWeb->Picture();
    // The box counts only while it is offered, so a tick restored from the options has no effect
    // outside mobile projects. The shrinking works on the local image, and the preview keeps its
    // full picture.
    if (!image.isNull() && !FChkIsCompress->isHidden() && FChkIsCompress->isChecked())
        ShrinkBitmapToSize(image, FCompressSize, true);
    return image;
}

QString TFrm_ImportImage::GetImageURL() const
{
    if (!FLayPhoto->isHidden())
        return FGrid->GetSelectedURL();
    // The path counts only together with a picture that was read, so a failed file gives an empty
    // text.
    if (!FLayLocal->isHidden())
        return FImgLocal->Picture().width() > 0 ? FEdtLocal->text() : QString();
    if (!FLayWeb->isHidden())
        return FImgWeb->Picture().width() > 0 ? FEdtWeb->text().trimmed() : QString();
    return QString();
}

bool TFrm_ImportImage::GetIsOriginSize() const
{
    return FChkIsOriginSize->isChecked();
}

bool TFrm_ImportImage::ShowImportImageDialog(bool AIsMobile, const QSizeF &ACompressSize, bool ACompress, QWidget *AOwner,
                                             TImportImageResult &AResult)
{
    // Clears what the caller's result held before, so a cancelled dialog leaves no old picture in
    // it.
    AResult = TImportImageResult();
    TFrm_ImportImage dialog(AOwner);
    dialog.SetIsCompress(ACompress);
    dialog.SetCompressSize(ACompressSize);
    dialog.SetIsMoilbeProject(AIsMobile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QImage bitmap = dialog.GetImageBitmap();
    const QString url = dialog.GetImageURL();
    AResult.KeepPictureSize = dialog.GetIsOriginSize();
    // Stored only after OK, unlike the source and the compression, which are stored while the
    // dialog is open.
    WorkerOptions()->IsImportImageComIsOriginSize = AResult.KeepPictureSize;
    if (url.isEmpty() || bitmap.isNull())
        return false;
    QString path;
    if (IsHttpUrl(url)) {
        // Saving an image does not create missing folders, so the temporary one is made first. The
        // call does no harm when it is already there.
        QDir().mkpath(GetAppTempDir());
        path = QDir(GetAppTempDir()).filePath(WebPictureFileName(url));
        // Web and photo pictures are written from the bitmap, whatever format they were loaded in,
        // so the file holds the reduced picture when compression was on.
        if (!bitmap.save(path, "PNG"))
            return false;
    } else if (QFileInfo::exists(url)) {
        QString error;
        // The file here comes from the chosen path and not from the bitmap, so a reduction made by
        // the compress box is found in the Bitmap field and not written to it here.
        path = CopyFileToTempByMD5(url, &error);
        if (path.isEmpty()) {
            if (!error.isEmpty())
                TAlert::Ok(error);
            return false;
        }
    } else {
        return false;
    }
    // Bitmap and path are filled together at the end, once no step can fail any more, so a false
    // result never comes with one of them set.
    AResult.Bitmap = bitmap;
    AResult.FilePath = path;
    return true;
}

// --- service ------------------------------------------------------------

TImportImageDialogService::TImportImageDialogService()
{
    TZorvServices::RegisterService(this);
}

TImportImageDialogService::~TImportImageDialogService()
{
    TZorvServices::UnRegisterService(this);
}

bool TImportImageDialogService::ShowImportImageDialog(bool AIsMobile, const QSizeF &AContentSize, TImportImageResult &AResult)
{
    // A mobile project compresses by default; the dialog's box can still turn it off.
    return TFrm_ImportImage::ShowImportImageDialog(AIsMobile, AContentSize, AIsMobile, ApplicationMainForm(), AResult);
}

void ZvRegisterImportImageDialog()
{
    // The static object is built on the first call, and its constructor registers it. Later calls
    // find it already built and do nothing more, and its destructor withdraws it when the program
    // ends.
    static TImportImageDialogService service;
    (void)service;
}
