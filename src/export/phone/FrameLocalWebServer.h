#pragma once

#include "ULocalWebServerPresenter.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;
class QToolButton;
class QPropertyAnimation;
class TVaskQRCode;

/** The phone preview panel: slides in at the lower right of the main window with
 *  the QR code of the preview address, or an error, and the refresh button. */
class TFrameLocalWebServer : public QFrame, public ILocalWebServerView
{
    Q_OBJECT
public:
    explicit TFrameLocalWebServer(QWidget *AParent);

    void SetPresenter(IMVPPresenter *APresenter) override;
    void NotifyRefresh() override;
    void UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString &AErrorInfo) override;

    TVaskQRCode *QRCode() const { return FQRCode; }
    /** Where the panel rests in its parent. */
    QPoint RestPosition() const;

    QWidget *Lay_Content = nullptr;
    QWidget *Lay_QRCode = nullptr;
    QWidget *Lay_Error = nullptr;
    QToolButton *Image1 = nullptr;
    QLabel *Lab_error = nullptr;
    QToolButton *Img_help = nullptr;
    QWidget *Lay_Bottom = nullptr;
    QPushButton *Btn_OK = nullptr;
    QLabel *Lab_Info = nullptr;
    QPropertyAnimation *FloatAnimation1 = nullptr;
    QFrame *Rectangle1 = nullptr;
    QWidget *Lay_toolbar = nullptr;
    QToolButton *Img_Close = nullptr;
    QToolButton *Img_Set = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    /** "green" for the refresh button, "red" for the start button. */
    void SetButtonStyle(const char *AColour);

    QPointer<TLocalWebServerPresenter> FPresenter;
    TVaskQRCode *FQRCode = nullptr;
};
