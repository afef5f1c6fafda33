/*
 * Checks how the preferences record is written as JSON text, read back from it, given its missing
 * dates, and peeked at for just its mode and language. Expected texts are built by swapping single
 * values into one spelled-out default text, so a key that is added, moved or given another default
 * shows up there first. Input goes to the reader by two roads, one from text that reports a bare
 * failure and one from a bridge argument that keeps the reader's message. Both roads write the
 * record they read back as compact text, so a reading test also leans on the writer checked by the
 * writing tests.
 */
#include "state/preferences.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace {

// The default record as the reply carries it, written out from the table of keys.
const std::string DEFAUT_COMPACT =
    R"({"sponsorblockActif":false,"sponsorblockCategories":"sponsor,selfpromo,intro,outro,preview,interaction",)"
    R"("sponsorblockDerniereConfirmation":null,"notificationsToastActives":true,"notificationsWindowsActives":true,)"
    R"("telechargementsSimultanes":2,"telechargementsParalleles":1,"numeroterFichiers":true,)"
    R"("accueilVantelorPlayer":false,"themeMode":"clair","langue":"fr","themeSwatch":null,"themeCouleurPerso":null,)"
    R"("themeFondPerso":null,"themeFondGalerie":"image1.jpg","themeOpacite":0.22,"themeFlou":40.0,)"
    R"("themePolice":"systeme","dossiersSources":[],"fondDynamiqueAudio":false,"favoris":[],"dernieresEcoutes":[],)"
    R"("nombreEcoutes":{},"triPreferences":{},"playlists":[],"lectureAutoSuivant":true,"reprendreLecture":true,)"
    R"("dernierFichierLu":null,"dernierePositionLue":0.0,"pochetteCoinActive":true,"dossierSortieDefaut":null,)"
    R"("qualiteDefaut":"best","pochetteFondAppActive":false,"adapterModeParPisteActif":false,"historique":[],)"
    R"("profilPseudo":null,"profilProfession":null,"profilPhoto":null,"derniereAnnonceVue":null,)"
    R"("themeEffetVerreActif":false,"themeOpaciteAvantEffetVerre":null,"themeFlouAvantEffetVerre":null,)"
    R"("themeLecteurPageActuel":"1","pageLectureFlouFond":62.0,"pageLectureAssombrissementFond":0.0,)"
    R"("appFlouFond":0.0,"pageLectureFondSuitPochette":true,"pageLectureVarianteDisque":false,"albumMinTitres":2,)"
    R"("dossierMusiquesMin":2,"dossierVideosMin":2,"artisteMinTitres":1,"menuLecteurPersistantActif":true,)"
    R"("modeRepetition":"off","vitesseLecture":null,"volume":null,"cookiesNavigateur":"",)"
    R"("cheminCookiesFichier":null,"indiceMenuLecteurVu":false,"assistantPremierLancementVu":false,)"
    R"("filtresRechercheActifs":[],"rotationThemeActive":false,"rotationThemeIntervalleMs":86400000.0,)"
    R"("rotationThemeDerniere":null,"fonduEnchaineActif":false,"dureeFonduSecondes":5,"sousTitresActifs":false,)"
    R"("bandesEgaliseur":[0.0,0.0,0.0,0.0,0.0],"boostVolumePourcentage":0.0})";

// Splits with getline, which drops each newline and gives no extra empty line for one at the very
// end. A caller that cares about a final newline has to test the text itself.
std::vector<std::string> lignes(const std::string& texte) {
  std::vector<std::string> v;
  std::istringstream f(texte);
  for (std::string l; std::getline(f, l);) v.push_back(l);
  return v;
}

// A record's compact text with one member's value replaced.
std::string avec(std::string t, const std::string& cle, const std::string& valeur) {
  // The value starts after the key, its two quotes and the colon, hence the 3: for langue that is
  // 6 + 3 = 9 characters past the match. The key must be present, since the result of find is not
  // checked, and the first match is the one taken.
  auto debut = t.find("\"" + cle + "\":") + cle.size() + 3;
  // The old value's length comes from parsing the text and writing that one member again, so it
  // fits only when the text is already in the compact form of ecrire_json. For "fr" it is 4,
  // quotes included.
  auto longueur = ecrire_json(Json::parse(t)[cle]).size();
  return t.replace(debut, longueur, valeur);
}
// Changes one member of the default text. Cases that change several wrap further avec calls around
// it.
std::string defaut_avec(const std::string& cle, const std::string& valeur) { return avec(DEFAUT_COMPACT, cle, valeur); }

// The default record's values in key order: its positional form.
Json valeurs_par_defaut() {
  Json objet = Json::parse(DEFAUT_COMPACT), valeurs = Json::array();
  // Drops the keys and relies on items() giving them in the order of the text, because the
  // positional form ties a value to its key by place alone.
  for (const auto& [cle, v] : objet.items()) valeurs.push_back(v);
  return valeurs;
}

// Sets just the three members the tests vary. The name, icon and colours keep their defaults,
// which the writer shows as empty strings and nulls.
PlaylistNommee playlist(std::string id, double creation, std::vector<EntreePlaylistFichier> fichiers) {
  PlaylistNommee l;
  l.id = std::move(id);
  l.dateCreation = creation;
  l.fichiers = std::move(fichiers);
  return l;
}

// The text road, as the compact text of the result or "echec".
std::string par_fichier(std::string_view texte) {
  // Every refusal becomes the same word, so tests on this road say that a text is refused but not
  // why. A success is compared by its rewritten text, which covers all the keys at once.
  auto p = lire_preferences_texte(texte);
  return p ? texte_compact(*p) : "echec";
}

// The save road: the argument as the bridge hands it over, then the reader's message.
std::string par_sauvegarde(std::string_view argument) {
  // Two stages can fail here. An argument that does not parse gets a prefix, so it can't be
  // mistaken for a message from the reader, which is returned bare because the tests compare it
  // word for word.
  auto v = valeur_argument(argument);
  if (!v) return "argument illisible: " + v.erreur();
  auto p = lire_preferences_valeur(*v);
  return p ? texte_compact(*p) : p.erreur();
}

}  // namespace

TEST(PreferencesEcriture, enregistrement_par_defaut_dans_les_deux_formes) {
  Preferences p;
  // A record built with no values must give the default text exactly: key order, number forms, and
  // nulls for unset members.
  EXPECT_EQ(texte_compact(p), DEFAUT_COMPACT);

  auto joli = texte_joli(p);
  // Has to be tested on the raw text, since lignes would give the same lines with or without a
  // final newline.
  EXPECT_NE(joli.back(), '\n');
  auto l = lignes(joli);
  // 69 keys and 2 braces make 71 lines, and the five equaliser values with their closing bracket
  // add 6. Other containers are empty by default and stay on their key's line. A new key moves
  // this count and the indexes below.
  ASSERT_EQ(l.size(), 77u);
  EXPECT_EQ(l[0], "{");
  EXPECT_EQ(l[1], "  \"sponsorblockActif\": false,");
  EXPECT_EQ(l[75], "  \"boostVolumePourcentage\": 0.0");
  EXPECT_EQ(l[76], "}");
  // Seven lines, from 68 to 74: the key with its opening bracket, five values, and the closing
  // bracket with the comma that separates it from the last key.
  std::vector<std::string> egaliseur(l.begin() + 68, l.begin() + 75);
  EXPECT_EQ(egaliseur, (std::vector<std::string>{"  \"bandesEgaliseur\": [", "    0.0,", "    0.0,", "    0.0,",
                                                  "    0.0,", "    0.0", "  ],"}));
  // One sample of each form: a whole float keeps its ".0" while an integer has none, and empty
  // lists, maps and strings stay on one line.
  for (const char* attendue : {"  \"themeFlou\": 40.0,", "  \"favoris\": [],", "  \"nombreEcoutes\": {},",
                               "  \"cookiesNavigateur\": \"\",", "  \"dureeFonduSecondes\": 5,"})
    EXPECT_NE(std::find(l.begin(), l.end(), attendue), l.end()) << attendue;
  // The pretty form is the same document.
  EXPECT_EQ(ecrire_json(Json::parse(joli)), DEFAUT_COMPACT);
}

TEST(PreferencesEcriture, nombres_textes_et_enregistrements_imbriques) {
  struct Cas {
    double flottant;
    const char* ecrit;
  };
  // Pairs a float with its written form. Whole values get ".0", 1e16 and 0.000001 take an exponent
  // while 0.00001 is still written out, the sign of minus zero is kept, and NaN and infinity
  // become null.
  for (const Cas& c : {Cas{5, "5.0"}, Cas{1e16, "1e+16"}, Cas{0.000001, "1e-6"}, Cas{0.00001, "0.00001"},
                       Cas{-0.0, "-0.0"}, Cas{1.5e-7, "1.5e-7"}, Cas{std::nan(""), "null"},
                       Cas{std::numeric_limits<double>::infinity(), "null"}}) {
    Preferences p;
    p.themeOpacite = c.flottant;
    EXPECT_EQ(texte_compact(p), defaut_avec("themeOpacite", c.ecrit)) << c.ecrit;
  }

  Preferences p;
  p.dernierFichierLu = "C:\\Musique\\a\tb\x01\"é/.mp3";
  EXPECT_EQ(texte_compact(p), defaut_avec("dernierFichierLu", R"("C:\\Musique\\a\tb\u0001\"é/.mp3")"));

  // Starts again from the defaults, so the path set above does not leak into the nested cases.
  p = {};
  p.favoris = {{"/a.mp3", -1}};
  p.playlists = {playlist("p1", 7, {{"/b.mp3", 2}})};
  p.historique.emplace_back();
  p.historique[0].id = 3;
  p.historique[0].type = "playlist";
  // Gives the optional list a value that is empty. It must come out as [], where an optional list
  // left unset comes out as null.
  p.historique[0].vignettes.emplace();
  p.historique[0].videosTerminees = std::vector<EntreeVideoPlaylistHistorique>{{"t", "u", {}, "/c"}};
  auto c = texte_compact(p);
  EXPECT_NE(c.find(R"("favoris":[{"chemin":"/a.mp3","dateAjout":-1.0}])"), std::string::npos) << c;
  EXPECT_NE(c.find(R"("playlists":[{"id":"p1","nom":"","icone":"","couleur1":null,"couleur2":null,)"
                   R"("dateCreation":7.0,"fichiers":[{"chemin":"/b.mp3","dateAjout":2.0}]}])"),
            std::string::npos)
      << c;
  EXPECT_NE(c.find(R"("historique":[{"id":3.0,"type":"playlist","titre":"","vignette":null,"sousTitre":"",)"
                   R"("qualiteValeur":"","dateAjout":0.0,"chemin":null,"urlOrigine":null,"vignettes":[],)"
                   R"("videosTerminees":[{"titre":"t","url":"u","vignette":null,"chemin":"/c"}]}])"),
            std::string::npos)
      << c;

  // Pretty: one entry a line, one level deeper.
  auto l = lignes(texte_joli(p));
  // The search is for a whole line with its two-space indent, so it finds the opening of the
  // top-level list. The check after it must stop the test on a miss, because the next step reads
  // five lines past the iterator.
  auto i = std::find(l.begin(), l.end(), "  \"favoris\": [");
  ASSERT_NE(i, l.end());
  EXPECT_EQ(std::vector<std::string>(i + 1, i + 6),
            (std::vector<std::string>{"    {", "      \"chemin\": \"/a.mp3\",", "      \"dateAjout\": -1.0", "    }",
                                      "  ],"}));
}

TEST(PreferencesLecture, le_fichier_refuse_tout_le_record_a_la_premiere_faute) {
  // One fault anywhere refuses the whole record, with no fallback to the default for the bad key.
  // Limits are tried just outside: 4294967296 is one more than 32 unsigned bits hold, and 1e400 is
  // too large for a double. An integer key also refuses 2.0 and 1e3, whole as they are. A key that
  // is not known is skipped, but its value must still be valid JSON.
  for (std::string_view texte : {
           "", " \n\t", "null", "5", "\"x\"", "true", "\xEF\xBB\xBF{}", "{} x", "{}{}", "{\"langue\":\"fr\",}",
           // a key given twice, even with the same or a null value, at any depth
           R"({"themeMode":"clair","themeMode":"clair"})", R"({"themeSwatch":null,"themeSwatch":"a"})",
           R"({"playlists":[{"nom":"a","nom":"a"}]})", R"({"historique":[{"id":1,"id":1}]})",
           R"({"favoris":[{"chemin":"a","dateAjout":1,"chemin":"a"}]})",
           // kinds
           R"({"langue":null})", R"({"sponsorblockActif":1})", R"({"sponsorblockActif":"true"})",
           R"({"themeOpacite":"0.5"})", R"({"themeOpacite":null})", R"({"themeOpacite":1e400})",
           R"({"telechargementsSimultanes":4294967296})", R"({"telechargementsSimultanes":-1})",
           R"({"telechargementsSimultanes":2.0})", R"({"telechargementsSimultanes":1e3})",
           R"({"telechargementsSimultanes":"4"})", R"({"dossiersSources":null})", R"({"dossiersSources":"a"})",
           R"({"dossiersSources":["a",1]})", R"({"bandesEgaliseur":[0,"1"]})", R"({"nombreEcoutes":{"a":-1}})",
           R"({"nombreEcoutes":{"a":1.5}})", R"({"triPreferences":{"a":1}})", R"({"playlists":null})",
           R"({"playlists":[{"fichiers":null}]})", R"({"historique":[{"titre":null}]})",
           // file entries of neither form
           R"({"favoris":[42]})", R"({"favoris":[null]})", R"({"favoris":[{"chemin":"a"}]})",
           R"({"favoris":[{"chemin":"a","dateAjout":"5"}]})", R"({"favoris":[["a"]]})", R"({"favoris":[["a",1,2]]})",
           // syntax anywhere, skipped keys included; bytes that are not UTF-8
           R"({"inconnu":[1,2,]})", "{\"langue\":\"\xff\"}", "[null]",
       })
    EXPECT_EQ(par_fichier(texte), "echec") << texte;
}

TEST(PreferencesLecture, cles_absentes_inconnues_nulles_et_echappees) {
  struct Cas {
    std::string_view texte;
    std::string attendu;
  };
  // An absent key keeps its default, but an explicit null does replace one where null is allowed,
  // as with themeFondGalerie. Key names are matched by exact case after their escapes are decoded.
  // Repeats that are refused for the record's own keys pass for unknown keys and inside maps,
  // where the last value wins: "/a" given 1 then 3 ends as 3. Values are checked by kind and not
  // by meaning, so an unknown mode or a negative position is kept.
  for (const Cas& c : {
           Cas{"{}", DEFAUT_COMPACT},
           Cas{" [ ] \r\n", DEFAUT_COMPACT},
           Cas{R"({"langue":"en"})", defaut_avec("langue", R"("en")")},
           Cas{R"({"Langue":"en"," langue":"en"})", DEFAUT_COMPACT},
           Cas{R"({"inconnu":{"a":[1,{"b":null}],"c":[[]]},"inconnu":2})", DEFAUT_COMPACT},
           Cas{R"({"th\u0065meMode":"sombre"})", defaut_avec("themeMode", R"("sombre")")},
           Cas{R"({"themeFondGalerie":null})", defaut_avec("themeFondGalerie", "null")},
           Cas{R"({"themeSwatch":"ocean"})", defaut_avec("themeSwatch", R"("ocean")")},
           Cas{R"({"cookiesNavigateur":""})", DEFAUT_COMPACT},
           Cas{R"({"telechargementsSimultanes":4294967295})", defaut_avec("telechargementsSimultanes", "4294967295")},
           Cas{R"({"telechargementsSimultanes":0})", defaut_avec("telechargementsSimultanes", "0")},
           Cas{R"({"themeOpacite":1})", defaut_avec("themeOpacite", "1.0")},
           Cas{R"({"themeOpacite":-3})", defaut_avec("themeOpacite", "-3.0")},
           Cas{R"({"themeOpacite":1e2})", defaut_avec("themeOpacite", "100.0")},
           Cas{R"({"themeOpacite":1e-400})", defaut_avec("themeOpacite", "0.0")},
           Cas{R"({"volume":null,"vitesseLecture":1.25})", defaut_avec("vitesseLecture", "1.25")},
           Cas{R"({"dossiersSources":["/a","/a",""]})", defaut_avec("dossiersSources", R"(["/a","/a",""])")},
           Cas{R"({"bandesEgaliseur":[1,2]})", defaut_avec("bandesEgaliseur", "[1.0,2.0]")},
           Cas{R"({"nombreEcoutes":{"/a":1,"":2,"/a":3}})", defaut_avec("nombreEcoutes", R"({"":2,"/a":3})")},
           Cas{R"({"triPreferences":{"albums":"nom-asc"}})", defaut_avec("triPreferences", R"({"albums":"nom-asc"})")},
           Cas{R"({"themeMode":"inconnu","dureeFonduSecondes":0,"dernierePositionLue":-4})",
               avec(avec(defaut_avec("themeMode", R"("inconnu")"), "dureeFonduSecondes", "0"), "dernierePositionLue",
                    "-4.0")},
       }) {
    EXPECT_EQ(par_fichier(c.texte), c.attendu) << c.texte;
    // The save road must accept the same inputs and give the same record as the text road.
    EXPECT_EQ(par_sauvegarde(c.texte), c.attendu) << c.texte;
  }
}

TEST(PreferencesLecture, elements_imbriques_et_leurs_deux_formes) {
  struct Cas {
    std::string_view texte;
    std::string_view attendu;  // the member as written back
  };
  // A file entry can be a bare path, which takes the date -1, an object that needs both of its
  // keys, or a pair of path and date. Playlists and history entries can be objects or arrays in
  // field order, and what they leave out takes its default: [7,"video","T"] sets the first three
  // fields of a history entry. Unknown keys inside them are skipped.
  for (const Cas& c : {
           Cas{R"({"favoris":["/a.mp3",{"chemin":"/b.mp3","dateAjout":5,"extra":[{}]},["/c.mp3",6],""]})",
               R"("favoris":[{"chemin":"/a.mp3","dateAjout":-1.0},{"chemin":"/b.mp3","dateAjout":5.0},)"
               R"({"chemin":"/c.mp3","dateAjout":6.0},{"chemin":"","dateAjout":-1.0}])"},
           Cas{R"({"playlists":[{}]})",
               R"("playlists":[{"id":"","nom":"","icone":"","couleur1":null,"couleur2":null,"dateCreation":0.0,"fichiers":[]}])"},
           Cas{R"({"playlists":[["p","n","i",null,"#fff",-5,["/x"]]]})",
               R"("playlists":[{"id":"p","nom":"n","icone":"i","couleur1":null,"couleur2":"#fff","dateCreation":-5.0,)"
               R"("fichiers":[{"chemin":"/x","dateAjout":-1.0}]}])"},
           Cas{R"({"playlists":[{"Nom":"n","couleur1":null,"autre":{"a":[1]}}]})",
               R"("playlists":[{"id":"","nom":"","icone":"","couleur1":null,"couleur2":null,"dateCreation":0.0,"fichiers":[]}])"},
           Cas{R"({"historique":[[7,"video","T"]]})",
               R"("historique":[{"id":7.0,"type":"video","titre":"T","vignette":null,"sousTitre":"","qualiteValeur":"",)"
               R"("dateAjout":0.0,"chemin":null,"urlOrigine":null,"vignettes":null,"videosTerminees":null}])"},
           Cas{R"({"historique":[{"id":7.5,"type":"autre","dateAjout":1.7e12,"vignettes":[],"videosTerminees":null}]})",
               R"("historique":[{"id":7.5,"type":"autre","titre":"","vignette":null,"sousTitre":"","qualiteValeur":"",)"
               R"("dateAjout":1700000000000.0,"chemin":null,"urlOrigine":null,"vignettes":[],"videosTerminees":null}])"},
           Cas{R"({"historique":[{"videosTerminees":[["t","u"],{"url":"v","chemin":"/f"}]}]})",
               R"("videosTerminees":[{"titre":"t","url":"u","vignette":null,"chemin":null},)"
               R"({"titre":"","url":"v","vignette":null,"chemin":"/f"}]}])"},
       }) {
    // Runs both roads through pointers to the helpers. Only the fragment for the member under test
    // is looked for, so the rest of the record does not matter here.
    for (auto* route : {&par_fichier, &par_sauvegarde}) {
      auto t = route(c.texte);
      EXPECT_NE(t.find(c.attendu), std::string::npos) << c.texte << "\n" << t;
    }
  }
}

TEST(PreferencesLecture, messages_de_la_sauvegarde) {
  struct Cas {
    std::string argument;
    std::string_view message;
  };
  Json valeurs = valeurs_par_defaut();
  // One value more than there are keys, which makes 70.
  valeurs.push_back(false);
  std::string soixante_dix = ecrire_json(valeurs);
  // Third place, the key sponsorblockDerniereConfirmation, which takes a number or null. The text
  // of 70 good values was taken before this change, so the two arguments differ in this value
  // alone.
  valeurs[2] = "7";
  std::string soixante_dix_faux = ecrire_json(valeurs);
  // The wording is part of what is tested. The kind named is that of the parsed value: 1e3 shows
  // as `1000.0`, -0 counts as floating point, and 18446744073709551616, one past 64 unsigned bits,
  // does too. An integer that parses but does not fit gives "invalid value", while another kind
  // gives "invalid type". For a fault inside a list or nested record, the message names the inner
  // type that was expected, with no path to it.
  for (const Cas& c : {
           Cas{R"({"telechargementsSimultanes":-1})", "invalid value: integer `-1`, expected u32"},
           Cas{R"({"telechargementsSimultanes":4294967296})", "invalid value: integer `4294967296`, expected u32"},
           Cas{R"({"telechargementsSimultanes":-9223372036854775808})",
               "invalid value: integer `-9223372036854775808`, expected u32"},
           Cas{R"({"telechargementsSimultanes":2.0})", "invalid type: floating point `2.0`, expected u32"},
           Cas{R"({"telechargementsSimultanes":1e3})", "invalid type: floating point `1000.0`, expected u32"},
           Cas{R"({"telechargementsSimultanes":-0})", "invalid type: floating point `-0.0`, expected u32"},
           Cas{R"({"telechargementsSimultanes":18446744073709551616})",
               "invalid type: floating point `1.8446744073709552e+19`, expected u32"},
           Cas{R"({"telechargementsSimultanes":"4"})", "invalid type: string \"4\", expected u32"},
           Cas{R"({"langue":null})", "invalid type: null, expected a string"},
           Cas{R"({"themeSwatch":3})", "invalid type: integer `3`, expected a string"},
           Cas{R"({"themeOpacite":"0.5"})", "invalid type: string \"0.5\", expected f64"},
           Cas{R"({"volume":true})", "invalid type: boolean `true`, expected f64"},
           Cas{R"({"sponsorblockActif":1})", "invalid type: integer `1`, expected a boolean"},
           Cas{R"({"dossiersSources":"x\"y"})", "invalid type: string \"x\\\"y\", expected a sequence"},
           Cas{R"({"dossiersSources":["a",1]})", "invalid type: integer `1`, expected a string"},
           Cas{R"({"bandesEgaliseur":5})", "invalid type: integer `5`, expected a sequence"},
           Cas{R"({"nombreEcoutes":[]})", "invalid type: sequence, expected a map"},
           Cas{R"({"triPreferences":null})", "invalid type: null, expected a map"},
           Cas{R"({"nombreEcoutes":{"a":1.5}})", "invalid type: floating point `1.5`, expected u32"},
           Cas{R"({"favoris":[{"chemin":"a"}]})", "data did not match any variant of untagged enum FormeFichierPlaylist"},
           Cas{R"({"playlists":[{"fichiers":[true]}]})",
               "data did not match any variant of untagged enum FormeFichierPlaylist"},
           Cas{R"({"playlists":[5]})", "invalid type: integer `5`, expected struct PlaylistNommee"},
           Cas{R"({"playlists":[{"nom":null}]})", "invalid type: null, expected a string"},
           Cas{R"({"playlists":[{"fichiers":null}]})", "invalid type: null, expected a sequence"},
           Cas{R"({"playlists":[{"dateCreation":null}]})", "invalid type: null, expected f64"},
           Cas{R"({"playlists":[["p","n","i",null,null,0,[],1]]})", "invalid length 8, expected fewer elements in array"},
           Cas{R"({"historique":[true]})", "invalid type: boolean `true`, expected struct EntreeHistorique"},
           Cas{R"({"historique":[{"id":"7"}]})", "invalid type: string \"7\", expected f64"},
           Cas{R"({"historique":[{"videosTerminees":[1]}]})",
               "invalid type: integer `1`, expected struct EntreeVideoPlaylistHistorique"},
           Cas{R"({"historique":[{"videosTerminees":[["t","u",null,null,null]]}]})",
               "invalid length 5, expected fewer elements in array"},
           Cas{"42", "invalid type: integer `42`, expected struct Preferences"},
           Cas{"\"{}\"", "invalid type: string \"{}\", expected struct Preferences"},
           Cas{"[null]", "invalid type: null, expected a boolean"},
           Cas{soixante_dix, "invalid length 70, expected fewer elements in array"},
           // the wrong value among the first ones is reported, not the length
           Cas{soixante_dix_faux, "invalid type: string \"7\", expected f64"},
           // two wrong values: the one whose key sorts first by bytes
           Cas{R"({"volume":"x","favoris":[1],"adapterModeParPisteActif":1})",
               "invalid type: integer `1`, expected a boolean"},
       })
    EXPECT_EQ(par_sauvegarde(c.argument), c.message) << c.argument;
}

TEST(PreferencesLecture, forme_positionnelle_complete_ou_courte) {
  Json valeurs = valeurs_par_defaut();
  // Guards the indexes below, since the last key sits at 68. The number changes with each key
  // added to the record.
  ASSERT_EQ(valeurs.size(), 69u);
  valeurs[0] = true;
  auto attendu = defaut_avec("sponsorblockActif", "true");
  EXPECT_EQ(par_fichier(ecrire_json(valeurs)), attendu);
  EXPECT_EQ(par_sauvegarde(ecrire_json(valeurs)), attendu);

  valeurs[68] = 9.5;
  // Changing the last value must reach the last key, which together with the first one shows that
  // the places line up at both ends.
  EXPECT_EQ(par_fichier(ecrire_json(valeurs)), avec(attendu, "boostVolumePourcentage", "9.5"));
  // One value fewer: the last key takes its default.
  valeurs.erase(68);
  // With 68 values left, the 9.5 is gone and boostVolumePourcentage is back at 0.0, so the text
  // expected earlier holds again.
  EXPECT_EQ(par_fichier(ecrire_json(valeurs)), attendu);

  // The shortest useful array: one value for the first key, defaults for the other 68.
  EXPECT_EQ(par_fichier("[true]"), attendu);
  // The first push brings the array back to 69 values and the second makes it 70, one too many,
  // which refuses the whole record.
  valeurs.push_back(0.0);
  valeurs.push_back(0.0);
  EXPECT_EQ(par_fichier(ecrire_json(valeurs)), "echec");
}

TEST(PreferencesLecture, ecrire_puis_relire_redonne_le_meme_texte) {
  // The input mixes the short forms and leaves keys out, so it is not compared with the output
  // itself. It holds floats such as 0.1 and 12.345678901234567, which would drift if the writer
  // cut digits.
  auto p = lire_preferences_texte(R"({"favoris":["/a",{"chemin":"/b","dateAjout":0.1}],"themeFlou":12.345678901234567,
    "playlists":[{"id":"x","fichiers":[["/c",3]]}],"historique":[{"id":1,"vignettes":["a"]}],
    "nombreEcoutes":{"/a":3},"triPreferences":{"v":"nom-desc"},"dernierFichierLu":"é\u0001\\"})");
  ASSERT_TRUE(p.ok()) << p.erreur();
  auto joli = texte_joli(*p);
  auto relu = lire_preferences_texte(joli);
  ASSERT_TRUE(relu.ok()) << relu.erreur();
  // Compares the first written text with the one written after reading it again: once normalised,
  // a record must stay the same however often it is saved and loaded.
  EXPECT_EQ(texte_joli(*relu), joli);
}

TEST(ReparationDates, playlists_puis_favoris_une_seconde_d_ecart) {
  Preferences p;
  // The negative dates, -1 and -0.5, are the ones to be replaced; 0 and 5 must stay. The second
  // playlist has a negative creation date of its own, to show that it is copied as it is.
  p.playlists = {playlist("", 1234, {{"/a", -1}, {"/b", 0}, {"/c", 5}, {"/d", -0.5}}), playlist("", -5, {{"/e", -1}})};
  p.favoris = {{"/f", -1}, {"/g", 500}, {"/h", -1}};
  reparer_dates(p, 10000);
  std::vector<double> dates;
  for (const auto& l : p.playlists)
    for (const auto& f : l.fichiers) dates.push_back(f.dateAjout);
  // Missing dates take their playlist's dateCreation, so /a and /d get 1234 and /e gets -5.
  EXPECT_EQ(dates, (std::vector<double>{1234, 0, 5, 1234, -5}));
  dates.clear();
  for (const auto& f : p.favoris) dates.push_back(f.dateAjout);
  // A missing date becomes the given time less 1000 for each place from the end, counting the
  // entry itself: with three favourites, 10000 - 3000 = 7000 for the first and 10000 - 1000 = 9000
  // for the last. The dated one in the middle keeps 500 but still takes up its place in the count.
  EXPECT_EQ(dates, (std::vector<double>{7000, 500, 9000}));

  p.favoris = {{"/a", -1}, {"/b", -1}, {"/c", -1}};
  // At the size of a real time in milliseconds the steps of 1000 must still be exact, and list
  // order must still be date order.
  reparer_dates(p, 1.7e12);
  EXPECT_EQ(p.favoris[0].dateAjout, 1.7e12 - 3000);
  EXPECT_EQ(p.favoris[2].dateAjout, 1.7e12 - 1000);
}

TEST(DebutPreferences, la_tete_du_texte_donne_le_mode_et_la_langue_ou_rien) {
  Preferences grand;
  grand.themeMode = "sombre";
  grand.langue = "en";
  // Makes the text long after the two keys, since the history is written behind both of them.
  grand.historique.resize(3000);
  const std::string ecrit = texte_joli(grand);
  auto d = debut_preferences_texte(ecrit);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->themeMode, "sombre");
  EXPECT_EQ(d->langue, "en");
  // Only the head is read: what comes after both keys may even be cut.
  d = debut_preferences_texte(ecrit.substr(0, ecrit.find("\"historique\"") + 20));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->langue, "en");

  struct Cas {
    std::string texte;
    // An empty optional means the head gives no answer; otherwise the pair is the mode, then the
    // language. An object that closes without a key gives that key's default, but text that stops
    // before both are found gives nothing. Escapes in the mode's key or value, a repeated mode and
    // a mode of the wrong kind also give nothing, even though the full reader takes the escapes.
    // The long case has brackets and an escaped quote inside a string, which must not upset the
    // skipping of nested values.
    std::optional<std::pair<std::string, std::string>> attendu;
  } cas[] = {
      {"{}", {{"clair", "fr"}}},
      {" {\n\"themeMode\" : \"verre\" } ", {{"verre", "fr"}}},
      {R"({"a":{"b":[1,"}\"]",{"c":null}]},"n":-1.5e3,"v":true,"langue":"de","themeMode":"sombre","x":)", {{"sombre", "de"}}},
      {R"({"themeMode":"\u0073ombre","langue":"en"})", std::nullopt},
      {R"({"them\u0065Mode":"sombre","langue":"en"})", std::nullopt},
      {R"({"themeMode":"a","themeMode":"b","langue":"en"})", std::nullopt},
      {R"({"themeMode":5,"langue":"en"})", std::nullopt},
      {R"({"themeMode":null,"langue":"en"})", std::nullopt},
      {R"({"themeMode":"sombre")", std::nullopt},
      {R"({"sponsorblockActif":tr)", std::nullopt},
      {R"({"a":"sans fin)", std::nullopt},
      {"\xEF\xBB\xBF{}", std::nullopt},
      {"[]", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cas) {
    auto r = debut_preferences_texte(c.texte);
    // Stops the test when one side has an answer and the other has none, so the expected pair can
    // be read below.
    ASSERT_EQ(r.has_value(), c.attendu.has_value()) << c.texte;
    if (r) {
      EXPECT_EQ(r->themeMode, c.attendu->first) << c.texte;
      EXPECT_EQ(r->langue, c.attendu->second) << c.texte;
    }
  }
}

// The record's text is written straight from the record; the value tree's writer is the
// reference, byte for byte, in both forms.
TEST(PreferencesEcriture, le_texte_direct_est_celui_de_l_arbre) {
  const double infini = std::numeric_limits<double>::infinity();
  // Entry 0 is left at the defaults, so a key that just one of the two writers knows, or puts
  // elsewhere, already fails there.
  std::vector<Preferences> cas(4);
  // 1: strings of every kind, keys of maps included.
  const char chaine_brute[] = "\"\\/\b\f\n\r\t\x01\x1f\x7f é € 𝄞 \xC3(\xF0\x9F\x98";
  // The explicit length drops the terminator that sizeof counts. The text ends in broken UTF-8, a
  // lead byte followed by a bracket and a four-byte character cut to three, on which the two
  // writers must also agree.
  cas[1].dernierFichierLu = std::string(chaine_brute, sizeof chaine_brute - 1);
  // The length 13 is needed because a plain conversion from the literal would stop at the zero
  // byte in the middle.
  cas[1].profilPseudo = std::string("nul\0au milieu", 13);
  cas[1].triPreferences = {{"", ""}, {"clé \"x\"", "\u2028"}, {"\x01", "\xFF"}};
  cas[1].nombreEcoutes = {{"/a\\b", 0}, {"/é", 4294967295u}};
  // 2: numbers at the edges of each float form, and what JSON can't hold.
  cas[2].themeOpacite = -0.0;
  cas[2].themeFlou = 1e-5;
  cas[2].appFlouFond = 9.99999e-6;
  cas[2].pageLectureFlouFond = 1e16;
  // The largest double below 1e16, so the two sit on either side of the point where the exponent
  // form starts. The pair 1e-5 and 9.99999e-6 does the same at the small end.
  cas[2].pageLectureAssombrissementFond = 9999999999999998.0;
  // Eight values where the default has five, as the list has no fixed length. They include the
  // smallest and largest finite doubles, and NaN and infinity inside a list, not just in a plain
  // member.
  cas[2].bandesEgaliseur = {0.1, -1.5e-7, 5e-324, 1.7976931348623157e308, std::nan(""), -infini, 123456789.125, 1e21};
  cas[2].volume = infini;
  cas[2].vitesseLecture = 1.0;
  cas[2].telechargementsSimultanes = 0;
  cas[2].dureeFonduSecondes = 4294967295u;
  // 3: every nested record, empty and full containers side by side.
  EntreeHistorique h;
  h.id = 1.7e12;
  h.vignettes = std::vector<std::string>{};
  // The second video is all defaults, so a filled and an unset optional path are written next to
  // each other.
  h.videosTerminees = std::vector<EntreeVideoPlaylistHistorique>{{"t", "u", std::nullopt, "/v"}, {}};
  cas[3].historique = {h, EntreeHistorique{}};
  cas[3].historique[1].vignettes = std::vector<std::string>{"a", "b"};
  cas[3].playlists = {playlist("x", 1.5, {{"/a", -1}, {"/b", 0}}), playlist("", 0, {})};
  cas[3].playlists[0].couleur2 = "#123456";
  cas[3].favoris = {{"/f", 1.7e12 + 0.5}};
  cas[3].dossiersSources = {"/m"};
  cas[3].filtresRechercheActifs = {};
  // An empty list here differs from the default of five zeros and must be written as [], not
  // filled up again.
  cas[3].bandesEgaliseur.clear();
  for (std::size_t i = 0; i < cas.size(); ++i) {
    // The tree is built by its own function, so a change to the record's keys has to be made there
    // and in the direct writer for the texts to match.
    const Json arbre = preferences_en_json(cas[i]);
    EXPECT_EQ(texte_joli(cas[i]), ecrire_json_joli(arbre)) << i;
    EXPECT_EQ(texte_compact(cas[i]), ecrire_json(arbre)) << i;
  }
  // The float forms themselves, as the reader's messages and the replies write them.
  const std::pair<double, const char*> nombres[] = {
      {0.0, "0.0"},         {-0.0, "-0.0"},      {1e-5, "0.00001"},      {9.99999e-6, "9.99999e-6"},
      {1e16, "1e+16"},      {1.5e300, "1.5e+300"}, {123.0, "123.0"},      {0.1, "0.1"},
      {-2.5e-7, "-2.5e-7"}, {5e-324, "5e-324"},  {1e100, "1e+100"},     {9007199254740993.0, "9007199254740992.0"}};
  // Calls the number writer alone, so a failure here points at the float form and not at the
  // record. The literal 9007199254740993.0 is 2^53 + 1, which a double can't hold, so it is
  // rounded to ...992 before it is written.
  for (const auto& [x, attendu] : nombres) {
    std::string s;
    ecrire_nombre_flottant(s, x);
    EXPECT_EQ(s, attendu) << attendu;
  }
}
