/*
 * Renders one small page with a button, a text input and a shape for two platforms, at scale 1 and
 * 2, and saves the pictures for viewing by eye.
 */
#include "ExportTestSupport.h"
#include <export/snapshots/UZorvPageworkerExportBitmapUtil.h>
#include <kinds/ZvKindsRegistration.h>
class TmpEdge : public ExportPageFixture {};
TEST_F(TmpEdge, Look)
{
    ZvRegisterKinds();
    for (TZorvPlatform pl : {MtBlank, MtWeb}) {
    Make(pl, {600, 400}, pagexml::SizedControl("B", "Button", 0, 50, 50, 70, 28) + pagexml::SizedControl("T", "TextInput", 1, 150, 50, 120, 24) +
        pagexml::SizedControl("S", "Shape", 2, 300, 100, 80, 40), 0xFFFFFFFF);
    for (double sc : {1.0, 2.0}) {
    TExportOptions o; o.Scale = sc; o.SetIsTransparentBackground(false); o.IsIncludeBorderLine = false; o.IsExportValidRect = true; o.Margin = QMarginsF();
    const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
    // Platform and scale in the name keep the four pictures apart.
    img.save(QStringLiteral("/tmp/edge-%1-%2.png").arg(int(pl)).arg(int(sc)));
    }
    }
}
