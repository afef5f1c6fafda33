/*
 * Pins the exact text the JSON writer produces: number forms, string escapes, and the compact and
 * indented layouts. The last test closes the loop by parsing a text already in the writer's form
 * and expecting the same bytes back.
 */
#include "common/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/lecteur_json.hpp"

TEST(EcrireJson, formes_des_nombres) {
  struct Cas {
    Json valeur;
    const char* attendu;
  } cas[] = {
      {Json(0.0), "0.0"},
      {Json(-0.0), "-0.0"},
      {Json(5.0), "5.0"},
      {Json(0.22), "0.22"},
      {Json(40.0), "40.0"},
      {Json(86400000.0), "86400000.0"},
      {Json(0.00001), "0.00001"},
      {Json(0.000001), "1e-6"},
      {Json(1.5e-7), "1.5e-7"},
      {Json(1e16), "1e+16"},
      {Json(9999999999999998.0), "9999999999999998.0"},
      {Json(1.7e12), "1700000000000.0"},
      {Json(-3.25), "-3.25"},
      {Json(0.1 + 0.2), "0.30000000000000004"},
      {Json(1.7976931348623157e308), "1.7976931348623157e+308"},
      {Json(5e-324), "5e-324"},
      {Json(std::numeric_limits<double>::infinity()), "null"},
      {Json(std::nan("")), "null"},
      {Json(5u), "5"},
      {Json(18446744073709551615ull), "18446744073709551615"},
      {Json(-9223372036854775807ll - 1), "-9223372036854775808"},
  };
  for (const auto& c : cas) EXPECT_EQ(ecrire_json(c.valeur), c.attendu) << c.attendu;
}

TEST(EcrireJson, echappements) {
  struct Cas {
    std::string texte;
    const char* attendu;
  } cas[] = {
      {"C:\\Musique\\a.mp3", R"("C:\\Musique\\a.mp3")"},
      {"a\tb", R"("a\tb")"},
      {"\"\b\f\n\r", R"("\"\b\f\n\r")"},
      {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
      {"\x7f", "\"\x7f\""},
      {"é/ü ✓ 😀", "\"é/ü ✓ 😀\""},
      {"\u2028", "\"\u2028\""},
      // Invalid UTF-8 (a lone continuation byte, a truncated sequence) stays valid JSON.
      {"a\x80z\xC3", "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\""},
  };
  for (const auto& c : cas) EXPECT_EQ(ecrire_json(Json(c.texte)), c.attendu) << c.attendu;
  EXPECT_EQ(ecrire_json(Json{{"a\nb", 1}}), R"({"a\nb":1})");
}

TEST(EcrireJson, forme_compacte_et_forme_jolie_gardent_l_ordre_des_champs) {
  Json v = Json::object();
  v["sponsorblockActif"] = false;
  v["themeSwatch"] = nullptr;
  v["bandesEgaliseur"] = Json::array({0.0, 0.0});
  v["vide"] = Json::array();
  v["map"] = Json::object();
  // "z" is put before "a" on purpose: a writer that sorted its keys would fail here.
  v["imbrique"] = Json{{"z", 1u}, {"a", Json::array({Json{{"k", "v"}}})}};
  v["boostVolumePourcentage"] = 0.0;
  EXPECT_EQ(ecrire_json(v),
            R"({"sponsorblockActif":false,"themeSwatch":null,"bandesEgaliseur":[0.0,0.0],"vide":[],"map":{},)"
            R"("imbrique":{"z":1,"a":[{"k":"v"}]},"boostVolumePourcentage":0.0})");
  EXPECT_EQ(ecrire_json_joli(v),
            "{\n"
            "  \"sponsorblockActif\": false,\n"
            "  \"themeSwatch\": null,\n"
            "  \"bandesEgaliseur\": [\n"
            "    0.0,\n"
            "    0.0\n"
            "  ],\n"
            "  \"vide\": [],\n"
            "  \"map\": {},\n"
            "  \"imbrique\": {\n"
            "    \"z\": 1,\n"
            "    \"a\": [\n"
            "      {\n"
            "        \"k\": \"v\"\n"
            "      }\n"
            "    ]\n"
            "  },\n"
            "  \"boostVolumePourcentage\": 0.0\n"
            "}");
  // Empty containers stay on one line in the indented form too.
  EXPECT_EQ(ecrire_json_joli(Json::array()), "[]");
  EXPECT_EQ(ecrire_json_joli(Json("x")), "\"x\"");
}

TEST(EcrireJson, relire_puis_reecrire_donne_le_meme_texte) {
  // Each number is already written as the writer would write it, such as 1e+16 rather than 1e16;
  // any other spelling would come back changed.
  const std::string texte =
      R"({"a":[1,-2,0.5,1e+16,1e-6,0.0,-0.0,18446744073709551615],"b":"\u0001\"\\é","c":{"d":null,"e":true}})";
  auto v = analyser_json(texte);
  ASSERT_TRUE(v.ok()) << v.erreur();
  EXPECT_EQ(ecrire_json(*v), texte);
}
