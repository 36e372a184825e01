// Dialogs drawn at 100 % and 200 %: their texts where the layout gives them
// room, nothing outside its parent.
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include <shell/FormAppSetting.h>
#include <shell/FormCleanBackup.h>
#include <shell/FormNewProject2.h>

#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QLabel>
#include <QImage>
#include <QPixmap>

namespace {

using zvtest::MainWindowFixture;
using DialogGeometryTest = MainWindowFixture;

QPixmap GrabAt(QWidget *AWidget, qreal ARatio)
{
    QPixmap p(AWidget->size() * ARatio);
    p.setDevicePixelRatio(ARatio);
    p.fill(Qt::white);
    AWidget->render(&p);
    return p;
}

QStringList ChildrenOutside(QWidget *ARoot)
{
    QStringList out;
    for (QWidget *w : ARoot->findChildren<QWidget *>()) {
        QWidget *parent = w->parentWidget();
        if (!w->isVisibleTo(ARoot) || !parent || w->isWindow())
            continue;
        if (!parent->rect().contains(w->geometry()))
            out << w->objectName() + QStringLiteral(" (") + QLatin1String(w->metaObject()->className()) +
                       QStringLiteral(")");
    }
    return out;
}

TEST_F(DialogGeometryTest, TheBackupSizePromptCentresItsQuestion)
{
    GetAppOption()->Project()->CleanBackupDirSize = 200;
    TFrmCheckAlert alert;
    alert.show();
    QCoreApplication::processEvents();
    QLabel *text = alert.Lab_Content;
    ASSERT_FALSE(text->text().isEmpty());
    // Where the label draws its text: in the middle of its room, both ways.
    const QRect drawn = text->fontMetrics().boundingRect(text->contentsRect(), int(text->alignment()) | Qt::TextWordWrap,
                                                         text->text());
    const QPoint room = text->contentsRect().center();
    EXPECT_LE(std::abs(drawn.center().x() - room.x()), 2) << "across";
    EXPECT_LE(std::abs(drawn.center().y() - room.y()), 2) << "down";
    EXPECT_TRUE(text->contentsRect().contains(drawn)) << "not cut";
    EXPECT_EQ(ChildrenOutside(&alert), QStringList());
    for (qreal ratio : {1.0, 2.0})
        zvtest::SaveShot(GrabAt(&alert, ratio), QStringLiteral("backup-size-prompt-%1.png").arg(int(ratio * 100)));
}

/** The device pixels of the box's outline (left and right from below the title bar down,
 *  and the bottom line) that show something other than the outline's own colour. */
QStringList OutlineGaps(QWidget *ADialog, qreal ARatio)
{
    auto *box = ADialog->findChild<QWidget *>(QStringLiteral("RectBack"));
    if (!box)
        return {QStringLiteral("no box")};
    const QImage img = GrabAt(ADialog, ARatio).toImage();
    // The box's outline in device pixels of the whole dialog, as a screen shows it.
    const QRect r = box->geometry();
    const int left = int(r.left() * ARatio), right = int((r.right() + 1) * ARatio) - 1;
    const int bottom = int((r.bottom() + 1) * ARatio) - 1;
    // Beside the title, where nothing covers the outline.
    const QRgb line = img.pixel(left, int((r.top() + 10) * ARatio));
    QStringList gaps;
    auto check = [&](int AX, int AY) {
        if (img.pixel(AX, AY) != line)
            gaps << QStringLiteral("(%1,%2)").arg(AX).arg(AY);
    };
    // (The corner pixels are the outline's own rasterising, which no child reaches.)
    for (int y = int((r.top() + 50) * ARatio); y < bottom; ++y) {
        check(left, y);
        check(right, y);
    }
    for (int x = left + 1; x < right; ++x)
        check(x, bottom);
    return gaps;
}

TEST_F(DialogGeometryTest, ListsAndBandsOfADialogStayInsideItsOutline)
{
    TFrm_NewProject2 project;
    TFrmAppSetting options;
    for (QWidget *dlg : {static_cast<QWidget *>(&project), static_cast<QWidget *>(&options)}) {
        SCOPED_TRACE(dlg->metaObject()->className());
        dlg->show();
        QCoreApplication::processEvents();
        for (qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(ratio);
            EXPECT_EQ(OutlineGaps(dlg, ratio), QStringList()) << "a child painted over the dialog's outline";
            zvtest::SaveShot(GrabAt(dlg, ratio), QStringLiteral("%1-%2.png")
                                                     .arg(QLatin1String(dlg->metaObject()->className()))
                                                     .arg(int(ratio * 100)));
        }
        EXPECT_EQ(ChildrenOutside(dlg), QStringList());
        dlg->hide();
    }
}

} // namespace
