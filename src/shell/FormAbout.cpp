/*
 * Builds three small dialogs on TFrm_Dialog: the about box, the notice for an operating system
 * that is too old, and the follow-us picture. The constructors create and lay out the controls,
 * and InitStringResource fills in the translated texts, so it needs those controls to exist. Links
 * and the help button lead to OpenURL with addresses taken from TURLHelper.
 */
#include "FormAbout.h"

#include <controls/VaskControls.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Turns a break written out as the four characters backslash, r, backslash, n into one real
// newline. A message of A, those four characters and B thus shrinks from six characters to three.
// Real carriage returns and line feeds do not match and stay as they are.
QString FixLineBreaks(QString AText)
{
    return AText.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
}

/** The follow-us picture: a framed square standing in for the code to scan. */
QPixmap FollowUsPicture()
{
    QPixmap pix(258, 258);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
    // With a pen one pixel wide QPainter draws a rectangle one pixel wider and higher than its
    // given size. 257 therefore puts the right and bottom lines on pixel 257, the last of the 258;
    // a size of 258 would push them off the picture.
    p.drawRect(0, 0, 257, 257);
    p.setPen(QColor(0x40, 0x40, 0x40));
    QFont f = p.font();
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pix.rect(), Qt::AlignCenter, QStringLiteral("Zorvane"));
    return pix;
}

} // namespace

// ---- about ---------------------------------------------------------------------------------

TFrm_About::TFrm_About(QWidget *AParent, bool AIsChinese) : TFrm_Dialog(AParent), FIsChinese(AIsChinese)
{
    setObjectName(QStringLiteral("Frm_About"));
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(40, 16, 40, 4);
    lay->setSpacing(8);
    Lab_ZorvaneTitle = new QLabel(QStringLiteral("Zorvane"), ContentArea());
    Lab_ZorvaneTitle->setObjectName(QStringLiteral("Lab_ZorvaneTitle"));
    QFont bold = Lab_ZorvaneTitle->font();
    bold.setBold(true);
    bold.setPixelSize(22);
    Lab_ZorvaneTitle->setFont(bold);
    Lab_Intro = new QLabel(ContentArea());
    Lab_Intro->setObjectName(QStringLiteral("Lab_Intro"));
    Lab_ver = new QLabel(ContentArea());
    Lab_ver->setObjectName(QStringLiteral("Lab_ver"));
    Lab_ver->setStyleSheet(QStringLiteral("color: #8C8C8C;"));
    Lab_homepage = new TVasklabel(ContentArea());
    Lab_homepage->setObjectName(QStringLiteral("Lab_homepage"));
    Lab_homepage->SetIsLink(true);
    Lab_homepage->SetIsUnderLineAlways(true);
    Lab_homepage->setCursor(Qt::PointingHandCursor);
    lab_email = new QLabel(ContentArea());
    lab_email->setObjectName(QStringLiteral("lab_email"));
    Lab_qqGroup = new QLabel(ContentArea());
    Lab_qqGroup->setObjectName(QStringLiteral("Lab_qqGroup"));
    // The cast gives the list's elements one common type, which the braces need for deduction.
    // Plain text keeps Qt from reading a message that happens to contain tags as rich text.
    for (QLabel *l : {Lab_ZorvaneTitle, Lab_Intro, Lab_ver, static_cast<QLabel *>(Lab_homepage), lab_email, Lab_qqGroup}) {
        l->setTextFormat(Qt::PlainText);
        lay->addWidget(l, 0, Qt::AlignLeft);
    }
    lay->addStretch(1);
    connect(Lab_homepage, &TVasklabel::clicked, this, [this] { Lab_homepageClick(); });
    SetFormSize(420, 230);
    // The single OK button is joined by both short keys, Return and Escape.
    DoCreateInitia(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn, StEscape}, false);
}

// Needs the labels from the constructor. The version line is the translated caption, a space and
// AboutVersion, so a new release changes only that constant.
void TFrm_About::InitStringResource()
{
    SetTitle(MessageTable[msgAbout]);
    Lab_Intro->setText(MessageTable[msgZorvaneInfo]);
    Lab_homepage->setText(TURLHelper::WebSiteUrl);
    Lab_ver->setText(MessageTable[msgVersionText] + QLatin1Char(' ') + QString::fromLatin1(AboutVersion));
    lab_email->setText(TURLHelper::SupportEmail);
    // The chat group line under a Chinese interface, and only with the group's number: a
    // made-up number invites nowhere.
    const QString group = FIsChinese ? TURLHelper::ChatGroupNumber() : QString();
    // An empty number covers both cases, another interface language and no group set, and hides
    // the line as well as blanking it.
    Lab_qqGroup->setVisible(!group.isEmpty());
    Lab_qqGroup->setText(group.isEmpty() ? QString() : MessageTable[msgQQGroup] + QLatin1Char(' ') + group);
}

void TFrm_About::Lab_homepageClick()
{
    OpenURL(TURLHelper::WebSiteUrl);
}

// ---- operating system too old --------------------------------------------------------------

TFrm_OSVerPrompt::TFrm_OSVerPrompt(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_OSVerPrompt"));
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(30, 16, 30, 16);
    Lbl_Info = new QLabel(ContentArea());
    Lbl_Info->setObjectName(QStringLiteral("Lbl_Info"));
    Lbl_Info->setTextFormat(Qt::PlainText);
    Lbl_Info->setWordWrap(true);
    Lbl_Info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stretch of 1 gives the text the spare height, so a long wrapped message can grow while
    // the button stays at the bottom.
    lay->addWidget(Lbl_Info, 1);
    Btn_Help = new QPushButton(ContentArea());
    Btn_Help->setObjectName(QStringLiteral("Btn_Help"));
    Btn_Help->setProperty("zvStyle", QStringLiteral("ButtonYellowstyle"));
    Btn_Help->setStyleSheet(QStringLiteral("QPushButton { background: #FACF4E; color: #333333; border: none; "
                                           "border-radius: 3px; padding: 4px 16px; }"));
    lay->addWidget(Btn_Help, 0, Qt::AlignRight);
    connect(Btn_Help, &QPushButton::clicked, this, [this] { Btn_HelpClick(); });
    SetFormSize(460, 200);
    // No standard button is asked for, which leaves the help button as the one built here; Return
    // and Escape are still passed as short keys.
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    InitStringResource();
}

void TFrm_OSVerPrompt::InitStringResource()
{
    SetTitle(MessageTable[msgPrompt]);
    // The label shows plain text, so a written-out break in the message would appear as its four
    // characters without this conversion.
    Lbl_Info->setText(FixLineBreaks(MessageTable[msgOSVersionInvalid]));
    Btn_Help->setText(MessageTable[msgOSVerGetHelp]);
}

void TFrm_OSVerPrompt::Btn_HelpClick()
{
    OpenURL(TURLHelper::SystemHelpUrl);
}

// ---- follow us -----------------------------------------------------------------------------

TFrm_ZorvWechat::TFrm_ZorvWechat(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_ZorvWechat"));
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(20, 20, 20, 4);
    lay->setSpacing(10);
    Image1 = new QLabel(ContentArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(FollowUsPicture());
    // The same 258 by 258 as the picture, so the label neither crops it nor adds a border around
    // it.
    Image1->setFixedSize(258, 258);
    Text1 = new QLabel(ContentArea());
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2 = new QLabel(ContentArea());
    Text2->setObjectName(QStringLiteral("Text2"));
    QFont bold = Text2->font();
    bold.setBold(true);
    Text2->setFont(bold);
    lay->addWidget(Image1, 0, Qt::AlignHCenter);
    for (QLabel *l : {Text1, Text2}) {
        l->setTextFormat(Qt::PlainText);
        lay->addWidget(l, 0, Qt::AlignHCenter);
    }
    lay->addStretch(1);
    SetFormSize(700, 450);
    DoCreateInitia(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn, StEscape}, false);
}

void TFrm_ZorvWechat::InitStringResource()
{
    SetTitle(MessageTable[msgWechatID]);
    // One message serves as the window title and as the caption before the account name, so
    // translating it changes both.
    Text1->setText(MessageTable[msgWechatID] + QStringLiteral(": ") + QStringLiteral("Zorvane"));
    Text2->setText(MessageTable[msgWechatWatchword]);
}
