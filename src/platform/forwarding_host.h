// The base of every host that stands in front of another (the replay recorder, the runner's frame writer
// and picture taker): each call of the game goes on to the inner host unless the wrapper overrides it, so
// a wrapper names only what it adds and can forget no call.
#pragma once

#include "platform/host.h"

class ForwardingHost : public Host {
public:
    explicit ForwardingHost(Host& inner) : inner_(inner) {}

    // Both this host and the inner one know the display: a wrapper may look at the picture too.
    void attachDisplay(const Display& display) override {
        Host::attachDisplay(display);
        inner_.attachDisplay(display);
    }
    void keyboardRead(KeyQueue& queue, KeyRead kind) override { inner_.keyboardRead(queue, kind); }
    double clockSeconds() override { return inner_.clockSeconds(); }
    void idle(double clockDeadline) override { inner_.idle(clockDeadline); }
    void shutdown() override { inner_.shutdown(); }

protected:
    Host& inner() { return inner_; }

private:
    Host& inner_;
};
