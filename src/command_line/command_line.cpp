// The programs' command lines read argument by argument, their refusals kept as text.
#include "command_line/command_line.h"

#include <utility>

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

CommandLine::CommandLine(int argc, const char* const* argv)
    : arguments_(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{}) {}

bool CommandLine::next() {
    if (refused() || next_ >= arguments_.size()) return false;
    name_ = arguments_[next_++];
    attached_.reset();
    const std::size_t equals = name_.find('=');
    if (name_.starts_with("--") && equals != std::string::npos) {
        attached_ = name_.substr(equals + 1);
        name_.erase(equals);
    }
    return true;
}

bool CommandLine::isOption() const { return name_.size() > 1 && name_[0] == '-'; }

std::optional<std::string> CommandLine::value() {
    std::string value;
    if (attached_) {
        value = *attached_;
    } else if (next_ < arguments_.size()) {
        value = arguments_[next_++];
    } else {
        refuse(name_ + " needs a value");
        return std::nullopt;
    }
    if (value.empty()) {
        refuse(name_ + " needs a value, not an empty text");
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> CommandLine::optionalValue() {
    const bool nextIsWord = next_ < arguments_.size() && !(arguments_[next_].size() > 1 && arguments_[next_][0] == '-');
    if (attached_ || nextIsWord) return value();
    return std::nullopt;
}

bool CommandLine::flag() {
    if (!attached_) return true;
    refuse(name_ + " takes no value");
    return false;
}

void CommandLine::refuse(const std::string& reason) {
    if (!refused()) refusal_ = reason;
}
