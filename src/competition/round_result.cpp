// The end of every throw: the distance shown and filed for the round, every player's best round chosen
// again, the record taken over by a human who beat it at the full pace, and the wait for SPACE.
#include "competition/round_result.h"

#include "record/record.h"

Step finishThrow(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;
    d.moveCursor(22, 1);
    d.setColour(15);
    d.printText(g.say(Word::Metres));
    d.printNumber(s.distance);
    d.endLine();

    const int player = static_cast<int>(s.currentPlayer);
    const int round = static_cast<int>(s.currentRound);
    s.player(player).result(round) = s.distance;
    selectBestRounds(s);
    updateRecord(g);

    const PlayerSlot& p = s.player(player);
    g.events.onThrow(ThrowReport{player, round, s.currentName, p.control, s.distance, s.releaseAngle, s.runSpeed,
                                 s.slowFlag != 0, g.throwCounts.overrun, g.throwCounts.runFrames,
                                 g.throwCounts.flightFrames});

    // Keys typed during the throw are read here and dropped, ESC too; SPACE starts the next turn.
    announce(g, goOnPrompt(g, Step::ThrowResult, {keys::kSpace}, player));
    do {
        s.key = g.keyboard.pollKey();
    } while (s.key != keys::kSpace);
    return Step::CompetitionScreen;
}

void selectBestRounds(GameState& s) {
    // All six rounds of all four slots take part, the rounds not thrown (0) too: a round is marked only
    // when it beats every other one, so a tie keeps the earlier mark and all-zero slots keep theirs.
    for (PlayerSlot& p : s.slots) {
        for (int k = 1; k <= 6; ++k) {
            bool best = true;
            for (int other = 1; other <= 6; ++other)
                if (other != k && !(p.result(k) > p.result(other))) best = false;
            if (best) p.bestRound = k;
        }
    }
}

void updateRecord(Game& g) {
    GameState& s = g.state;
    const PlayerSlot& p = s.player(static_cast<int>(s.currentPlayer));
    // Only a human on a machine that kept the pace, and only beyond the record.
    if (p.control == kHuman && s.distance > s.recordDistance && s.slowFlag == 0) {
        s.recordDistance = s.distance;
        s.recordHolder = recordHolderName(s.currentName);  // a double quote cannot stand in the file
        saveRecord(g);                                     // at once, so the record survives an ESC later on
    }
}
