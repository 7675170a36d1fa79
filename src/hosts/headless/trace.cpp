// The runner's trace lines, written as the game reports its steps, throws and records.
#include "hosts/headless/trace.h"

#include "json/json.h"

void Trace::onStep(Step step) {
    // The defaults are the warning screen's way out rather than a screen: the trace shows the screens.
    if (step == Step::StartUpDefaults) return;
    lines_.push_back("{\"event\":\"step\",\"name\":" + jsonString(stepName(step)) + "}");
}

void Trace::onThrow(const ThrowReport& r) {
    std::string line = "{\"event\":\"throw\"";
    line += ",\"player\":" + std::to_string(r.player);
    line += ",\"round\":" + std::to_string(r.round);
    line += ",\"name\":" + jsonText(r.name);
    line += ",\"control\":" + jsonFloat(r.control);
    line += ",\"distance\":" + jsonFloat(r.distance);
    line += ",\"releaseAngle\":" + jsonFloat(r.releaseAngle);
    line += ",\"runSpeed\":" + jsonFloat(r.runSpeed);
    line += std::string(",\"slow\":") + jsonBool(r.slow);
    line += std::string(",\"overrun\":") + jsonBool(r.overrun);
    line += ",\"runFrames\":" + std::to_string(r.runFrames);
    line += ",\"flightFrames\":" + std::to_string(r.flightFrames);
    line += "}";
    lines_.push_back(std::move(line));
}

void Trace::onRecordSaved(const std::string& holder, float distance) {
    lines_.push_back("{\"event\":\"record\",\"holder\":" + jsonText(holder) + ",\"distance\":" + jsonFloat(distance) +
                     "}");
}

void Trace::onEnd(const RunOutcome& outcome) {
    std::string line = std::string("{\"event\":\"end\",\"reason\":\"") + endReasonName(outcome) + "\"";
    if (outcome.endedWith(GameEnd::Error)) line += ",\"code\":" + std::to_string(outcome.error.errorNumber);
    lines_.push_back(line + "}");
}

const char* endReasonName(const RunOutcome& outcome) {
    struct Named {
        const char* operator()(GameEnd e) const {
            switch (e) {
                case GameEnd::Quit: return "quit";
                case GameEnd::Esc: return "esc";
                case GameEnd::Error: return "error";
            }
            return "?";
        }
        const char* operator()(HostEnd e) const {
            switch (e) {
                case HostEnd::WindowClosed: return "window";
                case HostEnd::ScriptUsedUp: return "script";
                case HostEnd::TimeLimit: return "time";
            }
            return "?";
        }
    };
    return std::visit(Named{}, outcome.end);
}
