#pragma once

class TLocalWebServerPresenter;

/** The phone preview command ("Act_Run") of the program: one panel at a time. */
void RegisterMobilePreviewCommands();
void UnregisterMobilePreviewCommands();
/** The panel while it shows, else null. */
TLocalWebServerPresenter *MobilePreviewPresenter();
/** Closes the panel and stops its server. */
void StopMobilePreviewPanel();
/** Tells the panel that the project changed since its copy. */
void RefreshMobilePreviewPanel();
