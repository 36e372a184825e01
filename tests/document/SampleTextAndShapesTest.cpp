/*
 * Checks the sample paragraphs used for filling text and the outlines built for shapes.
 * TZorvAutoFillTexter keeps its texts in static state, so each test loads its own file before
 * asking for any. The shape tests look at the elements of the resulting QPainterPath, or probe
 * points inside and outside it where the outline is curved.
 */
#include <document/UZorvAutoFiller.h>
#include <document/UZorvShapePath.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every call overwrites the same file in dir. The QFile closes on return, so the content is
// flushed before the caller loads the path.
QString WriteFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath("paraDemo.dat");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Gives true corners only for straight outlines, since a QPainterPath curve also stores its
// control points as elements.
QList<QPointF> Vertices(const QPainterPath &p)
{
    QList<QPointF> out;
    for (int i = 0; i < p.elementCount(); ++i)
        out << QPointF(p.elementAt(i).x, p.elementAt(i).y);
    return out;
}

} // namespace

TEST(SampleText, PicksAmongTheParagraphs)
{
    QTemporaryDir dir;
    TZorvAutoFillTexter::LoadTexts(WriteFile(dir, "First one.\r\nSecond one.\n\n"));
    // Draws often enough that both paragraphs turn up. Comparing the whole set also shows that the
    // blank line is no paragraph and that a bare LF comes back as CR LF.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen << TZorvAutoFillTexter::MakeText();
    EXPECT_EQ(seen, (QSet<QString>{"First one.\r\n", "Second one.\r\n"}));

    // The byte order mark is dropped, and a last line without a line break still gets one.
    TZorvAutoFillTexter::LoadTexts(WriteFile(dir, "\xEF\xBB\xBFOnly \xE4\xB8\xAD\xE6\x96\x87."));
    EXPECT_EQ(TZorvAutoFillTexter::MakeText(), QString::fromUtf8("Only \xE4\xB8\xAD\xE6\x96\x87.\r\n"));

    // A file that cannot be found leaves no texts, not those of the previous load.
    TZorvAutoFillTexter::LoadTexts(dir.filePath("missing.dat"));
    EXPECT_TRUE(TZorvAutoFillTexter::MakeText().isEmpty());
}

TEST(SampleText, TheShippedFileHasParagraphs)
{
    TZorvAutoFillTexter::LoadTexts(QStringLiteral(ZV_TEST_DATA_DIR "/../../../resources/dat/paraDemo.dat"));
    EXPECT_GE(TZorvAutoFillTexter::Texts().size(), 4);
    for (const QString &t : TZorvAutoFillTexter::Texts())
        EXPECT_GT(t.size(), 20);
}

TEST(ShapePath, PolygonOutlines)
{
    struct Case { TShapeType type; TRotationAngle dir; QList<QPointF> points; };
    const QRectF r(10, 20, 100, 50); // L 10, T 20, R 110, B 70
    // The triangles show which way the angle turns: the apex is at the top (60, 20) for TdZero, at
    // the left (10, 45) for TdNinety, then at the bottom and at the right, so counter-clockwise on
    // screen.
    const Case cases[] = {
        {SbDiamond, TdZero, {{10, 45}, {60, 20}, {110, 45}, {60, 70}}},
        {SbParallelogram, TdZero, {{27, 20}, {110, 20}, {93, 70}, {10, 70}}},
        {SbTriangle, TdZero, {{10, 70}, {60, 20}, {110, 70}}},
        {SbTriangle, TdNinety, {{10, 45}, {110, 20}, {110, 70}}},
        {SbTriangle, TdOneHundredEighty, {{10, 20}, {110, 20}, {60, 70}}},
        {SbTriangle, TdTwoHundredSeventy, {{10, 20}, {110, 45}, {10, 70}}},
        {SbStar, TdZero, {{60, 20}, {76, 36.5}, {110, 39}, {85, 51.5}, {90, 70}, {60, 61.5}, {30, 70},
                          {35, 51.5}, {10, 38}, {44, 36.5}}},
    };
    for (const Case &c : cases) {
        QPainterPath p;
        BuildShapePath(c.type, r, c.dir, p, 0);
        QList<QPointF> v = Vertices(p);
        // The extra element is the repeated start point. This must stop the test on a mismatch,
        // because the checks below index v by the expected points.
        ASSERT_EQ(v.size(), c.points.size() + 1) << int(c.type);
        EXPECT_EQ(v.last(), v.first()); // back to the start before closing
        for (qsizetype i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(v[i].x(), c.points[i].x(), 1e-9) << int(c.type) << " vertex " << i;
            EXPECT_NEAR(v[i].y(), c.points[i].y(), 1e-9) << int(c.type) << " vertex " << i;
        }
    }
}

TEST(ShapePath, RoundedRectangleAndEllipse)
{
    QPainterPath p;
    BuildShapePath(SbRectangle, QRectF(0, 0, 100, 40), TdZero, p, 50);
    // Radius capped at half the height: the top edge runs from 20 to 80.
    EXPECT_EQ(QPointF(p.elementAt(0).x, p.elementAt(0).y), QPointF(20, 0));
    EXPECT_EQ(QPointF(p.elementAt(1).x, p.elementAt(1).y), QPointF(80, 0));
    EXPECT_EQ(p.boundingRect(), QRectF(0, 0, 100, 40));
    EXPECT_TRUE(p.contains(QPointF(50, 20)));
    // With radius 20 the corner's centre is (20, 20), and (1, 1) lies about 26.9 away from it.
    EXPECT_FALSE(p.contains(QPointF(1, 1))); // the corner is cut
    // The first arc bends down to the right edge, clockwise on screen.
    EXPECT_TRUE(p.contains(QPointF(97, 20)));

    // p still holds the rounded outline, so this also shows that BuildShapePath starts afresh:
    // arcs left over would fail the loop.
    BuildShapePath(SbRectangle, QRectF(0, 0, 100, 40), TdZero, p, 0);
    for (int i = 0; i < p.elementCount(); ++i)
        EXPECT_FALSE(p.elementAt(i).isCurveTo()); // no arcs
    EXPECT_TRUE(p.contains(QPointF(0.5, 0.5)));

    BuildShapePath(SbEllipse, QRectF(0, 0, 100, 40), TdZero, p, 0);
    EXPECT_EQ(p.boundingRect(), QRectF(0, 0, 100, 40));
    EXPECT_TRUE(p.contains(QPointF(50, 20)));
    // Inside the bounding box but outside the curve: (48/50)² + (18/20)² is about 1.73, more than
    // 1.
    EXPECT_FALSE(p.contains(QPointF(2, 2)));

    BuildShapePath(SbDiamond, QRectF(5, 0, 0, 40), TdZero, p, 0); // width 0: degenerate but valid
    for (const QPointF &v : Vertices(p))
        EXPECT_EQ(v.x(), 5);

    // An unknown type still clears the path, which held the diamond until now.
    BuildShapePath(static_cast<TShapeType>(99), QRectF(0, 0, 10, 10), TdZero, p, 0);
    EXPECT_TRUE(p.isEmpty());
}
