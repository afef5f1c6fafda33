/*
 * Drives executer_requete against a local Python HTTP server and checks what comes back: status,
 * headers, body, final address, or the text of the failure. Each test builds a RequeteHttp with
 * requete, adjusts its limits or headers, then either reads the reply or passes the request to
 * echec to get the error message. Progress and cancellation go through a SuiviTransfert whose
 * callbacks and flag belong to the test.
 */
#include "cadre/transfert.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "plugins/commun.hpp"
#include "serveur_python.hpp"

using cadre::plugins::executer_requete;
using cadre::plugins::RequeteHttp;

namespace {

aide::ServeurPython& serveur() {
  // Started on first use and shared by the tests of this process, so a run that needs no server
  // does not launch one.
  static aide::ServeurPython s("serveur_http.py");
  return s;
}

RequeteHttp requete(const std::string& chemin) {
  RequeteHttp r;
  r.url = serveur().base() + chemin;
  return r;
}

// The failure's text, or "" when the exchange answered.
std::string echec(const RequeteHttp& r, const cadre::plugins::SuiviTransfert& suivi = {}) {
  // Only EchecPlugin becomes text; another exception escapes and fails the test. Each call
  // performs the exchange anew.
  try {
    executer_requete(r, suivi);
    return "";
  } catch (const cadre::plugins::EchecPlugin& e) {
    return e.what();
  }
}

// The /echo page describes the request it received as JSON, with header names in lower case.
nlohmann::json echo(const RequeteHttp& r) { return nlohmann::json::parse(executer_requete(r).corps); }

std::string en_tete(const cadre::plugins::ReponseHttp& r, const std::string& nom) {
  // Names are compared with their exact case and the first match wins; an absent header and an
  // empty one both give "".
  for (auto& [k, v] : r.en_tetes)
    if (k == nom) return v;
  return "";
}

// The process's peak resident memory (VmHWM), in bytes.
std::uint64_t pic_memoire() {
  std::ifstream f("/proc/self/status");
  // The line gives kilobytes: stoull skips the leading blanks and stops before the unit, hence the
  // factor 1024.
  for (std::string ligne; std::getline(f, ligne);)
    if (ligne.starts_with("VmHWM:")) return std::stoull(ligne.substr(6)) * 1024;
  return 0;
}

}  // namespace

TEST(Transfert, methode_en_tetes_corps_et_agent) {
  auto r = requete("/echo");
  r.methode = "PUT";
  r.corps = "le corps";
  r.en_tetes = {{"X-Demande", "1"}, {"Content-Type", "text/plain"}};
  r.agent_utilisateur = "Agent/1";
  auto reponse = executer_requete(r);
  EXPECT_EQ(reponse.statut, 200);
  EXPECT_EQ(reponse.texte_statut, "OK");
  EXPECT_EQ(reponse.url, r.url);
  EXPECT_EQ(en_tete(reponse, "X-Essai"), "oui");
  auto vu = nlohmann::json::parse(reponse.corps);
  EXPECT_EQ(vu["methode"], "PUT");
  EXPECT_EQ(vu["corps"], "le corps");
  EXPECT_EQ(vu["en_tetes"]["x-demande"], "1");
  EXPECT_EQ(vu["en_tetes"]["content-type"], "text/plain");
  EXPECT_EQ(vu["en_tetes"]["user-agent"], "Agent/1");

  // A User-Agent header of the request wins over the client's.
  r.en_tetes = {{"User-Agent", "Le mien"}};
  EXPECT_EQ(echo(r)["en_tetes"]["user-agent"], "Le mien");

  // A HEAD reply may announce 10 bytes, yet its body must stay empty.
  auto tete = requete("/gros/10");
  tete.methode = "HEAD";
  auto rt = executer_requete(tete);
  EXPECT_EQ(rt.statut, 200);
  EXPECT_EQ(rt.corps, "");
}

TEST(Transfert, redirections_suivies_bornees_et_filtrees) {
  auto r = requete("/saut/3");
  auto arrivee = executer_requete(r);
  EXPECT_EQ(arrivee.corps, "arrive");
  EXPECT_EQ(arrivee.url, serveur().base() + "/saut/0");

  // Reaching /saut/0 from /saut/3 takes three hops, so a bound of 2 fails. A bound of 0 is not an
  // error: the first 302 itself is returned.
  r.redirections_max = 2;
  EXPECT_NE(echec(r).find("Maximum (2) redirects followed"), std::string::npos) << echec(r);
  r.redirections_max = 0;
  auto sans = executer_requete(r);
  EXPECT_EQ(sans.statut, 302);
  EXPECT_EQ(en_tete(sans, "Location"), "/saut/2");

  // 303 turns any method into a GET without its body, 307 keeps both, as browsers do.
  const std::string echo_local = serveur().base() + "/echo";
  for (auto [code, methode, corps] : {std::tuple{"303", "GET", ""}, std::tuple{"307", "POST", "x"}, std::tuple{"302", "GET", ""}}) {
    auto p = requete(std::string("/vers/") + code + "?" + echo_local);
    p.methode = "POST";
    p.corps = "x";
    p.en_tetes = {{"Content-Type", "text/plain"}};
    auto vu = echo(p);
    EXPECT_EQ(vu["methode"], methode) << code;
    EXPECT_EQ(vu["corps"], corps) << code;
    // Content-Type describes the body, so it must disappear with it and stay when 307 resends it.
    EXPECT_EQ(vu["en_tetes"].contains("content-type"), std::string(corps) == "x") << code;
  }

  // Credentials stay with the host they were given for.
  const std::string port = serveur().base().substr(serveur().base().rfind(':'));
  auto a = requete("/vers/302?http://localhost" + port + "/echo");
  a.en_tetes = {{"Authorization", "Bearer secret"}, {"X-Autre", "garde"}};
  auto vu = echo(a);
  EXPECT_FALSE(vu["en_tetes"].contains("authorization"));
  EXPECT_EQ(vu["en_tetes"]["x-autre"], "garde");

  const std::pair<std::string, bool> refus[] = {
      {"/vers/302?file:///etc/passwd", false},
      {"/vers/301?ftp://127.0.0.1/x", false},
      // Plain http only to a loopback address, at every hop.
      {"/vers/302?http://example.invalid/", true},
  };
  for (auto& [chemin, https_seulement] : refus) {
    auto q = requete(chemin);
    q.https_seulement = https_seulement;
    // The server is asked over plain http even in the https-only case: its loopback address is
    // allowed, and the refusal comes from the redirect's target.
    EXPECT_NE(echec(q).find("redirect to a scheme not allowed"), std::string::npos) << chemin << ": " << echec(q);
  }
}

TEST(Transfert, corps_decode_et_progression) {
  EXPECT_EQ(executer_requete(requete("/gzip")).corps, "un texte compresse");

  constexpr std::size_t taille = 3'000'000;
  std::optional<std::uint64_t> annonce;
  int debuts = 0;
  std::size_t recus = 0;
  cadre::plugins::SuiviTransfert suivi;
  // The announced size must arrive once, before the first piece of the body; recus is still 0 at
  // that point.
  suivi.debut = [&](std::optional<std::uint64_t> n) {
    ++debuts;
    annonce = n;
    EXPECT_EQ(recus, 0u);
  };
  suivi.morceau = [&](std::size_t n) { recus += n; };
  auto r = executer_requete(requete("/gros/" + std::to_string(taille)), suivi);
  EXPECT_EQ(r.corps.size(), taille);
  EXPECT_EQ(debuts, 1);
  EXPECT_EQ(annonce, taille);
  EXPECT_EQ(recus, taille);
}

// A body past its limit ends the exchange as soon as that is known, whatever the server
// announced or compressed: a 2 GB body leaves the memory far below its size.
TEST(Transfert, corps_borne_par_sa_limite) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps up to 256 MB of freed blocks in quarantine: still far below 2 GB.
  constexpr std::size_t plafond_pic = 768u << 20;
#else
  constexpr std::size_t plafond_pic = 256u << 20;
#endif
  constexpr std::uint64_t limite = 8 << 20;
  const std::string trop = "Reponse trop volumineuse (plus de 8 Mio)";
  // The last path is one byte over: 8 << 20 is 8388608. The gzip one shows that the limit counts
  // decoded bytes.
  const std::string chemins[] = {"/flux/2147483648", "/flux-ferme/2147483648", "/gzip-gros/16777216", "/flux/8388609"};
  for (auto& chemin : chemins) {
    auto r = requete(chemin);
    r.corps_max = limite;
    r.delai_total_ms = 60000;
    EXPECT_EQ(echec(r), trop) << chemin;
  }
  // The peak covers the whole process since its start, so one check after the loop is enough for
  // the four bodies.
  EXPECT_LT(pic_memoire(), plafond_pic);
  // At the limit exactly the body is whole.
  auto juste = requete("/flux/8388608");
  juste.corps_max = limite;
  EXPECT_EQ(executer_requete(juste).corps.size(), limite);
  // A HEAD's announced length is no body.
  auto tete = requete("/gros/9000000");
  tete.methode = "HEAD";
  tete.corps_max = limite;
  EXPECT_EQ(executer_requete(tete).statut, 200);

  // 64 << 20 is a whole number of Mio and is written so; 1500 is less than one and stays in bytes.
  EXPECT_EQ(cadre::plugins::texte_corps_trop_gros(64 << 20), "Reponse trop volumineuse (plus de 64 Mio)");
  EXPECT_EQ(cadre::plugins::texte_corps_trop_gros(1500), "Reponse trop volumineuse (plus de 1500 octets)");
}

TEST(Transfert, limites_annulation_et_refus) {
  auto muet = requete("/muet");
  muet.delai_total_ms = 300;
  EXPECT_NE(echec(muet).find("Operation timed out after 300 milliseconds"), std::string::npos) << echec(muet);

  // The headers arrive and then nothing does, which trips the stall limit, not a total one.
  auto lent = requete("/entetes-puis-rien");
  lent.lenteur_ms = 300;
  EXPECT_NE(echec(lent).find("Operation too slow"), std::string::npos) << echec(lent);

  // A trickle never trips the stall limit: the total one ends it.
  auto goutte = requete("/goutte/100");
  goutte.lenteur_ms = 1000;
  goutte.delai_total_ms = 1500;
  EXPECT_NE(echec(goutte).find("Operation timed out after 1500 milliseconds"), std::string::npos) << echec(goutte);

  std::atomic<bool> annule{false};
  cadre::plugins::SuiviTransfert suivi;
  // The transfer gets only a pointer, so the flag must outlive the exchange. Another thread sets
  // it while the request waits on a server that stays silent.
  suivi.annule = &annule;
  std::thread annuleur([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    annule = true;
  });
  EXPECT_EQ(echec(requete("/muet"), suivi), "Request cancelled");
  annuleur.join();

  RequeteHttp absent;
  absent.url = "http://127.0.0.1:1/";
  EXPECT_NE(echec(absent).find("Connection refused"), std::string::npos) << echec(absent);

  auto en_tete = requete("/echo");
  // A line break inside the value would start a second header, so the request is refused; the
  // message names the header without its value.
  en_tete.en_tetes = {{"X-A", "1\r\nX-B: 2"}};
  EXPECT_EQ(echec(en_tete), "invalid header: X-A");

  const std::pair<std::string, bool> schemas[] = {
      {"file:///etc/passwd", false}, {"ftp://127.0.0.1/", false}, {"http://example.com/", true}};
  for (auto& [url, https_seulement] : schemas) {
    RequeteHttp q;
    q.url = url;
    q.https_seulement = https_seulement;
    // The address asked for first has its own message, which quotes it, unlike the one for a
    // redirect.
    EXPECT_EQ(echec(q), "url scheme not allowed: " + url);
  }
}

TEST(Transfert, adresses_de_bouclage) {
  const std::pair<const char*, bool> cas[] = {
      {"http://127.0.0.1:8080/x", true}, {"http://localhost/", true},       {"http://LOCALHOST/", true},
      {"http://[::1]:9/", true},         {"http://127.0.0.2/", false},      {"http://localhost.evil.test/", false},
      {"http://evil.test/127.0.0.1", false}, {"pas une adresse", false},
  };
  for (auto& [url, attendu] : cas) EXPECT_EQ(cadre::plugins::est_adresse_bouclage(url), attendu) << url;
}
