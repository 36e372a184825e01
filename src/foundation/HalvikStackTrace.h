#pragma once

#include <QString>

#include <exception>
#include <vector>

/**
 * Stacks as text for error reports: one frame per line, "function + 0xOFFSET
 * (file:line)" as far as the program's debugging information tells, without
 * module names or absolute addresses.
 */
QString StackTraceText(const std::vector<void *> &AAddresses);
/** The stack where the exception was made (an EZvException), else the current one. */
QString StackTraceOf(const std::exception &E);
/** The current stack. */
QString CurrentStackTraceText();
