#pragma once

#include "UPublishTypes.h"

#include <controls/UDialogForm.h>
#include <foundation/UZorvEnums.h>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TProjectManager;
class TVaskQRCode;

/**
 * What a publish gives: the share address with its QR code and, for phone and tablet
 * projects, the view code for the phone viewer, with buttons to copy and open them, the
 * prototype settings and the review notification. Addresses open only as web addresses
 * and are copied as plain text.
 */
class TFrm_ReleaseAlert : public TFrm_Dialog
{
    Q_OBJECT
public:
    static constexpr int PhoneHeight = 450;
    static constexpr int OtherHeight = 300;

    explicit TFrm_ReleaseAlert(QWidget *AOwner = nullptr);

    /** Shows the alert modally over the main window and frees it. ASubmitProc may be
     *  empty: the settings then end without a submission. */
    static void Show(TProjectManager *AProjectManager, const TPublishProjectParam &APublishParam,
                     TPublishSubmitProc ASubmitProc);
    /** Fills the alert; Show does this before showing. */
    void SetPublishParam(const TPublishProjectParam &APublishParam, TPublishSubmitProc ASubmitProc);
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    QString SharePassword() const { return FSharePassword; }
    TVaskQRCode *QRCode() const { return FQRCode; }

    /** The share options while they show (tests drive them). */
    static class TForm_ShareOptions *ShareOptionsShown();

    QLabel *Txt_Msg = nullptr;
    QWidget *Lay_QRCode = nullptr;
    QWidget *Lay_QRCode_Content = nullptr;
    QWidget *Splitter = nullptr;
    QWidget *Lay_Key = nullptr;
    QLabel *Lab_Tips = nullptr;
    QLabel *Lbl_Info = nullptr;
    QLineEdit *Edt_Key = nullptr;
    QPushButton *Btn_CopyKey = nullptr;
    QLabel *Lab_Help = nullptr;
    QWidget *Lay_URL = nullptr;
    QLineEdit *Edt_URL = nullptr;
    QPushButton *Btn_CheckView = nullptr;
    QLabel *Lab_HtmlURL = nullptr;
    QLineEdit *Edt_HtmlURL = nullptr;
    QPushButton *Btn_CopyHtmlURL = nullptr;
    QPushButton *Btn_CheckHtml = nullptr;
    QPushButton *Btn_OptionSetting = nullptr;
    QPushButton *Btn_Review = nullptr;
    QPushButton *Btn_Helper = nullptr;
    QPushButton *Btn_Close = nullptr;

protected:
    void InitStringResource() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildQRCodeColumn(QWidget *AContent, QHBoxLayout *ABody);
    void BuildShareColumn(QWidget *AContent, QVBoxLayout *AShare);
    void CopyText(const QString &AText);
    void OpenWebAddress(const QString &AURL);
    void ShowOptions();
    void ShowReview();

    TProjectManager *FProjectManager = nullptr;
    TZorvPlatform FProjectPlatForm = MtMobile;
    TPublishSubmitProc FSubmitProc;
    QString FProjectID;
    TVaskQRCode *FQRCode = nullptr;
    QString FSharePassword;
    QString FShareURL;
    TZorvProjectType FProjectType = ptPersonalProject;
};
