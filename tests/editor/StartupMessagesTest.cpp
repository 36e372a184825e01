// A project that cannot be opened, given to the program at start-up, is
// answered by a box before any main window exists: the box the user sees is
// the program's own, with the language loaded as the program loads it.

#include "TestSupport.h"

#include <controls/UAlert.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPagesDesktop.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLanguage.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Values are copied out of the dialog while it is open, so the tests can check them after it has
// closed. Shown stays false if no box was read.
struct TShownBox
{
    bool Shown = false;
    QString Title, Text;
    QStringList Buttons;
    QSize GrabSize;
};

/** Reads the modal box once it is up, then closes it. */
void ReadBoxWhenShown(TShownBox &ABox)
{
    // A zero timer fires only once an event loop runs, here the box's own modal loop. So this must
    // be called before the call that opens the box, and ABox must outlive that call.
    QTimer::singleShot(0, [&ABox] {
        auto *dlg = qobject_cast<TFrm_ConfirmDlg *>(QApplication::activeModalWidget());
        // A failed assertion leaves only this lambda, not the test. Shown then stays false, which
        // the caller checks.
        ASSERT_NE(dlg, nullptr);
        ABox.Shown = true;
        ABox.Title = dlg->Title();
        ABox.Text = dlg->Label1->text();
        for (QPushButton *b : {dlg->ButtonOK(), dlg->ButtonYes(), dlg->ButtonNo(), dlg->ButtonCancel()})
            if (b && b->isVisible())
                ABox.Buttons << b->text();
        const QImage shot = dlg->grab().toImage();
        ABox.GrabSize = shot.size();
        zvtest::SaveShot(shot, QStringLiteral("unopenable-project-box.png"));
        // Closing comes last: it ends the modal loop, and the blocked OpenProject call can return.
        dlg->done(99);
    });
}

bool HasHan(const QString &AText)
{
    // Both bounds count. Each QChar is one UTF-16 unit, so ideographs stored as surrogate pairs
    // and punctuation such as U+3002 do not match; an empty string gives false.
    for (const QChar c : AText)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

} // namespace

TEST(StartupMessages, UnopenableProjectBoxIsLabelledInEnglishAndChinese)
{
    const QStringList savedTexts = MessageTable.Strings();
    TControlsAlertDisplay display;
    // The display lives on this test's stack, so the previous pointer is kept and must be put back
    // before the test returns.
    IAlertDisplay *savedDisplay = TAlert::SetDisplay(&display);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();

    QTemporaryDir dir;
    const QString notProject = dir.filePath(QStringLiteral("notes.zv"));
    const QString truncated = dir.filePath(QStringLiteral("truncated.zv"));
    // The folder "gone" is never created, so both the file and its directory are absent.
    const QString missing = dir.filePath(QStringLiteral("gone/missing.zv"));
    {
        // The inner scope closes both files, which flushes their contents to disk before
        // OpenProject reads them.
        QFile f(notProject);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello, not a project");
        QFile t(truncated);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // The length is passed explicitly because the literal holds zero bytes; without it the
        // array would end after five bytes instead of ten.
        t.write(QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10));
    }
    {
        TLanguageManager languages(std::make_unique<TLanguageFactory>());
        ASSERT_TRUE(languages.LoadDefaultLanguage());
        for (const char *lang : {"English", "Chinese"}) {
            ASSERT_TRUE(languages.SwitchLanguage(QString::fromLatin1(lang)));
            for (const QString &file : {notProject, truncated, missing}) {
                SCOPED_TRACE(std::string(lang) + " " + file.toStdString());
                // A fresh box for each of the six rounds, so a result from an earlier round cannot
                // pass for this one.
                TShownBox box;
                ReadBoxWhenShown(box);
                TProjectManager manager;
                EXPECT_FALSE(manager.OpenProject(nullptr, nullptr, file, false));
                ASSERT_TRUE(box.Shown);
                EXPECT_FALSE(box.Title.trimmed().isEmpty());
                EXPECT_FALSE(box.Text.trimmed().isEmpty());
                // This must stop the test on failure, since Buttons[0] is indexed below.
                ASSERT_EQ(box.Buttons.size(), 1);
                EXPECT_FALSE(box.Buttons[0].trimmed().isEmpty());
                EXPECT_FALSE(box.GrabSize.isEmpty());
                if (QLatin1String(lang) == QLatin1String("Chinese")) {
                    EXPECT_TRUE(HasHan(box.Title + box.Text)) << box.Text.toStdString();
                    EXPECT_TRUE(HasHan(box.Buttons[0])) << box.Buttons[0].toStdString();
                    // Fully translated: apart from the file's own name, not one English word.
                    QString words = box.Title + box.Text + box.Buttons[0];
                    // The path itself holds Latin words such as "notes", so it is removed, in
                    // native separators, before the search for two or more adjacent letters. A
                    // single letter still passes.
                    words.remove(QDir::toNativeSeparators(file));
                    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
                        << box.Text.toStdString();
                } else {
                    EXPECT_FALSE(HasHan(box.Title + box.Text + box.Buttons[0])) << box.Text.toStdString();
                }
            }
        }
        // The saved language is the default one again, as the other tests found it.
        ASSERT_TRUE(languages.SwitchLanguage(QStringLiteral("Chinese")));
    }

    ReleaseFactoryInstance();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    TAlert::SetDisplay(savedDisplay);
    MessageTable.Assign(savedTexts);
    // Sent after the table has its old texts back, so a listener that reads the table on this
    // message does not pick up the ones being replaced.
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
}

TEST(StartupMessages, BeforeAnyLanguageABoxShowsTheIdentifiersInsteadOfNothing)
{
    const QStringList savedTexts = MessageTable.Strings();
    TControlsAlertDisplay display;
    IAlertDisplay *savedDisplay = TAlert::SetDisplay(&display);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    // A table without a text is the state of a program that has not loaded its language yet.
    MessageTable.Assign(QStringList(ZorvMessageCount));
    // A list of full length whose entries are all empty must count as not loaded; the expectations
    // below rest on that state.
    ASSERT_FALSE(MessageTable.Loaded());

    QTemporaryDir dir;
    const QString notProject = dir.filePath(QStringLiteral("notes.zv"));
    {
        QFile f(notProject);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello, not a project");
    }
    TShownBox box;
    ReadBoxWhenShown(box);
    {
        TProjectManager manager;
        EXPECT_FALSE(manager.OpenProject(nullptr, nullptr, notProject, false));
    }
    EXPECT_TRUE(box.Shown);
    EXPECT_EQ(box.Title, GetMessageKey(msgPrompt));
    // Only the start is compared, so the message may carry more after the identifier, while the
    // title must match exactly.
    EXPECT_TRUE(box.Text.startsWith(GetMessageKey(msgProjectFileFormatInvalid))) << box.Text.toStdString();
    // Comparing whole lists checks count and label together, and an empty list simply fails
    // without being indexed.
    EXPECT_EQ(box.Buttons, QStringList{GetMessageKey(msgOK)});

    ReleaseFactoryInstance();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    TAlert::SetDisplay(savedDisplay);
    MessageTable.Assign(savedTexts);
}
