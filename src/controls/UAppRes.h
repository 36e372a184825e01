#pragma once

#include <foundation/HalvikFonts.h>

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;

/**
 * Process-wide picture cache and the named colours of the default palette.
 *
 * The cache holds the program's own pictures by name ("checkmark",
 * "winClose_b", "cur_hand2": the built-in resource of the path
 * "Resource/images/<name>") and pictures other parts park under keys of
 * their own. Images share their pixels, so a cached picture handed out
 * twice is the same picture (equal cacheKey()).
 */
class TResourceManager
{
public:
    /** The cached picture of Name, loaded on first use; a name without a
     *  picture gives a null image, and keeps giving it. */
    QImage GetPicRes(const QString &Name);
    /** Loads the picture Name, stores it under Name and returns it. */
    QImage Add(const QString &Name);
    /** The picture stored under Key, or a null image. */
    QImage GetBmpData(const QString &Key) const;
    /** Stores Bitmap under Key, replacing what was there. */
    void AddBitmap(const QString &Key, const QImage &Bitmap);
    /** Forgets every picture: after a change of drawing style every picture
     *  and every parked image is built again. */
    void Clear();
    int Count() const { return FBitmapRes.size(); }

private:
    QHash<QString, QImage> FBitmapRes;
};

/** The shared picture cache (main thread). */
TResourceManager &ResourceManager();

/** One colour of the default palette with every name that denotes it (the
 *  last one its six-digit hex code). */
struct TColorRecd
{
    quint32 FColor = 0;
    QStringList FKey;
};

/** The twelve colours of the default palette, in palette order. */
const QList<TColorRecd> &NamedColors();

/** True when a name of the entry equals the text, both trimmed and lower
 *  case, the text without a leading "#" or "$". */
bool ColorRecdMatches(const TColorRecd &Recd, const QString &Text);
/** The colour of the first entry matching the text; 0 when none does. */
quint32 FindNamedColor(const QString &Text);
/** "#" and exactly 3 or 6 hex digits (trimmed, any case). */
bool IsHexColorText(const QString &Text);
/** The opaque colour of such a text (3 digits doubled); 0 for any other text. */
quint32 HexTextToColor(const QString &Text);
/** A colour name or a hex text as a colour; 0 when it is neither. Unlike
 *  StringToAlphaColor it knows the palette's names in three languages and
 *  reads only opaque colours. */
quint32 ColorFromText(const QString &Text);
/** The next palette colour from Index on that differs from both exclusions
 *  (the entry at Index when none does); Index moves past it and wraps at 12. */
quint32 GetNextPaletteColor(quint32 Exclude1, quint32 Exclude2, int &Index);

/** Prepares the canvas for text in the system font: style, pen colour,
 *  family, normal weight, and Size (pixels) or the system size when Size is
 *  0 or less. */
void SetCanvasFont(QPainter &Canvas, quint32 Color, const TFontStyles &Style, double Size);
