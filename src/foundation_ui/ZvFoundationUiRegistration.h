#pragma once

/** Explicit start-up hook of the foundation_ui library. Static libraries drop objects the
 *  linker sees no use of, so services and resources of this library are
 *  registered here and main() calls it in start-up order. Safe to call twice. */
void ZvRegisterFoundationUi();
