// The base of the hosts that wrap a host: a wrapper that overrides nothing passes every call, its
// arguments and its answer through to the inner host, and the display to both.
#include "platform/forwarding_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"

namespace {

// Writes down every call it gets.
class ListeningHost : public Host {
public:
    std::vector<std::string> calls;
    const Display* display() const { return display_; }
    void attachDisplay(const Display& display) override {
        Host::attachDisplay(display);
        calls.push_back("display");
    }
    void keyboardRead(KeyQueue& queue, KeyRead kind) override {
        queue.push("k");
        calls.push_back(kind == KeyRead::Poll ? "poll" : "line wait");
    }
    double clockSeconds() override {
        calls.push_back("clock");
        return 1234.5;
    }
    void idle(double deadline) override { calls.push_back("idle " + std::to_string(static_cast<int>(deadline))); }
    void shutdown() override { calls.push_back("shutdown"); }
};

class BareWrapper : public ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;
    const Display* display() const { return display_; }
};

}  // namespace

TEST(ForwardingHost, PassesEveryCallOn) {
    ListeningHost inner;
    BareWrapper wrapper(inner);
    Display display;
    KeyQueue queue;
    wrapper.attachDisplay(display);
    wrapper.keyboardRead(queue, KeyRead::Poll);
    wrapper.keyboardRead(queue, KeyRead::LineWait);
    EXPECT_EQ(wrapper.clockSeconds(), 1234.5);
    wrapper.idle(77);
    wrapper.shutdown();
    EXPECT_EQ(inner.calls, (std::vector<std::string>{"display", "poll", "line wait", "clock", "idle 77", "shutdown"}));
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(wrapper.display(), &display);
    EXPECT_EQ(inner.display(), &display);
}
