#pragma once

// Pictures a test draws, compared with golden pictures kept in its test data.

#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>

namespace zvtest {

// Renders the scene area of the page at the given zoom onto white, like a view would.
inline QImage RenderPage(QGraphicsScene &AScene, const QRectF &ASource, double AZoom)
{
    QImage img(int(ASource.width() * AZoom), int(ASource.height() * AZoom), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    AScene.render(&p, QRectF(0, 0, img.width(), img.height()), ASource);
    p.end();
    return img;
}

// Every rendering is kept beside the build for a look; a golden picture in the
// test data pins it (ZV_UPDATE_GOLDEN=1 writes the pictures afresh).
inline ::testing::AssertionResult MatchesGolden(const QImage &AImage, const QString &AName)
{
    QDir().mkpath(QStringLiteral(ZV_BINARY_DIR "/paint"));
    AImage.save(QStringLiteral(ZV_BINARY_DIR "/paint/") + AName + QStringLiteral(".png"));
    const QString golden = QStringLiteral(ZV_TEST_DATA_DIR "/golden/") + AName + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("ZV_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QStringLiteral(ZV_TEST_DATA_DIR "/golden"));
        AImage.save(golden);
        return ::testing::AssertionSuccess();
    }
    QImage want(golden);
    if (want.isNull())
        return ::testing::AssertionFailure() << "no golden picture " << golden.toStdString();
    want = want.convertToFormat(QImage::Format_ARGB32);
    const QImage got = AImage.convertToFormat(QImage::Format_ARGB32);
    if (want.size() != got.size())
        return ::testing::AssertionFailure() << "size differs from " << golden.toStdString();
    int bad = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3 ||
                std::abs(qBlue(a) - qBlue(b)) > 3 || std::abs(qAlpha(a) - qAlpha(b)) > 3)
                ++bad;
        }
    }
    if (bad > 0)
        return ::testing::AssertionFailure() << bad << " pixels differ from " << golden.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace zvtest
