/*
 * Checks the arrow shown from a link handle to its target: the label text built from command
 * names, the drawing of the indicator and the bare arrow. Each drawing test paints onto a white
 * image and probes single pixels, so colours tell where lines did and did not go.
 */
#include "TestSupport.h"
#include <components/UZorvComFactory.h>
#include <document/UZorvInteractiveData.h>
#include <editor/ULinkTargetIndicator.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace {

// Created without a parent, so the caller owns it.
std::unique_ptr<TZorvComponent> NewCom()
{
    return std::unique_ptr<TZorvComponent>(GlobalFactory().CreateComponent(QStringLiteral("Button"), nullptr, -1));
}

/** Aims @p names at @p target from the source's first entry on a click. */
void AimCommands(TZorvComponent *source, TZorvComponent *target, const QStringList &names)
{
    // Targets are found by ID, so source and targets need distinct ones, which is why the test
    // resets them.
    TInteractiveEntry *entry = source->InteractiveEntries().Items(0);
    entry->CreateNewTarget(QStringLiteral("atClick"), target->ID(), true);
    TInteractiveTarget *t = entry->FindTarget(QStringLiteral("atClick"), target->ID());
    ASSERT_NE(t, nullptr);
    for (const QString &n : names)
        t->CommandItems.Add()->CmdName = n;
}

QString ByName(const TInteractiveCommand &c) { return c.CmdName; }

} // namespace

TEST(LinkTargetIndicator, TargetWithFourCommandsShowsThreeTitlesAndDots)
{
    auto source = NewCom(), target = NewCom(), other = NewCom();
    target->_ResetID_(QStringLiteral("T"));
    other->_ResetID_(QStringLiteral("O"));
    AimCommands(source.get(), target.get(), {"Show", "Move", "Resize", "Rotate"});
    // Three names are joined and the fourth, Rotate, becomes the dots.
    EXPECT_EQ(GetInteractiveCmdText(source.get(), target.get(), ByName), QStringLiteral("Show , Move , Resize..."));
    AimCommands(source.get(), other.get(), {"Hide"});
    EXPECT_EQ(GetInteractiveCmdText(source.get(), other.get(), ByName), QStringLiteral("Hide"));
    EXPECT_TRUE(GetInteractiveCmdText(source.get(), source.get(), ByName).isEmpty());
}

TEST(LinkTargetIndicator, ComponentTargetDrawsLabelArrowAndOutline)
{
    QWidget form;
    form.resize(300, 200);
    TZorvLinkTargetIndicator ind(&form);
    ind.SetTargetIsPage(false);
    ind.SetLineStartPos(QPointF(100, 60));
    ind.SetLineEndPos(QPointF(100, 90));
    ind.SetTargetBound(QRectF(50, 90, 100, 60));
    ind.SetInteractiveCmdText(QStringLiteral("Show"));
    ind.ShowSelf();
    EXPECT_EQ(ind.geometry(), form.rect());
    EXPECT_TRUE(ind.testAttribute(Qt::WA_TransparentForMouseEvents));
    // As large as the form the indicator covers, so image pixels equal form coordinates.
    QImage img(300, 200, QImage::Format_ARGB32);
    img.fill(Qt::white);
    ind.render(&img);
    zvtest::SaveShot(img, QStringLiteral("zv-link-target-indicator.png"));
    const QColor line = QColor::fromRgba(TZorvLinkTargetIndicator::LineColor);
    EXPECT_EQ(img.pixelColor(100, 120), QColor(Qt::white)); // inside the outline
    // The bound starts at x = 50 and is 100 wide, which puts this edge at 150.
    EXPECT_EQ(img.pixelColor(150, 120).red(), line.red()); // the outline's right edge
    // The arrow runs from 24 right of the start to the end point.
    EXPECT_NE(img.pixelColor(110, 75), QColor(Qt::white));
}

TEST(LinkTargetIndicator, ArrowWingsSitAtTheEnd)
{
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The painter must end with this block before the pixels are read.
        QPainter p(&img);
        DrawArrowLine(p, QPointF(10, 50), QPointF(90, 50), QPen(Qt::black, 2), 8, 0.5);
    }
    // Wings reach back and aside from the tip: about 8 * cos 0.5 back, 8 * sin 0.5 aside.
    EXPECT_NE(img.pixelColor(84, 47), QColor(Qt::white));
    // Wing ends lie near (83, 46) and (83, 54), as 8 * cos 0.5 is about 7 and 8 * sin 0.5 about
    // 3.8.
    EXPECT_NE(img.pixelColor(84, 53), QColor(Qt::white));
    // Near the start, 5 px off the shaft, nothing is drawn.
    EXPECT_EQ(img.pixelColor(20, 45), QColor(Qt::white));
}
