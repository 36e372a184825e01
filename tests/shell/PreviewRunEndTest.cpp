// Leaving the preview while a command still plays: the interaction run ends with the preview,
// and the next preview starts. An animated move after a delay held no animation of its own, so
// ending the preview never ended its run, and every later preview was refused until a restart.
#include "InteractionDriving.h"
#include "SystemInput.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvInteractiveData.h>
#include <editor/UZorvPageWorker.h>
#include <interactions/UZorvInteractiveWorker.h>

#include <QTest>

using namespace zvtest;

namespace {

class PreviewRunEndTest : public InteractionDriving, public ::testing::WithParamInterface<std::tuple<int, int>>
{
protected:
    TEnglishMessageTexts English;
};

} // namespace

TEST_P(PreviewRunEndTest, LeavingThePreviewWhileAMovePlaysEndsTheRunAndTheNextPreviewStarts)
{
    const auto [interpolation, delay] = GetParam();
    OpenSized(QSize(1366, 768), [&](TZorvPageWorker &W) {
        TZorvComponent *s = Make(W, QStringLiteral("Button"), QPointF(300, 300), QStringLiteral("S"));
        TZorvComponent *b = Make(W, QStringLiteral("Button"), QPointF(300, 420), QStringLiteral("B"));
        ASSERT_TRUE(s && b);
        TInteractiveEntry *entry = s->InteractiveEntries().Count() ? s->InteractiveEntries().Items(0) : s->AddWholeAreaEntry();
        TInteractiveRecord rec;
        s->AddInteractiveCmd(entry, QStringLiteral("atClick"), rec, true, QStringLiteral("Move"), b);
        ASSERT_TRUE(rec.Command);
        rec.Command->SetValue(QStringLiteral("AniInterpolation"), QVariant::fromValue(quint32(interpolation)));
        rec.Command->SetValue(QStringLiteral("AniDuration"), 2000.0);
        rec.Command->SetValue(QStringLiteral("Delay"), double(delay));
    });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NE(StartPreview(), nullptr);
        const float x = Com(QStringLiteral("B"))->X();
        ClickOnCanvas(Com(QStringLiteral("S")));
        ASSERT_TRUE(zvtest::WaitFor([&] { return Com(QStringLiteral("B"))->X() != x; }));
        EXPECT_TRUE(RunTime()->IsRunning()) << "the move still plays";
        StopPreview();
        EXPECT_FALSE(RunTime()->IsRunning()) << "leaving the preview ended the run";
    }
    EXPECT_EQ(ErrorsText(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Plays, PreviewRunEndTest,
                         ::testing::Values(std::make_tuple(1, 0), std::make_tuple(1, 100)));
