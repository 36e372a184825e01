#pragma once

// Pictures taken from outside the program (a file the user chose or pasted, a launcher
// icon, a downloaded picture) pass one reader: it tells a picture the program takes from
// a damaged one, one too large and a file that is no picture, and says which in the
// interface's language, naming the file. Every place that takes a picture uses it, so a
// kind of file is taken everywhere or refused everywhere for the same reason.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

/** Limits of a picture taken from outside: larger ones are refused from their header,
 *  before anything is decoded, and a picture that decodes larger than its header said is
 *  refused too. */
constexpr int MaxPictureSide = 16384;
constexpr qint64 MaxPictureDecodedBytes = 256ll * 1024 * 1024;

/** What reading a picture found. Decoded: a picture of a kind taken (after a check
 *  without decoding: one that looks whole). */
enum class TPictureDecode { Decoded, NotAPicture, Damaged, TooLarge };

/** Checks the bytes of a picture without decoding it: a kind taken (PNG, JPEG, BMP, GIF,
 *  SVG), a declared size within the limits, and every part its format lays out present
 *  (a file cut short is Damaged, though a decoder would fill in what is missing). */
TPictureDecode CheckPicture(const QByteArray &AData);

/** Reads a picture from bytes: CheckPicture, then the decode, whose picture must be
 *  within the limits too. AImage is null unless the result is Decoded. */
TPictureDecode DecodePicture(const QByteArray &AData, QImage &AImage);

/** Why a check or a decode gave no picture to use, in the interface's language and naming
 *  the picture as AShown (its file's name, its address); empty when it gave one. */
QString PictureDecodeFailure(TPictureDecode AResult, const QString &AShown);

/** Reads and decodes a picture file: empty when AImage holds the picture, else the
 *  localised reason it cannot be used, naming the file: it cannot be read (a folder, no
 *  permission, an error of the system), it is too large, damaged, or no picture. */
QString ReadPictureFile(const QString &APath, QImage &AImage);

/** As ReadPictureFile without the decode (for callers that decode at a size of their own):
 *  empty when the file holds a whole picture of a kind taken within the limits. */
QString CheckPictureFile(const QString &APath);

/** The patterns of the picture files a file dialog offers ("*.png *.jpg *.jpeg *.bmp
 *  *.gif *.svg"), and a filter of them under a label. */
QString PictureFilePatterns();
QString PictureFileFilter(const QString &ALabel);
