#pragma once

/** Explicit start-up hook of the editor library (see ZvRegisterFoundationUi). Safe to call twice. */
void ZvRegisterEditor();
