#include "common/texte.hpp"

#include <gtest/gtest.h>

TEST(Texte, decodage_tolerant_remplace_chaque_sous_partie_maximale) {
  const std::string R = "\xEF\xBF\xBD";
  struct Cas {
    std::string octets, attendu;
  } cas[] = {
      {"abc", "abc"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"a\xFF" "b", "a" + R + "b"},
      {"\xE2\x82", R},                      // truncated three-byte sequence: one replacement
      {"\xE2\x82z", R + "z"},
      {"\xED\xA0\x80", R + R + R},          // a surrogate is three invalid bytes
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", R + R},                  // overlong
      {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
  };
  for (const auto& c : cas) EXPECT_EQ(decoder_utf8_tolerant(c.octets), c.attendu) << c.octets;
  EXPECT_TRUE(est_utf8_valide("\xC3\xA9"));
  EXPECT_FALSE(est_utf8_valide("\xC3"));
}

// A cut that falls inside a sequence takes the whole sequence out; a stray byte counts alone.
TEST(Texte, coupe_en_octets_sur_une_limite_de_caractere) {
  struct Cas {
    std::string texte;
    std::size_t octets;
    std::string attendu;
  } cas[] = {
      {"abcd", 3, "abc"},
      {"abc", 3, "abc"},
      {"", 0, ""},
      {"ab\xC3\xA9", 3, "ab"},                     // two-byte letter cut after its first byte
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
      {"a\xE6\x97\xA5\xE6\x9C\xAC", 2, "a"},        // three bytes, cut after one
      {"a\xE6\x97\xA5\xE6\x9C\xAC", 3, "a"},        // cut after two
      {"a\xE6\x97\xA5\xE6\x9C\xAC", 4, "a\xE6\x97\xA5"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, "\xF0\x9F\x98\x80"},  // four bytes, cut after three
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 4, "\xF0\x9F\x98\x80"},
      {"\xF0\x9F\x98\x80", 0, ""},
      {"ab\x80\x80\x80\x80", 4, "ab\x80\x80"},      // stray continuation bytes
      {"a\xE6\x97z", 2, "a\xE6"},                    // a truncated sequence is stray bytes
  };
  for (const auto& c : cas) EXPECT_EQ(couper_octets(c.texte, c.octets), c.attendu) << c.texte << " " << c.octets;
  // 63 letters, then "é" across the 64-byte mark, then one more letter.
  std::string long_texte(66, 'a');
  long_texte[63] = '\xC3';
  long_texte[64] = '\xA9';
  long_texte[65] = 'b';
  EXPECT_EQ(debut_cite(long_texte), std::string(63, 'a'));
  EXPECT_EQ(fin_citation(long_texte), "\u2026 (66 bytes)");
  EXPECT_EQ(fin_citation(std::string(64, 'a')), "");
}

TEST(Texte, rognage_des_espaces_unicode) {
  EXPECT_EQ(rogner(" \t\r\n a b \xC2\xA0\xE3\x80\x80"), "a b");
  EXPECT_EQ(rogner("\xE2\x80\x83x\xE2\x80\xA9"), "x");
  EXPECT_EQ(rogner("   "), "");
  EXPECT_EQ(rogner("\xC3\xA9"), "\xC3\xA9");  // a letter whose last byte is a continuation byte
  EXPECT_EQ(rogner_debut("  a "), "a ");
}

TEST(Texte, nombres_decimaux_du_texte_entier) {
  struct Cas {
    const char* texte;
    std::optional<double> attendu;
  } cas[] = {
      {"12.5", 12.5}, {"100", 100.0}, {"+3", 3.0}, {"-1.5e2", -150.0}, {".5", 0.5}, {"5.", 5.0},
      {"", std::nullopt}, {"N/A", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
      {"1,5", std::nullopt}, {"1e", std::nullopt}, {"12 ", std::nullopt}, {"+-1", std::nullopt},
      {"0x10", std::nullopt}, {".", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_decimal(c.texte), c.attendu) << c.texte;
}

TEST(Texte, entiers_non_signes) {
  EXPECT_EQ(lire_entier_non_signe("320000"), 320000u);
  EXPECT_EQ(lire_entier_non_signe("+128000"), 128000u);
  EXPECT_EQ(lire_entier_non_signe("18446744073709551615"), 18446744073709551615u);
  for (const char* t : {"", "+", "-", "-1", "128 000", " 1", "1 ", "12.8", "18446744073709551616", "+-1"})
    EXPECT_EQ(lire_entier_non_signe(t), std::nullopt) << t;
}

TEST(Texte, erreur_systeme_en_anglais_avec_son_code) {
  EXPECT_EQ(texte_erreur_systeme(2), "No such file or directory (os error 2)");
}
