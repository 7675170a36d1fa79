// The title panel behind every menu screen: logo, frames, credits and the standing record.
#pragma once

#include <string>
#include <string_view>

#include "core/game.h"
#include "screens/placed_text.h"

// Switches to 640x200, draws the whole panel and returns with the colour set to 3.
void drawTitlePanel(Game& g);
// The panel, then the screen's header at row 7, column 13 in the cyan the panel leaves.
void drawTitlePanelWithHeader(Game& g, std::string_view cp437Header);
// The brown frame around the callers' header and contents, for a caller whose texts run over its edge.
void drawContentsFrame(Display& d);
// The column where the texts inside the brown frame begin: menu items, player names, instructions.
inline constexpr int kContentsColumn = 7;

// "ME:  ", the holder, the distance as a number and "m." at row 21, column 37 in colour 15.
void printRecordLine(Game& g);

// The game's two web addresses and its maker's e-mail address, shown on the warning screen and the
// panel (all plain ASCII, so the same bytes in code page 437). The second address starts with a blank.
inline const std::string kFirstWebAddress = "www.harmoviha.invalid/";  // 22 characters
inline const std::string kSecondWebAddress = " harmoviha.example/vm";  // 21 characters with the blank
inline const std::string kMakerAddress = "mrl@harmoviha.invalid";      // 21 characters
