#pragma once
// The host's HTTP client for its own requests: the framework's exchange (the page's http
// plugin speaks through it too), with the limits these requests need.
#include <optional>
#include <string>

#include "common/resultat.hpp"

struct DemandeHttp {
  std::string url;
  // A POST of this JSON text when present, else a GET.
  std::optional<std::string> corps_json;
  long connexion_s = 15;
  // The whole exchange's limit; 0 for none.
  long totale_s = 0;
  // Ends the exchange when under 1 byte a second for this long; 0 never.
  long lenteur_s = 0;
};

struct ReponseHttp {
  long statut = 0;
  std::string corps;
};

// Only http and https are spoken, after redirects too (10 at most): a file:// or other
// address is refused before anything is read. Any answer is a value, whatever its status;
// a failed exchange is the client's own error text.
Resultat<ReponseHttp> echanger_http(const DemandeHttp& demande);
