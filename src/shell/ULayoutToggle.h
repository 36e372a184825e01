#pragma once

// The small square switch at the right end of a panel's title bar that
// expands or restores an area of the left column (the project panel's and the
// resource tab bar's), with its two pictures.

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;

/** A clickable square whose fill darkens while the pointer is over it, showing the
 *  expand picture (Img_Max) or the restore picture (Img_Restore). */
class TLayoutToggle : public QWidget
{
public:
    explicit TLayoutToggle(QWidget *AParent);
    std::function<void()> OnClick;
    quint32 Fill = 0xFFF0F0F0u;
    QLabel *Img_Max = nullptr;
    QLabel *Img_Restore = nullptr;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    void SetFill(quint32 AValue);
};

/** A small line picture of a tool bar, ASize pixels square at 2x for sharp screens: the
 *  painter has the pen (1.4 wide) and no brush when ADraw draws. */
QImage SmallToolPicture(int ASize, quint32 APen, const std::function<void(QPainter &)> &ADraw);
