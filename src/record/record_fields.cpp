// Reading the four fields of the record line by the game's forgiving field rules, so that a file edited
// by hand still reads as far as it can.
#include <string>
#include <string_view>

#include "platform/fatal_error.h"
#include "record/record.h"

namespace {

constexpr size_t kNumberFieldMax = 255;

[[noreturn]] void stop(int errorNumber, RecordPlace place) { throw FatalError{errorNumber, place}; }

// Reads the fields of the record line one after the other.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : s_(bytes) {}

    // A text field: a quoted text up to the next double quote (commas and line breaks belong to it), or
    // an unquoted one up to the next comma or carriage return with tabs and line feeds left out.
    std::string text(RecordPlace place) {
        begin(place);
        std::string out;
        if (s_[i_] == '"') {
            ++i_;
            while (i_ < s_.size() && s_[i_] != '"') out += s_[i_++];
            if (i_ < s_.size()) ++i_;  // the closing quote
        } else {
            for (; i_ < s_.size() && s_[i_] != ',' && s_[i_] != '\r'; ++i_) {
                if (s_[i_] != '\t' && s_[i_] != '\n') out += s_[i_];
            }
        }
        finish();
        return out;
    }

    // A number field: up to the next comma, blank or carriage return, tabs and line feeds left out, and
    // never more than 255 characters.
    float number(RecordPlace place) {
        begin(place);
        std::string chars;
        for (; i_ < s_.size() && chars.size() < kNumberFieldMax; ++i_) {
            const char c = s_[i_];
            if (c == ',' || c == ' ' || c == '\r') break;
            if (c != '\t' && c != '\n') chars += c;
        }
        finish();
        return recordNumberValue(chars);
    }

private:
    // Every field starts by skipping blanks; the file ending there is a file that ends too early.
    void begin(RecordPlace place) {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
        if (i_ >= s_.size()) stop(kErrInputPastEnd, place);
    }
    // After a field: blanks, tabs and line feeds, then one comma or one CR with the LF after it.
    void finish() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n')) ++i_;
        if (i_ >= s_.size()) return;
        if (s_[i_] == ',') {
            ++i_;
        } else if (s_[i_] == '\r') {
            ++i_;
            if (i_ < s_.size() && s_[i_] == '\n') ++i_;
        }
    }

    std::string_view s_;
    size_t i_ = 0;
};

// ---------------------------------------------------------------------------------------------

}  // namespace

void readRecordFields(std::string_view bytes, GameState& s) {
    FieldReader fields(bytes);
    s.recordHolder = fields.text(kPlaceHolderField);
    s.recordDistance = fields.number(kPlaceDistanceField);
    s.recordCheckA = fields.number(kPlaceCheckAField);
    s.recordCheckB = fields.number(kPlaceCheckBField);
}
