#include "themes/polices.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The machine's fonts as the page compares them: every name once, in order, ASCII lowercase;
// the DejaVu fonts the setup installs are among them.
TEST(Polices, familles_installees_uniques_triees_en_minuscules) {
  auto familles = familles_polices_installees();
  ASSERT_FALSE(familles.empty());
  EXPECT_TRUE(std::is_sorted(familles.begin(), familles.end()));
  EXPECT_EQ(std::adjacent_find(familles.begin(), familles.end()), familles.end());
  EXPECT_TRUE(std::none_of(familles.begin(), familles.end(), [](const std::string& f) {
    return std::any_of(f.begin(), f.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  }));
  EXPECT_TRUE(std::binary_search(familles.begin(), familles.end(), "dejavu sans"));
  EXPECT_FALSE(std::binary_search(familles.begin(), familles.end(), "segoe ui"));
}

TEST(Polices, pile_reduite_aux_familles_installees) {
  const std::string systeme = R"(-apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif)";
  struct Cas {
    std::string pile;
    std::vector<std::string> familles;
    std::string attendue;
  };
  for (const auto& c : std::vector<Cas>{
           {systeme, {"dejavu sans", "noto sans"}, R"("Noto Sans", "DejaVu Sans", sans-serif)"},
           {"Verdana, 'DejaVu Sans', sans-serif", {"dejavu sans", "verdana"}, "Verdana, 'DejaVu Sans', sans-serif"},
           {"Verdana, Roboto, monospace", {"roboto"}, "Roboto, monospace"},
           {systeme, {}, systeme},
           {"Georgia, Palatino", {"dejavu sans"}, "Georgia, Palatino"},
       })
    EXPECT_EQ(pile_installee(c.pile, c.familles), c.attendue) << c.pile;
}

// A font's name is outside text: it reaches the script as a JSON string, never as code.
TEST(Polices, script_de_demarrage_echappe_les_noms) {
  EXPECT_EQ(script_polices_demarrage({}), "");
  auto s = script_polices_demarrage({"dejavu sans", "x\");alert(1);//"});
  EXPECT_EQ(s.rfind(R"(window.__FAMILLES_POLICES__=["dejavu sans","x\");alert(1);//"];)", 0), 0u) << s;
  EXPECT_NE(s.find(R"(setProperty("--font-principale","\"DejaVu Sans\", sans-serif");)"), std::string::npos) << s;
}

}  // namespace
