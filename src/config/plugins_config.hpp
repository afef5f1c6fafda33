#pragma once
// What the framework hands each plugin when it sets it up: only the updater has an entry,
// its update manifest address and the public key that signs the updates.
#include <string>
#include <string_view>

#include "common/json.hpp"

// A setting: the environment variable when set and not empty, else the build's value.
std::string reglage(const char* variable, std::string_view defaut);

// Settings with their build values as defaults, overridable for tests:
// VANTELOR_URL_MISE_A_JOUR and VANTELOR_CLE_MISE_A_JOUR.
std::string url_manifeste_mise_a_jour();
// Base64 of the two-line minisign public-key file.
std::string cle_publique_mise_a_jour();

// {"updater": {"endpoints": [address], "pubkey": key}}, members in this order.
Json configuration_plugins();
