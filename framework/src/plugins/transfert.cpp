#include "plugins/transfert.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "plugins/commun.hpp"

namespace cadre::plugins {

namespace {

struct Etat {
  ReponseHttp* reponse;
  const SuiviTransfert* suivi;
  CURL* curl;
  bool debut_signale = false;
};

size_t recevoir_en_tete(char* donnees, size_t, size_t n, void* p) {
  auto* e = static_cast<Etat*>(p);
  std::string ligne(donnees, n);
  while (!ligne.empty() && (ligne.back() == '\n' || ligne.back() == '\r')) ligne.pop_back();
  if (ligne.starts_with("HTTP/")) {
    // A new status line: the headers of a redirect before it are not this answer's.
    e->reponse->en_tetes.clear();
    auto a = ligne.find(' ');
    auto b = a == std::string::npos ? std::string::npos : ligne.find(' ', a + 1);
    e->reponse->texte_statut = b == std::string::npos ? "" : ligne.substr(b + 1);
  } else if (auto deux = ligne.find(':'); deux != std::string::npos) {
    auto valeur = ligne.substr(deux + 1);
    while (!valeur.empty() && (valeur.front() == ' ' || valeur.front() == '\t')) valeur.erase(0, 1);
    e->reponse->en_tetes.emplace_back(ligne.substr(0, deux), valeur);
  }
  return n;
}

size_t recevoir_corps(char* donnees, size_t, size_t n, void* p) {
  auto* e = static_cast<Etat*>(p);
  if (e->suivi->annule && e->suivi->annule->load()) return 0;
  if (!e->debut_signale) {
    e->debut_signale = true;
    if (e->suivi->debut) {
      curl_off_t longueur = -1;
      curl_easy_getinfo(e->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &longueur);
      e->suivi->debut(longueur >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(longueur)) : std::nullopt);
    }
  }
  e->reponse->corps.append(donnees, n);
  if (e->suivi->morceau) e->suivi->morceau(n);
  return n;
}

int progression(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* e = static_cast<Etat*>(p);
  return e->suivi->annule && e->suivi->annule->load() ? 1 : 0;
}

}  // namespace

bool est_adresse_bouclage(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* hote = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &hote, 0) != CURLUE_OK) return false;
  std::string h = hote;
  curl_free(hote);
  return h == "127.0.0.1" || h == "localhost" || h == "[::1]";
}

ReponseHttp executer_requete(const RequeteHttp& r, const SuiviTransfert& suivi) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const bool http_permis = !r.https_seulement || est_adresse_bouclage(r.url);
  if (!(r.url.starts_with("https://") || (http_permis && r.url.starts_with("http://"))))
    throw EchecPlugin("url scheme not allowed: " + r.url);

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw EchecPlugin("the HTTP client failed to start");
  ReponseHttp reponse;
  Etat etat{&reponse, &suivi, curl.get()};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, r.url.c_str());
  const char* protocoles = http_permis ? "http,https" : "https";
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocoles);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocoles);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, r.redirections_max > 0 ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, r.redirections_max);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  if (r.delai_connexion_ms > 0) curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, r.delai_connexion_ms);
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.methode.c_str());
  if (r.methode == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (r.corps) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.corps->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.corps->size()));
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> liste(nullptr, &curl_slist_free_all);
  for (auto& [k, v] : r.en_tetes) {
    // A line break in a header would start another header.
    if (k.find_first_of("\r\n:") != std::string::npos || v.find_first_of("\r\n") != std::string::npos)
      throw EchecPlugin("invalid header: " + k);
    liste.reset(curl_slist_append(liste.release(), (k + ": " + v).c_str()));
  }
  if (!r.agent_utilisateur.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, r.agent_utilisateur.c_str());
  if (liste) curl_easy_setopt(c, CURLOPT_HTTPHEADER, liste.get());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, recevoir_en_tete);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &etat);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recevoir_corps);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &etat);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progression);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &etat);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  char erreur[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erreur);

  CURLcode code = curl_easy_perform(c);
  if (suivi.annule && suivi.annule->load()) throw EchecPlugin("Request cancelled");
  if (code != CURLE_OK) throw EchecPlugin(std::string("error sending request: ") + (*erreur ? erreur : curl_easy_strerror(code)));
  if (!etat.debut_signale && suivi.debut) suivi.debut(reponse.corps.size());
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reponse.statut);
  char* efficace = nullptr;
  curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &efficace);
  reponse.url = efficace ? efficace : r.url;
  return reponse;
}

}  // namespace cadre::plugins
