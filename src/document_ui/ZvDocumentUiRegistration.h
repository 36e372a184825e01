#pragma once

/** Explicit start-up hook of the document_ui library (see ZvRegisterFoundationUi). Safe to call twice. */
void ZvRegisterDocumentUi();
