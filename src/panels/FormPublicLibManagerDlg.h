#pragma once

// The public libraries the service offers, one row each with a link to subscribe or
// unsubscribe and one to the library's preview page. Thumbnails arrive as files after
// the list; each row polls for its own.

#include "UUserLibCloudDialog.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class TZorvUserLibAsset;
class TZorvUserLibManager;

class TFrame_PublicLibItem : public QWidget
{
    Q_OBJECT
public:
    TFrame_PublicLibItem(QWidget *AParent, TZorvUserLibManager *AManager);
    void SetUserLib(TZorvUserLibAsset *ALib);
    void UpdateInfo();
    void UpdateSubscribeState();
    /** The thumbnail shown now (tests compare it). */
    QImage Thumb() const { return FThumb; }

    std::function<void(bool)> FShowShade;
    /** Opens a preview address; OpenURL unless a test answers. */
    static std::function<void(const QString &)> OnOpenURL;

    QLabel *Img_Thumb;
    QLabel *Img_IsDownload;
    QLabel *Lab_Name;
    QLabel *Lab_OwnerTitle;
    QLabel *Lab_OwnerEmail;
    QLabel *Lab_ShareCount;
    QLabel *Lab_Description;
    QLabel *Lab_Subscrib;
    QLabel *Lab_Preview;
    QTimer *Timer_LoadThumb;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ShowThumb(const QImage &AImage);
    void Timer_LoadThumbTimer();
    void Lab_SubscribClick();
    void Lab_PreviewClick();

    TZorvUserLibManager *FManager;
    TZorvUserLibAsset *FUserLib = nullptr;
    QString FLibGuid;
    QImage FThumb;
};

class TFrm_PublicLibManagerDlg : public TUserLibCloudDialog
{
    Q_OBJECT
public:
    TFrm_PublicLibManagerDlg(QWidget *AOwner, TZorvUserLibManager *AManager);
    ~TFrm_PublicLibManagerDlg() override;
    void InitPublicLibs();
    QList<TFrame_PublicLibItem *> Items() const;
    bool IsReady() const { return FReady; }

    QWidget *Lay_PublicLibs;
    QWidget *Lay_Listbox;
    QScrollArea *ScrollBox_Download;
    QWidget *Lay_Rows;
    QLabel *Lab_NoLibs;
    QLabel *Ani_Process;
    QPushButton *Btn_Cancel;

protected:
    void InitStringResource() override;
    void DoShow() override;

private:
    void ShowFailure();

    TZorvUserLibManager *FManager;
    int FPublicLibItemCount = 0;
    bool FReady = false;
};

/** Opens the public-library dialog modally (once at a time); rebuilds the panel after when flagged. */
void ShowPublicLibManagerDlg(QWidget *AParent, TZorvUserLibManager *AManager);
