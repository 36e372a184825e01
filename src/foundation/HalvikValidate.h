#pragma once

#include <QString>

/** Input checks of the account screens and the sharing dialogs. */
bool IsValidEmail(const QString &Text);
/** At least one decimal digit anywhere (accepts a phone number). */
bool ContainsDigit(const QString &Text);
/** At least 6 characters and neither "(" nor ")". */
bool IsValidPassword(const QString &Text);
