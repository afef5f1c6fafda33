#pragma once
// One field table per stored record drives its reading (lecteur_json.hpp) and its writing:
// each entry pairs the key with the member's reader and writer, so a key can't be read
// one way and written another.
//
//   template <> struct LectureJson<PlaylistNommee> {
//     static constexpr std::string_view nom = "PlaylistNommee";
//     static constexpr std::array champs{CHAMP_ETAT(PlaylistNommee, id), ...};
//   };
//
// Writing: every key of the table, in its order, each value by the one writer of its kind
// (absent as null, floats in the writer's float form even when whole, lists as arrays,
// maps as objects).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/lecteur_json.hpp"

template <class R>
struct ChampEtat {
  std::string_view cle;
  bool (*lire)(const Json&, R&, std::string&);
  void (*ecrire)(const R&, Json&);
  bool requis;
};

inline Json en_json(bool v) { return Json(v); }
inline Json en_json(const std::string& v) { return Json(v); }
// Held as a float so that the writer keeps ".0" on whole values.
inline Json en_json(double v) { return Json(static_cast<Json::number_float_t>(v)); }
inline Json en_json(std::uint32_t v) { return Json(static_cast<Json::number_unsigned_t>(v)); }

template <class T>
Json en_json(const std::optional<T>& v);
template <class T>
Json en_json(const std::vector<T>& v);
template <class T>
Json en_json(const std::map<std::string, T>& v);
template <class T, class = decltype(LectureJson<T>::champs)>
Json en_json(const T& r);

namespace detail_etat {
template <auto M>
void ecrire_membre(const detail_json::Classe<M>& r, Json& sortie) {
  sortie = en_json(r.*M);
}
}  // namespace detail_etat

template <auto M>
constexpr ChampEtat<detail_json::Classe<M>> champ_etat(std::string_view cle, bool requis = false) {
  return {cle, &detail_json::lire_membre<M>, &detail_etat::ecrire_membre<M>, requis};
}

// The key is the member's own name: the two can't drift apart.
#define CHAMP_ETAT(R, membre) champ_etat<&R::membre>(#membre)
#define CHAMP_ETAT_REQUIS(R, membre) champ_etat<&R::membre>(#membre, true)

template <class T>
Json en_json(const std::optional<T>& v) {
  return v ? en_json(*v) : Json(nullptr);
}

template <class T>
Json en_json(const std::vector<T>& v) {
  Json a = Json::array();
  auto& elements = a.get_ref<Json::array_t&>();
  elements.reserve(v.size());
  for (const auto& e : v) elements.push_back(en_json(e));
  return a;
}

template <class T>
Json en_json(const std::map<std::string, T>& v) {
  Json o = Json::object();
  // Keys of a map are unique already: straight into the member vector.
  auto& membres = static_cast<Json::object_t::Container&>(o.get_ref<Json::object_t&>());
  membres.reserve(v.size());
  for (const auto& [cle, valeur] : v) membres.emplace_back(cle, en_json(valeur));
  return o;
}

template <class T, class>
Json en_json(const T& r) {
  Json o = Json::object();
  auto& membres = static_cast<Json::object_t::Container&>(o.get_ref<Json::object_t&>());
  membres.reserve(LectureJson<T>::champs.size());
  for (const auto& c : LectureJson<T>::champs) {
    membres.emplace_back(std::string(c.cle), Json());
    c.ecrire(r, membres.back().second);
  }
  return o;
}
