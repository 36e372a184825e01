// A PDF of printed sheets, each holding pictures only. Pictures are made ready
// for it on any thread, so the job's workers decode and compress while the
// sheets are written; a stored PNG without alpha goes in as it is, since PDF's
// Flate filter with PNG predictors reads the PNG's own compressed rows.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

class QImage;

/**
 * A picture made ready for a PDF: its image object's dictionary entries and data, and those of
 * its soft mask when it has pixels that are not opaque.
 */
struct TPdfImage
{
    QSize Size;
    QByteArray Dictionary;
    QByteArray Data;
    QByteArray MaskDictionary; // empty for an opaque picture
    QByteArray MaskData;
    bool IsNull() const { return Size.isEmpty(); }
};

/**
 * A stored PNG as it is, when a PDF can take it so: one header, first; 8 bits a channel, grey or
 * RGB without alpha, not interlaced, every chunk whole and its checksum right, and image data that
 * inflates to exactly the rows the header names, each with a filter PNG knows. Anything else gives
 * a null result; the picture is then decoded and made ready by PdfImage.
 */
TPdfImage PdfImageFromPng(const QByteArray &APng);
/**
 * The picture's colours and alpha, each compressed: grey or opaque colours lossless, colours with
 * transparency as JPEG at quality 94 as the platform's PDF printer writes them.
 */
TPdfImage PdfImage(const QImage &APicture);

/** Writes sheets one after the other straight to the file; nothing is kept but the objects' places. */
class TPdfSheetWriter
{
public:
    /** ASheet: the sheet's size in points. False when the file cannot be written. */
    bool Open(const QString &AFileName, const QSizeF &ASheet);
    bool IsOpen() const { return FFile.isOpen(); }
    /** Finishes the sheet and starts the next, of ASheet's size in points (empty: the last sheet's). */
    void NewPage(const QSizeF &ASheet = QSizeF());
    /** ATarget in points from the sheet's top left corner. */
    void DrawImage(const TPdfImage &APicture, const QRectF &ATarget);
    /** Finishes the file; false when any of it could not be written. */
    bool Close();
    /** Stops without finishing the file (the caller removes it). */
    void Discard();

private:
    /** Starts the object of that number, or of the next free one; its number. */
    int BeginObject(int ANumber = 0);
    /** The body of the object just begun. */
    void WriteStream(const QByteArray &ADictionary, const QByteArray &AData);
    void FinishPage();
    void Write(const QByteArray &ABytes);

    QFile FFile;
    QSizeF FSheet;
    bool FFailed = false;
    qint64 FOffset = 0;
    QList<qint64> FOffsets; // by object number less one
    QList<int> FPages;
    QByteArray FContent;  // the current sheet's drawing
    QByteArray FXObjects; // and the pictures it names
    int FImages = 0;
    bool FPageOpen = false;
};
