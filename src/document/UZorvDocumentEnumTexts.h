#pragma once

/** Registers the display texts of this library's enumerations (backups, shapes,
 *  interactions) with the enumeration texts of the foundation. */
void RegisterDocumentEnumTexts();
