#pragma once

#include <foundation/UZorvAlert.h>
#include <foundation/UZorvEnums.h>

#include "URootUI.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QGraphicsDropShadowEffect;
class TVaskSpeedButton;

enum TDialogSkin { DsDefault, DsLight, DsDark };
enum TDialogShortKeyType { StNone, StReturn, StEscape };
using TDialogShortKeyTypes = TEnumSet<TDialogShortKeyType>;
enum TTitleBarMode { tmNormal, tmFloat };

/** Modal results of the dialog buttons (the values QDialog::exec returns). */
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

/**
 * Base of every dialog: a bottom bar with up to four standard buttons, the
 * Enter and Escape shortcuts, a skin and a title-bar mode. Every key and
 * mouse press is first broadcast as TFormKeyDownMessage /
 * TFormMouseDownMessage so pop-ups can close themselves.
 */
class TFrmDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDialogBase(QWidget *parent = nullptr);
    ~TFrmDialogBase() override;

    /** Configures buttons and shortcuts and finishes the frame; every dialog
     *  calls it once after sizing itself, and may call it again. An empty
     *  button set hides the bottom bar. */
    void DoCreateInitia(TDialogButtonTypes AButtonTypes, TDialogShortKeyTypes AShortKeyTypes, bool AButtonsAtCenter);

    virtual void SetTitleBarMode(TTitleBarMode Value) { FTitleBarMode = Value; }
    TTitleBarMode TitleBarMode() const { return FTitleBarMode; }
    virtual void SetSkin(TDialogSkin Value) { FSkin = Value; }
    TDialogSkin Skin() const { return FSkin; }
    virtual void SetTitle(const QString &Value);
    QString Title() const { return FTitle; }
    /** Sizes the window for a content size; 0 leaves that dimension alone. */
    virtual void SetFormSize(int AWidth, int AHeight);
    void SetFormWidth(int AWidth) { SetFormSize(AWidth, 0); }
    void SetFormHeight(int AHeight) { SetFormSize(0, AHeight); }

    QPushButton *ButtonOK() const { return FBtnOk; }
    QPushButton *ButtonCancel() const { return FBtnCancel; }
    QPushButton *ButtonYes() const { return FBtnYes; }
    QPushButton *ButtonNo() const { return FBtnNo; }
    QWidget *BottomBar() const { return FLay_Bottom; }
    QWidget *ButtonsLayout() const { return FLay_Btns; }
    bool ButtonsAtCenter() const { return FButtonsAtCenter; }
    TDialogButtonTypes ButtonTypes() const { return FButtonTypes; }
    TDialogShortKeyTypes ShortKeyTypes() const { return FShortKeyTypes; }
    /** The dialog's own input hooks (its mouse-down hooks run after a press). */
    TFormUIManager &FormUIManager() { return FFormUIManager; }

    void reject() override;
    /** A dialog shown while a window that stays on top holds the input (the error report)
     *  stays on top as well: under it, it would be out of reach and block that window. */
    void setVisible(bool visible) override;

    /** Where subclasses put their content. */
    virtual QWidget *ContentArea() const { return FContent; }

protected:
    virtual void CreateDialogControls();
    virtual void SetupDialogFrame() {}
    virtual void DoAdditionClick() {}
    /** Sets the dialog's localised captions and texts. */
    virtual void InitStringResource() {}
    void LayoutDialogButtons();
    void PlaceButtons();

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    /** Puts the dialog where it shows, before its window is shown: a window moved once it
     *  is mapped can be left where the window manager put it while Qt believes the move
     *  (a reparenting manager's reply races it), and every pop-up of the dialog then
     *  opens by the difference away from its box. */
    virtual void PlaceBeforeShow() {}

    QWidget *FLay_Bottom = nullptr;
    QWidget *FLay_Btns = nullptr;
    QPushButton *FBtnOk = nullptr;
    QPushButton *FBtnCancel = nullptr;
    QPushButton *FBtnYes = nullptr;
    QPushButton *FBtnNo = nullptr;
    TDialogButtonTypes FButtonTypes;
    TDialogShortKeyTypes FShortKeyTypes;
    QString FTitle;
    bool FIsAdjustSize = true;
    TTitleBarMode FTitleBarMode = tmNormal;
    TDialogSkin FSkin = DsDefault;
    bool FButtonsAtCenter = false;
    QWidget *FContent = nullptr;
    bool FFiltering = false;
    TFormUIManager FFormUIManager;
    const QEvent *FLastInput = nullptr;
    QPointer<QWidget> FLastReceiver;
    quint64 FLastStamp = 0;
    int FLastType = 0;
    QPointF FLastGlobal;
};

/**
 * The borderless, drop-shadowed white box every dialog of the program shows:
 * its own title bar (title, extra, minimise and close buttons), the content
 * moved into the box, centred on the main window's screen when shown.
 * Without window compositing the shadow margin is dropped; content sizes stay.
 */
class TFrm_Dialog : public TFrmDialogBase
{
    Q_OBJECT
public:
    explicit TFrm_Dialog(QWidget *parent = nullptr);

    void SetTitleBarMode(TTitleBarMode Value) override;
    void SetSkin(TDialogSkin Value) override;
    void SetTitle(const QString &Value) override;
    void SetFormSize(int AWidth, int AHeight) override;

    bool FormCanClose() const { return FFormCanClose; }
    void SetFormCanClose(bool Value);
    bool FormResizable() const { return FFormResizable; }
    /** Whether the resize cursor shows now. */
    bool IsResizeCursorShown() const { return FIsSetCursorResize; }
    void SetFormResizable(bool Value) { FFormResizable = Value; }
    void SetShadowVisible(bool Value);
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool Value) { FCanMove = Value; }

    QWidget *RectBack() const { return FRectBack; }
    QWidget *RectTitleBar() const { return FRectTitleBar; }
    QWidget *RectTopLine() const { return FRectTopLine; }
    QLabel *TitleLabel() const { return FLabTitle; }
    TVaskSpeedButton *BtnAddition() const { return FBtnAddition; }
    TVaskSpeedButton *BtnCloseWin() const { return FBtnCloseWin; }
    TVaskSpeedButton *BtnMinWin() const { return FBtnMinWin; }
    /** The transparent border around the box (the shadow zone): 36, 10, 36, 64, or 0 without compositing. */
    QMargins BoxMargins() const;

    bool IsCenterAlign = true;

    /** Whether dialogs draw their translucent shadow margin; tests may force it. */
    static bool Compositing();
    static void SetCompositing(bool Value);

protected:
    void CreateDialogControls() override;
    void SetupDialogFrame() override;
    void PlaceBeforeShow() override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void LayoutBox();

private:
    bool InResizeCorner(QPointF p) const;
    void SetResizeCursor(QPointF p);
    QList<QPointer<QWidget>> FResizeCursorOn;
    bool FIsSetCursorResize = false;
    bool FFormCanClose = true;
    bool FFormResizable = false;
    bool FShadowVisible = true;
    bool FCanMove = true;
    QWidget *FRectBack = nullptr;
    QWidget *FRectTitleBar = nullptr;
    QLabel *FLabTitle = nullptr;
    QWidget *FRectTopLine = nullptr;
    QGraphicsDropShadowEffect *FShadowEffect = nullptr;
    TVaskSpeedButton *FBtnCloseWin = nullptr;
    TVaskSpeedButton *FBtnMinWin = nullptr;
    TVaskSpeedButton *FBtnAddition = nullptr;
};
