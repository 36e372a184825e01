/*
 * Copies the clipboard's data, format by format, at construction and puts it back at destruction,
 * so the QApplication must outlive the guard.
 */
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace zvtest {

/** The clipboard as the test leaves it: what it held before. */
class TClipboardGuard
{
public:
    TClipboardGuard()
    {
        // Bytes are copied because the clipboard owns this object and may drop it when its
        // contents change.
        if (const QMimeData *m = QApplication::clipboard()->mimeData())
            for (const QString &f : m->formats())
                FSaved.setData(f, m->data(f));
    }
    ~TClipboardGuard()
    {
        // On the heap, since setMimeData takes ownership; FSaved dies with the guard.
        auto *m = new QMimeData;
        for (const QString &f : FSaved.formats())
            m->setData(f, FSaved.data(f));
        QApplication::clipboard()->setMimeData(m);
    }
    TClipboardGuard(const TClipboardGuard &) = delete;
    TClipboardGuard &operator=(const TClipboardGuard &) = delete;

private:
    QMimeData FSaved;
};

} // namespace zvtest
