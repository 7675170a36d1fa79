// A small JSON reader for tests that check what the runner writes: objects, arrays, strings (with their
// escapes, \u as UTF-8), numbers, true, false, null. Throws std::runtime_error on anything malformed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string numberText;  // the number as written
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

    // The member of that name; throws when there is none.
    const JsonValue& operator[](std::string_view name) const;
    const JsonValue& operator[](std::size_t index) const { return items.at(index); }
    bool has(std::string_view name) const;
};

// Parses one whole JSON text (surrounding blanks allowed).
JsonValue parseJson(std::string_view text);
