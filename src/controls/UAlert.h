#pragma once

#include "UDialogForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TVaskCheckBox;
class TVasklabel;

/** The message box of the alerts: one label filling the content. */
class TFrm_ConfirmDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ConfirmDlg(QWidget *parent = nullptr);
    void ConfigDlg(TDialogButtonTypes AType, const QString &AText, const QString &ATitle);
    QLabel *Label1 = nullptr;

protected:
    void InitStringResource() override;
};

/** An OK box with a link line under the text. */
class TFrmAlert : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmAlert(QWidget *parent = nullptr);
    void ConfigDlg(TDialogButtonTypes AType, const QString &AText, const QString &ATitle, const QString &ALinkText,
                   const QString &ALinkURL);
    QLabel *Lab_Content = nullptr;
    QWidget *Layout2 = nullptr;
    TVasklabel *Text_Link = nullptr;
    QString LinkURL() const { return FLinkURL; }

private:
    QString FLinkURL;
};

/** Text entry (single or multi-line), optionally requiring an expected word before OK. */
class TFrm_Input : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_Input(QWidget *parent = nullptr);
    bool IsMultiLine() const { return FIsMultiLine; }
    void SetIsMultiLine(bool Value);
    QString Text() const;
    void SetText(const QString &Value);
    QString LabelText() const;
    void SetLabelText(const QString &Value);
    QString ResultText() const { return FResultText; }
    void SetResultText(const QString &Value) { FResultText = Value; }
    /** Puts the length limit on both fields, once: typing or a paste past it is refused (one
     *  line) or cut to what fits (several), and the field says so. */
    void SetMaxLength(int AMaxLength);

    QLabel *Text1 = nullptr;
    QLineEdit *Edit = nullptr;
    QPlainTextEdit *Memo = nullptr;

protected:
    void InitStringResource() override;

private:
    void EditChangeTracking();
    bool FIsMultiLine = false;
    QString FResultText;
};

/** A message with a "don't prompt again" check box and an optional help link. */
class TFrm_PromptAgain : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_PromptAgain(QWidget *parent = nullptr);
    void ConfigDlg(TDialogButtonTypes AType);
    void CreateCheckBox();
    QString HelpText() const { return FHelpText; }
    void SetHelpText(const QString &Value);
    QString HelpUrl() const { return FHelpUrl; }
    void SetHelpUrl(const QString &Value) { FHelpUrl = Value; }
    TVaskCheckBox *CheckBox() const { return FCheckBox; }

    QLabel *Text1 = nullptr;
    QWidget *Lay_Help = nullptr;
    TVasklabel *Lab_Help = nullptr;
    bool IsPromptAgain = true;

protected:
    void InitStringResource() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QString FHelpUrl;
    QString FHelpText;
    TVaskCheckBox *FCheckBox = nullptr;
};

/** A question whose answers are buttons of their own texts, side by side under the text;
 *  none is the default (Return presses nothing), Escape and the close button answer -1. */
class TFrm_ChoiceDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ChoiceDlg(QWidget *parent = nullptr);
    void ConfigDlg(const QString &AText, const QString &ATitle, const QStringList &AButtons);
    /** The index of the button pressed, -1 while none was. */
    int Chosen() const { return FChosen; }

    QLabel *Label1 = nullptr;
    QWidget *Lay_Choices = nullptr;
    QList<QPushButton *> Buttons;

private:
    int FChosen = -1;
};

/** The alert boxes as the program's own dialogs; registered by ZvRegisterControls. */
class TControlsAlertDisplay : public IAlertDisplay
{
public:
    TAlertResult Ok(const QString &AText, const QString &ATitle, int AWidth, int AHeight) override;
    TAlertResult OkCanel(const QString &AText, const QString &ATitle) override;
    TAlertResult YesNo(const QString &AText, const QString &ATitle, int AWidth, int AHeight) override;
    TAlertResult YesNoCanel(const QString &AText, const QString &ATitle) override;
    void ShowLanguageStringError(const QString &ACaption, const QString &AHeading, const QString &AText) override;
    TAlertResult Show(TDialogButtonTypes AButtons, const QString &AText, const QString &ATitle) override;
    void OkWithLink(const QString &AText, const QString &ALinkText, const QString &ALinkURL,
                    const QString &ATitle) override;
    QString InputText(bool AIsMultiLine, const QString &AText, const QString &ALabelText, const QString &ACaption,
                      int AMaxLength, TAlertResult &AResult) override;
    QString InputTextToMatch(const QString &AText, const QString &ALabelText, const QString &AResultText,
                             const QString &ACaption, TAlertResult &AResult) override;
    TAlertResult PromptAgain(TDialogButtonTypes AButtons, const QString &AText, bool &APromptAgain,
                             const QString &AHelpText, const QString &AHelpURL, const QString &ATitle) override;
    int Choose(const QString &AText, const QString &ATitle, const QStringList &AButtons) override;

    /** The result that stands for a box closed without a choice while one is up (0 otherwise). */
    static int CloseResult();

private:
    TAlertResult ShowAlert(TDialogButtonTypes AType, const QString &AText, const QString &ATitle, int AWidth,
                           int AHeight, int ACloseResult);
};
