#pragma once

// The small controls the account screens share.

#include <QLineEdit>
#include <QPushButton>

namespace zvaccount {

inline QLineEdit *PasswordEdit(QWidget *AParent)
{
    auto *edit = new QLineEdit(AParent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

/** A flat button that reads as a link. */
inline QPushButton *LinkButton(QWidget *AParent)
{
    auto *button = new QPushButton(AParent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #1E88E5; border: none; text-align: left; }"));
    return button;
}

} // namespace zvaccount
