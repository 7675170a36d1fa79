/*
 * Turns the reason a run ended into a fixed lower-case word.
 */
#include "platform/host.h"

const char* endReasonName(EndReason reason) {
    switch (reason) {
        case EndReason::Quit: return "quit";
        case EndReason::Esc: return "esc";
        case EndReason::Window: return "window";
        case EndReason::Script: return "script";
        case EndReason::Time: return "time";
        case EndReason::Error: return "error";
    }
    // Reached only when no case matches, since the switch has no default.
    return "?";
}
