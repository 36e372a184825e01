// Every prompt of the window and every command parameter that takes a text, with a paste past
// the field's limit: a one-line field refuses the paste whole, a memo keeps what fits, and either
// says so at the field; a paste that fits is taken. The master's name keeps its limit from the
// naming dialog to the master stored.
#include "ClipboardGuard.h"
#include "EntryTestSupport.h"
#include "InteractionDriving.h"
#include "SystemInput.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/UAlert.h>
#include <controls/UEntryLimits.h>
#include <document/UZorvDocument.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvTextInputer.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <interactions/FrameCmdParams.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>
#include <controls/VaskTabButtons.h>
#include <panels/UMasterDisplay.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvProjectTree.h>
#include <panels/UZorvPropertyControl.h>
#include <shell/FormCreateNewPageWithLink.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace zvtest;

namespace {

/** What a field did with one paste. */
struct TPaste
{
    int Before = 0, After = 0;
    QString Note;
};

int LengthOf(QWidget *AField)
{
    if (auto *l = qobject_cast<QLineEdit *>(AField))
        return int(l->text().size());
    if (auto *m = qobject_cast<QPlainTextEdit *>(AField))
        return int(m->toPlainText().size());
    return -1;
}

/** Everything in the field selected, then ATimes characters pasted over it with the keys. */
TPaste PasteOver(QWidget *AField, int ALength)
{
    TFieldNote::Hide();
    QApplication::clipboard()->setText(QString(ALength, QLatin1Char('p')));
    QApplication::setActiveWindow(AField->window());
    AField->setFocus(Qt::OtherFocusReason);
    TPaste r;
    r.Before = LengthOf(AField);
    QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(AField, Qt::Key_V, Qt::ControlModifier);
    r.After = LengthOf(AField);
    r.Note = NoteAt(AField);
    return r;
}

class PromptLimitsSweepTest : public InteractionDriving
{
protected:
    TEnglishMessageTexts English;
    TClipboardGuard Clipboard;
    TControlsAlertDisplay RealBoxes;
    QStringList Problems;
    int Swept = 0;

    void TearDown() override
    {
        TFieldNote::Hide();
        InteractionDriving::TearDown();
    }

    /** The paste past the limit and the paste that fits, into a field whose limit is ALimit. */
    void Sweep(const QString &AName, QWidget *AField, int ALimit)
    {
        if (!AField || !AField->isVisible()) {
            Problems << AName + QStringLiteral(": no field shown");
            return;
        }
        ++Swept;
        if (TextLengthLimit(AField) != ALimit)
            Problems << AName + QStringLiteral(": the limit is %1, not %2").arg(TextLengthLimit(AField)).arg(ALimit);
        const bool line = qobject_cast<QLineEdit *>(AField) != nullptr;
        const TPaste over = PasteOver(AField, ALimit + 10);
        // One line refuses the paste whole; a memo keeps what fits.
        const int kept = line ? over.Before : ALimit;
        if (over.After != kept)
            Problems << AName + QStringLiteral(": a paste past the limit left %1 characters, not %2").arg(over.After).arg(kept);
        if (over.Note != FormatMsg(msgTextEntryTooLong, {ALimit}))
            Problems << AName + QStringLiteral(": the field said \"%1\"").arg(over.Note);
        const TPaste fits = PasteOver(AField, ALimit);
        if (fits.After != ALimit || !fits.Note.isEmpty())
            Problems << AName + QStringLiteral(": a paste that fits left %1 characters and said \"%2\"").arg(fits.After).arg(fits.Note);
    }

    /** The prompt the window opens, swept, then ended with OK (AOk) or Cancel. */
    void SweepPrompt(const QString &AName, const std::function<void()> &AOpen, int ALimit, bool AOk = false)
    {
        TModalAnswer<TFrm_Input> answer([&](TFrm_Input &ABox) {
            Sweep(AName, ABox.IsMultiLine() ? static_cast<QWidget *>(ABox.Memo) : ABox.Edit, ALimit);
            if (AOk)
                SystemClick(ABox.ButtonOK(), ABox.ButtonOK()->rect().center());
            else
                ABox.reject();
        });
        AOpen();
        if (!WaitFor([&] { return answer.Shown > 0 && !QApplication::activeModalWidget(); }))
            Problems << AName + QStringLiteral(": the prompt did not come or did not end");
    }

    TPropLayout *Row(const QString &AProp) const
    {
        for (TPropLayout *row : Window->FPropPanelContainer->findChildren<TPropLayout *>())
            if (row->PropObject && row->PropObject->PropName() == AProp && row->isVisible())
                return row;
        return nullptr;
    }
};

} // namespace

TEST_F(PromptLimitsSweepTest, EveryPromptAndTextParameterRefusesOrKeepsWhatFitsAndSaysSo)
{
    OpenSized(QSize(1366, 768), [](TZorvPageWorker &W) {
        ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(40, 40), QStringLiteral("B")), nullptr);
        ASSERT_NE(Make(W, QStringLiteral("Label"), QPointF(40, 140), QStringLiteral("L")), nullptr);
        ASSERT_NE(Make(W, QStringLiteral("TextArea"), QPointF(300, 140), QStringLiteral("M")), nullptr);
        ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(300, 40), QStringLiteral("S")), nullptr);
        ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(560, 40), QStringLiteral("X")), nullptr);
        ASSERT_NE(Make(W, QStringLiteral("TextInput"), QPointF(560, 140), QStringLiteral("I")), nullptr);
    });
    IAlertDisplay *scripted = TAlert::SetDisplay(&RealBoxes);
    const auto back = qScopeGuard([scripted] { TAlert::SetDisplay(scripted); });

    // The remark of a component (its menu command), and the inspector's text and remark rows.
    ClickOnCanvas(Com(QStringLiteral("L")));
    SweepPrompt(QStringLiteral("remark"), [&] { Window->Action(QStringLiteral("Act_Remark"))->trigger(); },
                ComMultilineTextMaxLength);
    ClickOnCanvas(Com(QStringLiteral("M")));
    Window->FPropPanelContainer->SwitchBar()->SetSelectedIndex(0);
    QCoreApplication::processEvents();
    for (const char *prop : {"MultilineText", "RemarkText"}) {
        TPropLayout *row = Row(QString::fromLatin1(prop));
        auto *button = row ? qobject_cast<QPushButton *>(row->Editor()) : nullptr;
        if (!button) {
            Problems << QString::fromLatin1(prop) + QStringLiteral(": no button row");
            continue;
        }
        // Scrolled into sight in the inspector, as the designer's wheel would.
        for (QWidget *p = button->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p)) {
                area->ensureWidgetVisible(button);
                break;
            }
        QCoreApplication::processEvents();
        SweepPrompt(QString::fromLatin1(prop), [&] { SystemClick(button, button->rect().center()); },
                    ComMultilineTextMaxLength);
    }

    // The master's name: the name that fits is the master's.
    ClickOnCanvas(Com(QStringLiteral("X")));
    SweepPrompt(QStringLiteral("master name"), [&] { Window->Action(QStringLiteral("Act_Master"))->trigger(); },
                MasterNameMaxLength, true);
    QStringList masters;
    for (TZorvMasterPage *m : Doc()->MasterModule()->ToArray())
        masters << m->Title();
    EXPECT_EQ(masters, QStringList{QString(MasterNameMaxLength, QLatin1Char('p'))});

    // The prompt that asks for a word to confirm.
    SweepPrompt(QStringLiteral("confirm"), [] { TAlert::InputTextToMatch(QString(), QStringLiteral("Type delete"), QStringLiteral("delete")); },
                TAlert::InputMaxLength);

    // A page made from a link: its title as the project tree takes it.
    ClickOnCanvas(Com(QStringLiteral("S")));
    ShowInteractions();
    TPageLinkPanel *links = Window->FPropPanelContainer->PageLinkPanel();
    ASSERT_TRUE(links && links->isVisible());
    {
        TModalAnswer<TFrm_CreateNewPageWithLink> answer([&](TFrm_CreateNewPageWithLink &ADlg) {
            Sweep(QStringLiteral("new page title"), ADlg.Edt_PageTitle, TZorvProjectTree::MaxTitleLength);
            ADlg.reject();
        });
        QWidget *button = links->PageLinkToolbar()->BtnNewPage();
        SystemClick(button, button->rect().center());
        EXPECT_TRUE(WaitFor([&] { return answer.Shown > 0 && !QApplication::activeModalWidget(); }));
    }

    // The set-text command: one line for a text box, several for a text area.
    for (const auto &[target, limit] : {std::pair{"I", ComTextMaxLength}, std::pair{"M", ComMultilineTextMaxLength}}) {
        ClickOnCanvas(Com(QStringLiteral("S")));
        TFrame_InteractivePanel *panel = ShowInteractions();
        if (!AddCommand(Com(QString::fromLatin1(target)), QStringLiteral("Set Text"))) {
            Problems << QStringLiteral("set text on ") + QLatin1String(target) + QStringLiteral(": not added");
            continue;
        }
        auto *frame = qobject_cast<TFrame_CmdText *>(panel->ParamPanel());
        ASSERT_NE(frame, nullptr);
        QWidget *field = frame->Edit1->isVisible() ? static_cast<QWidget *>(frame->Edit1) : frame->Memo1;
        ASSERT_TRUE(ClickInSight(field));
        Sweep(QStringLiteral("set text on ") + QLatin1String(target), field, limit);
    }

    // The canvas's own text editor, opened by a double click: a text box's one line, a text area's lines.
    for (const auto &[id, limit] : {std::pair{"I", ComTextMaxLength}, std::pair{"M", ComMultilineTextMaxLength}}) {
        TZorvComponent *c = Com(QString::fromLatin1(id));
        ClickOnCanvas(c);
        const QPoint at = Worker()->mapFromScene(c->mapToScene(c->LocalRect().center()));
        SystemDoubleClick(Worker()->viewport(), at);
        QWidget *field = nullptr;
        for (QWidget *w : Window->findChildren<QWidget *>())
            if ((qobject_cast<TEditInputer *>(w) || qobject_cast<TMemoInputer *>(w)) && w->isVisible())
                field = w;
        Sweep(QStringLiteral("canvas text of ") + QLatin1String(id), field, limit);
        QTest::keyClick(field ? field : static_cast<QWidget *>(Worker()), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }

    EXPECT_EQ(Problems.join(u'\n').toStdString(), std::string());
    // The remark, the inspector's two rows, the master's name, the confirmation, the new page's
    // title, the set-text command's two fields and the canvas's two.
    EXPECT_EQ(Swept, 10);
}

// Typing into a text box of the page in the preview: it takes what its text takes in the editor,
// and says so.
TEST_F(PromptLimitsSweepTest, ThePreviewsTypingBoxesTakeWhatTheTextsTake)
{
    OpenSized(QSize(1366, 768), [](TZorvPageWorker &W) {
        // Below the preview's navigation bar.
        ASSERT_NE(Make(W, QStringLiteral("TextInput"), QPointF(40, 200), QStringLiteral("I")), nullptr);
    });
    ASSERT_NE(StartPreview(), nullptr);
    for (const auto &[id, limit] : {std::pair{"I", ComTextMaxLength}}) {
        ClickOnCanvas(Com(QString::fromLatin1(id)));
        QWidget *box = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            for (QWidget *w : Worker()->viewport()->findChildren<QWidget *>())
                if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) && w->isVisible())
                    box = w;
            return box != nullptr;
        })) << id;
        Sweep(QStringLiteral("preview typing in ") + QLatin1String(id), box, limit);
        // Typing ends with a press beside the box.
        Worker()->viewport()->setFocus();
    }
    StopPreview();
    EXPECT_EQ(Problems.join(u'\n').toStdString(), std::string());
}
