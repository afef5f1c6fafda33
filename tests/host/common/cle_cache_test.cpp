#include "common/cle_cache.hpp"

#include <gtest/gtest.h>

TEST(CleCache, valeurs_connues_et_seize_chiffres_minuscules) {
  EXPECT_EQ(cle_cache(""), "30406ea523c53def");
  EXPECT_EQ(cle_cache("abc"), "ef09e0f4895a251d");
  // Blocks of exactly 8 bytes once the 0xFF is added, and longer texts, keep the format.
  for (const char* t : {"1234567", "12345678", "/home/moi/Musique/Album très long/piste 01.flac"}) {
    auto k = cle_cache(t);
    EXPECT_EQ(k.size(), 16u);
    EXPECT_EQ(k.find_first_not_of("0123456789abcdef"), std::string::npos) << k;
  }
}

TEST(CleCache, fonction_des_octets_seuls) {
  EXPECT_NE(cle_cache("/Musique"), cle_cache("/Musique/"));
  EXPECT_NE(cle_cache("/Musique"), cle_cache("/musique"));
  EXPECT_EQ(cle_cache("/Musique"), cle_cache(std::string("/Musique")));
  // The marker byte is part of the input: it is not the hash of the bare text.
  EXPECT_NE(siphash13(""), 0x30406ea523c53defULL);
}
