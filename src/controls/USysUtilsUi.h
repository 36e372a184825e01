#pragma once

#include <QCursor>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <memory>

class QObject;
class QWidget;

/**
 * The system helpers that need the window system: cursor, default font,
 * active and parent windows, window snapshots, and the program's own
 * pictures, which are built in as resources named by ResourceKeyFromPath
 * keys ("Resource_images_checkmark"; the text-only helpers live in
 * foundation/USysUtils.h).
 */

/** Sets the mouse cursor of the whole application; Qt::ArrowCursor gives
 *  the windows their own cursors back. Raises EHalvikError "Can not support
 *  the CursorService." without a GUI application. */
void SetMouseCursor(Qt::CursorShape Cursor);

/** The default font size of the system font, in the pixel units the
 *  program's controls use; 12 when there is no GUI application. */
double GetDefaultFontSize();

/** The family of the system font. Raises EHalvikError "Can not support the
 *  SystemFontService." without a GUI application. */
QString GetDefaultFontFamily();

/** The window the program treats as its main form (set by the shell). */
void SetApplicationMainForm(QWidget *Form);
QWidget *ApplicationMainForm();

/** The window the program's messages go to when none of its windows is active (the
 *  shell's main window registers itself). Apart from ApplicationMainForm, which also
 *  decides how drags from the lists run. Returns the window registered before. */
QWidget *SetMessageMainForm(QWidget *Form);
QWidget *MessageMainForm();

/**
 * The window a message of the program (a toast, an alert box) goes over: the active modal
 * window, else the active window, else the main form (ApplicationMainForm, then
 * MessageMainForm), else a shown main window of the program. None only when the program
 * shows no window: a message that ends work while the user is in another program still
 * reaches the program's window.
 */
QWidget *MessageOwnerForm();

/** The active modal window, else the main form, else the active window or a shown main
 *  window (MessageOwnerForm); none when the program shows no window. */
QWidget *GetActiveModalOrMainForm();

/** Object itself when it is a window, else the nearest window among its
 *  parents; none when there is none. */
QWidget *FindParentForm(QObject *Object);

/** The form's client area painted into a transparent picture at the
 *  screen's scale. Form must be given. */
QImage CaptureFormBitmap(QWidget *Form);

/** The built-in picture of a resource key (compared without regard to case);
 *  a null image when there is none or it cannot be decoded. Safe on any
 *  thread: decoding needs no window system. */
QImage LoadBitmapFromResourceKey(const QString &Key);
/** LoadBitmapFromResourceKey(ResourceKeyFromPath(Path)). */
QImage LoadBitmapFromResourcePath(const QString &Path);

/** A read-only stream over the built-in resource of that key. Raises
 *  EHalvikError "Resource <name> not found." when there is none. */
std::unique_ptr<QIODevice> CreateResourceStream(const QString &Name);

/** Every resource key of the built-in pictures, lower case (each picture
 *  under its path key and its bare name). */
QStringList ResourcePictureKeys();
