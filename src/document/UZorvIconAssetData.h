#pragma once

#include <foundation/UGlobalTypes.h>

#include <QByteArray>
#include <QImage>
#include <QString>

/**
 * A PNG icon as a component holds it: the library ID, the path of an image
 * file and the picture. The picture is read from the file on first use, and
 * only from a file the program may read pictures from (its own folders, or one
 * the user picked); a file that cannot be read leaves the path as stored.
 */
class TIconAssetData : public IUndoObject
{
public:
    void Assign(const TIconAssetData &ASource);
    void Clear();
    /** True while the ID is empty. */
    bool IsEmpty() const { return FID.isEmpty(); }
    const QString &ID() const { return FID; }
    void SetID(const QString &AValue) { FID = AValue; }
    const QString &URL() const { return FURL; }
    void SetURL(const QString &AValue) { FURL = AValue; }
    /** The picture; read from the URL's file on first use when that file is allowed and regular. */
    QImage Bitmap();
    /** A null image drops the picture. */
    void SetBitmap(const QImage &AValue) { FBitmap = AValue; }
    /** "ID#URL": what undo keeps of the value. */
    QVariant ToValue() const override;
    /** Splits at the first "#" (ID before, URL after; no "#": no ID, all URL) and
     *  drops the picture, so the next Bitmap reads the new URL. */
    void ParseValue(const QVariant &AValue) override;

private:
    QString FID, FURL;
    QImage FBitmap;
};

/** A font icon: the font's name, the glyph's code (-1: none) and the path of an SVG file. */
class TSvgAssetData : public IUndoObject
{
public:
    void Assign(const TSvgAssetData &ASource);
    /** Empties name and path; the code becomes -1. */
    void Clear();
    /** True while the name is empty or the code is -1. */
    bool IsEmpty() const { return FFontName.isEmpty() || FFontCode == -1; }
    const QString &FontName() const { return FFontName; }
    void SetFontName(const QString &AValue) { FFontName = AValue; }
    int FontCode() const { return FFontCode; }
    void SetFontCode(int AValue) { FFontCode = AValue; }
    const QString &URL() const { return FURL; }
    void SetURL(const QString &AValue) { FURL = AValue; }
    /** The library asset name of the glyph: font name, "_", the code as at least four upper-case
     *  hexadecimal digits, ".svg" (59658 gives "…_E90A.svg"). */
    QString AssetName() const;
    /** "FontName#code#URL". */
    QVariant ToValue() const override;
    /** The name up to the first "#", the decimal code up to the next, the URL after it; a code
     *  part that is empty or no number, or a missing second "#", gives the code -1. */
    void ParseValue(const QVariant &AValue) override;

private:
    QString FFontName, FURL;
    int FFontCode = -1;
};

/** What a component that shows a library icon takes from the editor. */
class IComIconAsset
{
public:
    virtual ~IComIconAsset() = default;
    /** nullptr clears the PNG icon. */
    virtual void SetIconData(const TIconAssetData *AValue) = 0;
    /** nullptr clears the font icon. */
    virtual void SetSvgData(const TSvgAssetData *AValue) = 0;
};

/** The SVG text with the root element's "width", "height" and "viewBox" removed; empty for text
 *  that is not XML with a root element. */
QByteArray StripSvgSizeAttributes(const QByteArray &ASvg);
