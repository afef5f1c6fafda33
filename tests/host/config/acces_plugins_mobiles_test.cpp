// The two mobile plugins as the desktop carries them: arguments are read, key by key,
// before the fixed answer.
#include <gtest/gtest.h>

#include <future>
#include <limits>

#include "arguments_mobiles.hpp"
#include "moteur-mobile/moteur_mobile.hpp"
#include "navigateur-mobile/navigateur_mobile.hpp"
#include "shell/commandes.hpp"

namespace {

constexpr std::string_view MOTEUR = "Ce moteur n'existe que sur Android";
constexpr std::string_view PONT = "Ce pont n'existe que sur Android";

// Flattens a result to one string. The "ok " prefix keeps a success from passing for an error with
// the same text.
std::string reponse(const Resultat<std::string>& r) { return r ? "ok " + *r : r.erreur(); }

}  // namespace

// A bad argument wins over the fixed answer, and only the first one in reading order is reported.
// For afficher, url comes before largeur: with url absent and largeur a string, the missing url is
// the error. Only presence and type count: an empty url, a negative width and unknown keys all
// pass. A null is present with the wrong type, not missing.
TEST(PluginsMobiles, arguments_lus_avant_la_reponse_fixe) {
  struct Cas {
    // Chooses the plugin that receives the command: true for the engine, false for the browser
    // bridge.
    bool moteur;
    std::string_view commande, args, attendu;
  };
  const Cas cas[] = {
      {true, "verifier_moteur", "{}", MOTEUR},
      {true, "dossier_telechargement_mobile", R"({"inutile":1})", MOTEUR},
      {true, "obtenir_infos_mobile", R"({"url":""})", MOTEUR},
      {true, "obtenir_infos_mobile", R"({"url":null})",
       "invalid args `url` for command `obtenir_infos_mobile`: invalid type: null, expected a string"},
      {true, "obtenir_infos_mobile", "[]", "command obtenir_infos_mobile missing required key url"},
      {true, "telecharger_video_mobile", R"({"url":"https://v.example/1"})",
       "command telecharger_video_mobile missing required key qualite"},
      {true, "telecharger_video_mobile", R"({"qualite":"best"})", "command telecharger_video_mobile missing required key url"},
      {true, "telecharger_video_mobile", R"({"url":"u","qualite":720})",
       "invalid args `qualite` for command `telecharger_video_mobile`: invalid type: integer `720`, expected a string"},
      {true, "telecharger_video_mobile", R"({"url":"u","qualite":"720"})", MOTEUR},
      {false, "afficher", R"({"url":"https://v.example","x":0,"y":56,"largeur":800,"hauteur":600})", PONT},
      {false, "afficher", R"({"url":"","x":-1.5,"y":0.25,"largeur":-800,"hauteur":1e3})", PONT},
      {false, "afficher", R"({"url":"https://v.example","x":0,"y":56,"largeur":"800","hauteur":600})",
       R"(invalid args `largeur` for command `afficher`: invalid type: string "800", expected f64)"},
      {false, "afficher", R"({"x":0,"y":56,"largeur":"800"})", "command afficher missing required key url"},
      {false, "afficher", R"({"url":"u","x":0,"largeur":"800"})", "command afficher missing required key y"},
      {false, "reafficher", R"({"x":0,"y":0,"largeur":1,"hauteur":true})",
       "invalid args `hauteur` for command `reafficher`: invalid type: boolean `true`, expected f64"},
      {false, "reafficher", R"({"x":0,"y":0,"largeur":1,"hauteur":2})", PONT},
      {false, "maj_couleurs", R"({"accent":"#ff0000"})", "command maj_couleurs missing required key texte"},
      {false, "maj_couleurs", R"({"accent":"#ff0000","texte":"#ffffff"})", PONT},
      {false, "masquer", "{}", PONT},
      {false, "precedent", R"({"x":"y"})", PONT},
      {false, "suivant", "{}", PONT},
      {false, "recharger", "{}", PONT},
  };
  for (const auto& c : cas) {
    // The arguments go through JSON text, as a caller would send them. An array such as [] ends up
    // as a missing key, not as an error of its own.
    Json args = objet_arguments(c.args);
    auto r = c.moteur ? executer_moteur_mobile(c.commande, args) : executer_navigateur_mobile(c.commande, args);
    EXPECT_EQ(reponse(r), c.attendu) << c.commande << " " << c.args;
  }
}

// Goes through the command table instead of calling the plugin directly. Argument errors carry the
// name of the command that was called, with its _verifie ending, while valid arguments get the
// engine's own fixed error.
TEST(PluginsMobiles, commande_verifiee_lit_ses_arguments_puis_repond_l_erreur_du_moteur) {
  // Registration has to come first: distribuer must know the command for the expectation inside
  // appeler to hold.
  enregistrer_commandes_mobiles();
  auto appeler = [](std::string args) {
    // The answer arrives through a callback, perhaps on another thread, so the promise turns it
    // into a value to wait for. The callback holds p by reference, which stays valid because get()
    // returns only once the answer is set. It must be called exactly once: without it get() would
    // wait, and a second set_value would throw.
    std::promise<std::string> p;
    auto f = p.get_future();
    bool connue = commandes::distribuer("telecharger_video_mobile_verifie", std::move(args), false, {},
                                        [&p](Resultat<std::string> r) { p.set_value(r ? "ok " + *r : r.erreur()); });
    EXPECT_TRUE(connue);
    return f.get();
  };
  EXPECT_EQ(appeler(R"({"url":"https://v.example/1","qualite":"best"})"), MOTEUR);
  EXPECT_EQ(appeler(R"({"url":"","qualite":"audio-320"})"), MOTEUR);
  EXPECT_EQ(appeler(R"({"url":"https://v.example/1"})"),
            "command telecharger_video_mobile_verifie missing required key qualite");
  EXPECT_EQ(appeler(R"({"url":3,"qualite":"best"})"),
            "invalid args `url` for command `telecharger_video_mobile_verifie`: invalid type: integer `3`, expected a string");
  // Lengths in bytes, which pin the plain one-byte apostrophe: a typographic one takes three bytes
  // in UTF-8 and would make the first text 36 long.
  EXPECT_EQ(MOTEUR.size(), 34u);
  EXPECT_EQ(PONT.size(), 32u);
}

// Absent fields are written as null rather than left out, and the keys keep a fixed order, so a
// reader finds all five in every result.
TEST(PluginsMobiles, resultat_de_telechargement_garde_ses_cles_et_ses_nulls) {
  ResultatTelechargementMobile vide{true, std::nullopt, "/sdcard/Download/a.mp4", std::nullopt, std::nullopt};
  EXPECT_EQ(ecrire_json(en_json(vide)), R"({"ok":true,"titre":null,"fichier":"/sdcard/Download/a.mp4","taille":null,"erreur":null})");
  // The size must come out digit for digit over the whole signed 64-bit range. Passing through a
  // double would turn the maximum, 9223372036854775807, into a value one higher. A negative size
  // is written as it is.
  for (std::int64_t t : {std::int64_t{-5}, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
    ResultatTelechargementMobile r{false, "T", std::nullopt, t, "raison"};
    EXPECT_EQ(ecrire_json(en_json(r)),
              R"({"ok":false,"titre":"T","fichier":null,"taille":)" + std::to_string(t) + R"(,"erreur":"raison"})");
  }
}
