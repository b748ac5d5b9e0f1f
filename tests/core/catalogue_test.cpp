// The language files: each one complete and consistent with the program's own, the choice of
// language, and the texts said in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/catalogue.h"

namespace norvalume {
namespace {

// The language in use, put back as it was.
class LanguageGuard {
 public:
  LanguageGuard() : before_(LanguageInUse()) {}
  ~LanguageGuard() { UseLanguage(before_); }

 private:
  std::string before_;
};

// A menu caption's access keys: the letters after a single &.
std::vector<char> AccessKeys(std::string_view caption) {
  std::vector<char> keys;
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&')
      keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1]))));
    ++i;
  }
  return keys;
}

TEST(Catalogue, EveryLanguageHasEveryTextWithTheSamePlaceholders) {
  const std::vector<std::string> languages = BuiltInLanguages();
  ASSERT_TRUE(std::ranges::count(languages, "ja") == 1 && std::ranges::count(languages, "en") == 1);
  std::vector<std::string> problems;
  const auto reference = ParseLanguageFile(*LanguageFile(kProgramLanguage), &problems);
  for (const std::string& code : languages) {
    const auto texts = ParseLanguageFile(*LanguageFile(code), &problems);
    EXPECT_TRUE(problems.empty()) << code << ": " << problems.front();
    problems.clear();
    for (const std::string_view key : kTextKeys) {
      const auto text = texts.find(std::string(key));
      if (text == texts.end()) {
        ADD_FAILURE() << code << " lacks " << key;
        continue;
      }
      std::vector<std::string> ours = Placeholders(text->second);
      std::vector<std::string> theirs = Placeholders(reference.at(std::string(key)));
      std::ranges::sort(ours);
      std::ranges::sort(theirs);
      EXPECT_EQ(ours, theirs) << code << " " << key << ": " << text->second;
    }
    for (const auto& [key, text] : texts)
      EXPECT_EQ(std::ranges::count(kTextKeys, key), 1) << code << " has a text of no use: " << key;
    // One access key per item, none twice in the menu.
    std::set<char> keys;
    for (const char* item : {"menu.always_on_top", "menu.minimise", "menu.snooze",
                             "menu.snooze_gpu", "menu.resume", "menu.about", "menu.exit"}) {
      const std::vector<char> own = AccessKeys(texts.at(item));
      ASSERT_EQ(own.size(), 1u) << code << " " << item;
      EXPECT_TRUE(keys.insert(own.front()).second) << code << " " << item << " repeats its key";
    }
  }
}

TEST(Catalogue, FileRules) {
  std::vector<std::string> problems;
  const auto texts = ParseLanguageFile(
      "# a comment\n"
      "a = one \\\\ two\\n\n"
      "b=  kept  \r\n"
      "long = first\\n\n"
      "  | second\n"
      "  |  indented\n"
      "\n"
      "| carries on nothing\n"
      "no equals sign\n"
      "a = again\n"
      "c = bad \\escape\n",
      &problems);
  EXPECT_EQ(texts.at("a"), "again");
  EXPECT_EQ(texts.at("b"), " kept");  // one blank after = is the separator's
  EXPECT_EQ(texts.at("long"), "first\nsecond indented");
  EXPECT_EQ(texts.at("c"), "bad \\escape");
  EXPECT_EQ(problems.size(), 4u);  // the stray "|", the line without =, a twice, the escape
  EXPECT_EQ(ParseLanguageFile("a = one \\\\ two\\n", nullptr).at("a"), "one \\ two\n");
}

TEST(Catalogue, ChoosesTheLanguage) {
  const struct {
    const char* setting;
    const char* desktop;
    const char* chosen;
  } cases[] = {
      {"", "", "ja"},
      {"", "C", "ja"},
      {"", "POSIX", "ja"},
      {"", "C.UTF-8", "ja"},
      {"", "ja_JP.UTF-8", "ja"},
      {"", "ja-JP", "ja"},
      {"", "en_US.UTF-8", "en"},
      {"", "en-GB", "en"},
      {"", "de_DE@euro", "en"},
      {"", "pt_BR", "en"},
      {"system", "ja_JP.UTF-8", "ja"},
      {"System", "en_US", "en"},
      {"en", "ja_JP.UTF-8", "en"},
      {" JA ", "en_US.UTF-8", "ja"},
      {"ja", "", "ja"},
      {"fr", "ja_JP.UTF-8", "ja"},  // a language without a file: the desktop's
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseLanguage(c.setting, c.desktop), c.chosen) << c.setting << " / " << c.desktop;
}

TEST(Catalogue, SaysTextsInTheLanguageInUse) {
  const LanguageGuard guard;
  ASSERT_TRUE(UseLanguage("ja"));
  EXPECT_EQ(Say(Text::kMenuExit), "終了(&X)");
  EXPECT_EQ(Say(Text::kStatusTip, {{"finish", "12/30 19:27"}, {"percent", "63.187%"}}),
            "[FinTime:12/30 19:27][Now:63.187%]");
  EXPECT_EQ(Say(Text::kSettingsMissing),
            "うぐぅ…探してるのに iniファイルが見つからないの…\nどこかに落ちてない？");
  ASSERT_TRUE(UseLanguage("en"));
  EXPECT_EQ(LanguageInUse(), "en");
  EXPECT_EQ(Say(Text::kMenuAlwaysOnTop), "&Always on top");
  EXPECT_EQ(Say(Text::kStatusTip, {{"percent", "63.187%"}, {"finish", "12/30 19:27"}}),
            "[ETA:12/30 19:27][Now:63.187%]");
  // A value is put in as it is, never read for placeholders; one not given stays as written.
  EXPECT_EQ(Say(Text::kStatusFinishLine, {{"finish", "{percent}"}, {"percent", "x"}}),
            "ETA: {percent}");
  EXPECT_EQ(Say(Text::kStatusFinishLine), "ETA: {finish}");
  EXPECT_FALSE(UseLanguage("xx"));
  EXPECT_EQ(LanguageInUse(), "en");
}

}  // namespace
}  // namespace norvalume
