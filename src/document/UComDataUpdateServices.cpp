/*
 * Connects the page converters to the running program: the default services forward each request
 * to the application's language, options, folders, icon library and log. Callers go through one
 * accessor, which returns a replacement if one is set and otherwise a single default object that
 * lives until the program ends. The only state that object keeps is the help picture.
 */
#include "UComDataUpdateServices.h"

#include "UZorvDocumentTreeTypes.h"

#include "UIconLibraryService.h"

#include <foundation/HalvikLogger.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

/** The help button of old pages drawn as a picture: a framed circle with a
 *  question mark, drawn from paths so no font is needed. */
QByteArray DrawHelpButtonPicture()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2, 2, 28, 28));
        QPainterPath mark;
        mark.moveTo(11.5, 12.5);
        mark.cubicTo(11.5, 8.0, 20.5, 8.0, 20.5, 12.5);
        mark.cubicTo(20.5, 15.5, 16.0, 15.5, 16.0, 19.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x44, 0x44, 0x44), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(mark);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x44, 0x44, 0x44));
        p.drawEllipse(QPointF(16.0, 23.5), 1.6, 1.6);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class TDefaultComDataUpdateServices final : public IComDataUpdateServices
{
public:
    QString NewGuidString() override
    {
        return ::NewGuidString();
    }

    bool IsChineseLocale() override { return LanguageManager().CurrentLocale() == mslChinese; }

    QString UnknownText() override
    {
        // The English word stands in when the message table has no entry, so the caption of a new
        // panel is not left blank.
        return MessageTable.HasText(msgUnknown) ? MessageTable[msgUnknown] : QStringLiteral("Unknown");
    }

    quint32 OldPageWorkerBackground() override { return GetAppOption()->Worker()->OldPageWorkerBackground; }

    QString TempDir() override { return GetAppTempDir(); }

    QByteArray HelpButtonPicture() override
    {
        // Drawn on first use and then kept, since the picture is the same for every page.
        if (m_helpPicture.isEmpty())
            m_helpPicture = DrawHelpButtonPicture();
        return m_helpPicture;
    }

    IIconManager *Icons() override { return IconManager(); }

    void Log(const QString &line) override { WriteLog(line); }

private:
    QByteArray m_helpPicture;
};

// Not owned: whoever sets it must keep the object alive until it is replaced or reset.
IComDataUpdateServices *g_replaced = nullptr;

} // namespace

IComDataUpdateServices &ComDataUpdateServices()
{
    static TDefaultComDataUpdateServices s_default;
    // The choice is made on each call, so a reference obtained earlier does not follow a later
    // replacement.
    return g_replaced ? *g_replaced : s_default;
}

void SetComDataUpdateServices(IComDataUpdateServices *services)
{
    g_replaced = services;
}
