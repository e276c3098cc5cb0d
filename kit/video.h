// The PC video services the kit needs, on the local console model.
#pragma once
#include <cstdint>

// 0 MDA, 1 CGA, 2 EGA or better on a monochrome display, 3 on colour. The
// local console is always a colour screen.
uint8_t VideoAdapterType();
bool IsEgaOrBetter();
int CharacterHeight();
void CursorOff();
void CursorNormal();
// Snapshot of the top 25 lines and the cursor; one save area.
void SaveScreen();
void RestoreScreen();
void Video43Lines();
void Video25Lines();
