#pragma once

class TInteractiveManager;

/** Explicit start-up hook of the interactions library: the command players
 *  join the command registry and the run time becomes the program's
 *  interaction manager. Safe to call twice. */
void ZvRegisterInteractions();

/** The program's run time, made on first use and freed when the program ends. */
TInteractiveManager &TheInteractiveManager();
