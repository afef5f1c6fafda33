/*
 * Exercises a store of replies that are each read once. deposer keeps bytes for a view and returns
 * a token, retirer hands them over and forgets them, oublier drops what a view had, and expirer
 * drops what has reached the age limit. Times are passed in as arguments, so expiry is tested
 * without waiting.
 */
#include "reponses_differees.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using cadre::detail::Possede;
using cadre::detail::ReponsesDifferees;

Possede<GBytes, g_bytes_unref> octets(const std::string& texte) {
  return Possede<GBytes, g_bytes_unref>(g_bytes_new(texte.data(), texte.size()));
}

std::string texte(const Possede<GBytes, g_bytes_unref>& b) {
  gsize n = 0;
  // The data pointer can be null for an empty block, and a std::string must not be built from
  // null.
  auto* d = static_cast<const char*>(g_bytes_get_data(b.get(), &n));
  return std::string(d ? d : "", n);
}

char vue_a, vue_b;  // two views, by their addresses

}  // namespace

TEST(ReponsesDifferees, un_jeton_se_lit_une_fois) {
  ReponsesDifferees r;
  const auto jeton = r.deposer(&vue_a, octets("{\"ok\":1}"), 0);
  EXPECT_EQ(jeton.size(), 32u);
  // A truncated or empty token finds nothing and must not use up the reply, which is read just
  // after.
  EXPECT_EQ(r.retirer(jeton.substr(0, 31)), nullptr);
  EXPECT_EQ(r.retirer(""), nullptr);
  auto lu = r.retirer(jeton);
  ASSERT_NE(lu, nullptr);
  EXPECT_EQ(texte(lu), "{\"ok\":1}");
  EXPECT_EQ(r.retirer(jeton), nullptr);
  EXPECT_TRUE(r.vide());
}

TEST(ReponsesDifferees, les_jetons_sont_tous_differents) {
  ReponsesDifferees r;
  std::set<std::string> vus;
  for (int i = 0; i < 1000; ++i) vus.insert(r.deposer(&vue_a, octets("x"), 0));
  EXPECT_EQ(vus.size(), 1000u);
}

TEST(ReponsesDifferees, ce_qu_aucune_page_ne_lit_s_en_va) {
  ReponsesDifferees r;
  const auto a1 = r.deposer(&vue_a, octets("a1"), 0);
  const auto b1 = r.deposer(&vue_b, octets("b1"), 0);
  const auto a2 = r.deposer(&vue_a, octets("a2"), 10 * G_USEC_PER_SEC);
  // The page of a goes: its replies with it, b's stay.
  r.oublier(&vue_a);
  EXPECT_EQ(r.retirer(a1), nullptr);
  EXPECT_EQ(r.retirer(a2), nullptr);
  // Forgetting a view does not bar it: the same address can deposit again.
  const auto a3 = r.deposer(&vue_a, octets("a3"), 10 * G_USEC_PER_SEC);
  // At the bound, what was kept at 0 goes; what came later stays until its own.
  r.expirer(ReponsesDifferees::DUREE_MAX_US - 1);
  EXPECT_FALSE(r.vide());
  r.expirer(ReponsesDifferees::DUREE_MAX_US);
  EXPECT_EQ(r.retirer(b1), nullptr);
  EXPECT_EQ(texte(r.retirer(a3)), "a3");
  EXPECT_TRUE(r.vide());
}
