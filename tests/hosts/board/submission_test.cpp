// A name asked for in a query: percent-encoded UTF-8 read back, anything else refused.
#include <gtest/gtest.h>

#include "hosts/board/submission.h"

TEST(NameOfQuery, EncodedNamesAreReadAndOthersRefused) {
    const struct {
        std::string encoded;
        std::optional<std::string> name;
    } cases[] = {
        {"Ukko+Heittonen", "Ukko Heittonen"},
        {"%C3%84ij%C3%A4%20%3Cb%3E", "Äijä <b>"},
        {"", ""},
        {"%ZZ", std::nullopt},
        {"abc%4", std::nullopt},
        {"abc%", std::nullopt},
        {"%C3", std::nullopt},     // half a character
        {"%FF%FE", std::nullopt},  // no UTF-8
        {std::string(600, 'x'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(nameOfQuery(c.encoded), c.name);
    }
}
