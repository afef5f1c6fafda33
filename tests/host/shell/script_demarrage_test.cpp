/*
 * Checks the small scripts built for the page at startup from a mode, a timer scale and a language
 * code. An accepted value is written into the script text, and a refused one contributes nothing,
 * so the result may be empty.
 */
#include "shell/script_demarrage.hpp"

#include <gtest/gtest.h>

TEST(ScriptDemarrage, marque_le_mode_connu_et_rien_d_autre) {
  EXPECT_EQ(script_demarrage("clair", nullptr), R"(document.documentElement.setAttribute("data-mode-demarrage","clair");)");
  EXPECT_EQ(script_demarrage("sombre", nullptr),
            R"(document.documentElement.setAttribute("data-mode-demarrage","sombre");)");
  // Modes match exactly, case included, so text that would close the string literal never reaches
  // the script.
  for (const char* inconnu : {"", "Clair", "clair\");alert(1);//", "bleu"}) EXPECT_EQ(script_demarrage(inconnu, nullptr), "");
}

TEST(ScriptDemarrage, echelle_des_minuteries_seulement_nombre_positif) {
  EXPECT_EQ(script_demarrage("", "0.001"), "window.__ECHELLE_MINUTERIES__=0.001;");
  EXPECT_EQ(script_demarrage("verre", "2"),
            R"(document.documentElement.setAttribute("data-mode-demarrage","verre");window.__ECHELLE_MINUTERIES__=2;)");
  // "1e999" overflows a double, and "0.01;alert(1)" starts with a number but has trailing text;
  // both are refused.
  for (const char* refuse : {"", "0", "-1", "nan", "inf", "1e999", "0.01;alert(1)", "abc"})
    EXPECT_EQ(script_demarrage("", refuse), "") << refuse;
}

TEST(ScriptDemarrage, langue_seulement_code_de_lettres) {
  EXPECT_EQ(script_langue_demarrage("en"), R"(document.documentElement.setAttribute("data-langue-demarrage","en");)");
  EXPECT_EQ(script_langue_demarrage("ar-EG"), R"(document.documentElement.setAttribute("data-langue-demarrage","ar-EG");)");
  for (const char* refuse : {"", "e", "en\");alert(1);//", "fr fr", "fr\\", "abcdefghi", "é"})
    EXPECT_EQ(script_langue_demarrage(refuse), "") << refuse;
}
