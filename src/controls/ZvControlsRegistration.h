#pragma once

/** Explicit start-up hook of the controls library (see ZvRegisterFoundationUi). Safe to call twice. */
void ZvRegisterControls();
