#pragma once
// The host's HTTP client for its own requests: the framework's exchange (the page's http
// plugin speaks through it too), with the limits these requests need. Blocking: run it on a
// thread of its own (sur_fil_propre), never on the blocking pool, which a slow server would
// hold for as long as the limits allow.
#include <cstdint>
#include <optional>
#include <string>

#include "common/resultat.hpp"

struct DemandeHttp {
  std::string url;
  // A POST of this JSON text when present, else a GET.
  std::optional<std::string> corps_json;
  long connexion_s = 15;
  // The whole exchange's limit: a server that trickles bytes never trips the slowness one.
  long totale_s = 30;
  // Ends the exchange when no byte comes for this long.
  long lenteur_s = 15;
  // The answer's body kept at most; a longer one fails the exchange. The host's own
  // requests read JSON answers of a few KB.
  std::uint64_t corps_max = 1 << 20;
};

struct ReponseHttp {
  long statut = 0;
  std::string corps;
};

// Only http and https are spoken, after redirects too (10 at most): a file:// or other
// address is refused before anything is read. Any answer is a value, whatever its status;
// a failed exchange is the client's own error text.
Resultat<ReponseHttp> echanger_http(const DemandeHttp& demande);
