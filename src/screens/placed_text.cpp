// A screen's text items, printed as print statements.
#include "screens/placed_text.h"

void printLineAt(Display& d, int row, int column, int colour, std::string_view cp437Text) {
    d.moveCursor(row, column);
    d.setColour(colour);
    d.printText(cp437Text);
    d.endLine();
}

void printLineAt(Display& d, const PlacedText& item) { printLineAt(d, item.row, item.column, item.colour, item.text); }
