// The page's event log and the storing of each saved record in the browser's persistent storage.
#include "hosts/web/web_events.h"

#include <emscripten.h>

#include "core/step.h"
#include "platform/cp437.h"

namespace {

EM_JS(void, pageStepEntered, (const char* name), { vmPage.logEvent({event : "step", name : UTF8ToString(name)}); });

EM_JS(void, pageThrowFinished,
      (int player, int round, const char* name, double control, double distance, double releaseAngle, double runSpeed,
       int slow, int overrun, int runFrames, int flightFrames),
      {
          vmPage.logEvent({
              event : "throw",
              player : player,
              round : round,
              name : UTF8ToString(name),
              control : control,
              distance : distance,
              releaseAngle : releaseAngle,
              runSpeed : runSpeed,
              slow : slow != 0,
              overrun : overrun != 0,
              runFrames : runFrames,
              flightFrames : flightFrames
          });
      });

// Writes the file system's changes (the new record file) into the browser's storage and waits for it.
EM_ASYNC_JS(void, pageStoreRecord, (const char* holder, double distance),
            { await vmPage.storeRecord(UTF8ToString(holder), distance); });

}  // namespace

void WebEvents::onStep(Step step) { pageStepEntered(stepName(step)); }

void WebEvents::onThrow(const ThrowReport& r) {
    pageThrowFinished(r.player, r.round, toUtf8(r.name).c_str(), r.control, r.distance, r.releaseAngle, r.runSpeed,
                      r.slow, r.overrun, r.runFrames, r.flightFrames);
}

void WebEvents::onRecordSaved(const std::string& holder, float distance) {
    pageStoreRecord(toUtf8(holder).c_str(), distance);
}
