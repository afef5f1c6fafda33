/*
 * Checks the embedded browser from the address text up to its commands: parsing an address,
 * choosing which pages are probed, filling the probe script, turning its answers into events, and
 * the commands while no view exists. The tracker tests give derouler a table of steps, and one
 * tracker lives through the whole table, so a row's expected events depend on the rows above it.
 * The command tests register the handlers over the fixture's own state, send each call through the
 * dispatcher and turn the GLib main context until the answer arrives.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "browser/adresse.hpp"
#include "browser/commandes_navigateur.hpp"
#include "browser/scripts_page.hpp"
#include "browser/sondage.hpp"
#include "shell/commandes.hpp"

namespace {

TEST(AdresseNavigateur, absolue_avec_un_schema_ou_le_motif_en_francais) {
  // Each pair is the typed text and the expected outcome. White space around the address is
  // trimmed, about:blank passes although it names no host, and 99999 fails as a port because ports
  // end at 65535.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"https://exemple.com/a?b=1#c", "ok:https://exemple.com/a?b=1#c"},
      {"  http://127.0.0.1:8080/x\n", "ok:http://127.0.0.1:8080/x"},
      {"ftp://fichiers.exemple.org/f", "ok:ftp://fichiers.exemple.org/f"},
      {"about:blank", "ok:about:blank"},
      {"exemple.com", "err:Adresse invalide : il manque le schema (par exemple https://)"},
      {"/chemin/relatif", "err:Adresse invalide : il manque le schema (par exemple https://)"},
      {"", "err:Adresse invalide : adresse vide"},
      {"https://", "err:Adresse invalide : nom d'hote manquant"},
      {"http://exemple.com:99999/", "err:Adresse invalide : port incorrect"},
  };
  for (const auto& [texte, attendu] : cas) {
    auto r = analyser_adresse(texte);
    // Success and failure are folded into one string, so a single comparison covers both and a
    // failed row prints the address or the reason it got instead.
    EXPECT_EQ(r ? "ok:" + *r : "err:" + r.erreur(), attendu) << texte;
  }
}

TEST(AdresseNavigateur, seules_les_pages_web_sont_sondees) {
  for (std::string_view u : {"http://a/", "https://a/b"}) EXPECT_TRUE(adresse_sondable(u)) << u;
  for (std::string_view u : {"", "about:blank", "file:///tmp/x.html", "HTTPS://a/", "httpx://a/", "data:text/html,x"})
    EXPECT_FALSE(adresse_sondable(u)) << u;
}

TEST(ScriptSondage, les_couleurs_entrent_comme_chaines_json) {
  // The second colour holds a double quote and a line feed, which would end the script's string
  // literal early if they were pasted in raw. They must come out as \" and \n, while the
  // apostrophe and the closing tag pass through unchanged.
  auto s = construire_script_sondage("#112233", "a'\"\n</script>");
  EXPECT_EQ(s.find("{{accent}}"), std::string::npos);
  EXPECT_EQ(s.find("{{texte}}"), std::string::npos);
  EXPECT_NE(s.find(R"(var ACCENT = "#112233";)"), std::string::npos);
  EXPECT_NE(s.find(R"(var TEXTE = "a'\"\n</script>";)"), std::string::npos);
}

// Each step: the view's address and the script's answer, then the events they give as
// "name payload" lines.
struct Pas {
  std::string adresse, resultat;
  // Compared as a whole list, so the order and the number of events count, and an empty list
  // asserts that the step gives none.
  std::vector<std::string> evenements;
  // Expected value of reinitialiser_clic. It is true on the steps whose answer has "clique" at
  // true, even when the click leads to no event.
  bool reinitialiser = false;
};

// An event without a payload prints as its name followed by "null", which is why EN_LECTURE ends
// that way.
std::vector<std::string> lignes(const LectureSondage& l) {
  std::vector<std::string> r;
  for (const auto& e : l.evenements) r.push_back(e.nom + " " + ecrire_json(e.charge));
  return r;
}

void derouler(const std::vector<Pas>& pas) {
  // A single tracker for all the steps: the last address announced and the playing state carry
  // over from one to the next. Reordering rows therefore changes what they should give.
  SuiviSondage suivi;
  for (std::size_t i = 0; i < pas.size(); ++i) {
    auto l = suivi.lire(pas[i].adresse, pas[i].resultat);
    EXPECT_EQ(lignes(l), pas[i].evenements) << "step " << i << ": " << pas[i].adresse << " " << pas[i].resultat;
    EXPECT_EQ(l.reinitialiser_clic, pas[i].reinitialiser) << "step " << i;
  }
}

const std::string URL_CHANGEE = "navigateur-url-changee ";
const std::string EN_LECTURE = "navigateur-video-en-lecture null";
const std::string DEMANDE = "navigateur-telecharger-demande ";
const std::string RIEN = R"({"url":"https://a/","enLecture":false,"clique":false,"titreRepli":null})";

TEST(SuiviSondage, la_barre_n_a_que_l_adresse_web_de_la_vue_a_chaque_changement) {
  // The prefix puts this address 11 bytes over the limit, so its step must give no event although
  // its schema is a web one.
  const std::string longue = "https://a/?" + std::string(LONGUEUR_MAX_ADRESSE, 'x');
  // The address is followed even when the answer is of no use: the step with a numeric url and the
  // one whose answer is not JSON still announce their new address.
  derouler({
      {"", RIEN, {}},
      // The blank document of a first load, and every address that is no web page's.
      {"about:blank", RIEN, {}},
      {"https://a/", RIEN, {URL_CHANGEE + R"("https://a/")"}},
      {"https://a/", RIEN, {}},
      // What the page reports (its video's address) is never the bar's.
      {"https://a/", R"({"url":"https://cdn/v.mp4","enLecture":false,"clique":false,"titreRepli":"T"})", {}},
      {"https://a/#b", R"({"url":42})", {URL_CHANGEE + R"("https://a/#b")"}},
      {"data:text/html,x", RIEN, {}},
      {"file:///etc/passwd", RIEN, {}},
      {longue, RIEN, {}},
      {"http://b/", "pas du json", {URL_CHANGEE + R"("http://b/")"}},
  });
}

TEST(SuiviSondage, lecture_sur_le_front_montant) {
  const std::string joue = R"({"url":"https://a/","enLecture":true,"clique":false})";
  const std::string arret = R"({"url":"https://a/","enLecture":false,"clique":false})";
  // The event marks the passage from not playing to playing, so repeated "playing" answers stay
  // silent. The string "true" is not the boolean: it counts as not playing, gives nothing itself,
  // and makes the next real true a new start.
  derouler({
      {"https://a/", joue, {URL_CHANGEE + R"("https://a/")", EN_LECTURE}},
      {"https://a/", joue, {}},
      {"https://a/", joue, {}},
      {"https://a/", arret, {}},
      {"https://a/", joue, {EN_LECTURE}},
      {"https://a/", R"({"url":"https://a/","enLecture":"true"})", {}},
      {"https://a/", joue, {EN_LECTURE}},
  });
}

TEST(SuiviSondage, clic_avec_l_adresse_a_telecharger_et_le_titre_de_repli) {
  // Both values are just past their limits: the address by its 12-byte prefix, the title by one
  // byte. The first falls back to the page's address, the second to null.
  const std::string grande = "https://cdn/" + std::string(LONGUEUR_MAX_ADRESSE, 'v');
  const std::string grand_titre(LONGUEUR_MAX_TITRE + 1, 't');
  derouler({
      {"https://a/p", R"({"url":"https://cdn/v.mp4","clique":true,"titreRepli":"Titre"})",
       {URL_CHANGEE + R"("https://a/p")", DEMANDE + R"({"url":"https://cdn/v.mp4","titreRepli":"Titre"})"}, true},
      {"https://a/p", R"({"url":"https://cdn/v.mp4","clique":false,"titreRepli":"Titre"})", {}},
      {"https://a/p", R"({"url":"https://cdn/v.mp4","clique":1,"titreRepli":"Titre"})", {}},
      // A title that is no string is no title; a download address that is no string, no web
      // address or too long gives the page's own.
      {"https://a/p", R"({"url":null,"clique":true,"titreRepli":7})", {DEMANDE + R"({"url":"https://a/p","titreRepli":null})"}, true},
      {"https://a/p", R"({"url":"javascript:void 0","clique":true,"titreRepli":"T"})",
       {DEMANDE + R"({"url":"https://a/p","titreRepli":"T"})"}, true},
      {"https://a/p", R"({"url":")" + grande + R"(","clique":true,"titreRepli":")" + grand_titre + R"("})",
       {DEMANDE + R"({"url":"https://a/p","titreRepli":null})"}, true},
      // A page whose own address is too long to go on: the click downloads its video's
      // address, else nothing, never the page shown before it.
      {"https://a/?" + grande, R"({"url":null,"clique":true,"titreRepli":"Longue"})", {}, true},
      {"https://a/?" + grande, R"({"url":"https://cdn/w.mp4","clique":true,"titreRepli":"Longue"})",
       {DEMANDE + R"({"url":"https://cdn/w.mp4","titreRepli":"Longue"})"}, true},
      {"https://a/?" + grande, R"({"url":null,"clique":true})", {}, true},
      {"https://a/p", R"({"url":null,"clique":true})", {DEMANDE + R"({"url":"https://a/p","titreRepli":null})"}, true},
  });
}

TEST(SuiviSondage, reponse_illisible_ou_autre_qu_un_objet) {
  // The row that clicks has no titreRepli, and its null title shows that the "T" of the first row
  // is not remembered for later answers.
  derouler({
      {"https://a/", R"({"url":"https://a/","enLecture":true,"titreRepli":"T"})", {URL_CHANGEE + R"("https://a/")", EN_LECTURE}},
      {"https://a/", "pas du json", {}},
      // Not JSON: nothing changes, so the video is still playing.
      {"https://a/", R"({"url":"https://a/","enLecture":true})", {}},
      // Not an object: every key absent, playing back to false, the title dropped.
      {"https://a/", "[true]", {}},
      {"https://a/", R"({"url":"https://a/","enLecture":true,"clique":true})",
       {EN_LECTURE, DEMANDE + R"({"url":"https://a/","titreRepli":null})"}, true},
      {"https://a/", "", {}},
  });
}

// The commands before any display, over a state of their own.
class CommandesNavigateur : public ::testing::Test {
 protected:
  void SetUp() override { enregistrer_commandes_navigateur(etat); }
  // The handlers act on etat, which dies with the fixture. Putting null in their place, one line
  // for each command, keeps a later dispatch in this process from reaching a destroyed state; a
  // newly added command needs its line here too.
  void TearDown() override {
    using namespace commandes;
    enregistrer<cmd::navigateur_afficher>(nullptr);
    enregistrer<cmd::navigateur_reafficher>(nullptr);
    enregistrer<cmd::navigateur_masquer>(nullptr);
    enregistrer<cmd::navigateur_masquer_sans_pause>(nullptr);
    enregistrer<cmd::navigateur_pauser_video>(nullptr);
    enregistrer<cmd::navigateur_precedent>(nullptr);
    enregistrer<cmd::navigateur_suivant>(nullptr);
    enregistrer<cmd::navigateur_recharger>(nullptr);
    enregistrer<cmd::navigateur_maj_couleurs>(nullptr);
  }

  // The answer, "ok:<json>" or "err:<text>"; the main loop turns meanwhile, for the
  // bodies that go through the main thread.
  static std::string appeler(std::string_view nom, std::string args = "{}") {
    // Shared with the callback, so an answer that comes after the ten-second limit has made this
    // function return still finds a live promise to fill.
    auto promesse = std::make_shared<std::promise<std::string>>();
    auto futur = promesse->get_future();
    commandes::distribuer(nom, std::move(args), false, commandes::Contexte{}, [promesse](Resultat<std::string> r) {
      promesse->set_value(r ? "ok:" + *r : "err:" + r.erreur());
    });
    auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each turn waits up to 5 ms for the answer, then runs the main context once without blocking.
    // A blocking iteration on an idle context could sleep past the limit, and no iteration at all
    // would leave work queued for the main thread undone.
    while (futur.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      if (std::chrono::steady_clock::now() > fin) return "(pas de reponse)";
      g_main_context_iteration(nullptr, FALSE);
    }
    return futur.get();
  }

  bool actif() const { return etat.sondage_actif->load(); }
  // Only the comparison with null leaves the call to avec, not the pointer itself.
  bool vue() { return etat.webview_enfant.avec([](cadre::VueEnfant* v) { return v != nullptr; }); }

  // GoogleTest builds a new fixture for each test, so every test starts from the default flag and
  // colours.
  NavigateurEnfantState etat;
};

TEST_F(CommandesNavigateur, sans_vue_repondent_null_et_seul_le_drapeau_change) {
  EXPECT_TRUE(actif());
  for (auto nom : {"navigateur_precedent", "navigateur_suivant", "navigateur_recharger", "navigateur_pauser_video"}) {
    EXPECT_EQ(appeler(nom), "ok:null") << nom;
    EXPECT_TRUE(actif()) << nom;
  }
  // Without a view the flag is all that can be observed. The show command stands between the two
  // hide commands so that the second one also has a true flag to clear.
  EXPECT_EQ(appeler("navigateur_masquer"), "ok:null");
  EXPECT_FALSE(actif());
  EXPECT_EQ(appeler("navigateur_reafficher", R"({"x":0,"y":0,"largeur":10,"hauteur":10})"), "ok:null");
  EXPECT_TRUE(actif());
  EXPECT_EQ(appeler("navigateur_masquer_sans_pause"), "ok:null");
  EXPECT_FALSE(actif());
  EXPECT_FALSE(vue());
}

TEST_F(CommandesNavigateur, afficher_refuse_une_adresse_sans_schema_et_sans_fenetre) {
  // The tail of a JSON object: it starts with a comma because each call writes the opening brace
  // and the url before it.
  const std::string rect = R"(,"x":1,"y":2,"largeur":300,"hauteur":200})";
  EXPECT_EQ(appeler("navigateur_afficher", R"({"url":"exemple.com")" + rect),
            "err:Adresse invalide : il manque le schema (par exemple https://)");
  // With no window in either call, the earlier one still reported its address, so the address is
  // checked first. This valid one gets as far as the window, and the failure leaves the view and
  // the flag as they were.
  EXPECT_EQ(appeler("navigateur_afficher", R"({"url":"https://exemple.com/")" + rect), "err:Fenetre principale introuvable");
  EXPECT_FALSE(vue());
  EXPECT_TRUE(actif());
}

TEST_F(CommandesNavigateur, les_couleurs_sont_gardees_telles_quelles) {
  EXPECT_EQ(etat.couleurs.avec([](CouleursBouton& c) { return c.accent + " " + c.texte; }), "#F44336 #FFFFFF");
  // Neither trimmed nor checked as colours: the spaces and the empty string are stored as given.
  EXPECT_EQ(appeler("navigateur_maj_couleurs", R"({"accent":" pas une couleur ","texte":""})"), "ok:null");
  EXPECT_EQ(etat.couleurs.avec([](CouleursBouton& c) { return c.accent + "|" + c.texte; }), " pas une couleur |");
}

}  // namespace
