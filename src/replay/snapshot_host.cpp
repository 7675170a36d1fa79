// The replay so far, kept at the main menu after a competition's final results.
#include "replay/snapshot_host.h"

Replay replaySoFar(const Replay& recording, HostCall::Kind nextCall, HostEnd end) {
    Replay soFar = recording;
    HostCall stop;
    stop.kind = nextCall;
    stop.stop = end;
    soFar.calls.append(stop);
    soFar.end = {end, FatalError{0, 0}};
    return soFar;
}

void SnapshotHost::stepEntered(Step step) {
    if (step == Step::FinalResults) afterCeremony_ = true;
}

void SnapshotHost::promptAnnounced(const Prompt& prompt) {
    if (!afterCeremony_ || prompt.kind != PromptKind::Menu || prompt.step != Step::MainMenu) return;
    afterCeremony_ = false;
    due_ = true;
}

void SnapshotHost::keepIfDue(HostCall::Kind nextCall) {
    if (!due_) return;
    due_ = false;
    keep_(replaySoFar(recording_, nextCall));
}

void SnapshotHost::keyboardRead(KeyQueue& queue, KeyRead kind) {
    keepIfDue(keyCallKind(kind));
    ForwardingHost::keyboardRead(queue, kind);
}

double SnapshotHost::clockSeconds() {
    keepIfDue(HostCall::Kind::Clock);
    return ForwardingHost::clockSeconds();
}

void SnapshotHost::idle(double clockDeadline) {
    keepIfDue(HostCall::Kind::Idle);
    ForwardingHost::idle(clockDeadline);
}
