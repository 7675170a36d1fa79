// The title's notices: shown for two seconds over the usual title, a newer one replacing an older one,
// and the title put back once when the time runs out.
#include <gtest/gtest.h>

#include "hosts/sdl/title_notice.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

TEST(TitleNotice, ShownForTwoSecondsThenTheUsualTitle) {
    TitleNotice notice;
    EXPECT_EQ(notice.title("Vartemaani - 99", 0), "Vartemaani - 99");
    EXPECT_FALSE(notice.ranOut(5 * kSecond)) << "no notice, nothing to put back";
    notice.show("Kuva tallennettu: vartemaani-0001.png", 10 * kSecond);
    const struct {
        int64_t at;
        const char* title;
    } moments[] = {
        {10 * kSecond, "Kuva tallennettu: vartemaani-0001.png"},
        {12 * kSecond - 1, "Kuva tallennettu: vartemaani-0001.png"},
        {12 * kSecond, "Vartemaani - 99 (tauko)"},
    };
    for (const auto& m : moments) EXPECT_EQ(notice.title("Vartemaani - 99 (tauko)", m.at), m.title) << m.at;
    EXPECT_FALSE(notice.ranOut(12 * kSecond - 1));
    EXPECT_TRUE(notice.ranOut(12 * kSecond));
    EXPECT_FALSE(notice.ranOut(13 * kSecond)) << "the title is put back once";
}

TEST(TitleNotice, ANewerNoticeReplacesTheOlderAndLastsItsOwnTwoSeconds) {
    TitleNotice notice;
    notice.show(scalingNotice(Scaling::Sharp), 0);
    notice.show(scalingNotice(Scaling::WholeBlocks), kSecond);
    EXPECT_EQ(notice.title("V", 2 * kSecond + 1), "Skaalaus: vain kokonaiset lohkot");
    EXPECT_FALSE(notice.ranOut(2 * kSecond + 1)) << "the first notice's end does not cut the second short";
    EXPECT_TRUE(notice.ranOut(3 * kSecond));
}

TEST(TitleNotice, WordsNameThePictureAndEachScaling) {
    EXPECT_EQ(pictureSavedNotice("/home/a/.local/share/vartemaani/vartemaani-0007.png", true),
              "Kuva tallennettu: vartemaani-0007.png");
    EXPECT_EQ(pictureSavedNotice("vartemaani-0007.png", false), "Kuvaa ei voitu tallentaa: vartemaani-0007.png");
    EXPECT_NE(scalingNotice(Scaling::Sharp), scalingNotice(Scaling::Nearest));
    EXPECT_NE(scalingNotice(Scaling::WholeBlocks), scalingNotice(Scaling::Nearest));
}

}  // namespace
