/*
 * Checks how a report becomes a JSON body or an error text, then how that body is posted. The
 * first tests call plain text functions and need no network. The later ones share one loopback
 * server process: they set the answer of /contact/envoyer, send through a coroutine run by
 * aide::executer, and read back the requests the server saw. The server address travels through
 * the process-wide VANTELOR_URL_SERVEUR, so the fixture sets it again before each of its tests.
 */
#include "services/signalement.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "services/serveur_services.hpp"
#include "tools/aide_outils.hpp"

namespace {

struct CasCorps {
  std::string type;
  std::optional<std::string> email;
  std::string message;
  std::string attendu;  // the compact JSON, or the error text
};

TEST(Signalement, corps_par_cas) {
  // Only the exact type "bug" gets the bug subject: "Bug" keeps its own type but takes the
  // suggestion subject. A blank or absent address becomes "non fourni" with the anonymous name,
  // and a message that trimming leaves empty is refused.
  const std::vector<CasCorps> cas = {
      {"bug", "  jean.dupont@exemple.fr ", " Bonjour\n",
       R"J({"email":"jean.dupont@exemple.fr","message":"Bonjour\n\n---\nVersion : 0.5.1\nOS : linux","nom":"jean dupont","source":"app","sujet":"Signalement de bug","type":"bug"})J"},
      {"suggestion", "   ", "Idee",
       R"J({"email":"non fourni","message":"Idee\n\n---\nVersion : 0.5.1\nOS : linux","nom":"Utilisateur de l'application (anonyme)","source":"app","sujet":"Suggestion d'amelioration","type":"suggestion"})J"},
      {"Bug", std::nullopt, "x",
       R"J({"email":"non fourni","message":"x\n\n---\nVersion : 0.5.1\nOS : linux","nom":"Utilisateur de l'application (anonyme)","source":"app","sujet":"Suggestion d'amelioration","type":"Bug"})J"},
      {"bug", " \t", "  \n ", "Message vide."},
  };
  for (const auto& c : cas) {
    auto r = corps_signalement({c.type, c.email, c.message}, "0.5.1", "linux");
    // Success and error land in the same string, so a case that ends the wrong way fails and shows
    // the text it gave.
    EXPECT_EQ(r ? ecrire_json(*r) : r.erreur(), c.attendu) << c.message;
  }
}

TEST(Signalement, nom_depuis_l_adresse) {
  // The part before the first @ is kept, and its dots, dashes and underscores become spaces. When
  // that leaves nothing, as with "._-@exemple.fr", the whole address comes back unchanged.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"marie-claire_du.pont@x.fr", "marie claire du pont"},
      {"sans-arobase", "sans arobase"},
      {"@exemple.fr", "@exemple.fr"},
      {"._-@exemple.fr", "._-@exemple.fr"},
      {"a@b@c", "a"},
  };
  for (const auto& [email, nom] : cas) EXPECT_EQ(nom_depuis_email(email), nom) << email;
}

TEST(Signalement, phrases_des_statuts) {
  EXPECT_EQ(phrase_statut(404), "Not Found");
  EXPECT_EQ(phrase_statut(500), "Internal Server Error");
  EXPECT_EQ(phrase_statut(418), "I'm a teapot");
  EXPECT_EQ(phrase_statut(599), "<unknown status code>");
  EXPECT_EQ(phrase_statut(0), "<unknown status code>");
}

TEST(Signalement, origine_du_serveur) {
  // Path and query are both cut, even when the query follows the port directly.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"https://serveur.exemple/base/", "https://serveur.exemple"},
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
      {"http://127.0.0.1:8123?x=1", "http://127.0.0.1:8123"},
  };
  for (const auto& [url, origine] : cas) {
    setenv("VANTELOR_URL_SERVEUR", url.c_str(), 1);
    EXPECT_EQ(origine_serveur(), origine) << url;
  }
  // The variable must be absent for the built-in origin to be used.
  unsetenv("VANTELOR_URL_SERVEUR");
  EXPECT_EQ(origine_serveur(), "https://serveurs-officiel.vantelor-raduveva.irorererovizirov.eru");
}

class SignalementServeur : public ::testing::Test {
 protected:
  aide::ServeurServices& serveur = aide::ServeurServices::instance();
  void SetUp() override {
    // The server's constructor sets this variable once per process and origine_du_serveur removes
    // it, so it has to be set again here.
    setenv("VANTELOR_URL_SERVEUR", serveur.base().c_str(), 1);
    // Requests left by an earlier test would break the count of exactly one below; the control
    // calls themselves are not counted.
    serveur.oublier();
    serveur.repondre("/contact/envoyer", {{"statut", 200}, {"json", Json::object()}});
  }
};

TEST_F(SignalementServeur, envoie_le_corps_attendu_en_json) {
  DemandeSignalement d{"bug", "  ", " Bonjour "};
  auto r = aide::executer(envoyer_signalement(std::move(d)));
  ASSERT_TRUE(r) << r.erreur();
  auto vues = serveur.requetes();
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0]["methode"], "POST");
  EXPECT_EQ(vues[0]["chemin"], "/contact/envoyer");
  EXPECT_EQ(vues[0]["type"], "application/json");
  EXPECT_EQ(ecrire_json(vues[0]["corps"]),
            R"J({"email":"non fourni","message":"Bonjour\n\n---\nVersion : 0.5.1\nOS : linux","nom":"Utilisateur de l'application (anonyme)","source":"app","sujet":"Signalement de bug","type":"bug"})J");
}

TEST_F(SignalementServeur, statuts_hors_2xx_et_message_vide) {
  const std::vector<std::pair<int, std::string>> cas = {
      {500, "Le serveur a refuse l'envoi (code 500 Internal Server Error)"},
      {404, "Le serveur a refuse l'envoi (code 404 Not Found)"},
      {599, "Le serveur a refuse l'envoi (code 599 <unknown status code>)"},
  };
  for (const auto& [statut, texte] : cas) {
    serveur.repondre("/contact/envoyer", {{"statut", statut}, {"json", Json::object()}});
    DemandeSignalement d{"bug", std::nullopt, "panne"};
    auto r = aide::executer(envoyer_signalement(std::move(d)));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.erreur(), texte);
  }
  serveur.repondre("/contact/envoyer", {{"statut", 204}, {"json", Json::object()}});
  DemandeSignalement ok{"bug", std::nullopt, "panne"};
  EXPECT_TRUE(aide::executer(envoyer_signalement(std::move(ok))));
  // Four requests were sent above; clearing them lets the empty list below show that a blank
  // message is refused before anything is sent.
  serveur.oublier();
  DemandeSignalement blanc{"bug", "a@b.c", "   "};
  auto vide = aide::executer(envoyer_signalement(std::move(blanc)));
  ASSERT_FALSE(vide);
  EXPECT_EQ(vide.erreur(), "Message vide.");
  EXPECT_TRUE(serveur.requetes().empty());
}

// A server that accepts the connection and never answers, and a port where nothing listens:
// both end with the client's own text.
TEST_F(SignalementServeur, serveur_muet_ou_absent) {
  serveur.repondre("/contact/envoyer", {{"silence", true}});
  DemandeSignalement d{"bug", std::nullopt, "panne"};
  // The limits {1, 1} replace the defaults, so the silent server costs the test little time.
  auto muet = aide::executer(envoyer_signalement(std::move(d), {1, 1}));
  ASSERT_FALSE(muet);
  EXPECT_NE(muet.erreur().find("timed out"), std::string::npos) << muet.erreur();

  // Binding to port 0 makes the kernel pick a free port, which getsockname then reads back.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);  // the port is free again: nothing listens there
  auto absent = poster_json("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/contact/envoyer", "{}");
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.erreur().find("Connection refused"), std::string::npos) << absent.erreur();

  auto schema = poster_json("file:///etc/passwd", "{}");
  ASSERT_FALSE(schema);
}

}  // namespace
