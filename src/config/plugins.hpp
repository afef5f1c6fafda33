#pragma once
// Settings of the framework's plugins. The updater's: where the update manifest is
// published and which public key signs the updates; environment variables override both
// (tests point them at a loopback server and at keys made for the test). The addresses the
// interface may reach through the HTTP plugin and open through the opener.
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view ENDPOINT_MISE_A_JOUR =
    "https://serveurs-officiel.vantelor-raduveva.irorererovizirov.eru/updates/latest.json";
// Base64 of the two-line minisign public-key file.
inline constexpr std::string_view CLE_PUBLIQUE_MISE_A_JOUR =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMTNFRThGQzk1NThCNzgxMwpSV1FUZUl0VnlZL3VFNzRzTTJ0R1o5RFl3NW12VW5JeEk1L3VFZStzR3FkcE80WHhoRUZIT2FvOAo=";

struct ReglagesMiseAJour {
  std::string endpoint;
  std::string pubkey;
};

// VANTELOR_MISE_A_JOUR_URL and VANTELOR_MISE_A_JOUR_CLE, else the values above.
ReglagesMiseAJour reglages_mise_a_jour();

// The code-hosting interface that publishes the download tool's releases, and a download
// site of ffmpeg builds: every https address on either host.
inline constexpr std::string_view HOTE_API_CODE = "api.github.com";
inline constexpr std::string_view HOTE_BUILDS_FFMPEG = "johnvansickle.com";
std::vector<std::string> portee_http();
std::vector<std::string> portee_liens();
