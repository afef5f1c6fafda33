#pragma once
// What a command body answers: a value, or the French text the interface shows.
#include <string>
#include <utility>
#include <variant>

struct Erreur {
  std::string texte;
};

inline Erreur erreur(std::string texte) { return Erreur{std::move(texte)}; }

template <typename T>
class [[nodiscard]] Resultat {
 public:
  Resultat(T valeur) : v_(std::in_place_index<0>, std::move(valeur)) {}
  Resultat(Erreur e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& valeur() & { return std::get<0>(v_); }
  const T& valeur() const& { return std::get<0>(v_); }
  T&& valeur() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return valeur(); }
  const T& operator*() const& { return valeur(); }
  T* operator->() { return &valeur(); }
  const T* operator->() const { return &valeur(); }
  const std::string& erreur() const { return std::get<1>(v_).texte; }

 private:
  std::variant<T, Erreur> v_;
};

// For bodies without a value (the interface receives null).
struct Rien {};
