#pragma once
// The one strict JSON reader of the host: command arguments and stored records.
//
// Two roads, one set of kind rules:
// - text road (a stored file): `analyser_json` parses RFC 8259 exactly (no byte-order
//   mark, comments, trailing commas, NaN, leading zeros; a number too large for a double
//   fails, one too small becomes 0) and keeps every object member in document order,
//   repeated keys included, so that a record can refuse a key given twice;
// - value road (a command argument): `valeur_argument` then sorts each object's keys by
//   bytes and keeps the last of repeated keys, as the bridge's parse of the argument does.
// Numbers keep how they were written: an unsigned integer that fits 64 bits, a negative
// integer that fits 64 bits, or a float (fraction, exponent, -0, or too large).
//
// Typed reading: `lire_valeur(json, sortie, erreur)` is overloaded on the output kind:
// bool, std::string, double, std::uint32_t (count), std::uint64_t (id), Json (anything),
// std::optional<T> (null or T), std::vector<T>, std::map<std::string, T> (later key
// wins), and records. Failures carry the reader's messages ("invalid type: floating point
// `2.5`, expected u32", "missing field `chemin`", "duplicate field `nom`").
//
// A record is read through a field table, given by specialising LectureJson:
//
//   template <> struct LectureJson<PlaylistNommee> {
//     static constexpr std::string_view nom = "PlaylistNommee";
//     static constexpr std::array champs{
//         champ<&PlaylistNommee::id>("id"), champ<&PlaylistNommee::nom>("nom"), ...};
//   };
//
// It then reads as an object (keys matched byte for byte, unknown keys skipped, a table
// key given twice fails, missing keys keep the struct's default member values, or fail
// when the field is `requis`) or as an array of its values in table order. A kind with
// rules of its own may instead give `static bool lire(const Json&, T&, std::string&)`.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/json.hpp"
#include "common/resultat.hpp"

// Strict parse of a whole text (whitespace around the value only).
Resultat<Json> analyser_json(std::string_view texte);
// The argument as the bridge sees it: parsed, objects sorted by key bytes, last repeat kept.
Resultat<Json> valeur_argument(std::string_view texte);

// How a value shows in a message: "null", "boolean `true`", "integer `-1`",
// "floating point `2.5`", "string \"x\"", "sequence", "map".
std::string description_json(const Json& v);
// "invalid type: {description}, expected {attendu}".
std::string type_invalide(const Json& v, std::string_view attendu);

bool lire_valeur(const Json& v, bool& sortie, std::string& erreur);
bool lire_valeur(const Json& v, std::string& sortie, std::string& erreur);
bool lire_valeur(const Json& v, double& sortie, std::string& erreur);
bool lire_valeur(const Json& v, std::uint32_t& sortie, std::string& erreur);
bool lire_valeur(const Json& v, std::uint64_t& sortie, std::string& erreur);
bool lire_valeur(const Json& v, Json& sortie, std::string& erreur);

template <class T>
struct LectureJson;

// Declared together so that each finds the others whatever the nesting.
template <class T>
bool lire_valeur(const Json& v, std::optional<T>& sortie, std::string& erreur);
template <class T>
bool lire_valeur(const Json& v, std::vector<T>& sortie, std::string& erreur);
template <class T>
bool lire_valeur(const Json& v, std::map<std::string, T>& sortie, std::string& erreur);
template <class T, class = decltype(LectureJson<T>::nom)>
bool lire_valeur(const Json& v, T& sortie, std::string& erreur);

template <class R>
struct ChampJson {
  std::string_view cle;
  bool (*lire)(const Json&, R&, std::string&);
  bool requis;
};

namespace detail_json {
template <class C, class M>
C classe_de(M C::*);
template <auto M>
using Classe = decltype(classe_de(M));

template <auto M>
bool lire_membre(const Json& v, Classe<M>& r, std::string& erreur) {
  return lire_valeur(v, r.*M, erreur);
}

template <class T, class = void>
struct a_lire_propre : std::false_type {};
template <class T>
struct a_lire_propre<T, std::void_t<decltype(&LectureJson<T>::lire)>> : std::true_type {};

// A record kind's keys and required marks, laid out once for the reader.
template <class L>
struct Cles {
  static constexpr std::size_t n = L::champs.size();
  static constexpr auto cles = [] {
    std::array<std::string_view, n> a{};
    for (std::size_t i = 0; i < n; ++i) a[i] = L::champs[i].cle;
    return a;
  }();
  static constexpr auto requis = [] {
    std::array<bool, n> a{};
    for (std::size_t i = 0; i < n; ++i) a[i] = L::champs[i].requis;
    return a;
  }();
  // A member matches one field at most, wherever the search for it begins.
  static constexpr bool uniques = [] {
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (cles[i] == cles[j]) return false;
    return true;
  }();
};

// `vus` holds one false per field; the caller's stack, not the heap.
bool lire_enregistrement(const Json& v, void* r, std::string_view nom, std::size_t n, const std::string_view* cles,
                         const bool* requis, bool* vus, bool (*lire)(std::size_t, const Json&, void*, std::string&),
                         std::string& erreur);
}  // namespace detail_json

template <auto M>
constexpr ChampJson<detail_json::Classe<M>> champ(std::string_view cle, bool requis = false) {
  return {cle, &detail_json::lire_membre<M>, requis};
}

template <class T>
bool lire_valeur(const Json& v, std::optional<T>& sortie, std::string& erreur) {
  if (v.is_null()) {
    sortie.reset();
    return true;
  }
  T t{};
  if (!lire_valeur(v, t, erreur)) return false;
  sortie = std::move(t);
  return true;
}

template <class T>
bool lire_valeur(const Json& v, std::vector<T>& sortie, std::string& erreur) {
  if (!v.is_array()) {
    erreur = type_invalide(v, "a sequence");
    return false;
  }
  std::vector<T> lus;
  lus.reserve(v.size());
  for (const auto& e : v) {
    lus.emplace_back();
    if (!lire_valeur(e, lus.back(), erreur)) return false;
  }
  sortie = std::move(lus);
  return true;
}

template <class T>
bool lire_valeur(const Json& v, std::map<std::string, T>& sortie, std::string& erreur) {
  if (!v.is_object()) {
    erreur = type_invalide(v, "a map");
    return false;
  }
  std::map<std::string, T> lus;
  for (const auto& [cle, valeur] : static_cast<const Json::object_t::Container&>(v.get_ref<const Json::object_t&>())) {
    T t{};
    if (!lire_valeur(valeur, t, erreur)) return false;
    // Written in key order, as the host writes a map, each key goes in at the end at once.
    lus.insert_or_assign(lus.end(), cle, std::move(t));
  }
  sortie = std::move(lus);
  return true;
}

// The record through its field table alone, also for a kind whose own `lire` wraps it.
// The table's entries need `cle`, `requis` and `lire`; they may carry more (a writer).
template <class T>
bool lire_par_champs(const Json& v, T& sortie, std::string& erreur) {
  using L = LectureJson<T>;
  using C = detail_json::Cles<L>;
  static_assert(C::uniques, "a key given twice in a field table");
  T lu{};
  std::array<bool, C::n> vus{};
  bool ok = detail_json::lire_enregistrement(
      v, &lu, L::nom, C::n, C::cles.data(), C::requis.data(), vus.data(),
      [](std::size_t i, const Json& j, void* r, std::string& e) { return L::champs[i].lire(j, *static_cast<T*>(r), e); },
      erreur);
  if (ok) sortie = std::move(lu);
  return ok;
}

template <class T, class>
bool lire_valeur(const Json& v, T& sortie, std::string& erreur) {
  if constexpr (detail_json::a_lire_propre<T>::value) {
    return LectureJson<T>::lire(v, sortie, erreur);
  } else {
    return lire_par_champs(v, sortie, erreur);
  }
}

// The two roads end to end.
template <class T>
Resultat<T> lire_json(std::string_view texte) {
  auto v = analyser_json(texte);
  if (!v) return erreur(v.erreur());
  T t{};
  std::string e;
  if (!lire_valeur(*v, t, e)) return erreur(std::move(e));
  return t;
}

template <class T>
Resultat<T> lire_json_valeur(const Json& v) {
  T t{};
  std::string e;
  if (!lire_valeur(v, t, e)) return erreur(std::move(e));
  return t;
}
