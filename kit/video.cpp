#include "kit/video.h"

#include "platform/devices.h"

uint8_t VideoAdapterType() { return 3; }
bool IsEgaOrBetter() { return true; }
int CharacterHeight() { return plat::Dev().screen->Lines() > 25 ? 8 : 14; }
void CursorOff() { plat::Dev().screen->SetCursorVisible(false); }
void CursorNormal() { plat::Dev().screen->SetCursorVisible(true); }
void SaveScreen() { plat::Dev().screen->Save25(); }
void RestoreScreen() { plat::Dev().screen->Restore25(); }
void Video43Lines() { plat::Dev().screen->SetLines(43); }
void Video25Lines() { plat::Dev().screen->SetLines(25); }
