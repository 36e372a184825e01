#pragma once

/** Explicit start-up hook of the kinds library: each kind built here becomes
 *  the factory's creator for its type ID. Safe to call twice. */
void ZvRegisterKinds();
