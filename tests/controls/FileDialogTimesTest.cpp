// The file dialogs' lists write a file's time as every other moment the program shows (the
// interface's language), not in the form of the system's language. The dialog is Qt's own
// (the offscreen platform has no desktop dialog), answered by the test.
#include "ScopedMessageTexts.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <controls/UFileDialogs.h>
#include <foundation/ZvShownTimes.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

namespace {

/** What the open dialog's detailed list shows in AColumn for the file named AName, once the
 *  list has read the folder; the dialog is cancelled then. Empty when it never did. */
QString ShownInTheList(const QString &AName, int AColumn, const std::function<void()> &AShowDialog)
{
    QString shown;
    QTimer poll;
    poll.setInterval(20);
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        const QAbstractItemModel *model = list ? list->model() : nullptr;
        const QModelIndex root = list ? list->rootIndex() : QModelIndex();
        for (int row = 0; model && row < model->rowCount(root); ++row)
            if (model->index(row, 0, root).data().toString() == AName)
                shown = model->index(row, AColumn, root).data().toString();
        waited += poll.interval();
        if (!shown.isEmpty() || waited > zvtest::WaitCeilingMs) {
            poll.stop();
            dialog->reject();
        }
    });
    poll.start();
    AShowDialog();
    poll.stop();
    return shown;
}

} // namespace

TEST(FileDialogTimes, TheListWritesAFilesTimeInTheInterfacesLanguage)
{
    const TScopedMessageTexts texts{{msgShownDateFormat, QStringLiteral("yyyy年M月d日")},
                                    {msgShownTimeFormat, QStringLiteral("HH:mm")}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("Plan.zv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK");
    file.close();
    // Given once the bytes are in: a write after it would change it again.
    const QDateTime written(QDate(2026, 12, 17), QTime(23, 36, 42));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();

    // Every kind of dialog is made by one function; the save dialog starts in a folder of the test's.
    EXPECT_EQ(ShownInTheList(QStringLiteral("Plan.zv"), 3,
                             [&] {
                                 ZvAskSaveFile(nullptr, QStringLiteral("times"), dir.filePath(QStringLiteral("New.zv")),
                                               QStringLiteral("Projects (*.zv)"));
                             }),
              QStringLiteral("2026年12月17日 23:36"));
    ForgetFileDialogFolders();
}
