#pragma once

/** Explicit start-up hook of the components library (see ZvRegisterFoundationUi). Safe to call twice. */
void ZvRegisterComponents();
