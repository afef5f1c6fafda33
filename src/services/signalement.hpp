#pragma once
// Bug reports and suggestions: one JSON object posted to the maker's contact endpoint.
// Nothing is stored locally.
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/resultat.hpp"
#include "common/taches.hpp"

// The maker's server base address: VANTELOR_URL_SERVEUR, else the build's value. The
// contact endpoint, the statistics and the announcements lie under it.
std::string url_serveur();
// Its scheme, host and port: what the pages' own fetch is allowed to reach.
std::string origine_serveur();

struct DemandeSignalement {
  std::string typeSignalement;
  std::optional<std::string> email;
  std::string message;
};

// The display name of an address: the part before its first "@" with "-", "." and "_"
// as spaces, trimmed; the address itself when that leaves nothing.
std::string nom_depuis_email(std::string_view email);

// The body sent, keys in alphabetical order; "Message vide." for a blank message.
Resultat<Json> corps_signalement(const DemandeSignalement& demande, std::string_view version, std::string_view os);

// The standard reason phrase of an HTTP status, "<unknown status code>" for any other.
std::string_view phrase_statut(long statut);

// A stalled server must not keep the send button busy for ever: both limits end the
// exchange with the client's own error text (as do the client's stall and answer size
// limits).
struct LimitesHttp {
  long connexion_s = 10;
  long totale_s = 30;
};

// POSTs a JSON body (http or https only); null for a 2xx answer, else the client's error
// text or "Le serveur a refuse l'envoi (code {statut} {phrase})". The answer body is not read.
Resultat<Rien> poster_json(const std::string& url, const std::string& corps, LimitesHttp limites = {});

asio::awaitable<Resultat<Rien>> envoyer_signalement(DemandeSignalement demande, LimitesHttp limites = {});
