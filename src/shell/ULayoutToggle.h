#pragma once

// The small square switch at the right end of a panel's title bar that
// expands or restores an area of the left column (the project panel's and the
// resource tab bar's), with its two pictures.

#include <QImage>
#include <QWidget>

#include <functional>

/** A clickable square whose fill darkens while the pointer is over it. */
class TLayoutToggle : public QWidget
{
public:
    explicit TLayoutToggle(QWidget *AParent);
    std::function<void()> OnClick;
    quint32 Fill = 0xFFF0F0F0u;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    void SetFill(quint32 AValue);
};

/** The switch's picture: a box with a heavy top (expand) or two boxes (restore), 16 x 16 at 2x. */
QImage LayoutTogglePicture(bool ARestore);
