#pragma once

/** Start-up of the panels: the program's project tree becomes the display the
 *  project manager makes (see ZvProjectTreeFactory), and the icon manager's
 *  panel is the icons tab of TFrame_IconPanel; the image import dialog is
 *  TFrm_ImportImage. */
void ZvRegisterPanels();
