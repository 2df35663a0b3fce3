// The twelve menu commands of the application object.

#include "app/app.h"

bool App::AppleApropos_Action() { return true; }
bool App::AideAide_Action() { return true; }
bool App::AppleVMaJ_Action() { return true; }
bool App::FichierOuvrFich_Action() { return true; }
bool App::FichierSauvFich_Action() { return true; }
bool App::ApplePrefs_Action() { return true; }
bool App::AppleDon_Action() { return true; }
bool App::FichierOuvrListRR_Action() { return true; }
bool App::FichierSauvListRR_Action() { return true; }
bool App::FichierOuvr2ListRR_Action() { return true; }
bool App::FichierTriListRR_Action() { return true; }
bool App::FichierVrifListRR_Action() { return true; }
