#include "services/signalement.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "common/texte.hpp"
#include "config/contexte.hpp"
#include "config/plugins.hpp"

namespace {

constexpr std::string_view URL_SERVEUR_DEFAUT = "https://serveurs-officiel.vantelor-raduveva.irorererovizirov.eru";
// What the maker needs to triage a report.
constexpr std::string_view SYSTEME = "linux";

constexpr std::pair<long, std::string_view> PHRASES[] = {
    {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"}, {103, "Early Hints"},
    {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non Authoritative Information"},
    {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
    {208, "Already Reported"}, {226, "IM Used"},
    {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
    {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
    {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
    {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
    {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
    {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
    {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
    {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
    {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
    {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"}, {508, "Loop Detected"},
    {510, "Not Extended"}, {511, "Network Authentication Required"},
};

std::size_t ignorer(char*, std::size_t taille, std::size_t n, void*) { return taille * n; }

}  // namespace

std::string url_serveur() { return reglage("VANTELOR_URL_SERVEUR", URL_SERVEUR_DEFAUT); }

std::string origine_serveur() {
  std::string url = url_serveur();
  auto debut = url.find("://");
  if (debut == std::string::npos) return url;
  return url.substr(0, url.find_first_of("/?#", debut + 3));
}

std::string nom_depuis_email(std::string_view email) {
  std::string nom(email.substr(0, std::min(email.find('@'), email.size())));
  std::replace_if(nom.begin(), nom.end(), [](char c) { return c == '-' || c == '.' || c == '_'; }, ' ');
  std::string rogne(rogner(nom));
  return rogne.empty() ? std::string(email) : rogne;
}

Resultat<Json> corps_signalement(const DemandeSignalement& d, std::string_view version, std::string_view os) {
  std::string message(rogner(d.message));
  if (message.empty()) return erreur("Message vide.");
  std::string email = d.email ? std::string(rogner(*d.email)) : std::string();
  Json corps = Json::object();
  corps["email"] = email.empty() ? std::string("non fourni") : email;
  corps["message"] = message + "\n\n---\nVersion : " + std::string(version) + "\nOS : " + std::string(os);
  corps["nom"] = email.empty() ? std::string("Utilisateur de l'application (anonyme)") : nom_depuis_email(email);
  corps["source"] = "app";
  corps["sujet"] = d.typeSignalement == "bug" ? "Signalement de bug" : "Suggestion d'amelioration";
  corps["type"] = d.typeSignalement;
  return corps;
}

std::string_view phrase_statut(long statut) {
  for (const auto& [code, phrase] : PHRASES)
    if (code == statut) return phrase;
  return "<unknown status code>";
}

Resultat<Rien> poster_json(const std::string& url, const std::string& corps, LimitesHttp limites) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return erreur("Impossible de creer le client HTTP");
  char tampon[CURL_ERROR_SIZE] = {};
  curl_slist* entetes = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Only http and https, after redirects too: no other handler of libcurl is reachable.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limites.connexion_s);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limites.totale_s);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, entetes);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, corps.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corps.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignorer);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, tampon);
  CURLcode code = curl_easy_perform(curl);
  long statut = 0;
  if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statut);
  curl_easy_cleanup(curl);
  curl_slist_free_all(entetes);
  if (code != CURLE_OK) return erreur(tampon[0] ? std::string(tampon) : std::string(curl_easy_strerror(code)));
  if (statut >= 200 && statut <= 299) return Rien{};
  return erreur("Le serveur a refuse l'envoi (code " + std::to_string(statut) + " " +
                std::string(phrase_statut(statut)) + ")");
}

asio::awaitable<Resultat<Rien>> envoyer_signalement(DemandeSignalement demande, LimitesHttp limites) {
  auto corps = corps_signalement(demande, VERSION_APPLICATION, SYSTEME);
  if (!corps) co_return erreur(corps.erreur());
  // The blocking pool hands back a default-constructible value: the error text, if any.
  auto travail = [url = url_serveur() + "/contact/envoyer", texte = ecrire_json(*corps), limites] {
    auto r = poster_json(url, texte, limites);
    return r ? std::optional<std::string>() : std::optional<std::string>(r.erreur());
  };
  auto echec = co_await sur_pool_bloquant(std::move(travail));
  if (echec) co_return erreur(std::move(*echec));
  co_return Rien{};
}
