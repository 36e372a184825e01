#pragma once

/** The preview library's process-wide set-up (nothing to register yet beyond its look-ups). */
void ZvRegisterPreview();
