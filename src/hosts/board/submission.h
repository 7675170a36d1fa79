// What the board answers to a submission and to a name, apart from how it is served: a submission played and judged, the lists, a
// name's throws, a refusal; each as an HTTP status and its JSON.
#pragma once

#include <optional>
#include <string>

#include "hosts/board/refusal.h"
#include "hosts/board/store.h"
#include "hosts/board/verify.h"

struct JsonAnswer {
    int status = 200;
    std::string json;
};

// A verified replay's answer: 201 with each throw's place when one of its throws is stored, 200 when the
// very same replay was stored before, 422 with its reason when it or every one of its throws is refused.
JsonAnswer answerSubmission(Store& store, const std::string& body, const Verdict& verdict, const std::string& received);
// GET /api/records: the lists, or with a name the name's own throws and its line's place.
JsonAnswer answerRecords(Store& store, int limit, const std::optional<std::string>& name);
JsonAnswer refusalAnswer(int status, RefusalCode code, const std::string& detail);
// The replays stored before throws had fingerprints, played again and judged by today's rules (store.h's
// judgeAgain), the earliest first: the number judged.
int judgeStoredReplaysAgain(Store& store, const VerifyLimits& limits);
// A name as a query's value carries it (percent-encoded, "+" for a blank): the UTF-8 text, or nothing
// when it is no such text or longer than any name the board asks about (a few hundred bytes).
std::optional<std::string> nameOfQuery(std::string_view encoded);
