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
// maps as objects). Two roads give the same bytes: `en_json` builds the value, and
// `ecrire_texte` writes the text straight from the record, in one pass and without a tree
// (the stored file of a long-time user is megabytes).
#include <charconv>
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
  void (*texte)(const R&, std::string&, int);
  bool requis;
  // The member's value from one record into another, and swapped between two.
  void (*copier)(const R&, R&);
  void (*echanger)(R&, R&);
};

inline Json en_json(bool v) { return Json(v); }
inline Json en_json(const std::string& v) { return Json(v); }
// Held as a float so that the writer keeps ".0" on whole values.
inline Json en_json(double v) { return Json(static_cast<Json::number_float_t>(v)); }
inline Json en_json(std::uint32_t v) { return Json(static_cast<Json::number_unsigned_t>(v)); }

// The text road: `niveau` is the depth of the value for the two-space form, or -1 for the
// compact form (json.hpp's two forms).
inline void ecrire_texte(const bool& v, std::string& s, int) { s += v ? "true" : "false"; }
inline void ecrire_texte(const std::string& v, std::string& s, int) { ecrire_chaine_json(s, v); }
inline void ecrire_texte(const double& v, std::string& s, int) { ecrire_nombre_flottant(s, v); }
inline void ecrire_texte(const std::uint32_t& v, std::string& s, int) {
  char tampon[12];
  s.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, v).ptr);
}

template <class T>
void ecrire_texte(const std::optional<T>& v, std::string& s, int niveau);
template <class T>
void ecrire_texte(const std::vector<T>& v, std::string& s, int niveau);
template <class T>
void ecrire_texte(const std::map<std::string, T>& v, std::string& s, int niveau);
template <class T, class = decltype(LectureJson<T>::champs)>
void ecrire_texte(const T& r, std::string& s, int niveau);

// The record's text in one of the two forms; `prevu`, the bytes the buffer starts with room
// for (a text of megabytes grown by doubling is copied some twenty times).
template <class T>
std::string texte_enregistrement(const T& r, bool joli, std::size_t prevu = 0) {
  std::string s;
  s.reserve(prevu);
  ecrire_texte(r, s, joli ? 0 : -1);
  return s;
}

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
template <auto M>
void texte_membre(const detail_json::Classe<M>& r, std::string& s, int niveau) {
  ecrire_texte(r.*M, s, niveau);
}
template <auto M>
void copier_membre(const detail_json::Classe<M>& de, detail_json::Classe<M>& vers) {
  vers.*M = de.*M;
}
template <auto M>
void echanger_membre(detail_json::Classe<M>& a, detail_json::Classe<M>& b) {
  using std::swap;
  swap(a.*M, b.*M);
}

// Before an element or a member in the two-space form; nothing in the compact one.
inline void a_la_ligne(std::string& s, int niveau) {
  if (niveau < 0) return;
  s.push_back('\n');
  s.append(static_cast<std::size_t>(niveau) * 2, ' ');
}
inline int plus_un(int niveau) { return niveau < 0 ? niveau : niveau + 1; }
}  // namespace detail_etat

template <auto M>
constexpr ChampEtat<detail_json::Classe<M>> champ_etat(std::string_view cle, bool requis = false) {
  return {cle,    &detail_json::lire_membre<M>,  &detail_etat::ecrire_membre<M>, &detail_etat::texte_membre<M>,
          requis, &detail_etat::copier_membre<M>, &detail_etat::echanger_membre<M>};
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

template <class T>
void ecrire_texte(const std::optional<T>& v, std::string& s, int niveau) {
  if (v) ecrire_texte(*v, s, niveau);
  else s += "null";
}

template <class T>
void ecrire_texte(const std::vector<T>& v, std::string& s, int niveau) {
  s.push_back('[');
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) s.push_back(',');
    detail_etat::a_la_ligne(s, detail_etat::plus_un(niveau));
    ecrire_texte(v[i], s, detail_etat::plus_un(niveau));
  }
  if (!v.empty()) detail_etat::a_la_ligne(s, niveau);
  s.push_back(']');
}

template <class T>
void ecrire_texte(const std::map<std::string, T>& v, std::string& s, int niveau) {
  s.push_back('{');
  bool premier = true;
  for (const auto& [cle, valeur] : v) {
    if (!premier) s.push_back(',');
    premier = false;
    detail_etat::a_la_ligne(s, detail_etat::plus_un(niveau));
    ecrire_chaine_json(s, cle);
    s += niveau < 0 ? ":" : ": ";
    ecrire_texte(valeur, s, detail_etat::plus_un(niveau));
  }
  if (!premier) detail_etat::a_la_ligne(s, niveau);
  s.push_back('}');
}

template <class T, class>
void ecrire_texte(const T& r, std::string& s, int niveau) {
  s.push_back('{');
  bool premier = true;
  for (const auto& c : LectureJson<T>::champs) {
    if (!premier) s.push_back(',');
    premier = false;
    detail_etat::a_la_ligne(s, detail_etat::plus_un(niveau));
    ecrire_chaine_json(s, c.cle);
    s += niveau < 0 ? ":" : ": ";
    c.texte(r, s, detail_etat::plus_un(niveau));
  }
  if (!premier) detail_etat::a_la_ligne(s, niveau);
  s.push_back('}');
}
