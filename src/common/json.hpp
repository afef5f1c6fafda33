#pragma once
// The one JSON writer of the host. Replies, events and state files go through it; records
// keep their key order (ordered_json keeps insertion order).
#include <nlohmann/json.hpp>
#include <string>

using Json = nlohmann::ordered_json;

// Compact text, as replies and event payloads.
std::string ecrire_json(const Json& valeur);
// Two-space indentation, no final newline, as the state files.
std::string ecrire_json_joli(const Json& valeur);
