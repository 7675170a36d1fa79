// The list of languages and the words of each in code page 437, converted once.
#include "core/words.h"

#include <array>
#include <cctype>
#include <vector>

#include "platform/cp437.h"

namespace {

struct LanguageEntry {
    Language language;
    const char* code;
    const char* name;
    WordTable (*table)();
};

// The one list a new language joins, with its table's file beside the others.
constexpr LanguageEntry kLanguageList[] = {
    {Language::Finnish, "fi", "suomi", finnishWords},
    {Language::English, "en", "English", englishWords},
};

const LanguageEntry& entry(Language language) {
    for (const LanguageEntry& e : kLanguageList)
        if (e.language == language) return e;
    return kLanguageList[0];
}

using Words = std::array<std::string, kWords>;

Words converted(WordTable table) {
    Words words;
    for (int i = 0; i < table.count; ++i) words[static_cast<int>(table.words[i].word)] = cp437(table.words[i].text);
    return words;
}

}  // namespace

WordTable wordTable(Language language) { return entry(language).table(); }

const char* languageCode(Language language) { return entry(language).code; }
const char* languageName(Language language) { return entry(language).name; }

std::optional<Language> languageOfCode(std::string_view code) {
    std::string lower(code);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const LanguageEntry& e : kLanguageList)
        if (lower == e.code) return e.language;
    return std::nullopt;
}

const std::string& word(Language language, Word w) {
    static const std::vector<Words> all = [] {
        std::vector<Words> v;
        for (const LanguageEntry& e : kLanguageList) v.push_back(converted(e.table()));
        return v;
    }();
    const auto index = static_cast<std::size_t>(&entry(language) - kLanguageList);
    return all[index][static_cast<int>(w)];
}
