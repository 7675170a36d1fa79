// The runner's trace: one JSON line for each step entered, each throw, each saved record, and the end.
#pragma once

#include <string>
#include <vector>

#include "core/events.h"
#include "flow/flow.h"

class Trace : public Events {
public:
    void onStep(Step step) override;
    void onThrow(const ThrowReport& report) override;
    void onRecordSaved(const std::string& holder, float distance) override;
    // The last line: why the run ended, with the error number of a run-stopping error.
    void onEnd(const RunOutcome& outcome);

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The name of a run's end as the trace gives it: quit, esc, error, window, script or time.
const char* endReasonName(const RunOutcome& outcome);
