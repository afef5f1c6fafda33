#include "config/plugins.hpp"

#include <cstdlib>

std::string reglage(const char* variable, std::string_view defaut) {
  const char* v = std::getenv(variable);
  return v && *v ? std::string(v) : std::string(defaut);
}

ReglagesMiseAJour reglages_mise_a_jour() {
  return {reglage("VANTELOR_MISE_A_JOUR_URL", ENDPOINT_MISE_A_JOUR), reglage("VANTELOR_MISE_A_JOUR_CLE", CLE_PUBLIQUE_MISE_A_JOUR)};
}

Json configuration_plugins() {
  auto r = reglages_mise_a_jour();
  Json updater = Json::object();
  updater["endpoints"] = Json::array({r.endpoint});
  updater["pubkey"] = r.pubkey;
  Json c = Json::object();
  c["updater"] = std::move(updater);
  return c;
}

std::string url_api_depots() { return reglage("VANTELOR_URL_API_DEPOTS", "https://api.github.com"); }
std::string url_builds_ffmpeg() { return reglage("VANTELOR_URL_BUILDS_FFMPEG", "https://johnvansickle.com"); }

std::vector<std::string> portee_http() { return {url_api_depots() + "/*", url_builds_ffmpeg() + "/*"}; }

std::vector<std::string> portee_liens() { return {"https://*", "https://**", "http://*", "http://**"}; }
