#pragma once

// The program's picture dialog in a test: registered while it lives, it answers
// every question with a 30 x 20 magenta picture picked from "/picked.png".

#include <components/UZorvComEditorHooks.h>
#include <foundation/UZorvServices.h>

#include <QImage>

class TScopedPictureDialog : public IImportImageDialog
{
public:
    /** AKeepPictureSize: the answer asks the image to take the picture's own size. */
    explicit TScopedPictureDialog(bool AKeepPictureSize = true) : FKeep(AKeepPictureSize)
    {
        TZorvServices::RegisterService(this);
    }
    ~TScopedPictureDialog() override { TZorvServices::UnRegisterService(this); }
    TScopedPictureDialog(const TScopedPictureDialog &) = delete;
    TScopedPictureDialog &operator=(const TScopedPictureDialog &) = delete;
    bool ShowImportImageDialog(bool, const QSizeF &, TImportImageResult &AResult) override
    {
        ++Shown;
        AResult.Bitmap = QImage(30, 20, QImage::Format_ARGB32);
        AResult.Bitmap.fill(Qt::magenta);
        AResult.FilePath = QStringLiteral("/picked.png");
        AResult.KeepPictureSize = FKeep;
        return true;
    }
    int Shown = 0;

private:
    bool FKeep;
};
