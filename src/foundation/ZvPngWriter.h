#pragma once

// A PNG writer for the program's working copies of pictures: any PNG reader
// reads what it writes, pixel for pixel, but it is built for speed rather than
// size (one cheap row filter, a packer of our own that only looks for runs of
// one byte, three bytes a pixel for an opaque picture). Copies are packed again
// when a project is saved.

#include <QImage>

class QIODevice;

namespace zvpictures {

/** Writes APicture as a PNG file onto ADevice; false when the picture is empty or the
 *  device refused a write. Pictures of more than eight bits a channel are written by
 *  Qt's own writer, which keeps their depth. */
bool WriteQuickPng(QIODevice *ADevice, const QImage &APicture);

} // namespace zvpictures
