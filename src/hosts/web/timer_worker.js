// The page's timer for a game that never pauses (an online room's) while its tab is hidden: the browser
// may hold a hidden tab's own timers back for a second or more, a worker's keep their time. Each message
// {id, milliseconds} is answered with its id once that time has passed.
"use strict";

self.onmessage = (event) => {
  const { id, milliseconds } = event.data;
  setTimeout(() => self.postMessage(id), milliseconds);
};
