#pragma once

#include <controls/VaskControls.h>

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

/**
 * The enlarged thumbnail of the page under the pointer, beside the project tree:
 * the title above the picture and, in team projects, who changed the page last
 * and when. It never takes the mouse, and it is hidden whenever it has no picture.
 */
class TPageZoomer : public QWidget
{
    Q_OBJECT
public:
    explicit TPageZoomer(QWidget *AOwner);

    const QImage &Bitmap() const { return FBitmap; }
    /** A null picture hides the popup; otherwise it shows, sized to the picture plus
     *  its frame (24, or 72 in a team project, for the text lines). */
    void SetBitmap(const QImage *AValue);
    QString Title() const { return FTitle; }
    void SetTitle(const QString &AValue);
    QString Author() const { return FAuthor; }
    void SetAuthor(const QString &AValue);
    QDateTime ModifiedTime() const { return FModifiedTime; }
    void SetModifiedTime(const QDateTime &AValue);
    /** The line of a team page's modification time, as the popup writes it. */
    QString ModifiedText() const;

    /** Where the picture is drawn (popup coordinates). */
    QRectF ImageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FBitmap;
    QString FTitle;
    QString FAuthor;
    QDateTime FModifiedTime;
};

/**
 * A yellow callout pointing at a tree row with a one-line message; it goes by
 * itself after 3.5 seconds, or when clicked.
 */
class TPageRenameAlert : public TCalloutPanel
{
    Q_OBJECT
public:
    static constexpr int ShowMs = 3500;
    explicit TPageRenameAlert(QWidget *AOwner);

    /** Takes the text and sets the width to the text plus the side margins. */
    void MeasureText(const QString &AText);
    /** Shows the text, puts the margins on the side away from the pointer, starts the timer. */
    void ShowAlert(const QString &AText);
    /** Stops the timer and frees the callout (later, from the event loop). */
    void ReleaseAlert();

    QLabel *TextControl() const { return FText; }
    QTimer *Timer() const { return FTimer; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QTimer *FTimer;
    QLabel *FText;
};
