#pragma once

/** Explicit start-up hook of the kinds library: each kind built here becomes
 *  the factory's creator for its type ID. Safe to call twice. */
void ZvRegisterKinds();

/** The display texts of the enumerations the kinds of this library declare (the inspector
 *  lists their values by these, never by the values' names); part of ZvRegisterKinds. */
void RegisterKindEnumTexts();
