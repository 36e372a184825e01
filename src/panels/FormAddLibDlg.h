#pragma once

#include <controls/UDialogForm.h>
#include <controls/VaskControls.h>

#include <QImage>

#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TZorvUserLibAsset;

/** Longest library or component name the dialogs accept as typed. */
constexpr int UserLibNameMaxLength = 50;

/** A library name the store can use as a folder's display name: not blank and no
 *  character a file name cannot hold, a full stop included. */
bool IsAcceptableUserLibName(const QString &AName);

/**
 * The yellow callout under a name box that names the characters a library name
 * cannot hold. It lives in the dialog's content area and hides on any press in
 * the dialog.
 */
class TUserLibNameCallout : public TCalloutPanel
{
    Q_OBJECT
public:
    explicit TUserLibNameCallout(QWidget *AContent);
    /** Shows the callout under @p AEdit while its text breaks the character rule, else hides it. */
    void Follow(QLineEdit *AEdit);
    QLabel *ContentLabel() const { return FLabel; }

protected:
    void showEvent(QShowEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QLabel *FLabel;
    bool FWatching = false;
};

/**
 * What both library dialogs share: the cancel and the red confirm button at the
 * bottom, Enter as the confirm while it is enabled, Escape as cancel, and the
 * name callout over the content.
 */
class TUserLibNameDialog : public TFrm_Dialog
{
    Q_OBJECT
public:
    QPushButton *Btn_Yes = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    TUserLibNameCallout *Pop_Prompt = nullptr;

protected:
    explicit TUserLibNameDialog(QWidget *AOwner);
    /** The button row at the bottom of @p ARoot and the callout; called once the fields are in. */
    void AddButtonRow(QBoxLayout *ARoot);
    /** Ends the dialog when what was typed is acceptable. */
    virtual void Confirm() = 0;
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
};

/**
 * Name, description and thumbnail of a library: a new one, or with SetUserLib
 * an existing one to edit. OK ends the dialog with mrOk only when something
 * changed; the caller reads the texts and, when IsThumbModified, the picture.
 */
class TFrm_AddLibDlg : public TUserLibNameDialog
{
    Q_OBJECT
public:
    static constexpr int DescriptionMaxLength = 200;
    static constexpr int ThumbMaxSide = 150;

    explicit TFrm_AddLibDlg(QWidget *AOwner);

    /** Edit mode: shows the library's name, description and thumbnail. */
    void SetUserLib(TZorvUserLibAsset *ALib);
    QString GetLibName() const;
    QString GetLibDescription() const;
    /** A new thumbnail was chosen; ThumbFile names the file it came from. */
    bool IsThumbModified() const { return FIsThumbMotified; }
    QString ThumbFile() const;
    /** The thumbnail shown now. */
    const QImage &ThumbBitmap() const { return FThumb; }

    QLineEdit *Edt_Name = nullptr;
    QPlainTextEdit *Memo_Description = nullptr;
    QToolButton *Img_Thumb = nullptr;

    /** Asks for the thumbnail's file (a PNG); tests answer it. */
    std::function<QString(QWidget *)> OnPickThumbFile;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    void Confirm() override;

private:
    void Validate();
    void PickThumb();
    void ShowThumb(const QImage &AImage);

    QLabel *Lab_Name = nullptr;
    QLabel *Lab_Description = nullptr;
    QLabel *Lab_Thumb = nullptr;
    QWidget *Rect_Thumb = nullptr;
    TZorvUserLibAsset *FUserLib = nullptr;
    QString FLibName;
    QString FLibDescription;
    bool FIsThumbMotified = false;
    QImage FThumb;
};
