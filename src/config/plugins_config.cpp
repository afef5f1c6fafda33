/*
 * Assembles the plugin configuration as JSON, taking the updater's address and key from the
 * environment or from built-in values.
 */
#include "config/plugins_config.hpp"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view URL_MANIFESTE = "https://telechargement.vantelor-raduveva.irorererovizirov.eru.fr/updates/latest.json";
constexpr std::string_view CLE_PUBLIQUE =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRjcwNjUzMDFEOUVFN0NCRQpSV1MrZk83WkFWTUc5OGVhUE9ISzZIWFIv"
    "Q2ZORHJhY0ZXS2lObVg0d2x0WjBDbVZISm8ySXBMMAo=";

}  // namespace

std::string reglage(const char* variable, std::string_view defaut) {
  // getenv returns null for an unset variable, so the pointer is tested before its first
  // character; the result is copied into a string of its own.
  const char* v = std::getenv(variable);
  return v && *v ? std::string(v) : std::string(defaut);
}

std::string url_manifeste_mise_a_jour() { return reglage("VANTELOR_URL_MISE_A_JOUR", URL_MANIFESTE); }
std::string cle_publique_mise_a_jour() { return reglage("VANTELOR_CLE_MISE_A_JOUR", CLE_PUBLIQUE); }

Json configuration_plugins() {
  Json updater = Json::object();
  // A list holding one address.
  updater["endpoints"] = Json::array({url_manifeste_mise_a_jour()});
  updater["pubkey"] = cle_publique_mise_a_jour();
  Json c = Json::object();
  c["updater"] = std::move(updater);
  return c;
}
