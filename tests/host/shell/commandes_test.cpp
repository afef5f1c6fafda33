/*
 * Drives the command table from the outside: a name and its JSON text go into distribuer, and one
 * result comes back through a callback. The tests follow that path in order, from name lookup to
 * argument reading, then the registered body, its errors and its thread, and last the encoding of
 * the reply. Bodies are registered per command in state that outlives a single test, so the
 * fixture removes them afterwards. The helper appeler turns the callback into a plain string,
 * which lets a test compare success, error, unknown name and missing answer alike.
 */
#include "shell/commandes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

#include "downloads/commandes_telechargements.hpp"
#include "shell/systeme.hpp"
#include "state/commandes_etat.hpp"

using namespace commandes;

namespace {

// Calls the table and waits for its one answer: "ok:<json>" or "err:<text>".
std::string appeler(std::string_view nom, std::string args = "{}", bool octets = false) {
  // The callback shares ownership of the promise because appeler may give up after ten seconds: a
  // late answer then still writes to a live object. The promise takes one value only, so a second
  // answer would throw.
  auto promesse = std::make_shared<std::promise<std::string>>();
  auto futur = promesse->get_future();
  bool pris = distribuer(nom, std::move(args), octets, Contexte{}, [promesse](Resultat<std::string> r) {
    promesse->set_value(r ? "ok:" + *r : "err:" + r.erreur());
  });
  // A false return means the name was not recognised, so no answer is to be expected and waiting
  // would only use up the timeout.
  if (!pris) return "(inconnue)";
  if (futur.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "(pas de reponse)";
  return futur.get();
}

// Builds the expected refusal: the key is the command's argument, even when the faulty value sits
// deeper inside it.
std::string invalide(std::string_view cle, std::string_view commande, std::string_view message) {
  return "err:invalid args `" + std::string(cle) + "` for command `" + std::string(commande) + "`: " + std::string(message);
}

class Commandes : public ::testing::Test {
 protected:
  void TearDown() override {
    // A null body puts the command back to "not available". Each command that a test of this
    // fixture registers must be listed here: several bodies capture locals of their test by
    // reference and must not be called once it has ended.
    enregistrer<cmd::pause_raduveva>(nullptr);
    enregistrer<cmd::raduveva_video>(nullptr);
    enregistrer<cmd::ajuster_taille_min_fenetre>(nullptr);
    enregistrer<cmd::fetch_info>(nullptr);
    enregistrer<cmd::mode_developpement>(nullptr);
  }
};

// The position in this list is the index that indice_commande must return, so a new command has to
// be inserted at the same place as in the real table.
constexpr std::string_view TOUS[] = {
    "default_raduveva_dir", "mode_developpement", "definir_libelle_verbe_ajouter_file", "version_windows",
    "ajuster_taille_min_fenetre", "fichiers_demarrage", "fichiers_ajouter_file_demarrage",
    "verifier_fichiers_existants", "charger_preferences", "sauvegarder_preferences", "charger_file_attente",
    "sauvegarder_file_attente", "version_locale_yt_dlp", "version_locale_ffmpeg", "mettre_a_jour_yt_dlp",
    "fetch_info", "raduveva_video", "pause_raduveva", "cancel_raduveva", "taille_pour_qualite",
    "debit_audio_pour_qualite_auto", "fetch_playlist_info", "raduveva_playlist", "pauser_playlist",
    "annuler_playlist", "pauser_video_playlist", "retirer_video_playlist", "continuer_video_playlist",
    "relancer_video_playlist_echouee", "navigateur_afficher", "navigateur_reafficher", "navigateur_masquer",
    "navigateur_masquer_sans_pause", "navigateur_pauser_video", "navigateur_precedent", "navigateur_suivant",
    "navigateur_recharger", "navigateur_maj_couleurs", "scanner_dossier_source", "fichiers_media_depuis_chemins",
    "emplacement_fichier", "supprimer_fichier_disque", "taille_fichier", "modifier_metadonnees_audio",
    "photo_artiste", "remuxer_pour_lecture", "detecter_sous_titres", "capturer_image_video", "dossier_captures",
    "taille_cache_disque", "vider_cache_disque", "activer_widget", "quitter_widget", "duree_fichier",
    "convertir_fichier", "traiter_fichier_local", "generer_miniature", "sauvegarder_pochette_reelle",
    "dimensions_image", "traiter_image", "detourer_image", "convertir_image_svg", "compresser_image",
    "analyser_couleur_image", "envoyer_signalement", "telecharger_video_mobile_verifie"};

}  // namespace

TEST(CorrespondanceNoms, chaque_nom_exact_et_rien_d_autre) {
  // Stops the build when a command is added or removed without updating the list above.
  static_assert(std::size(TOUS) == NOMBRE_COMMANDES);
  for (std::size_t i = 0; i < std::size(TOUS); ++i) {
    std::string nom(TOUS[i]);
    EXPECT_EQ(indice_commande(nom), static_cast<int>(i)) << nom;
    // One letter changed at each end and in the middle, a trailing letter, letter case.
    for (std::size_t pos : {std::size_t{0}, nom.size() / 2, nom.size() - 1}) {
      auto autre = nom;
      // Writing 'x', or 'y' where an 'x' already stands, guarantees a real change. For
      // "fetch_info" the positions are 0, 5 and 9, giving "xetch_info", "fetchxinfo" and
      // "fetch_infx".
      autre[pos] = autre[pos] == 'x' ? 'y' : 'x';
      EXPECT_EQ(indice_commande(autre), -1) << autre;
      autre = nom;
      autre[pos] = static_cast<char>(std::toupper(static_cast<unsigned char>(autre[pos])));
      // Upper case leaves an underscore as it is, for instance at position 5 of "fetch_info"; the
      // name is then still valid and must not be expected to fail.
      if (autre != nom) {
        EXPECT_EQ(indice_commande(autre), -1) << autre;
      }
    }
    // One character too many or too few must miss as well, so a match on a prefix alone is not
    // enough.
    EXPECT_EQ(indice_commande(nom + "s"), -1);
    EXPECT_EQ(indice_commande(nom.substr(0, nom.size() - 1)), -1);
  }
  for (std::string_view inconnu : {"", "Fetch_info", "fetch_infos", "abcdefghijk", "abcdefghijklmnopqrstuvwxy", "plugin:app|version"})
    EXPECT_EQ(indice_commande(inconnu), -1) << inconnu;
}

TEST_F(Commandes, nom_inconnu_n_est_pas_pris) { EXPECT_EQ(appeler("Fetch_info"), "(inconnue)"); }

// A name of a mebibyte is not echoed whole.
TEST(TexteCommandeInconnue, nom_coupe_comme_les_valeurs) {
  EXPECT_EQ(texte_commande_inconnue("nope"), "Command nope not found");
  // 1 << 20 is 1048576 bytes: the first 64 are kept, then an ellipsis and the full size follow.
  EXPECT_EQ(texte_commande_inconnue(std::string(1 << 20, 'x')),
            "Command " + std::string(64, 'x') + "\u2026 (1048576 bytes) not found");
}

TEST_F(Commandes, corps_absent_repond_fonction_non_disponible) {
  EXPECT_EQ(appeler("mode_developpement"), "err:Fonction non disponible pour le moment : mode_developpement");
  // Both keys are supplied because arguments are read before the body is looked up; leaving one
  // out would give an argument error instead.
  EXPECT_EQ(appeler("fetch_info", R"({"url":"u","cookiesBrowser":""})"),
            "err:Fonction non disponible pour le moment : fetch_info");
}

// No body is registered in this test, so each refusal also shows that the arguments are checked
// first.
TEST_F(Commandes, textes_des_arguments_refuses) {
  // The numeric cases sit at the edges of their types: 4294967296 is 2 to the 32nd, one more than
  // a u32 holds, and 10.0 is refused for an integer although it is whole. A null for a required
  // key is a type error, while an absent key has its own message.
  struct Cas {
    const char* commande;
    // An array such as [1] has no keys, so it gets the same answer as an empty object: the
    // required key is missing.
    const char* args;
    std::string attendu;
  } cas[] = {
      {"pause_raduveva", R"({"id":1.5})", invalide("id", "pause_raduveva", "invalid type: floating point `1.5`, expected u64")},
      {"pause_raduveva", R"({"id":-1})", invalide("id", "pause_raduveva", "invalid value: integer `-1`, expected u64")},
      {"pause_raduveva", R"({"id":"1"})", invalide("id", "pause_raduveva", "invalid type: string \"1\", expected u64")},
      {"pause_raduveva", R"({"id":null})", invalide("id", "pause_raduveva", "invalid type: null, expected u64")},
      {"pause_raduveva", R"({})", "err:command pause_raduveva missing required key id"},
      {"pause_raduveva", R"([1])", "err:command pause_raduveva missing required key id"},
      {"raduveva_video", R"({"id":1})", "err:command raduveva_video missing required key url"},
      // The first failing argument in reading order decides.
      {"raduveva_video", R"({"id":"x"})", invalide("id", "raduveva_video", "invalid type: string \"x\", expected u64")},
      {"traiter_image", R"({"cheminSource":"a","largeur":4294967296})",
       invalide("largeur", "traiter_image", "invalid value: integer `4294967296`, expected u32")},
      {"traiter_image", R"({"cheminSource":"a","largeur":10.0})",
       invalide("largeur", "traiter_image", "invalid type: floating point `10.0`, expected u32")},
      {"verifier_fichiers_existants", R"({"chemins":["a",2]})",
       invalide("chemins", "verifier_fichiers_existants", "invalid type: integer `2`, expected a string")},
      {"navigateur_maj_couleurs", R"({"accent":true})",
       invalide("accent", "navigateur_maj_couleurs", "invalid type: boolean `true`, expected a string")},
      {"ajuster_taille_min_fenetre", R"({"largeurMin":"1085","hauteurMin":615})",
       invalide("largeurMin", "ajuster_taille_min_fenetre", "invalid type: string \"1085\", expected f64")},
      {"sauvegarder_preferences", R"({"preferences":5})",
       invalide("preferences", "sauvegarder_preferences", "invalid type: integer `5`, expected struct Preferences")},
      {"sauvegarder_preferences", R"({"retirees":[5]})",
       invalide("retirees", "sauvegarder_preferences", "invalid type: integer `5`, expected a string")},
      {"raduveva_playlist", R"({"videos":[{"index":1,"url":"a"},"x"]})",
       invalide("videos", "raduveva_playlist", "invalid type: string \"x\", expected struct VideoATraiter")},
  };
  for (const auto& c : cas) EXPECT_EQ(appeler(c.commande, c.args), c.attendu) << c.commande << " " << c.args;
}

TEST_F(Commandes, charge_binaire) {
  // A bytes payload carries no named keys, so the first required argument already fails, with a
  // text that tells this apart from a key left out of JSON.
  EXPECT_EQ(appeler("pause_raduveva", "{}", true),
            "err:command pause_raduveva expected a value for key id but the IPC call used a bytes payload");
  // A command without arguments ignores whatever it is given.
  enregistrer<cmd::mode_developpement>([](SansArguments, const Contexte&) -> Resultat<Json> { return Json(false); });
  EXPECT_EQ(appeler("mode_developpement", "", true), "ok:false");
  // An array makes pause_raduveva fail for want of its key; here no key is looked up, so it
  // passes.
  EXPECT_EQ(appeler("mode_developpement", "[1,2]"), "ok:false");
}

TEST_F(Commandes, arguments_lus_jusqu_au_corps) {
  enregistrer<cmd::pause_raduveva>([](cmd::pause_raduveva::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return Json(a.id);
  });
  // Zero is a valid id, and a key the command does not know is ignored whatever it holds.
  EXPECT_EQ(appeler("pause_raduveva", R"({"id":0,"inutile":[1,{"x":null}]})"), "ok:0");
  // This is the largest u64. Passing through a double would round it up to 18446744073709551616,
  // so the exact echo shows that it stays an integer all the way.
  EXPECT_EQ(appeler("pause_raduveva", R"({"id":18446744073709551615})"), "ok:18446744073709551615");

  enregistrer<cmd::ajuster_taille_min_fenetre>(
      [](cmd::ajuster_taille_min_fenetre::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        co_return Json::array({a.largeurMin, a.hauteurMin});
      });
  // An f64 argument accepts a JSON integer: 1085 goes in and 1085.0 comes out, unlike the integer
  // arguments, which refuse 10.0.
  EXPECT_EQ(appeler("ajuster_taille_min_fenetre", R"({"largeurMin":1085,"hauteurMin":615.0})"), "ok:[1085.0,615.0]");

  enregistrer<cmd::raduveva_video>([](cmd::raduveva_video::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    // Each optional is echoed as its value or as null, which makes an empty optional visible in
    // the reply. An absent key and an explicit null must both give null.
    co_return Json{{"titre", a.titreForce ? Json(*a.titreForce) : Json()},
                   {"debut", a.debut ? Json(*a.debut) : Json()},
                   {"precise", a.decoupePrecise ? Json(*a.decoupePrecise) : Json()}};
  });
  // The braces are left out so that each call can append its own optional keys before closing the
  // object.
  const std::string base = R"("id":3,"url":"u","quality":"best","outDir":"/d","sponsorCategories":"","embedChapters":false,)"
                           R"("cookiesBrowser":"","splitChapters":false,"sousTitres":true)";
  EXPECT_EQ(appeler("raduveva_video", "{" + base + "}"), R"(ok:{"titre":null,"debut":null,"precise":null})");
  EXPECT_EQ(appeler("raduveva_video", "{" + base + R"(,"titreForce":null,"debut":null})"),
            R"(ok:{"titre":null,"debut":null,"precise":null})");
  EXPECT_EQ(appeler("raduveva_video", "{" + base + R"(,"titreForce":"T","debut":2,"decoupePrecise":true})"),
            R"(ok:{"titre":"T","debut":2.0,"precise":true})");
}

TEST_F(Commandes, erreur_et_exception_du_corps) {
  enregistrer<cmd::mode_developpement>([](SansArguments, const Contexte&) -> Resultat<Json> {
    return erreur("Impossible de lire : disque absent");
  });
  EXPECT_EQ(appeler("mode_developpement"), "err:Impossible de lire : disque absent");
  enregistrer<cmd::mode_developpement>([](SansArguments, const Contexte&) -> Resultat<Json> {
    throw std::runtime_error("panne");
  });
  EXPECT_EQ(appeler("mode_developpement"), "err:panne");
  enregistrer<cmd::pause_raduveva>([](cmd::pause_raduveva::Args, Contexte) -> asio::awaitable<Resultat<Json>> {
    // The exception is thrown inside the coroutine. The co_return after it is never reached but
    // must stay: without it the lambda would be an ordinary function that throws when called,
    // before any awaitable exists.
    throw std::runtime_error("panne en tache");
    co_return Json();
  });
  EXPECT_EQ(appeler("pause_raduveva", R"({"id":1})"), "err:panne en tache");
}

// The signature of a body decides where it runs: one returning a plain Resultat runs on the
// caller's thread, one returning an awaitable on another.
TEST_F(Commandes, principale_avant_le_retour_tache_sur_le_pool) {
  std::thread::id fil_principal;
  enregistrer<cmd::mode_developpement>([&](SansArguments, const Contexte&) -> Resultat<Json> {
    fil_principal = std::this_thread::get_id();
    return Json(true);
  });
  std::string reponse;
  // Capturing a local by reference works here only because the answer arrives before distribuer
  // returns; appeler cannot count on that and uses a shared promise.
  distribuer("mode_developpement", "{}", false, Contexte{}, [&](Resultat<std::string> r) { reponse = *r; });
  EXPECT_EQ(reponse, "true");  // answered before distribuer returned
  EXPECT_EQ(fil_principal, std::this_thread::get_id());

  std::thread::id fil_tache;
  enregistrer<cmd::pause_raduveva>([&](cmd::pause_raduveva::Args, Contexte) -> asio::awaitable<Resultat<Json>> {
    // Written on the other thread, but before the answer is set; appeler waits for that answer, so
    // the comparison below reads a finished write.
    fil_tache = std::this_thread::get_id();
    co_return Json();
  });
  EXPECT_EQ(appeler("pause_raduveva", R"({"id":1})"), "ok:null");
  EXPECT_NE(fil_tache, std::this_thread::get_id());
}

TEST_F(Commandes, deux_taches_du_meme_nom_en_meme_temps) {
  // Each body waits until the other has started: both answer only if they run together.
  std::latch ensemble(2);
  enregistrer<cmd::fetch_info>([&](cmd::fetch_info::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    // This blocks the thread itself, so two threads must be running bodies at once. If the tasks
    // ran one after the other, the first would never pass and its caller would get "(pas de
    // reponse)" after ten seconds.
    ensemble.arrive_and_wait();
    co_return Json(a.url);
  });
  // appeler blocks until its answer comes, so each call needs its own thread; std::launch::async
  // rules out a deferred call that would start only at get().
  auto premier = std::async(std::launch::async, [] { return appeler("fetch_info", R"({"url":"a","cookiesBrowser":""})"); });
  auto second = std::async(std::launch::async, [] { return appeler("fetch_info", R"({"url":"b","cookiesBrowser":""})"); });
  // Each caller must get its own url back, which shows that simultaneous answers are not swapped.
  EXPECT_EQ(premier.get(), "ok:\"a\"");
  EXPECT_EQ(second.get(), "ok:\"b\"");
}

TEST_F(Commandes, enregistrement_lu_par_sa_table_avant_le_corps) {
  // The wrong field is langue, yet the message names preferences, the argument that contains it.
  // With a valid langue the call gets as far as the absent body.
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"preferences":{"langue":null}})"),
            invalide("preferences", "sauvegarder_preferences", "invalid type: null, expected a string"));
  EXPECT_EQ(appeler("sauvegarder_preferences", R"({"preferences":{"langue":"en"}})"),
            "err:Fonction non disponible pour le moment : sauvegarder_preferences");
}

// A reply crosses the bridge as ASCII: each character beyond it becomes its escape, and the
// text reads back as the same value.
TEST(JsonAscii, echappe_au_dela_d_ascii_et_garde_la_valeur) {
  // The cases cover text already in ASCII, which must stay as it is, then characters of two, three
  // and four UTF-8 bytes. Those above U+FFFF need two escapes: U+1F600 minus 0x10000 is 0xF600,
  // whose upper and lower ten bits give d83d and de00. Object keys are escaped like values.
  const std::pair<std::string, std::string> cas[] = {
      {R"({"a":[1,"b\"c\\"]})", R"({"a":[1,"b\"c\\"]})"},
      {"\"\xC3\xA9t\xC3\xA9\"", R"("\u00e9t\u00e9")"},
      {"\"a \xC2\xB7 b\"", R"("a \u00b7 b")"},
      {"[\"\xE2\x82\xAC\",\"\xE6\x97\xA5\"]", R"(["\u20ac","\u65e5"])"},
      {"{\"\xF0\x9F\x98\x80\":\"\xF0\x9D\x84\x9E!\"}", R"({"\ud83d\ude00":"\ud834\udd1e!"})"},
  };
  for (const auto& [texte, attendu] : cas) {
    const std::string ascii = json_ascii(texte);
    EXPECT_EQ(ascii, attendu) << texte;
    // Comparing the parsed values shows that the escapes change only the spelling, not the
    // content.
    EXPECT_EQ(Json::parse(ascii), Json::parse(texte)) << texte;
  }
}

// An answer with a few characters beyond ASCII goes escaped; one mostly in another script
// goes as it is, its escapes would make it several times longer.
TEST_F(Commandes, reponse_en_ascii_quand_elle_en_a_peu_d_autres) {
  std::string reponse;
  // The body reads reponse by reference at each call, so one registration serves both texts below.
  enregistrer<cmd::mode_developpement>([&reponse](SansArguments, const Contexte&) -> Resultat<Json> { return Json(reponse); });
  // Two characters out of 47 are beyond ASCII: escaping them takes the text from 50 bytes to 57.
  reponse = "caf\xC3\xA9 \xE2\x99\xAA " + std::string(40, 'a');
  EXPECT_EQ(appeler("mode_developpement"), "ok:\"caf\\u00e9 \\u266a " + std::string(40, 'a') + "\"");
  // Five of these seven characters are Arabic letters of two bytes each: as escapes they would
  // take the text from 12 bytes to 32, so it is sent unescaped.
  reponse = "\xD8\xA3\xD8\xBA\xD9\x86\xD9\x8A\xD8\xA9 1";
  EXPECT_EQ(appeler("mode_developpement"), "ok:\"" + reponse + "\"");
}
