/*
 * Gives the controls their cursor, system font, window lookups, form snapshots and built-in
 * pictures. Picture requests go through one index, built on first use, that maps lower-case keys
 * to resource files; a picture is decoded anew on each load. Two registered windows are held as
 * weak pointers and serve as fallbacks when a message or dialog needs an owner and no better
 * window is active. The cursor, font and owner lookups first check which application object
 * exists, because Qt's GUI state needs one.
 */
#include "USysUtilsUi.h"

#include <foundation/HalvikError.h>
#include <foundation/USysUtils.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QWidget>

#include <cmath>

namespace {

const QString kPictureRoot = QStringLiteral(":/appimages");

// The pictures are built in under their picture names; the program asks for
// them by the key of the path "Resource/images/<name>".
const QHash<QString, QString> &PictureIndex()
{
    // The static is filled once, by the first caller, and only read afterwards. Without a
    // subdirectory flag, only files directly in the picture folder are indexed.
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        QDirIterator it(kPictureRoot, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            // Most callers name the path; the colour boxes ask by bare name.
            const QString name = QFileInfo(file).completeBaseName();
            // Both keys are stored in lower case, so each lookup must lower its key as well. If
            // two files share a base name, the one visited later replaces the earlier.
            h.insert(ResourceKeyFromPath(QStringLiteral("Resource/images/") + name).toLower(), file);
            h.insert(name.toLower(), file);
        }
        return h;
    }();
    return index;
}

QPointer<QWidget> &MainFormRef()
{
    // QPointer turns null when the window is destroyed, so a closed form needs no unregistering.
    static QPointer<QWidget> form;
    return form;
}

QPointer<QWidget> &MessageFormRef()
{
    static QPointer<QWidget> form;
    return form;
}

QImage RenderPicture(const QString &file)
{
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid())
            return QImage();
        QImage img(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        // An SVG without a usable default size gives a null image, on which a painter could not
        // begin.
        if (img.isNull())
            return QImage();
        // A new QImage holds uninitialised memory; parts the SVG leaves unpainted must start
        // transparent.
        img.fill(Qt::transparent);
        QPainter painter(&img);
        renderer.render(&painter);
        return img;
    }
    return QImage(file);
}

} // namespace

void SetMouseCursor(Qt::CursorShape Cursor)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw EHalvikError(QStringLiteral("Can not support the CursorService."));
    if (Cursor == Qt::ArrowCursor) {
        // Pops the whole override stack, including cursors pushed by other code; a single restore
        // would leave older ones in force.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    // Replacing the top entry instead of pushing another keeps repeated calls from deepening the
    // stack: a wait cursor followed by a hand still leaves one entry.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Cursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Cursor));
}

double GetDefaultFontSize()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 12;
    const QFont f = QGuiApplication::font();
    // Qt reports a pixel size of -1 for a font set in points, which leads to the conversion below.
    if (f.pixelSize() > 0)
        return f.pixelSize();
    // Point sizes at the desktop's 96 dots per inch: 9 pt is 12 pixels.
    return f.pointSizeF() > 0 ? f.pointSizeF() * 96.0 / 72.0 : 12;
}

QString GetDefaultFontFamily()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw EHalvikError(QStringLiteral("Can not support the SystemFontService."));
    return QGuiApplication::font().family();
}

void SetApplicationMainForm(QWidget *Form)
{
    MainFormRef() = Form;
}

QWidget *ApplicationMainForm()
{
    return MainFormRef().data();
}

QWidget *SetMessageMainForm(QWidget *Form)
{
    QWidget *old = MessageFormRef().data();
    MessageFormRef() = Form;
    return old;
}

QWidget *MessageMainForm()
{
    return MessageFormRef().data();
}

QWidget *MessageOwnerForm()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // No window of the program is active (the user is in another program): the message
    // goes to the program's main window rather than nowhere.
    for (QWidget *main : {ApplicationMainForm(), MessageMainForm()})
        if (main)
            return main->window();
    // Last resort when neither form is registered: the first visible QMainWindow in Qt's list,
    // whose order carries no meaning.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(top) && top->isVisible())
            return top;
    return nullptr;
}

QWidget *GetActiveModalOrMainForm()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // Unlike MessageOwnerForm, the main form comes before the active window: with a tool window
    // active, this returns the main form.
    if (QWidget *main = ApplicationMainForm())
        return main;
    return MessageOwnerForm();
}

QWidget *FindParentForm(QObject *Object)
{
    // Climbs QObject parents, so it also passes through objects that are not widgets, and stops at
    // a dialog even when that dialog has a parent.
    for (QObject *o = Object; o; o = o->parent())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow())
            return w;
    return nullptr;
}

QImage CaptureFormBitmap(QWidget *Form)
{
    const double scale = Form->devicePixelRatioF();
    // The size is in device pixels: a form 801 wide at scale 1.25 gives 1001.25, rounded to 1001.
    QImage img(static_cast<int>(std::nearbyint(Form->width() * scale)),
               static_cast<int>(std::nearbyint(Form->height() * scale)), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    // Must be set before the painter is created, so that it draws in the form's logical
    // coordinates.
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // DrawChildren alone leaves out the form's own window background, which stays transparent.
    Form->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

QImage LoadBitmapFromResourceKey(const QString &Key)
{
    const QString file = PictureIndex().value(Key.toLower());
    return file.isEmpty() ? QImage() : RenderPicture(file);
}

QImage LoadBitmapFromResourcePath(const QString &Path)
{
    return LoadBitmapFromResourceKey(ResourceKeyFromPath(Path));
}

std::unique_ptr<QIODevice> CreateResourceStream(const QString &Name)
{
    const QString file = PictureIndex().value(Name.toLower());
    auto f = std::make_unique<QFile>(file);
    // Delivers the file's raw bytes, so an SVG comes as its source text, not as a rendered
    // picture.
    if (file.isEmpty() || !f->open(QIODevice::ReadOnly))
        throw EHalvikError(QStringLiteral("Resource %1 not found.").arg(Name));
    return f;
}

QStringList ResourcePictureKeys()
{
    return PictureIndex().keys();
}
