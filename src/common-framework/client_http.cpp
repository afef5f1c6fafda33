/*
 * Runs one HTTP exchange through the framework's client under the request's own limits, and gives
 * back the status and body, or the text of a thrown exception as the error.
 */
#include "common-framework/client_http.hpp"

#include <cadre/transfert.hpp>

Resultat<ReponseHttp> echanger_http(const DemandeHttp& d) {
  cadre::plugins::RequeteHttp r;
  r.url = d.url;
  r.redirections_max = 10;
  // The request counts in seconds: 15 becomes 15000.
  r.delai_connexion_ms = d.connexion_s * 1000;
  r.delai_total_ms = d.totale_s * 1000;
  r.lenteur_ms = d.lenteur_s * 1000;
  r.corps_max = d.corps_max;
  if (d.corps_json) {
    r.methode = "POST";
    r.en_tetes = {{"Content-Type", "application/json"}};
    r.corps = d.corps_json;
  }
  try {
    auto reponse = cadre::plugins::executer_requete(r);
    return ReponseHttp{reponse.statut, std::move(reponse.corps)};
  } catch (const std::exception& e) {
    return erreur(e.what());
  }
}
