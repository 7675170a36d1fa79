// The board's answers as JSON: its lists, a stored submission, a refusal. Names are JSON strings only,
// never markup: the page shows them as text.
#pragma once

#include <string>
#include <vector>

#include "hosts/board/store.h"
#include "hosts/board/verify.h"

// A distance in hundredths as a JSON number with two decimals: 7654 -> 76.54.
std::string jsonDistance(int distanceCm);
// {"records": [each name's best throw], "throws": [the longest throws]}, each throw with its name,
// distance, date, replay and slow.
std::string boardJson(const std::vector<BoardThrow>& records, const std::vector<BoardThrow>& throws);
// {"id": ..., "stored": whether it is new, "throws": [the human throws found]}.
std::string storedJson(const std::string& id, bool fresh, const std::vector<VerifiedThrow>& throws);
// {"refused": reason}.
std::string refusalJson(const std::string& reason);
