// The add-library and add-component dialogs of the user libraries, typed into as a user does.
#include "../assets/UserLibTestSupport.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>
#include <ScriptedAlerts.h>

#include <assets/UZorvUserLib.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/FormAddComToLibDlg.h>
#include <panels/FormAddLibDlg.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using userlibtest::TScopedAccount;

/** Clears what the dialog shows and types @p AText into @p AEdit, key by key. */
void TypeInto(QLineEdit *AEdit, const QString &AText)
{
    // Selecting everything first lets a single Backspace empty the edit whatever it held, so the
    // keys that follow make up the whole text. Key events also pass through the edit's length
    // limit and input handling, and they raise textEdited, which QLineEdit does not raise for
    // setText.
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClick(AEdit, Qt::Key_Backspace);
    QTest::keyClicks(AEdit, AText);
}

// Members are built in declaration order and destroyed in reverse: the account stands before the
// group is made, and the group goes before the temporary directory it was pointed at. Keep that
// order when adding members.
class AddUserLibDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The option is process-wide and the add-component dialog writes to it when confirmed, so
        // it is kept here and put back in TearDown, which also runs when an ASSERT has ended the
        // test body early.
        FOldGuid = GetAppOption()->UserLibAddComLibGuid;
        // The path has to be set before Load, so that the group works on the empty temporary
        // directory of this test.
        Group.SetTestPath(Store.path());
        Group.Load();
    }
    void TearDown() override { GetAppOption()->UserLibAddComLibGuid = FOldGuid; }
    bool CalloutShown(QWidget *ACallout) const { return ACallout->isVisible(); }

    TEnglishMessageTexts English;
    zvtest::TScriptedAlerts Boxes;
    // Libraries count as the user's own under this account. Tests make one foreign by overwriting
    // its OwnerEmail with a different address.
    TScopedAccount Me{QStringLiteral("me@example.test")};
    QTemporaryDir Store;
    TZorvUserLibGroup Group{true};

private:
    QString FOldGuid;
};

TEST_F(AddUserLibDialogsTest, ALibraryNameWithADotIsRefusedWithTheCalloutAndBlanksOnlyDisableTheButton)
{
    TFrm_AddLibDlg dlg(nullptr);
    dlg.show();
    // Visibility, focus and positions are checked below, so the window must be on screen first.
    // ASSERT ends the test here because nothing after it would mean much.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
    EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
    // A typed name has three outcomes: accepted, refused with the callout, or refused silently
    // with nothing but the button off.
    struct Case
    {
        const char *Typed;
        bool Accepted;
        bool Callout;
    };
    // The order matters: an accepted or blank name follows a refused one, so the callout must also
    // go away by itself while typing. Blanks around a name do not spoil it ("  Tools  "), while
    // blanks alone leave no name and show no callout.
    const Case cases[] = {
        {"My.Lib", false, true}, {"My Lib", true, false}, {"   ", false, false},
        {"a/b", false, true},    {"  Tools  ", true, false}, {"x,y", false, true},
    };
    for (const Case &c : cases) {
        TypeInto(dlg.Edt_Name, QString::fromUtf8(c.Typed));
        EXPECT_EQ(dlg.Btn_Yes->isEnabled(), c.Accepted) << c.Typed;
        EXPECT_EQ(dlg.Pop_Prompt->isVisible(), c.Callout) << c.Typed;
        if (c.Callout) {
            EXPECT_EQ(dlg.Pop_Prompt->ContentLabel()->text(), MessageTable[msgUserLibNameErrorByFormatHint]);
            // Just below the edit, as wide as its text and a little more.
            const QPoint corner = dlg.Edt_Name->mapTo(dlg.Pop_Prompt->parentWidget(), QPoint(0, dlg.Edt_Name->height()));
            // pos() is relative to the callout's parent, so the edit's lower left corner is mapped
            // into that same parent before the two are compared.
            EXPECT_EQ(dlg.Pop_Prompt->pos(), corner) << c.Typed;
            EXPECT_EQ(dlg.Pop_Prompt->width(),
                      dlg.Pop_Prompt->ContentLabel()->fontMetrics().horizontalAdvance(
                          MessageTable[msgUserLibNameErrorByFormatHint]) + 12);
        }
    }
    // A press anywhere in the dialog puts the callout away; the name stays refused.
    TypeInto(dlg.Edt_Name, QStringLiteral("a.b"));
    // Without a visible callout to start from, the check that a press hides it would pass for
    // nothing.
    ASSERT_TRUE(dlg.Pop_Prompt->isVisible());
    // A QPlainTextEdit takes its mouse events on the viewport, so the press is sent there and not
    // to the memo itself.
    QTest::mouseClick(dlg.Memo_Description->viewport(), Qt::LeftButton);
    EXPECT_FALSE(dlg.Pop_Prompt->isVisible());
    EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
    // Enter does nothing while the button is off, and accepts a good new name.
    QTest::keyClick(dlg.Edt_Name, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    TypeInto(dlg.Edt_Name, QStringLiteral("  Kit "));
    QTest::keyClick(dlg.Edt_Name, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), mrOk);
    // The name comes back without its outer blanks: "  Kit " was typed and "Kit" is returned.
    EXPECT_EQ(dlg.GetLibName(), QStringLiteral("Kit"));
}

TEST_F(AddUserLibDialogsTest, EditingALibraryWithoutAChangeCancelsAndAnyChangeConfirms)
{
    TZorvUserLibAsset *lib = Group.CreateLib(QStringLiteral("Tools"), QStringLiteral("Handy things"));
    ASSERT_TRUE(lib);
    const QString png = Store.filePath(QStringLiteral("new-thumb.png"));
    // Neither square nor small: 300 by 100 gives the expected 150 by 150 only if the picture is
    // both squared and scaled down.
    QImage wide(300, 100, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(png));
    const QString notPicture = Store.filePath(QStringLiteral("notes.png"));
    // The file has a picture's extension but plain text inside, so it gets past a check of the
    // name and fails when it is read.
    userlibtest::WriteAll(notPicture, "not a picture");

    enum TChange { None, Name, Description, Thumb, BrokenThumb };
    // Every round opens a fresh dialog on the same library and makes one kind of change. The
    // rounds after Name still expect "Tools", so confirming "Tools 2" must leave the library
    // itself untouched; the dialog just holds the new values.
    for (const TChange change : {None, Name, Description, Thumb, BrokenThumb}) {
        TFrm_AddLibDlg dlg(nullptr);
        dlg.SetUserLib(lib);
        // The hook takes the place of a file picker. It is reached by the click on the thumbnail,
        // so the rounds that do not click there never depend on what it returns.
        dlg.OnPickThumbFile = [&](QWidget *) { return change == Thumb ? png : notPicture; };
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
        EXPECT_EQ(dlg.Edt_Name->text(), QStringLiteral("Tools"));
        EXPECT_EQ(dlg.Memo_Description->toPlainText(), QStringLiteral("Handy things"));
        // The stored name is valid, so the button is on before anything is typed, unlike in the
        // dialog for a new library.
        EXPECT_TRUE(dlg.Btn_Yes->isEnabled());
        const QImage before = dlg.ThumbBitmap();
        switch (change) {
        case None: break;
        case Name: TypeInto(dlg.Edt_Name, QStringLiteral("Tools 2")); break;
        case Description:
            dlg.Memo_Description->setFocus();
            QTest::keyClicks(dlg.Memo_Description, QStringLiteral("!"));
            break;
        case Thumb:
        case BrokenThumb: QTest::mouseClick(dlg.Img_Thumb, Qt::LeftButton); break;
        }
        QTest::mouseClick(dlg.Btn_Yes, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible()) << change;
        // The same button gives two results: mrOk when something really changed, mrCancel when
        // nothing did. A thumbnail that could not be read counts as no change.
        EXPECT_EQ(dlg.result(), change == None || change == BrokenThumb ? mrCancel : mrOk) << change;
        EXPECT_EQ(dlg.IsThumbModified(), change == Thumb) << change;
        if (change == Thumb) {
            // Made square, its longer side at most 150.
            EXPECT_EQ(dlg.ThumbBitmap().size(), QSize(150, 150));
            EXPECT_EQ(dlg.ThumbFile(), png);
        }
        if (change == BrokenThumb) { // a file that is no picture keeps the one shown, and is said
            EXPECT_EQ(dlg.ThumbBitmap().size(), before.size());
            EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgPictureUnreadable, {QStringLiteral("notes.png")})});
        } else {
            EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(u'|').toStdString();
        }
        // The alert log outlives the round, so it is emptied here; otherwise a message from one
        // round would be taken for one of the next.
        Boxes.Texts.clear();
    }
}

TEST_F(AddUserLibDialogsTest, DescriptionsStopAt200CharactersAndANewLibraryShowsTheBuiltInThumbnail)
{
    TFrm_AddLibDlg dlg(nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
    // SetUserLib was not called, so this is the dialog for a new library, and it has a picture
    // before one is picked.
    EXPECT_FALSE(dlg.ThumbBitmap().isNull());
    EXPECT_EQ(dlg.Title(), MessageTable[msgUserLibCreateLib]);
    dlg.Memo_Description->setFocus();
    // Five keys more than the limit are sent; the surplus is dropped while typing, not cut off on
    // confirming.
    QTest::keyClicks(dlg.Memo_Description, QString(205, QLatin1Char('d')));
    EXPECT_EQ(dlg.Memo_Description->toPlainText().size(), TFrm_AddLibDlg::DescriptionMaxLength);
    QTest::keyClicks(dlg.Edt_Name, QString(51, QLatin1Char('n')));
    EXPECT_EQ(dlg.Edt_Name->text().size(), 50);
}

TEST_F(AddUserLibDialogsTest, AComponentNameOf51CharactersCannotBeTyped)
{
    // With a library of the user's own to choose, the component's name is all that can keep the
    // button off.
    ASSERT_TRUE(Group.CreateLib(QStringLiteral("Tools"), QString()));
    TFrm_AddComToLibDlg dlg(nullptr);
    dlg.SetUserLibGroup(&Group);
    dlg.SetComName(QString());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
    EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
    QTest::keyClicks(dlg.Edt_Name, QString(51, QLatin1Char('x')));
    // Comparing the whole text shows that the 51st key was ignored and the fifty before it were
    // kept.
    EXPECT_EQ(dlg.Edt_Name->text(), QString(50, QLatin1Char('x')));
    EXPECT_TRUE(dlg.Btn_Yes->isEnabled());
    // Blanks are no name.
    TypeInto(dlg.Edt_Name, QStringLiteral("   "));
    EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
}

TEST_F(AddUserLibDialogsTest, WithOnlyOtherPeoplesLibrariesTheDialogAsksForANewLibraryName)
{
    TZorvUserLibAsset *theirs = Group.CreateLib(QStringLiteral("Theirs"), QString());
    ASSERT_TRUE(theirs);
    // Info() gives access to the stored record, so this assignment alone turns the library into
    // someone else's.
    theirs->Info().OwnerEmail = QStringLiteral("someone.else@example.test");
    // The group still lists the foreign library, so leaving it out is up to the dialog.
    ASSERT_EQ(Group.ShowUserLibList().size(), 1);
    // The remembered library is the foreign one, so the dialog must also turn down a stored ID
    // that does exist but belongs to another user.
    GetAppOption()->UserLibAddComLibGuid = theirs->Info().ID;

    TFrm_AddComToLibDlg dlg(nullptr);
    dlg.SetUserLibGroup(&Group);
    dlg.SetComName(QStringLiteral("Hero"));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
    EXPECT_TRUE(dlg.IsNewLibrary());
    EXPECT_TRUE(dlg.Edt_AddUserLibName->isVisible());
    EXPECT_FALSE(dlg.Combo_UserLibs->isVisible());
    // The suggested name is selected on opening, so the first key typed replaces it.
    EXPECT_EQ(dlg.Edt_Name->selectedText(), QStringLiteral("Hero"));
    // The component has a name but the new library has none yet, and both are needed.
    EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
    // The new name follows the library rule, callout included.
    TypeInto(dlg.Edt_AddUserLibName, QStringLiteral("Mine.v2"));
    EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
    EXPECT_TRUE(dlg.Pop_Prompt->isVisible());
    TypeInto(dlg.Edt_AddUserLibName, QStringLiteral("Mine"));
    EXPECT_FALSE(dlg.Pop_Prompt->isVisible());
    ASSERT_TRUE(dlg.Btn_Yes->isEnabled());
    QTest::mouseClick(dlg.Btn_Yes, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), mrOk);
    // An empty ID is how the dialog says that the library still has to be created.
    EXPECT_EQ(dlg.GetUserLibID(), QString());
    // A new library is remembered as none.
    EXPECT_EQ(GetAppOption()->UserLibAddComLibGuid, QString());
}

TEST_F(AddUserLibDialogsTest, TheLastChosenLibraryIsPreselectedAndAStaleOneFallsBackToTheFirstOwnLibrary)
{
    TZorvUserLibAsset *theirs = Group.CreateLib(QStringLiteral("Aaa theirs"), QString());
    TZorvUserLibAsset *tools = Group.CreateLib(QStringLiteral("Tools"), QString());
    TZorvUserLibAsset *kit = Group.CreateLib(QStringLiteral("Kit"), QString());
    ASSERT_TRUE(theirs && tools && kit);
    theirs->Info().OwnerEmail = QStringLiteral("someone.else@example.test");
    // The expected names are taken from the group's own display order, so the test does not rest
    // on how that order is made.
    const QList<TZorvUserLibAsset *> shown = Group.ShowUserLibList();
    QStringList own;
    for (TZorvUserLibAsset *l : shown)
        if (l != theirs)
            own << l->Info().Name;

    struct Case
    {
        const char *Name;
        QString Stored;
        QString Expected;
    };
    const Case cases[] = {
        {"the last one", tools->Info().ID, QStringLiteral("Tools")},
        {"a library that is gone", QStringLiteral("{00000000-0000-0000-0000-000000000000}"), own.first()},
        {"someone else's", theirs->Info().ID, own.first()},
        {"none", QString(), own.first()},
    };
    for (const Case &c : cases) {
        // Confirming in the round before has overwritten the option, so it is set anew here,
        // before the dialog is made.
        GetAppOption()->UserLibAddComLibGuid = c.Stored;
        TFrm_AddComToLibDlg dlg(nullptr);
        dlg.SetUserLibGroup(&Group);
        dlg.SetComName(QStringLiteral("Hero"));
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
        EXPECT_FALSE(dlg.IsNewLibrary()) << c.Name;
        // Three libraries exist and one is foreign, which leaves two. ASSERT guards the loop that
        // reads the items by index.
        ASSERT_EQ(dlg.Combo_UserLibs->count(), 2) << c.Name;
        QStringList offered;
        for (int i = 0; i < dlg.Combo_UserLibs->count(); ++i)
            offered << dlg.ItemInfo(i).Name;
        EXPECT_EQ(offered, own) << c.Name; // the user's own, in display order
        EXPECT_EQ(dlg.Combo_UserLibs->currentText(), c.Expected) << c.Name;
        EXPECT_TRUE(dlg.Btn_Yes->isEnabled()) << c.Name;
        QTest::keyClick(dlg.Edt_Name, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), mrOk) << c.Name;
        // Confirming remembers the chosen library for the next time.
        EXPECT_EQ(GetAppOption()->UserLibAddComLibGuid, dlg.GetUserLibID()) << c.Name;
        // The ID is looked up again in the group, which shows that it belongs to the same library
        // as the text in the combo box.
        EXPECT_EQ(Group.FindLib(dlg.GetUserLibID())->Info().Name, c.Expected) << c.Name;
    }
}

} // namespace
