/*
 * Performs one blocking HTTP exchange with libcurl on a handle of its own. The options are set
 * from the request, the body is gathered by a callback while the transfer runs, and the outcome
 * becomes either a response or an error text. The only state shared between calls is the library's
 * one-time initialisation.
 */
#include "common/client_http.hpp"

#include <curl/curl.h>

#include <mutex>

namespace {

std::size_t recevoir(char* octets, std::size_t taille, std::size_t n, void* corps) {
  // Returning any other count than the one received would make libcurl abort the transfer.
  static_cast<std::string*>(corps)->append(octets, taille * n);
  return taille * n;
}

}  // namespace

Resultat<ReponseHttp> echanger_http(const DemandeHttp& d) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* h = curl_easy_init();
  if (!h) return erreur("Impossible de creer le client HTTP");
  ReponseHttp r;
  char tampon[CURL_ERROR_SIZE] = {};
  curl_slist* entetes = nullptr;
  curl_easy_setopt(h, CURLOPT_URL, d.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl's timeouts from using signals, which are unsuitable in a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, d.connexion_s);
  if (d.totale_s > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT, d.totale_s);
  if (d.lenteur_s > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, d.lenteur_s);
  }
  if (d.corps_json) {
    entetes = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, entetes);
    // libcurl keeps this pointer without copying, so the request must stay unchanged until the
    // transfer ends; the explicit size lets the body contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, d.corps_json->data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(d.corps_json->size()));
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, recevoir);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &r.corps);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, tampon);
  CURLcode code = curl_easy_perform(h);
  // A 404 also arrives here as CURLE_OK, since failing on HTTP errors isn't asked for.
  if (code == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.statut);
  curl_easy_cleanup(h);
  curl_slist_free_all(entetes);
  if (code != CURLE_OK) return erreur(tampon[0] ? std::string(tampon) : std::string(curl_easy_strerror(code)));
  return r;
}
