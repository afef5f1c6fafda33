// Requests from the interface made by the host, within the addresses of the plugin's scope.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "cadre/plugins.hpp"
#include "plugins/commun.hpp"
#include "cadre/transfert.hpp"

namespace cadre::plugins {

namespace {

// What the page fetches through the host: the download tool's release feed, some 100 KB of
// JSON. The body crosses the bridge as base64 inside JSON, several copies on each side: the
// cap keeps those bounded. A server that trickles is ended by the total limit.
constexpr std::uint64_t CORPS_MAX = 16 << 20;
constexpr long DELAI_TOTAL_MS = 120000;
constexpr long LENTEUR_MS = 30000;

// One request through its stages: created by "fetch", run once by "fetch_send", and its body taken
// by "fetch_read_body". The handler and the sending thread share it.
struct Echange {
  RequeteHttp requete;
  // Atomic because a cancel sets it from the handler while the transfer's thread may be reading
  // it, without the lock.
  std::atomic<bool> annule{false};
  bool envoye = false;
  std::optional<std::string> corps;  // once answered, until read or dropped
};

// Shared by the handler and the sending threads. The lock covers the table, the next id and, in
// each exchange, the sent flag and the body.
struct EtatHttp {
  PorteeUrl portee;
  std::string agent;
  std::mutex verrou;
  std::map<std::uint64_t, std::shared_ptr<Echange>> echanges;
  std::uint64_t suivant = 1;

  // Gives a share of the exchange, not a reference into the table, so it stays valid if another
  // call forgets the id meanwhile.
  std::shared_ptr<Echange> trouver(const nlohmann::json& args) {
    if (!args.contains("rid") || !args["rid"].is_number_unsigned()) throw EchecPlugin("invalid request id");
    std::lock_guard l(verrou);
    auto it = echanges.find(args["rid"].get<std::uint64_t>());
    if (it == echanges.end()) throw EchecPlugin("invalid request id");
    return it->second;
  }
  // Removes the id only; a transfer under way keeps its own share and goes on.
  void oublier(std::uint64_t rid) {
    std::lock_guard l(verrou);
    echanges.erase(rid);
  }
};

// Builds the request from the page's settings. The limits on time and size are the host's and are
// set first; the page can change only the connection delay and the number of redirections.
RequeteHttp lire_config(const nlohmann::json& args) {
  if (!args.contains("clientConfig") || !args["clientConfig"].is_object())
    throw EchecPlugin("command fetch missing required key clientConfig");
  auto& c = args["clientConfig"];
  RequeteHttp r;
  r.delai_total_ms = DELAI_TOTAL_MS;
  r.lenteur_ms = LENTEUR_MS;
  r.corps_max = CORPS_MAX;
  if (!c.contains("url") || !c["url"].is_string()) throw EchecPlugin("command fetch missing required key url");
  r.url = c["url"].get<std::string>();
  if (c.contains("method") && c["method"].is_string()) r.methode = c["method"].get<std::string>();
  // The method is raised to capitals before the check, so "get" passes as "GET", while a space,
  // digit or line break in it is refused.
  for (auto& ch : r.methode) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (r.methode.empty() || r.methode.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
    throw EchecPlugin("invalid method " + r.methode);
  // Entries that are not a pair of strings are skipped without an error.
  if (c.contains("headers") && c["headers"].is_array())
    for (auto& h : c["headers"])
      if (h.is_array() && h.size() == 2 && h[0].is_string() && h[1].is_string())
        r.en_tetes.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
  if (c.contains("data") && c["data"].is_string()) {
    auto d = depuis_base64(c["data"].get<std::string>());
    if (!d) throw EchecPlugin("invalid request body");
    r.corps = std::move(*d);
  }
  // A negative, fractional or non-numeric value is ignored and the request's default stays.
  if (c.contains("connectTimeout") && c["connectTimeout"].is_number_unsigned())
    r.delai_connexion_ms = c["connectTimeout"].get<long>();
  if (c.contains("maxRedirections") && c["maxRedirections"].is_number_unsigned())
    r.redirections_max = c["maxRedirections"].get<long>();
  return r;
}

}  // namespace

void installer_http(Application& app, PorteeUrl portee) {
  auto etat = std::make_shared<EtatHttp>();
  etat->portee = std::move(portee);
  etat->agent = app.options().agent_http;
  app.plugin("http", [etat](Appel& a) {
    auto args = arguments(a);
    auto cmd = nom_commande(a);
    try {
      if (cmd == "fetch") {
        auto e = std::make_shared<Echange>();
        e->requete = lire_config(args);
        e->requete.agent_utilisateur = etat->agent;
        if (!(e->requete.url.starts_with("https://") || e->requete.url.starts_with("http://")))
          throw EchecPlugin("url scheme not allowed: " + e->requete.url);
        if (!etat->portee.admet(e->requete.url))
          throw EchecPlugin("url not allowed on the configured scope: " + e->requete.url);
        // Only an accepted request gets an id, and nothing has gone over the network yet:
        // "fetch_send" does that.
        std::lock_guard l(etat->verrou);
        auto rid = etat->suivant++;
        etat->echanges[rid] = e;
        a.reponse.ok(std::to_string(rid));
      } else if (cmd == "fetch_send") {
        auto e = etat->trouver(args);
        auto rid = args["rid"].get<std::uint64_t>();
        {
          // Tested and set under one lock, so that two sends of the same id cannot both start a
          // transfer.
          std::lock_guard l(etat->verrou);
          if (e->envoye) throw EchecPlugin("request already sent");
          e->envoye = true;
        }
        // The transfer blocks, so it runs apart and answers from its own thread. The captured
        // shares keep the state and the exchange alive for as long as it runs.
        std::thread([etat, e, rid, reponse = a.reponse] {
          try {
            SuiviTransfert suivi;
            suivi.annule = &e->annule;
            auto r = executer_requete(e->requete, suivi);
            nlohmann::json en_tetes = nlohmann::json::array();
            // Each header goes back as a [name, value] pair, the form in which the page sends its
            // own.
            for (auto& [k, v] : r.en_tetes) en_tetes.push_back({k, v});
            {
              // The body is stored before the answer leaves, since the page may ask for it as soon
              // as it has the status.
              std::lock_guard l(etat->verrou);
              e->corps = std::move(r.corps);
            }
            reponse.ok(nlohmann::json{{"status", r.statut}, {"statusText", r.texte_statut}, {"url", r.url},
                                      {"headers", en_tetes}, {"rid", rid}}
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
          } catch (const std::exception& x) {
            // After a failure there is no body to read, so the id goes too and later calls with it
            // are refused.
            etat->oublier(rid);
            reponse.erreur(x.what());
          }
        }).detach();
      } else if (cmd == "fetch_read_body") {
        auto e = etat->trouver(args);
        std::optional<std::string> corps;
        {
          std::lock_guard l(etat->verrou);
          // The body is moved out under the lock, and encoding runs without it. A moved-from
          // optional still counts as holding a value, hence the reset: a second reader must find
          // nothing.
          corps = std::move(e->corps);
          e->corps.reset();
        }
        if (!corps) throw EchecPlugin("the response body is not available");
        // A body is read once; the id is invalid afterwards.
        etat->oublier(args["rid"].get<std::uint64_t>());
        // Base64 needs no escaping: the JSON string is built around it, with no other copy.
        std::string texte = base64(*corps);
        // The raw bytes go before the text is handed on: a full 16 MiB body makes about 21.3 MiB
        // of base64.
        corps.reset();
        texte.insert(texte.begin(), '"');
        texte.push_back('"');
        a.reponse.ok(std::move(texte));
      } else if (cmd == "fetch_cancel") {
        auto e = etat->trouver(args);
        // Only raises the flag that the transfer was given; the pending "fetch_send" still gets
        // its own answer.
        e->annule = true;
        a.reponse.ok("null");
      } else if (cmd == "fetch_cancel_body") {
        // Called for its check alone: an unknown id throws here instead of being dropped in
        // silence.
        etat->trouver(args);
        etat->oublier(args["rid"].get<std::uint64_t>());
        a.reponse.ok("null");
      } else {
        return false;
      }
    } catch (const EchecPlugin& e) {
      a.reponse.erreur(e.what());
    }
    return true;
  });
}

}  // namespace cadre::plugins
