// Dialogs drawn at 100 % and 200 %: their texts where the layout gives them
// room, nothing outside its parent.
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include <shell/FormCleanBackup.h>

#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QLabel>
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

} // namespace
