/*
 * Builds the JSON body of a report and posts it to the contact path under the server's base
 * address. The body is made first, so a blank message ends the send before any thread or
 * connection is used. The blocking exchange then runs on its own thread while the coroutine waits,
 * and its outcome comes back as an optional error text.
 */
#include "services/signalement.hpp"

#include <algorithm>
#include <utility>

#include "common-framework/client_http.hpp"
#include "common/texte.hpp"
#include "config/contexte.hpp"
#include "config/plugins.hpp"

namespace {

constexpr std::string_view URL_SERVEUR_DEFAUT = "https://serveurs-officiel.vantelor-raduveva.irorererovizirov.eru";
// What the maker needs to triage a report.
constexpr std::string_view SYSTEME = "linux";

// Searched from first to last by phrase_statut, so the order carries no meaning; a code without an
// entry, such as 306, gets the unknown text.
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

}  // namespace

std::string url_serveur() { return reglage("VANTELOR_URL_SERVEUR", URL_SERVEUR_DEFAUT); }

std::string origine_serveur() {
  std::string url = url_serveur();
  auto debut = url.find("://");
  if (debut == std::string::npos) return url;
  return url.substr(0, url.find_first_of("/?#", debut + 3));
}

std::string nom_depuis_email(std::string_view email) {
  // Without an "@" the search gives npos, and the minimum then keeps the whole text.
  // "first.last@host" becomes "first last", while "._@host" leaves only spaces and so falls back
  // to the full address.
  std::string nom(email.substr(0, std::min(email.find('@'), email.size())));
  std::replace_if(nom.begin(), nom.end(), [](char c) { return c == '-' || c == '.' || c == '_'; }, ' ');
  std::string rogne(rogner(nom));
  return rogne.empty() ? std::string(email) : rogne;
}

Resultat<Json> corps_signalement(const DemandeSignalement& d, std::string_view version, std::string_view os) {
  std::string message(rogner(d.message));
  if (message.empty()) return erreur("Message vide.");
  // An address of spaces counts as none, so the report goes out as anonymous rather than with an
  // empty field.
  std::string email = d.email ? std::string(rogner(*d.email)) : std::string();
  Json corps = Json::object();
  corps["email"] = email.empty() ? std::string("non fourni") : email;
  corps["message"] = message + "\n\n---\nVersion : " + std::string(version) + "\nOS : " + std::string(os);
  corps["nom"] = email.empty() ? std::string("Utilisateur de l'application (anonyme)") : nom_depuis_email(email);
  corps["source"] = "app";
  // Only the exact text "bug" gets the bug subject; any other type is titled a suggestion, though
  // `type` carries it unchanged.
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
  DemandeHttp d;
  d.url = url;
  d.corps_json = corps;
  d.connexion_s = limites.connexion_s;
  d.totale_s = limites.totale_s;
  auto r = echanger_http(d);
  // No answer arrived in this case, so there is no status to quote and the client's text goes up
  // as it is.
  if (!r) return erreur(r.erreur());
  // Any status outside 200 to 299 is a refusal, a 3xx included: 404 gives "(code 404 Not Found)"
  // at the end of the message.
  if (r->statut >= 200 && r->statut <= 299) return Rien{};
  return erreur("Le serveur a refuse l'envoi (code " + std::to_string(r->statut) + " " +
                std::string(phrase_statut(r->statut)) + ")");
}

// The request is taken by value, so it lives in the coroutine's frame and not in the caller's.
asio::awaitable<Resultat<Rien>> envoyer_signalement(DemandeSignalement demande, LimitesHttp limites) {
  auto corps = corps_signalement(demande, VERSION_APPLICATION, SYSTEME);
  if (!corps) co_return erreur(corps.erreur());
  // On a thread of its own: a slow server must not hold one of the blocking pool's.
  auto travail = [url = url_serveur() + "/contact/envoyer", texte = ecrire_json(*corps), limites] {
    // Runs on the other thread and uses only the lambda's own copies; the address was read before
    // the thread started. An empty optional means the report was accepted.
    auto r = poster_json(url, texte, limites);
    return r ? std::optional<std::string>() : std::optional<std::string>(r.erreur());
  };
  auto echec = co_await sur_fil_propre(std::move(travail));
  if (echec) co_return erreur(std::move(*echec));
  co_return Rien{};
}
