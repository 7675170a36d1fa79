// The one record of every game variable. Every number is a float, also flags, counters and colours;
// arithmetic is done in double and rounded when stored. Texts are code page 437 bytes.
#pragma once

#include <array>
#include <string>
#include <variant>

// The values of a player's control type and hand layout, floats like the fields that hold them.
inline constexpr float kNeverConfigured = 0;  // throws from the keyboard, but can never set the record
inline constexpr float kHuman = 1;
inline constexpr float kComputer = 2;
inline constexpr float kLayoutV = 1;
inline constexpr float kLayoutO = 2;

struct PlayerSlot {
    std::string name;
    float control = 0;               // kHuman, kComputer, or kNeverConfigured (0)
    float hand = 0;                  // kLayoutV or kLayoutO
    float difficulty = 0;            // 1 to 3 for a computer athlete, 0 never chosen
    std::array<float, 6> results{};  // rounds 1 to 6: results[round - 1]
    float bestRound = 0;             // 0 or the round whose result beats the other five
    float boardBest = 0;             // best as shown on the competition scoreboard
    float finalBest = 0;             // best as ranked by the final ceremony

    float& result(int round) { return results[round - 1]; }
    float result(int round) const { return results[round - 1]; }
};

struct GameState {
    std::array<PlayerSlot, 4> slots{};  // player k uses slots[k - 1]
    PlayerSlot& player(int k) { return slots[k - 1]; }
    const PlayerSlot& player(int k) const { return slots[k - 1]; }

    // Competition settings and progress
    float playerCount = 0;
    float roundSetting = 0;  // rounds plus one
    float currentRound = 0;
    float currentPlayer = 0;
    std::string currentName;
    float currentHand = 0;

    // Throw state (pixels of the 640x480 field, y downwards; one frame is one pass of a loop)
    float athleteX = 0;
    float javelinY = 0;
    float javelinTilt = 0;
    float runSpeed = 0;
    float angle = 0;
    float angleRising = 0;
    float releaseAngle = 0;
    float legSwing = 0;
    float legSwingUp = 0;
    float stepKeyA = 0;
    float stepKeyB = 0;
    float distance = 0;
    float slowFlag = 0;
    float computerTurn = 0;
    float tickPhase = 0;
    float nextTick = 0;
    float aiPaceRoll = 0;
    float aiStopBias = 0;
    float athleteColour = 0;

    // The standing record
    std::string recordHolder;
    float recordDistance = 0;
    float recordCheckA = 0;
    float recordCheckB = 0;

    // Menus
    float cursor = 0;
    std::string key;
    float nameEdited = 0;
    float editedPlayer = 0;

    // Tamper warning
    float warnColour = 0;
    float warnDeadline = 0;

    // Final results ceremony
    float resultsTop = 0;
    float resultsThreshold = 0;
    float resultsRow = 0;
};

// Every field, listed once by its name: what the runner's state file writes, field by field, and what
// its test checks against. A new field of GameState or PlayerSlot belongs here too.
// (The slots themselves are written as a list of four, each by kSlotFields.)
struct StateField {
    const char* name;
    std::variant<float GameState::*, std::string GameState::*> field;
};
inline const StateField kStateFields[] = {
    {"playerCount", &GameState::playerCount},
    {"roundSetting", &GameState::roundSetting},
    {"currentRound", &GameState::currentRound},
    {"currentPlayer", &GameState::currentPlayer},
    {"currentName", &GameState::currentName},
    {"currentHand", &GameState::currentHand},
    {"athleteX", &GameState::athleteX},
    {"javelinY", &GameState::javelinY},
    {"javelinTilt", &GameState::javelinTilt},
    {"runSpeed", &GameState::runSpeed},
    {"angle", &GameState::angle},
    {"angleRising", &GameState::angleRising},
    {"releaseAngle", &GameState::releaseAngle},
    {"legSwing", &GameState::legSwing},
    {"legSwingUp", &GameState::legSwingUp},
    {"stepKeyA", &GameState::stepKeyA},
    {"stepKeyB", &GameState::stepKeyB},
    {"distance", &GameState::distance},
    {"slowFlag", &GameState::slowFlag},
    {"computerTurn", &GameState::computerTurn},
    {"tickPhase", &GameState::tickPhase},
    {"nextTick", &GameState::nextTick},
    {"aiPaceRoll", &GameState::aiPaceRoll},
    {"aiStopBias", &GameState::aiStopBias},
    {"athleteColour", &GameState::athleteColour},
    {"recordHolder", &GameState::recordHolder},
    {"recordDistance", &GameState::recordDistance},
    {"recordCheckA", &GameState::recordCheckA},
    {"recordCheckB", &GameState::recordCheckB},
    {"cursor", &GameState::cursor},
    {"key", &GameState::key},
    {"nameEdited", &GameState::nameEdited},
    {"editedPlayer", &GameState::editedPlayer},
    {"warnColour", &GameState::warnColour},
    {"warnDeadline", &GameState::warnDeadline},
    {"resultsTop", &GameState::resultsTop},
    {"resultsThreshold", &GameState::resultsThreshold},
    {"resultsRow", &GameState::resultsRow},
};

// A player slot's fields, listed the same way.
struct SlotField {
    const char* name;
    std::variant<float PlayerSlot::*, std::string PlayerSlot::*, std::array<float, 6> PlayerSlot::*> field;
};
inline const SlotField kSlotFields[] = {
    {"name", &PlayerSlot::name},           {"control", &PlayerSlot::control},
    {"hand", &PlayerSlot::hand},           {"difficulty", &PlayerSlot::difficulty},
    {"results", &PlayerSlot::results},     {"bestRound", &PlayerSlot::bestRound},
    {"boardBest", &PlayerSlot::boardBest}, {"finalBest", &PlayerSlot::finalBest},
};
