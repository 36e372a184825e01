/*
 * Shows the alerts as modal Qt boxes that block until they are closed. The boxes with Ok, Yes, No
 * and Cancel go through Run, which turns the pressed button into a TAlertResult; Choose builds its
 * own box from the caller's captions and returns an index. Errors in the language strings go to a
 * separate dialog with a read-only memo.
 */
#include "ZvWidgetAlertDisplay.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString DefaultTitle(const QString &title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

// Builds and runs one box. The escape button is what closing the box stands for, so it has to be
// among buttons. The size is used only when width and height are both above 0.
TAlertResult Run(QMessageBox::Icon icon, const QString &text, const QString &title, QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton escape, int width, int height)
{
    // The active window becomes the parent, so the box is modal over it; with none active the box
    // has no parent.
    QMessageBox box(icon, DefaultTitle(title), text, buttons, QApplication::activeWindow());
    box.setEscapeButton(escape);
    // What a box says (an address, a path, an error) can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (width > 0 && height > 0)
        box.setMinimumSize(width, height);
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Ok: return arOk;
    case QMessageBox::Yes: return arYes;
    case QMessageBox::No: return arNo;
    case QMessageBox::Cancel: return arCancel;
    default: break;
    }
    // Closed without a button: what closing means for this box.
    switch (escape) {
    case QMessageBox::No: return arNo;
    case QMessageBox::Cancel: return arCancel;
    default: return arOk;
    }
}

} // namespace

TFrmLanguageStringError::TFrmLanguageStringError(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    // A plain white window: it shows when the language table itself is broken,
    // so it takes no text from it (the button keeps its fixed caption).
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *client = new QVBoxLayout;
    client->setContentsMargins(20, 30, 20, 10);
    client->setSpacing(10);
    FHeading = new QLabel(this);
    FHeading->setWordWrap(false);
    FMemo = new QPlainTextEdit(this);
    FMemo->setReadOnly(true);
    client->addWidget(FHeading);
    auto *memoRow = new QHBoxLayout;
    memoRow->setContentsMargins(2, 0, 2, 0);
    memoRow->addWidget(FMemo);
    // The stretch of 1 gives the memo the height gained when the window grows, while the heading
    // keeps its own.
    client->addLayout(memoRow, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 6, 20, 16);
    bottom->addStretch(1);
    auto *ok = new QPushButton(QString::fromUtf8("\xE7\xA1\xAE\xE5\xAE\x9A"), this);
    ok->setObjectName(QStringLiteral("Btn_Ok"));
    ok->setFixedSize(80, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(ok);
    layout->addLayout(client, 1);
    layout->addLayout(bottom);
    resize(500, 300);
}

void TFrmLanguageStringError::SetTexts(const QString &ACaption, const QString &AHeading, const QString &AErrorText)
{
    setWindowTitle(ACaption);
    FHeading->setText(AHeading);
    QString text = AErrorText;
    // With the carriage returns gone, a text with CR LF line ends splits cleanly at the line feed:
    // two such lines give two entries with no stray character at the end.
    text.remove(QLatin1Char('\r'));
    FMemo->clear();
    for (const QString &line : text.split(QLatin1Char('\n')))
        FMemo->appendPlainText(line);
}

// An empty memo gives a list with one empty string, not an empty list.
QStringList TFrmLanguageStringError::Lines() const
{
    return FMemo->toPlainText().split(QLatin1Char('\n'));
}

TAlertResult TWidgetAlertDisplay::Ok(const QString &AText, const QString &ATitle, int AWidth, int AHeight)
{
    return Run(QMessageBox::Information, AText, ATitle, QMessageBox::Ok, QMessageBox::Ok, AWidth, AHeight);
}

TAlertResult TWidgetAlertDisplay::OkCanel(const QString &AText, const QString &ATitle)
{
    return Run(QMessageBox::Question, AText, ATitle, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, 0, 0);
}

TAlertResult TWidgetAlertDisplay::YesNo(const QString &AText, const QString &ATitle, int AWidth, int AHeight)
{
    return Run(QMessageBox::Question, AText, ATitle, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, AWidth, AHeight);
}

TAlertResult TWidgetAlertDisplay::YesNoCanel(const QString &AText, const QString &ATitle)
{
    return Run(QMessageBox::Question, AText, ATitle, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
               QMessageBox::Cancel, 0, 0);
}

// The result is the position in AButtons: with two captions, a press on the second gives 1. When
// none of them was clicked, the lookup finds nothing and the result is -1.
int TWidgetAlertDisplay::Choose(const QString &AText, const QString &ATitle, const QStringList &AButtons)
{
    QMessageBox box(QMessageBox::Question, DefaultTitle(ATitle), AText, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QList<QAbstractButton *> buttons;
    for (const QString &text : AButtons) {
        QPushButton *b = box.addButton(text, QMessageBox::ActionRole);
        // Push buttons in a dialog are auto-default unless told otherwise, which would let Return
        // press the focused one.
        b->setAutoDefault(false);
        buttons << b;
    }
    // No default: Return presses nothing; Escape closes without a choice.
    box.setDefaultButton(static_cast<QPushButton *>(nullptr));
    box.exec();
    return buttons.indexOf(box.clickedButton());
}

void TWidgetAlertDisplay::ShowLanguageStringError(const QString &ACaption, const QString &AHeading, const QString &AText)
{
    TFrmLanguageStringError dlg(QApplication::activeWindow());
    dlg.SetTexts(ACaption, AHeading, AText);
    dlg.exec();
}
