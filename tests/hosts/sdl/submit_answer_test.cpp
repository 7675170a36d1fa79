// What vartemaani --submit prints for the board's answers: each throw's place and its name's best, the
// board's reasons in Finnish, and nothing of a hostile answer's control characters.
#include <gtest/gtest.h>

#include "hosts/sdl/submit_answer.h"

TEST(SubmitAnswer, ThePlayerReadsPlacesAndReasonsAsText) {
    const struct {
        const char* what;
        long status;
        std::string body;
        std::vector<std::string> said;
        std::vector<std::string> notSaid;
    } cases[] = {
        {"stored, with places",
         201,
         R"({"id":"x","stored":true,"throws":[{"name":"Äijä","distance":54.83,"round":1,"slow":false,"stored":true,"rank":57,"best":60.12,"bestRank":12}]})",
         {"Tulos lähetetty.", "Äijä 54.83 m: sijasi: 57.", "Nimen paras 60.12 m, ennätyslistan 12."},
         {}},
        {"sent before",
         200,
         R"({"id":"x","stored":false,"throws":[{"name":"A","distance":1.5,"slow":false,"stored":true,"rank":3,"best":1.5,"bestRank":2}]})",
         {"Tulos oli jo listalla.", "sijasi: 3."},
         {}},
        {"a slow throw",
         201,
         R"({"stored":true,"throws":[{"name":"A","distance":80,"slow":true,"stored":true,"rank":null,"best":null,"bestRank":null}]})",
         {"hidas"},
         {"sijasi"}},
        {"a copy",
         422,
         R"({"id":"x","stored":false,"throws":[{"name":"Varas","distance":99,"stored":false,"code":"copy","refused":"the board holds this very throw already","fi":"Heitto on kopio: sen heitti ensin Ukko (2027-01-04).","en":"..."}],"refused":"the board holds this very throw already","code":"copy","fi":"Heitto on kopio: sen heitti ensin Ukko (2027-01-04).","en":"..."})",
         {"Lista ei hyväksynyt tulosta: Heitto on kopio: sen heitti ensin Ukko (2027-01-04).",
          "Varas 99.00 m: Heitto on kopio"},
         {}},
        {"too fast",
         422,
         R"({"refused":"its steps come faster","code":"too-fast","fi":"Askeleet tulevat nopeammin kuin ihminen niitä lyö.","en":"..."})",
         {"Askeleet tulevat nopeammin", "(its steps come faster)"},
         {}},
        {"an answer with no words of its own",
         413,
         R"({"refused":"the replay is larger than any game's"})",
         {"Uusinta on suurempi kuin yksikään peli."},
         {}},
        {"no JSON at all", 502, "<html>\x1b[2J bad gateway</html>", {"(502, 29 tavua)"}, {"\x1b", "html"}},
        {"control characters in the board's words",
         422,
         "{\"fi\":\"Nimi \\u001b[31mUkko\\u0007 \\u009b2J\",\"code\":\"name-control\"}",
         {"\\x1B[31mUkko\\x07 \\x9B2J"},
         {"\x1b", "\x07", "\xc2\x9b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string words = submitAnswerWords(c.status, c.body);
        for (const std::string& s : c.said) EXPECT_NE(words.find(s), std::string::npos) << words;
        for (const std::string& s : c.notSaid) EXPECT_EQ(words.find(s), std::string::npos) << words;
    }
}
