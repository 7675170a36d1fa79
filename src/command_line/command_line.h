// A program's command line read one argument at a time, "--name=VALUE" and "--name VALUE" alike, with
// the first thing wrong kept as the reason for refusing it instead of ending the program from inside.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CommandLine {
public:
    // The arguments after the program's name.
    explicit CommandLine(std::vector<std::string> arguments);
    CommandLine(int argc, const char* const* argv);

    // Moves to the next argument; false at the end, and once the command line is refused.
    bool next();
    // The argument, or the "--name" of "--name=VALUE".
    const std::string& name() const { return name_; }
    // Whether the argument is an option ("-h", "--name"), not a word such as a file name or "-".
    bool isOption() const;
    // The option's value, from "=VALUE" or else the next argument; refused (nothing) when there is none
    // or it is empty: an empty folder or file name would quietly stand for another.
    std::optional<std::string> value();
    // The value of an option whose value may be left out: from "=VALUE" (refused when empty), or else the
    // next argument when it is no option; nothing when there is none.
    std::optional<std::string> optionalValue();
    // An option that takes no value; refused when given one ("--flag=x").
    bool flag();

    // Refuses the command line; the first reason given is the one kept.
    void refuse(const std::string& reason);
    bool refused() const { return !refusal_.empty(); }
    const std::string& refusal() const { return refusal_; }

private:
    std::vector<std::string> arguments_;
    std::size_t next_ = 0;
    std::string name_;
    std::optional<std::string> attached_;  // the "=VALUE" part
    std::string refusal_;
};
