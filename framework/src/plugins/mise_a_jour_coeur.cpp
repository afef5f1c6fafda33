/*
 * Decides whether an offered update may be installed: it parses and orders semantic versions,
 * reads the JSON manifest and checks minisign signatures with libsodium. lire_manifeste yields an
 * offer only when the manifest's version ranks above the running one. verifier_paquet then judges
 * the downloaded bytes, and reads the signed version from the trusted comment only after
 * verifier_signature has accepted it, since the global signature is what proves that text.
 * Manifest problems are thrown as EchecPlugin, while the signature checks return the refusal's
 * text and use nullopt for acceptance. No state is kept between calls.
 */
#include "plugins/mise_a_jour_coeur.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <tuple>

#include "plugins/commun.hpp"

namespace cadre::plugins {

namespace {

bool numerique(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A leading zero is refused, so "0" passes and "01" does not. Digits too large for 64 bits make
// from_chars report an error, which gives nothing rather than a wrapped number.
std::optional<std::uint64_t> nombre(std::string_view s) {
  if (!numerique(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  if (std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc{}) return std::nullopt;
  return v;
}

// Empty pieces are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty piece.
// lire_version needs this to refuse doubled or trailing dots. The pieces are views into s, which
// must outlive them.
std::vector<std::string_view> couper(std::string_view s, char sep) {
  std::vector<std::string_view> r;
  size_t i = 0;
  while (true) {
    auto j = s.find(sep, i);
    r.push_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) return r;
    i = j + 1;
  }
}

// Non-empty lines, without their CR.
std::vector<std::string> lignes(std::string_view texte) {
  std::vector<std::string> r;
  for (auto l : couper(texte, '\n')) {
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (!l.empty()) r.emplace_back(l);
  }
  return r;
}

// A key or signature file given as its base64 or as its text.
std::vector<std::string> fichier(std::string_view valeur) {
  std::string_view v = valeur;
  while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\r' || v.front() == '\t')) v.remove_prefix(1);
  if (v.starts_with("untrusted comment:")) return lignes(v);
  // The decoded bytes count only when they begin like a minisign file. Otherwise the value is kept
  // as it came, so a bare base64 key passes through as a single line.
  if (auto d = depuis_base64(v); d && std::string_view(*d).starts_with("untrusted comment:")) return lignes(*d);
  return lignes(v);
}

}  // namespace

// Cuts from the right: build metadata goes first because it may itself hold a '-', then the
// pre-release from the first '-' on. "v1.2.3-rc.1+b-7" loses "b-7", puts "rc" and "1" in pre, and
// leaves "1.2.3" for the numbers.
std::optional<VersionSemantique> lire_version(std::string_view t) {
  if (t.starts_with('v') || t.starts_with('V')) t.remove_prefix(1);
  if (auto plus = t.find('+'); plus != std::string_view::npos) {
    for (auto id : couper(t.substr(plus + 1), '.'))
      if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
        return std::nullopt;
    t = t.substr(0, plus);
  }
  VersionSemantique v;
  if (auto tiret = t.find('-'); tiret != std::string_view::npos) {
    for (auto id : couper(t.substr(tiret + 1), '.')) {
      if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
        return std::nullopt;
      // comparer orders numeric identifiers by length first, which only works without leading
      // zeros: "rc.01" is refused here, while "0a" is not numeric and passes.
      if (numerique(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
      v.pre.emplace_back(id);
    }
    t = t.substr(0, tiret);
  }
  auto parties = couper(t, '.');
  if (parties.size() != 3) return std::nullopt;
  auto a = nombre(parties[0]), b = nombre(parties[1]), c = nombre(parties[2]);
  if (!a || !b || !c) return std::nullopt;
  v.majeur = *a;
  v.mineur = *b;
  v.correctif = *c;
  return v;
}

std::strong_ordering comparer(const VersionSemantique& a, const VersionSemantique& b) {
  if (auto c = std::tie(a.majeur, a.mineur, a.correctif) <=> std::tie(b.majeur, b.mineur, b.correctif); c != 0) return c;
  // A pre-release ranks below its release.
  if (a.pre.empty() || b.pre.empty()) {
    if (a.pre.empty() && b.pre.empty()) return std::strong_ordering::equal;
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  for (size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    bool nx = numerique(x), ny = numerique(y);
    if (nx && ny) {
      if (auto c = (x.size() <=> y.size()); c != 0) return c;  // no leading zeros: longer is larger
      // At equal length, character order is numeric order, so identifiers too long for 64 bits
      // still compare correctly.
      if (auto c = x <=> y; c != 0) return c;
    } else if (nx != ny) {
      // A numeric identifier ranks below one with letters: 1.0.0-1 comes before 1.0.0-alpha.
      return nx ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // The shared identifiers are all equal, so the longer list wins: alpha ranks below alpha.1.
  return a.pre.size() <=> b.pre.size();
}

std::optional<MiseAJourOfferte> lire_manifeste(std::string_view texte, const VersionSemantique& courante,
                                               std::string_view cible) {
  // With exceptions turned off, invalid JSON gives a discarded value, which the object test below
  // refuses as well.
  auto j = nlohmann::json::parse(texte, nullptr, false);
  if (!j.is_object()) throw EchecPlugin("the update manifest is not a JSON object");
  if (!j.contains("version") || !j["version"].is_string()) throw EchecPlugin("the update manifest has no version");
  auto version = lire_version(j["version"].get<std::string>());
  if (!version) throw EchecPlugin("the update manifest's version is not a semantic version");
  // Leaves before any package is looked up: a manifest that offers nothing newer is not an error,
  // even without an entry for cible.
  if (comparer(*version, courante) <= 0) return std::nullopt;
  MiseAJourOfferte m;
  m.version = j["version"].get<std::string>();
  if (m.version.starts_with('v') || m.version.starts_with('V')) m.version.erase(0, 1);
  if (j.contains("notes") && j["notes"].is_string()) m.notes = j["notes"].get<std::string>();
  if (j.contains("pub_date") && j["pub_date"].is_string()) m.date = j["pub_date"].get<std::string>();
  // Without "platforms", the url and signature are read from the manifest's root; with it, only
  // from the entry of cible.
  const nlohmann::json* paquet = &j;
  if (j.contains("platforms")) {
    if (!j["platforms"].is_object() || !j["platforms"].contains(std::string(cible)))
      throw EchecPlugin("the update manifest has no package for " + std::string(cible));
    paquet = &j["platforms"][std::string(cible)];
  }
  if (!paquet->is_object() || !paquet->contains("url") || !(*paquet)["url"].is_string() || !paquet->contains("signature") ||
      !(*paquet)["signature"].is_string())
    throw EchecPlugin("the update manifest's package has no url or signature");
  m.url = (*paquet)["url"].get<std::string>();
  m.signature = (*paquet)["signature"].get<std::string>();
  // paquet points into j, so the move has to follow the last read through it.
  m.brut = std::move(j);
  return m;
}

// Decoded, the key is 42 bytes: 2 of algorithm, 8 of key id, 32 of Ed25519 key. The signature is
// 74: 2 of algorithm, 8 of key id, 64 of signature. Sizes are checked before any pointer at offset
// 10 is formed.
std::optional<std::string> verifier_signature(std::string_view donnees, std::string_view signature,
                                              std::string_view cle_publique) {
  // sodium_init returns 1 when the library was already started, so only a negative value is a
  // failure.
  if (sodium_init() < 0) return "the signature library failed to start";
  auto cle = fichier(cle_publique);
  if (cle.empty()) return "the update public key is malformed";
  // A whole key file has the key on its second line, after the comment; a bare key is the only
  // line.
  auto octets_cle = depuis_base64(cle.size() >= 2 ? cle[1] : cle[0]);
  if (!octets_cle || octets_cle->size() != 42 || octets_cle->compare(0, 2, "Ed") != 0)
    return "the update public key is malformed";
  auto sig = fichier(signature);
  // The four lines are the untrusted comment, the signature, the trusted comment and the global
  // signature.
  if (sig.size() != 4 || !sig[2].starts_with("trusted comment: ")) return "the update signature is malformed";
  auto octets_sig = depuis_base64(sig[1]);
  auto globale = depuis_base64(sig[3]);
  if (!octets_sig || octets_sig->size() != 74 || !globale || globale->size() != 64)
    return "the update signature is malformed";
  const auto* pk = reinterpret_cast<const unsigned char*>(octets_cle->data() + 10);
  // The key id only tells keys apart, for a clearer refusal; the proof is the Ed25519 check below.
  if (octets_sig->compare(2, 8, *octets_cle, 2, 8) != 0) return "the update was signed with another key";
  const auto* s = reinterpret_cast<const unsigned char*>(octets_sig->data() + 10);
  std::string algo = octets_sig->substr(0, 2);
  int ok = -1;
  if (algo == "ED") {
    unsigned char empreinte[crypto_generichash_BYTES_MAX];
    crypto_generichash(empreinte, sizeof empreinte, reinterpret_cast<const unsigned char*>(donnees.data()), donnees.size(),
                       nullptr, 0);
    ok = crypto_sign_verify_detached(s, empreinte, sizeof empreinte, pk);
  } else if (algo == "Ed") {
    ok = crypto_sign_verify_detached(s, reinterpret_cast<const unsigned char*>(donnees.data()), donnees.size(), pk);
  } else {
    return "the update signature uses an unknown algorithm";
  }
  if (ok != 0) return "the update's signature does not match its content";
  // The global signature covers the 64 signature bytes followed by the comment without its
  // 17-character prefix, which ties the comment to this one signature.
  std::string commentaire = octets_sig->substr(10, 64) + sig[2].substr(17);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(globale->data()),
                                  reinterpret_cast<const unsigned char*>(commentaire.data()), commentaire.size(), pk) != 0)
    return "the update signature's trusted comment was altered";
  return std::nullopt;
}

std::optional<std::string> version_signee(std::string_view signature) {
  auto sig = fichier(signature);
  if (sig.size() != 4 || !sig[2].starts_with("trusted comment: ")) return std::nullopt;
  std::string_view commentaire = std::string_view(sig[2]).substr(17);
  if (lire_version(commentaire)) return std::string(commentaire);
  constexpr std::string_view MOT = "version";
  // "version" must start a word and be followed by a space or a colon: "subversion 2" and
  // "versions 3" are passed over, "version:0.6.0" gives "0.6.0". The first match is returned
  // unparsed, so the caller has to validate it.
  for (size_t i = 0; (i = commentaire.find(MOT, i)) != std::string_view::npos; i += MOT.size()) {
    const bool debut_mot = i == 0 || commentaire[i - 1] == ' ' || commentaire[i - 1] == '\t';
    const size_t j = i + MOT.size();
    if (!debut_mot || j >= commentaire.size() || (commentaire[j] != ' ' && commentaire[j] != ':')) continue;
    auto valeur = commentaire.substr(j + 1);
    return std::string(valeur.substr(0, valeur.find_first_of(" \t")));
  }
  return std::nullopt;
}

std::optional<std::string> verifier_paquet(std::string_view donnees, std::string_view signature,
                                           std::string_view cle_publique, std::string_view version_offerte,
                                           const VersionSemantique& courante) {
  if (auto refus = verifier_signature(donnees, signature, cle_publique)) return refus;
  auto texte = version_signee(signature);
  // signee can only be set when texte is, which is why *texte may be read in the refusals below.
  auto signee = texte ? lire_version(*texte) : std::nullopt;
  if (!signee) return "the update signature's trusted comment names no version";
  auto offerte = lire_version(version_offerte);
  // Compared by precedence rather than as text, so "v0.6.0" and "0.6.0" count as the same version.
  if (!offerte || comparer(*signee, *offerte) != 0)
    return "the update package was signed as version " + *texte + ", not the offered " + std::string(version_offerte);
  if (comparer(*signee, courante) <= 0)
    return "the update package's version " + *texte + " is not newer than the running one";
  return std::nullopt;
}

}  // namespace cadre::plugins
