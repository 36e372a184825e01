/*
 * Replaces the program's mouse cursor with a picture through Qt's stack of override cursors. The
 * setters only write one shared state; the screen changes when Show builds a cursor from it, so a
 * picture, offset or size set while shown needs another Show. Show and Close keep at most one
 * entry of this class on the stack and track it with a flag.
 */
#include "UAppCustomCursor.h"

#include "UAppRes.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>

namespace {

struct TCursorState
{
    QImage Picture;
    QSizeF Size;
    float OffsetX = 0;
    float OffsetY = 0;
    bool Shown = false;
};

TCursorState &State()
{
    static TCursorState state;
    return state;
}

} // namespace

void TCustomCursor::SetCursor(const QImage &ABitmap, float AOffsetX, float AOffsetY)
{
    TCursorState &s = State();
    s.Picture = ABitmap;
    // Drops a size given earlier, so SetSize has to follow SetCursor to have an effect.
    s.Size = QSizeF(ABitmap.width(), ABitmap.height());
    s.OffsetX = AOffsetX;
    s.OffsetY = AOffsetY;
}

void TCustomCursor::SetCursor(const QString &ABitmapFile, float AOffsetX, float AOffsetY)
{
    const QImage picture =
        QFileInfo::exists(ABitmapFile) ? QImage(ABitmapFile) : ResourceManager().GetPicRes(ABitmapFile);
    SetCursor(picture, AOffsetX, AOffsetY);
}

void TCustomCursor::SetSize(const QSizeF &AValue)
{
    State().Size = AValue;
}

QCursor TCustomCursor::Cursor()
{
    const TCursorState &s = State();
    QPixmap pixmap;
    if (!s.Picture.isNull()) {
        const QSize size = s.Size.toSize();
        pixmap = QPixmap::fromImage(size.isValid() && size != s.Picture.size()
                                        ? s.Picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        : s.Picture);
    } else {
        // Nothing set yet: an empty picture, so nothing is seen.
        pixmap = QPixmap(1, 1);
        pixmap.fill(Qt::transparent);
    }
    return QCursor(pixmap, qRound(s.OffsetX), qRound(s.OffsetY));
}

void TCustomCursor::Show(float, float)
{
    // The platform places a cursor at the mouse itself: the position is not needed.
    TCursorState &s = State();
    // A second setOverrideCursor would push another entry, and the single restore in Close would
    // then uncover the first one instead of the normal cursor.
    if (s.Shown) {
        QGuiApplication::changeOverrideCursor(Cursor());
        return;
    }
    QGuiApplication::setOverrideCursor(Cursor());
    s.Shown = true;
}

void TCustomCursor::Close()
{
    TCursorState &s = State();
    if (!s.Shown)
        return;
    s.Shown = false;
    QGuiApplication::restoreOverrideCursor();
}

void TCustomCursor::Release()
{
    Close();
    // Comes after Close, because the fresh state has Shown false and the override could no longer
    // be taken off.
    State() = TCursorState();
}

bool TCustomCursor::IsShown()
{
    return State().Shown;
}

QImage TCustomCursor::Picture()
{
    return State().Picture;
}

QSizeF TCustomCursor::Size()
{
    return State().Size;
}

float TCustomCursor::OffsetX()
{
    return State().OffsetX;
}

float TCustomCursor::OffsetY()
{
    return State().OffsetY;
}
