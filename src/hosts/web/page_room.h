// The page as one device of an online room: the room's game played on the page's own host while this
// device runs it, followed from the room's stream otherwise, through the browser's WebSocket (room.js).
#pragma once

#include "hosts/web/web_host.h"

// True when the page was opened to play a room: "Pelaa verkossa", or a room's link.
bool pageAsksForRoom();
// Plays the room's game on the page, in the language the room names (its creator's); the room's replay is
// kept as the last game once it has ended here. The program's status.
int playRoomInPage(WebHost& host);
