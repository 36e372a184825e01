#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

/**
 * Colour arithmetic shared by the document upgrades, the catalogue pictures
 * and the own controls. Two colour forms meet here: the alpha colour
 * ($AARRGGBB, blue in the low byte) that every property holds, and the old
 * Windows RGB value (red in the low byte, no alpha) that older files and the
 * palette cells use, with its opacity kept apart as 0..1.
 */

/** The alpha colour of a Windows RGB value; alpha = opacity x 255 rounded
 *  half to even (0.5 gives $80) and kept within a byte. */
quint32 ColorToAlphaColor(quint32 rgb, double opacity);

/** The Windows RGB value of an alpha colour; the alpha is dropped. */
quint32 AlphaColorToColor(quint32 alphaColor);

/** True when 0.299 R + 0.587 G + 0.114 B is above 128; alpha plays no part. */
bool IsLightColor(quint32 alphaColor);

/** Moves R, G and B towards white by amount x (255 - channel), or towards
 *  black to channel x (1 - amount); amount is clamped to 0..1 and each step is
 *  rounded half to even. The alpha stays. */
quint32 LightenOrDarkenColor(quint32 alphaColor, bool lighten, double amount);

/** Upper-case hexadecimal text of the colour: 8 digits (alpha first) or the
 *  last 6 (red, green, blue), with a leading "#" when asked. Any other digit
 *  count raises EHalvikError "Digits param error. Must be 6 or 8.". */
QString ColorToHex(quint32 alphaColor, int digits, bool withHash);

/** A copy in which every pixel that is not fully transparent takes the red,
 *  green and blue of color and keeps its own alpha, so smoothed edges stay
 *  smooth; a null image gives a null image. The copy is Format_ARGB32. */
QImage CreateRecoloredBitmap(const QImage &bitmap, quint32 color);
