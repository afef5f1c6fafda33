/*
 * Pins the JSON grammar, the reading of JSON into C++ records and the exact error messages.
 * Records are described by LectureJson tables of named fields and read by two roads: lire_json
 * goes from text to record, while lire_json_valeur starts from an already parsed tree. Many cases
 * run through both, which must agree except on which of several faults is met first. Helpers turn
 * an outcome into one string, "(lu)" for success or the message, so the tables can compare it
 * directly.
 */
#include "common/lecteur_json.hpp"

#include <gtest/gtest.h>

namespace {

struct Fichier {
  std::string chemin;
  double dateAjout = 0;
};

// The defaults differ from the empty values where possible, so a test can tell a field left alone
// from one that was read as false, null or zero.
struct Entree {
  bool actif = true;
  std::string titre = "defaut";
  std::optional<std::string> vignette = "image1.jpg";
  double id = 0;
  std::uint32_t compte = 2;
  std::vector<std::string> liste;
  std::map<std::string, std::uint32_t> ecoutes;
  std::vector<Fichier> fichiers;
};

}  // namespace

// The tables stand outside the unnamed namespace because a specialization must be declared in a
// namespace enclosing its template. They must also come before the first read of their type.
template <>
struct LectureJson<Fichier> {
  static constexpr std::string_view nom = "Fichier";
  // The true marks a field that must be present; leaving it out gives "missing field". The order
  // of the entries is also the order of the elements when the record is written as an array.
  static constexpr std::array champs{champ<&Fichier::chemin>("chemin", true), champ<&Fichier::dateAjout>("dateAjout", true)};
};

template <>
struct LectureJson<Entree> {
  // This name appears in messages, as in "expected struct Entree".
  static constexpr std::string_view nom = "Entree";
  static constexpr std::array champs{
      champ<&Entree::actif>("actif"),   champ<&Entree::titre>("titre"), champ<&Entree::vignette>("vignette"),
      champ<&Entree::id>("id"),         champ<&Entree::compte>("compte"), champ<&Entree::liste>("liste"),
      champ<&Entree::ecoutes>("ecoutes"), champ<&Entree::fichiers>("fichiers")};
};

namespace {

std::string echec_texte(std::string_view texte) {
  auto r = lire_json<Entree>(texte);
  return r ? std::string("(lu)") : r.erreur();
}

// The road of an argument already parsed into a tree. The "(syntaxe)" prefix keeps a parse failure
// from passing for a type error with the same words.
std::string echec_valeur(std::string_view texte) {
  auto v = valeur_argument(texte);
  if (!v) return "(syntaxe) " + v.erreur();
  auto r = lire_json_valeur<Entree>(*v);
  return r ? std::string("(lu)") : r.erreur();
}

}  // namespace

TEST(AnalyserJson, grammaire_stricte) {
  struct Cas {
    const char* texte;
    bool accepte;
  } cas[] = {
      {" {\"a\": [1, 2.5, -3, true, null, \"x\"]}\r\n\t", true},
      {"\xEF\xBB\xBF{}", false},  // byte-order mark
      {"", false},
      {"   ", false},
      {"{} {}", false},
      {"{}x", false},
      {"[1,]", false},
      {"{\"a\":1,}", false},
      {"{a:1}", false},
      {"{'a':1}", false},
      {"// c\n{}", false},
      {"[NaN]", false},
      {"[Infinity]", false},
      {"[01]", false},
      {"[+1]", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[1e]", false},
      {"[-]", false},
      {"[1e400]", false},
      {"[-1e400]", false},
      {"[\"a\tb\"]", false},  // raw control character
      {"[\"\\x\"]", false},
      {"[\"\\ud800\"]", false},
      {"[\"\xC3\"]", false},  // truncated UTF-8
      {"[\"\xC0\xAF\"]", false},  // overlong
      {"[\"\\ud83d\\ude00 \\u00e9\"]", true},
      {"[tru]", false},
      {"{\"a\" 1}", false},
  };
  for (const auto& c : cas) EXPECT_EQ(analyser_json(c.texte).ok(), c.accepte) << c.texte;
  EXPECT_EQ(analyser_json(std::string(200, '[') + std::string(200, ']')).ok(), false);
  EXPECT_EQ(analyser_json(std::string(100, '[') + std::string(100, ']')).ok(), true);
}

TEST(AnalyserJson, nombres_selon_leur_ecriture) {
  // The way a number is written decides its type. 18446744073709551616 is one past the largest
  // unsigned 64-bit integer and -9223372036854775809 one below the smallest signed one, so both
  // become floating point. So does -0, since an integer would lose its sign. 1e-400 is too small
  // for a double and reads as 0.0, unlike 1e400, which is refused.
  auto v = analyser_json("[0, 18446744073709551615, 18446744073709551616, -1, -9223372036854775808, "
                         "-9223372036854775809, -0, 2.0, 1e3, 1e-400, \"\\u00e9\"]");
  ASSERT_TRUE(v.ok()) << v.erreur();
  auto& a = *v;
  EXPECT_TRUE(a[0].is_number_unsigned());
  EXPECT_EQ(a[1].get<std::uint64_t>(), 18446744073709551615ull);
  EXPECT_TRUE(a[2].is_number_float());
  EXPECT_TRUE(a[3].is_number_integer() && !a[3].is_number_unsigned());
  EXPECT_EQ(a[4].get<std::int64_t>(), INT64_MIN);
  EXPECT_TRUE(a[5].is_number_float());
  EXPECT_TRUE(a[6].is_number_float());
  EXPECT_TRUE(std::signbit(a[6].get<double>()));
  EXPECT_TRUE(a[7].is_number_float());
  EXPECT_TRUE(a[8].is_number_float());
  EXPECT_EQ(a[9].get<double>(), 0.0);
  EXPECT_EQ(a[10].get<std::string>(), "é");
}

TEST(LireJson, compte_u32_et_messages_des_types) {
  struct Cas {
    const char* valeur;
    // Two kinds of refusal: "invalid value" for an integer outside the u32 range, such as
    // 4294967296, one past the maximum, and "invalid type" for anything else. A floating-point
    // number is refused even when whole, and quoted as the writer prints it: 1e3 becomes `1000.0`.
    const char* attendu;  // the message on either road, or "(lu)"
  } cas[] = {
      {"4", "(lu)"},
      {"4294967295", "(lu)"},
      {"0", "(lu)"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u32"},
      {"2.0", "invalid type: floating point `2.0`, expected u32"},
      {"2.5", "invalid type: floating point `2.5`, expected u32"},
      {"1e3", "invalid type: floating point `1000.0`, expected u32"},
      {"2e0", "invalid type: floating point `2.0`, expected u32"},
      {"-0", "invalid type: floating point `-0.0`, expected u32"},
      {"18446744073709551616", "invalid type: floating point `1.8446744073709552e+19`, expected u32"},
      {"\"4\"", "invalid type: string \"4\", expected u32"},
      {"null", "invalid type: null, expected u32"},
      {"true", "invalid type: boolean `true`, expected u32"},
      {"[]", "invalid type: sequence, expected u32"},
      {"{}", "invalid type: map, expected u32"},
  };
  for (const auto& c : cas) {
    std::string doc = std::string("{\"compte\":") + c.valeur + "}";
    EXPECT_EQ(echec_texte(doc), c.attendu) << doc;
    EXPECT_EQ(echec_valeur(doc), c.attendu) << doc;
  }
}

TEST(LireJson, autres_types) {
  struct Cas {
    const char* doc;
    const char* attendu;
  } cas[] = {
      {R"({"titre":null})", "invalid type: null, expected a string"},
      {R"({"titre":5})", "invalid type: integer `5`, expected a string"},
      {R"({"actif":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"actif":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"id":"7"})", "invalid type: string \"7\", expected f64"},
      {R"({"id":null})", "invalid type: null, expected f64"},
      {R"({"vignette":3})", "invalid type: integer `3`, expected a string"},
      {R"({"liste":"a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"liste":["a",1]})", "invalid type: integer `1`, expected a string"},
      {R"({"ecoutes":[]})", "invalid type: sequence, expected a map"},
      {R"({"ecoutes":{"a":1.5}})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"titre":"a\"b\\c\nd"} )", "(lu)"},
      {R"({"titre":1,"actif":2})", "invalid type: integer `1`, expected a string"},
      {R"("x")", "invalid type: string \"x\", expected struct Entree"},
      {R"({"fichiers":[{"chemin":"/a"}]})", "missing field `dateAjout`"},
      {R"({"fichiers":[["/a"]]})", "invalid length 1, expected struct Fichier with 2 elements"},
      {R"({"fichiers":[["/a",1,2]]})", "invalid length 3, expected fewer elements in array"},
  };
  for (const auto& c : cas) EXPECT_EQ(echec_texte(c.doc), c.attendu) << c.doc;
  // The value road meets members in byte order: `actif` is reported before `titre`.
  EXPECT_EQ(echec_valeur(R"({"titre":1,"actif":2})"), "invalid type: integer `2`, expected a boolean");
}

TEST(LireJson, une_longue_chaine_est_citee_par_son_debut) {
  const std::string mio(1 << 20, 'a');
  // The ellipsis stands outside the closing quote, so it cannot be taken for part of the value,
  // and the byte count is that of the whole string: 1 << 20 is 1048576.
  const std::string coupe = "invalid type: string \"" + std::string(64, 'a') + "\"\u2026 (1048576 bytes), expected u32";
  EXPECT_EQ(echec_texte("{\"compte\":\"" + mio + "\"}"), coupe);
  EXPECT_EQ(echec_valeur("{\"compte\":\"" + mio + "\"}"), coupe);
  // Up to 64 bytes the value is quoted whole; past that the cut falls before a character
  // that would straddle it (the first euro sign takes bytes 62 to 64).
  const std::string bord(64, 'b');
  EXPECT_EQ(echec_texte("{\"compte\":\"" + bord + "\"}"), "invalid type: string \"" + bord + "\", expected u32");
  // 62 bytes and two 3-byte euro signs make 68. A cut at 64 would split the first sign, so the
  // quotation stops at 62.
  const std::string euros = std::string(62, 'c') + "\u20ac\u20ac";
  EXPECT_EQ(echec_texte("{\"compte\":\"" + euros + "\"}"),
            "invalid type: string \"" + std::string(62, 'c') + "\"\u2026 (68 bytes), expected u32");
  // A long value of the right kind reads as usual.
  EXPECT_EQ(echec_texte("{\"titre\":\"" + mio + "\"}"), "(lu)");
}

TEST(LireJson, valeurs_lues_et_valeurs_par_defaut) {
  // Unknown keys are skipped whatever they hold, even when repeated, and names are case-sensitive,
  // so "Titre" does not touch titre. Within a map a repeated key is no error: "a" ends at 3.
  auto r = lire_json<Entree>(R"({"titre":"T","Titre":"ignore","inconnu":{"a":[1,{"b":null}]},"inconnu":2,)"
                             R"("vignette":null,"id":7,"liste":[],"ecoutes":{"a":1,"a":3,"":0},)"
                             R"("fichiers":[{"chemin":"/x","dateAjout":1.7e12,"autre":1},["/y",-1]]})");
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(r->titre, "T");
  EXPECT_TRUE(r->actif);
  EXPECT_FALSE(r->vignette.has_value());  // explicit null, not the default
  EXPECT_EQ(r->id, 7.0);
  EXPECT_EQ(r->compte, 2u);
  EXPECT_EQ(r->ecoutes, (std::map<std::string, std::uint32_t>{{"a", 3}, {"", 0}}));
  ASSERT_EQ(r->fichiers.size(), 2u);
  EXPECT_EQ(r->fichiers[0].dateAjout, 1.7e12);
  EXPECT_EQ(r->fichiers[1].chemin, "/y");

  // With no member given, vignette keeps its default, where the explicit null above cleared it.
  auto defaut = lire_json<Entree>("{}");
  ASSERT_TRUE(defaut.ok());
  EXPECT_EQ(defaut->vignette, "image1.jpg");
}

TEST(LireJson, cle_repetee) {
  // A field given twice fails even with equal values; an unknown key may repeat.
  EXPECT_EQ(echec_texte(R"({"titre":"a","titre":"a"})"), "duplicate field `titre`");
  EXPECT_EQ(echec_texte(R"({"vignette":null,"vignette":null})"), "duplicate field `vignette`");
  EXPECT_EQ(echec_texte(R"({"\u0074itre":"a","titre":"b"})"), "duplicate field `titre`");
  EXPECT_EQ(echec_texte(R"({"x":1,"x":2})"), "(lu)");
  // The bridge's parse keeps the last value of a repeated key.
  auto v = valeur_argument(R"({"titre":"a","titre":"b"})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(ecrire_json(*v), R"({"titre":"b"})");
}

TEST(LireJson, forme_positionnelle) {
  // Elements are matched to fields by their place in the table. A short array leaves the remaining
  // fields at their defaults, since none of this record's fields is required.
  auto r = lire_json<Entree>(R"([false,"T",null])");
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_FALSE(r->actif);
  EXPECT_EQ(r->titre, "T");
  EXPECT_FALSE(r->vignette.has_value());
  EXPECT_EQ(r->compte, 2u);
  EXPECT_TRUE(lire_json<Entree>("[]").ok());
  EXPECT_EQ(echec_texte("[null]"), "invalid type: null, expected a boolean");
  // Nine elements for the eight fields of the table.
  EXPECT_EQ(echec_texte(R"([true,"t",null,0,1,[],{},[],1])"), "invalid length 9, expected fewer elements in array");
  // A wrong value among the first ones is reported before the length.
  EXPECT_EQ(echec_texte(R"([1,"t",null,0,1,[],{},[],1])"), "invalid type: integer `1`, expected a boolean");
}

namespace {

// A field table whose reader is not the library's.
struct Compte {
  std::string nom;
  std::uint32_t n = 0;
};
// A field reader returns false with the message in e, or true once the record is filled. It leaves
// the type check to lire_valeur, so a wrong type gives the library's usual message.
bool lire_nom_majuscule(const Json& v, Compte& c, std::string& e) {
  // Null reads as no name.
  if (v.is_null()) return c.nom.clear(), true;
  if (!lire_valeur(v, c.nom, e)) return false;
  // The cast to unsigned char is needed because toupper is undefined for a negative char, which a
  // UTF-8 byte can be.
  for (auto& ch : c.nom) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return true;
}

}  // namespace

template <>
struct LectureJson<Compte> {
  static constexpr std::string_view nom = "Compte";
  // The first entry names its reader by hand, where champ derives one from the member's type. Its
  // false makes nom optional, which the list read further down relies on.
  static constexpr std::array champs{ChampJson<Compte>{"nom", &lire_nom_majuscule, false}, champ<&Compte::n>("n")};
};

namespace {

// The text read into the record, and its parsed tree read as a value: the same record, or
// the same message.
std::string par_les_deux_routes(std::string_view texte) {
  auto direct = lire_json<Entree>(texte);
  auto arbre = analyser_json(texte);
  // When the text does not parse, there is no tree to compare: the direct road must have failed as
  // well, and its message is returned.
  if (!arbre) {
    EXPECT_FALSE(direct.ok()) << texte;
    return direct ? "(lu)" : direct.erreur();
  }
  auto par_arbre = lire_json_valeur<Entree>(*arbre);
  EXPECT_EQ(direct.ok(), par_arbre.ok()) << texte;
  // Once the roads agree on failure, the caller compares the direct road's message with its
  // expected text.
  if (!direct || !par_arbre) return direct ? "(lu)" : direct.erreur();
  const auto& a = *direct;
  const auto& b = *par_arbre;
  EXPECT_TRUE(a.actif == b.actif && a.titre == b.titre && a.vignette == b.vignette && a.id == b.id &&
              a.compte == b.compte && a.liste == b.liste && a.ecoutes == b.ecoutes && a.fichiers.size() == b.fichiers.size())
      << texte;
  // Fichier has no equality operator, so its members are compared one by one. The smaller size
  // bounds the loop because a failed EXPECT on the sizes does not stop the function.
  for (std::size_t i = 0; i < std::min(a.fichiers.size(), b.fichiers.size()); ++i)
    EXPECT_TRUE(a.fichiers[i].chemin == b.fichiers[i].chemin && a.fichiers[i].dateAjout == b.fichiers[i].dateAjout) << texte;
  return "(lu)";
}

}  // namespace

TEST(LireJson, un_enregistrement_lu_du_texte_suit_la_grammaire_et_ses_messages) {
  struct Cas {
    std::string texte;
    const char* attendu;
  } cas[] = {
      {"{\"titre\":\"a\"}\r\n ", "(lu)"},
      {" {\"titre\":\"\\u00e9\\n\xC3\xA9\",\"id\":-1,\"compte\":7,\"vignette\":\"v\",\"liste\":[\"a\",\"\"],"
       "\"ecoutes\":{\"b\":1,\"a\":2,\"b\":3},\"fichiers\":[{\"dateAjout\":-0,\"chemin\":\"/a\"},[\"/b\",1e3]],"
       "\"inconnu\":[{\"x\":[null,true,1.5]}],\"actif\":false}",
       "(lu)"},
      {"{\"vignette\":null,\"id\":18446744073709551615}", "(lu)"},
      {"{}", "(lu)"},
      {"{\"titre\":\"a\",}", "trailing comma at line 1 column 13"},
      {"{\"titre\":\"a\" \"id\":1}", "expected `,` or `}` at line 1 column 13"},
      {"{\"titre\" \"a\"}", "expected `:` at line 1 column 9"},
      {"{\"liste\":[\"a\",]}", "trailing comma at line 1 column 14"},
      {"{\"ecoutes\":{\"a\":1,}}", "trailing comma at line 1 column 18"},
      {"{\"titre\":\"a\"}}", "trailing characters at line 1 column 13"},
      {std::string("{\"titre\":\"a\"}\0", 14), "trailing characters at line 1 column 13"},
      {"{\"titre\":\"a\"", "EOF while parsing an object at line 1 column 12"},
      {"{\"vignette\":nul}", "expected value at line 1 column 12"},
      {"{\"titre\":\"\\x\"}", "invalid escape at line 1 column 12"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 0"},
      {"{\"fichiers\":[{\"chemin\":\"/a\",\"dateAjout\":1,}]}", "trailing comma at line 1 column 42"},
      // A fault of reading before a fault of grammar: the grammar's is the one told.
      {"{\"compte\":-1,\"titre\":\"a\",}", "trailing comma at line 1 column 25"},
      {"{\"fichiers\":[{\"chemin\":\"/a\"}]}", "missing field `dateAjout`"},
      {"{\"titre\":\"a\",\"x\":1,\"titre\":\"a\"}", "duplicate field `titre`"},
  };
  for (const auto& c : cas) EXPECT_EQ(par_les_deux_routes(c.texte), c.attendu) << c.texte;

  // The depth limit counts the record itself: 128 levels are read, 129 refused.
  const auto imbrique = [](int n) { return "{\"inconnu\":" + std::string(n - 1, '[') + std::string(n - 1, ']') + "}"; };
  EXPECT_EQ(par_les_deux_routes(imbrique(128)), "(lu)");
  // The first 25 characters are the message up to its last space, which leaves the position out of
  // the comparison.
  EXPECT_EQ(par_les_deux_routes(imbrique(129)).substr(0, 25), "recursion limit exceeded ");
}

TEST(LireJson, grand_objet_sur_les_deux_routes) {
  // 20,000 play counts: read equal by both roads, a repeated key keeping its last value;
  // a field given twice after them still fails.
  std::string texte = "{\"ecoutes\":{";
  std::map<std::string, std::uint32_t> attendu;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    // Not in key order, as the interface sends them.
    const std::string cle = "/musique/" + std::to_string((i * 7919) % 20000) + ".mp3";
    texte += (i ? ",\"" : "\"") + cle + "\":" + std::to_string(i);
    attendu[cle] = i;
  }
  // This key is already among the 20,000, so the size stays the same and only its value changes to
  // 99. The outer object is left open so that the last check can add more members to it.
  texte += ",\"/musique/5.mp3\":99}";
  attendu["/musique/5.mp3"] = 99;
  auto lu = lire_json<Entree>(texte + "}");
  ASSERT_TRUE(lu.ok()) << lu.erreur();
  EXPECT_EQ(lu->ecoutes, attendu);
  auto argument = valeur_argument(texte + "}");
  ASSERT_TRUE(argument.ok());
  EXPECT_EQ(lire_json_valeur<Entree>(*argument)->ecoutes, attendu);
  EXPECT_EQ((*argument)["ecoutes"].size(), 20000u);
  EXPECT_EQ(echec_texte(texte + ",\"titre\":\"a\",\"ecoutes\":{}}"), "duplicate field `ecoutes`");
}

TEST(LireJson, une_table_a_lecteur_propre_passe_par_l_arbre) {
  // The uppercase result proves that the table's own reader ran, and n in the same record still
  // goes through the ordinary one.
  auto c = lire_json<Compte>(R"({"n":3,"nom":"abc"})");
  ASSERT_TRUE(c.ok()) << c.erreur();
  EXPECT_EQ(c->nom, "ABC");
  EXPECT_EQ(c->n, 3u);
  // The same holds for records inside a list; the second element has no nom and is still accepted.
  auto liste = lire_json<std::vector<Compte>>(R"([{"nom":"x"},{"n":1}])");
  ASSERT_TRUE(liste.ok()) << liste.erreur();
  EXPECT_EQ((*liste)[0].nom, "X");
  EXPECT_EQ(lire_json<Compte>(R"({"nom":1})").erreur(), "invalid type: integer `1`, expected a string");
}
