/*
 * Keeps icon and SVG asset references and turns them into single '#'-separated strings and back.
 * An icon's picture is not part of that string: it is loaded from the URL on first request and
 * then cached. A separate helper removes the size attributes from SVG markup.
 */
#include "UZorvIconAssetData.h"

#include "UZorvDocument.h"

#include <foundation/HalvikLogger.h>

#include <QFileInfo>

#include <pugixml.hpp>

#include <string>

void TIconAssetData::Assign(const TIconAssetData &ASource)
{
    FID = ASource.FID;
    FURL = ASource.FURL;
    FBitmap = ASource.FBitmap;
}

void TIconAssetData::Clear()
{
    FID.clear();
    FURL.clear();
    FBitmap = QImage();
}

QVariant TIconAssetData::ToValue() const
{
    return QVariant(FID + QLatin1Char('#') + FURL);
}

// A null value leaves the fields as they are. Text without '#' is taken wholly as the URL, so
// "7#a.png" gives ID "7" and URL "a.png", while "a.png" gives an empty ID.
void TIconAssetData::ParseValue(const QVariant &AValue)
{
    if (AValue.isNull())
        return;
    const QString text = AValue.toString();
    const qsizetype at = text.indexOf(QLatin1Char('#'));
    FID = at < 0 ? QString() : text.left(at);
    FURL = at < 0 ? text : text.mid(at + 1);
    // The cached picture belongs to the previous URL, so it is dropped for Bitmap() to load anew.
    FBitmap = QImage();
}

QImage TIconAssetData::Bitmap()
{
    // A failed load leaves the picture null, so the next call tries again.
    if (FBitmap.isNull() && !FURL.isEmpty()) {
        // A path from a page names a picture only where the program keeps or was given pictures.
        if (QFileInfo(FURL).isFile() && TZorvDocument::IsAllowedImageSource(FURL)) {
            if (!FBitmap.load(FURL))
                WriteLog(QStringLiteral("icon picture \"%1\" cannot be read").arg(FURL));
        }
    }
    return FBitmap;
}

void TSvgAssetData::Assign(const TSvgAssetData &ASource)
{
    FFontName = ASource.FFontName;
    FFontCode = ASource.FFontCode;
    FURL = ASource.FURL;
}

void TSvgAssetData::Clear()
{
    FFontName.clear();
    FURL.clear();
    FFontCode = -1;
}

QVariant TSvgAssetData::ToValue() const
{
    return QVariant(FFontName + QLatin1Char('#') + QString::number(FFontCode) + QLatin1Char('#') + FURL);
}

void TSvgAssetData::ParseValue(const QVariant &AValue)
{
    if (AValue.isNull())
        return;
    const QString text = AValue.toString();
    const qsizetype at = text.indexOf(QLatin1Char('#'));
    FFontName = at < 0 ? QString() : text.left(at);
    const QString rest = at < 0 ? text : text.mid(at + 1);
    const qsizetype at2 = rest.indexOf(QLatin1Char('#'));
    // With fewer than two separators there is no code field: "F#a.svg" gives font "F", code -1 and
    // URL "a.svg".
    if (at2 < 0) {
        FFontCode = -1;
        FURL = rest;
        return;
    }
    bool ok = false;
    const int code = rest.left(at2).toInt(&ok);
    FFontCode = ok ? code : -1;
    FURL = rest.mid(at2 + 1);
}

QString TSvgAssetData::AssetName() const
{
    // The code is stored in decimal but named in hex, padded to four digits: 57345 in font "F"
    // gives "F_E001.svg".
    return FFontName + QLatin1Char('_') +
           QStringLiteral("%1").arg(uint(FFontCode), 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral(".svg");
}

QByteArray StripSvgSizeAttributes(const QByteArray &ASvg)
{
    pugi::xml_document doc;
    // Declarations are skipped by default; parsing them keeps an existing one in the output.
    if (!doc.load_buffer(ASvg.constData(), size_t(ASvg.size()), pugi::parse_default | pugi::parse_declaration))
        return QByteArray();
    pugi::xml_node root = doc.document_element();
    if (!root)
        return QByteArray();
    for (const char *name : {"width", "height", "viewBox"})
        root.remove_attribute(name);
    struct TWriter : pugi::xml_writer
    {
        std::string Out;
        void write(const void *AData, size_t ASize) override { Out.append(static_cast<const char *>(AData), ASize); }
    } w;
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration);
    return QByteArray::fromStdString(w.Out);
}
