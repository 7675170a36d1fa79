// A screen's text items: each printed as one print statement at its place, in its colour.
#pragma once

#include <string>
#include <string_view>

#include "platform/display.h"

// One text item as one print statement: cursor to (row, column), the colour, the text, a line end.
void printLineAt(Display& d, int row, int column, int colour, std::string_view cp437Text);

// One of a screen's fixed text items, with its place and colour.
struct PlacedText {
    int row, column, colour;
    std::string text;  // code page 437
};
void printLineAt(Display& d, const PlacedText& item);
