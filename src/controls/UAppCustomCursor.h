#pragma once

#include <QCursor>
#include <QImage>
#include <QSizeF>
#include <QString>

/**
 * The picture that replaces the mouse cursor while the page is panned by
 * hand. It is a cursor of the picture with its hot spot at the given offsets
 * (the platform moves it with the mouse), put over every window of the
 * program while shown. Main thread only.
 */
class TCustomCursor
{
public:
    /** Takes the picture; its size becomes the cursor's size. */
    static void SetCursor(const QImage &ABitmap, float AOffsetX, float AOffsetY);
    /** The same with a picture file, or the name of one of the program's own pictures. */
    static void SetCursor(const QString &ABitmapFile, float AOffsetX, float AOffsetY);
    /** Scales the picture to this size. */
    static void SetSize(const QSizeF &AValue);
    /** Shows the picture as the mouse cursor (at the mouse, given in screen
     *  coordinates); shown already, the current picture replaces the shown one.
     *  Before any SetCursor an empty picture is shown. */
    static void Show(float X, float Y);
    /** Gives the system cursor back when the picture is shown. */
    static void Close();
    /** Closes and forgets the picture (the main window's end). */
    static void Release();

    static bool IsShown();
    static QImage Picture();
    static QSizeF Size();
    static float OffsetX();
    static float OffsetY();
    /** The cursor that Show puts up. */
    static QCursor Cursor();
};
