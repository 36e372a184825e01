#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

/**
 * Paints a text as a QR code, or the outline of a phone while there is no code
 * (an empty text), so the place of the code is clear before the address is known.
 */
class TVaskQRCode : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskQRCode(QWidget *AParent = nullptr);

    /** Modules of light margin around the code, counted in its rows and columns. */
    static constexpr int QuietZone = 2;

    QString Text() const { return FText; }
    void SetText(const QString &AValue);
    /** The code's picture, one square of pixels per module; null without a code. */
    const QImage &Bitmap() const { return FBitmap; }
    /** The encoder's modules, quiet zone included (true = dark); empty when it fails. */
    static std::vector<std::vector<bool>> Modules(const QString &AText);

    QSize sizeHint() const override { return {128, 128}; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void UpdateBitmap();

    QImage FBitmap;
    QString FText;
    QColor FFill = QColor::fromRgba(0xFFFFFFFF);
    QColor FStroke = QColor::fromRgba(0xFF404040);
};
