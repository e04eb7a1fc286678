// Registration of every component type the game's scene files name.
#pragma once

// Safe to call more than once.
void registerGameComponents();
