#pragma once
// The updater's pure parts: semantic versions, the manifest, minisign signatures.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cadre::plugins {

struct VersionSemantique {
  std::uint64_t majeur = 0, mineur = 0, correctif = 0;
  std::vector<std::string> pre;  // pre-release identifiers; build metadata is dropped
};

// "1.2.3", "v1.2.3-rc.1+build": nothing when the text is not a semantic version.
std::optional<VersionSemantique> lire_version(std::string_view texte);
// Precedence as Semantic Versioning 2.0.0 orders it (build metadata ignored).
std::strong_ordering comparer(const VersionSemantique& a, const VersionSemantique& b);

struct MiseAJourOfferte {
  std::string version, notes, date, url, signature;
  nlohmann::json brut;
};

// Reads the manifest; nothing when its version is not newer than `courante`. Throws
// EchecPlugin when the manifest is malformed or has no package for `cible`.
std::optional<MiseAJourOfferte> lire_manifeste(std::string_view texte, const VersionSemantique& courante,
                                               std::string_view cible);

// Checks a minisign signature (pure Ed25519 "Ed" or BLAKE2b-prehashed "ED", and the
// trusted comment's global signature) of `donnees`. The key and the signature are each the
// base64 of their file, or the file's text. Answers the refusal, or nothing when valid.
std::optional<std::string> verifier_signature(std::string_view donnees, std::string_view signature,
                                              std::string_view cle_publique);

// The version the signature's trusted comment names: the whole comment ("0.6.0"), or
// "version 0.6.0" or "version:0.6.0" among its other words. The version the package was
// signed as; nothing when it names none.
// Only a signature that verifier_signature accepted vouches for it.
std::optional<std::string> version_signee(std::string_view signature);

// What an install needs of a downloaded package: a valid signature (verifier_signature)
// whose signed version is the offered one and newer than the running one, so that an older
// signed package offered under a newer version is refused. Answers the refusal, or nothing.
std::optional<std::string> verifier_paquet(std::string_view donnees, std::string_view signature,
                                           std::string_view cle_publique, std::string_view version_offerte,
                                           const VersionSemantique& courante);

}  // namespace cadre::plugins

#include <filesystem>

namespace cadre::plugins {

// Replaces `cible` in one step: the bytes go to a new file beside it (same folder, so the
// rename never crosses file systems), reach the disk, take the old file's mode and are
// renamed over it. On failure the old file is untouched. Throws EchecPlugin.
void remplacer_executable(const std::filesystem::path& cible, std::string_view octets);

}  // namespace cadre::plugins
