#pragma once

#include <document/UHtmlOptions.h>
#include <foundation/UZorvEnums.h>

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TProjectManager;
class TVaskCheckBox;
class TVaskComboColorBox;

/**
 * The prototype settings of an HTML export or of a published prototype: control panel,
 * QR code, iOS guide, launcher icon and, online, the share password. Rows show by mode
 * and platform. The launcher icon is always the frame's own square PNG, so what is
 * uploaded or exported is a picture the frame made, whatever file the user chose.
 */
class TFrm_HtmlOptions : public QWidget
{
    Q_OBJECT
public:
    /** The largest side of the launcher icon. */
    static constexpr int IconSide = 256;

    explicit TFrm_HtmlOptions(QWidget *AOwner = nullptr);
    ~TFrm_HtmlOptions() override;

    THtmlOptions GetHtmlOptions() const;
    /** Into the export options; the options file is saved by its owner. */
    void SaveOptions();
    QString GetSharePassword() const;
    void SetSharePassword(const QString &AValue);

    bool IsOnline() const { return FIsOnline; }
    /** Online: the share options of a published prototype (password row, QR row). */
    void SetIsOnline(bool AValue);
    TZorvPlatform ProjectPlatform() const { return FProjectPlatform; }
    void SetProjectPlatform(TZorvPlatform AValue);
    TProjectManager *ProjectManager() const { return FProjectManager; }
    /** May be null; the open project's preview shell then comes from the options. */
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    /** The frame's own PNG of the launcher icon; removed with the frame. */
    QString IconPath() const { return FIconPath; }
    /** Reads a picture file into the launcher icon: empty when it is the icon now, else
     *  why it cannot be (the file named); a file that cannot be taken keeps the current
     *  picture. */
    QString LoadIcon(const QString &AFileName);

    /** The open-file dialog of the launcher icon (tests script it); empty: the platform's. */
    std::function<QString(QWidget *AParent, const QString &AFilter)> AskIconFile;

    TVaskCheckBox *Chk_ShowControlPanel = nullptr;
    QWidget *Lay_QRCode = nullptr;
    TVaskCheckBox *Chk_ShowQRCode = nullptr;
    QWidget *Lay_Invitation = nullptr;
    TVaskCheckBox *Chk_ShowInvitationInfo = nullptr;
    QWidget *Lay_iOSGuide = nullptr;
    TVaskCheckBox *Chk_ShowiOSGuide = nullptr;
    QWidget *Lay_BackgroundColor = nullptr;
    QLabel *Lab_BackgroundColor = nullptr;
    TVaskComboColorBox *ColorBtn_BackgroundColor = nullptr;
    QWidget *Lay_ShellOS = nullptr;
    QLabel *Lab_Shell = nullptr;
    QComboBox *Cmb_Shell = nullptr;
    QLabel *Lab_Icon = nullptr;
    QToolButton *FIconControl = nullptr;
    QWidget *Lay_PreviewDefaultSettings = nullptr;
    QLabel *Lab_PreviewDefault = nullptr;
    TVaskCheckBox *Chk_AlwayDisplayLink = nullptr;
    TVaskCheckBox *Chk_DisplayLinkWhenMouseOver = nullptr;
    TVaskCheckBox *Chk_DisplayRemarkWhenMouseOver = nullptr;
    TVaskCheckBox *Chk_DisplayMarkupCom = nullptr;
    QWidget *Lay_Pwd = nullptr;
    QLabel *Lab_Pwd = nullptr;
    QLineEdit *Edt_Pwd = nullptr;

protected:
    void changeEvent(QEvent *AEvent) override;

private:
    void InitStringResource();
    void UpdateRows();
    void ChooseIcon();
    QString ShellOSText() const;

    THtmlOptions FOptions;
    QString FIconPath;
    TProjectManager *FProjectManager = nullptr;
    TZorvPlatform FProjectPlatform = MtMobile;
    bool FIsOnline = false;
};
