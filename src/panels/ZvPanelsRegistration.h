#pragma once

/** Start-up of the panels: the program's project tree becomes the display the
 *  project manager makes (see ZvProjectTreeFactory). */
void ZvRegisterPanels();
