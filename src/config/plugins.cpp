/*
 * Supplies the updater's address and key, and the address patterns for requests and links.
 */
#include "config/plugins.hpp"

#include <cstdlib>

ReglagesMiseAJour reglages_mise_a_jour() {
  ReglagesMiseAJour r{std::string(ENDPOINT_MISE_A_JOUR), std::string(CLE_PUBLIQUE_MISE_A_JOUR)};
  // A variable set to nothing counts as unset, so the built-in address stays.
  if (const char* u = std::getenv("VANTELOR_MISE_A_JOUR_URL"); u && *u) r.endpoint = u;
  if (const char* c = std::getenv("VANTELOR_MISE_A_JOUR_CLE"); c && *c) r.pubkey = c;
  return r;
}

std::vector<std::string> portee_http() {
  return {"https://" + std::string(HOTE_API_CODE) + "/*", "https://" + std::string(HOTE_BUILDS_FFMPEG) + "/*"};
}

std::vector<std::string> portee_liens() { return {"https://*", "https://**", "http://*", "http://**"}; }
