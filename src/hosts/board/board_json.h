// The board's answers as JSON: its lists, a name's throws, a submission's outcome, a refusal. Names are
// JSON strings only, never markup: the page shows them as text. Every refusal carries its stable code
// beside the English line and the player's words in Finnish ("fi") and English ("en").
#pragma once

#include <string>
#include <vector>

#include "hosts/board/refusal.h"
#include "hosts/board/store.h"

// A distance in hundredths as a JSON number with two decimals: 7654 -> 76.54.
std::string jsonDistance(int distanceCm);
// {"records": [each name's best throw], "throws": [the longest throws]}, each throw with its name,
// distance, date, replay, round and slow.
std::string boardJson(const std::vector<BoardThrow>& records, const std::vector<BoardThrow>& throws);
// {"name": the name asked for, "rank": its line's place among the records or null, "throws": [its throws]}.
std::string namedJson(const std::string& name, int nameRank, const std::vector<BoardThrow>& throws);
// {"id": ..., "stored": whether the replay is new, "throws": [each human throw found: name, distance,
// round, slow, "stored" and its "rank" among the throws, "best" and "bestRank" of its name, or its
// refusal's "code", "refused", "fi" and "en"]}; with the first refusal's fields beside when nothing of it
// was stored.
std::string submissionJson(const std::string& id, const Submission& submission);
// A refusal's JSON is refusal.h's refusalJson.
