#pragma once

/** Explicit start-up hook of the shell library (main() reaches it through StartApplication). */
void ZvRegisterShell();

/** The enumeration texts from now on follow the language; the project pages name
 *  platforms with them. */
void InstallEnumTexts();
