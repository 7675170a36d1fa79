// The tables of the game's words: complete in every language, every text in the game's character set.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/words.h"
#include "platform/cp437.h"

namespace {

TEST(Words, EveryLanguageNamesEveryWordOnceInCodePage437) {
    for (Language language : kLanguages) {
        SCOPED_TRACE(languageCode(language));
        const WordTable table = wordTable(language);
        std::set<int> named;
        for (int i = 0; i < table.count; ++i) {
            const WordText& w = table.words[i];
            EXPECT_TRUE(named.insert(static_cast<int>(w.word)).second)
                << "word " << static_cast<int>(w.word) << " twice";
            ASSERT_NE(w.text, nullptr);
            EXPECT_FALSE(std::string(w.text).empty()) << "word " << static_cast<int>(w.word);
            // Nothing is lost on the way to the screen: the code page has every character.
            EXPECT_EQ(toUtf8(cp437(w.text)), w.text) << "word " << static_cast<int>(w.word);
            EXPECT_EQ(word(language, w.word), cp437(w.text));
        }
        EXPECT_EQ(static_cast<int>(named.size()), kWords);
    }
}

TEST(Words, TheAnswerKeysAreOneLowerCaseLetterAndDifferPerQuestion) {
    for (Language language : kLanguages) {
        SCOPED_TRACE(languageCode(language));
        for (Word w : {Word::ComputerKey, Word::HumanKey, Word::HandVKey, Word::HandOKey}) {
            const std::string& k = word(language, w);
            ASSERT_EQ(k.size(), 1u);
            EXPECT_TRUE(k[0] >= 'a' && k[0] <= 'z') << k;
        }
        EXPECT_NE(word(language, Word::ComputerKey), word(language, Word::HumanKey));
        EXPECT_NE(word(language, Word::HandVKey), word(language, Word::HandOKey));
    }
}

TEST(Words, LanguagesAreFoundByTheirCodes) {
    struct Case {
        const char* code;
        std::optional<Language> language;
    };
    const Case cases[] = {{"fi", Language::Finnish}, {"en", Language::English}, {"EN", Language::English},
                          {"Fi", Language::Finnish}, {"sv", std::nullopt},      {"", std::nullopt},
                          {"english", std::nullopt}, {"en ", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(languageOfCode(c.code), c.language) << '"' << c.code << '"';
    for (Language language : kLanguages) EXPECT_EQ(languageOfCode(languageCode(language)), language);
    EXPECT_STREQ(languageName(Language::Finnish), "suomi");
}

}  // namespace
