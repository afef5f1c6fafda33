#pragma once
// Text helpers for tool output: lenient UTF-8 decoding, Unicode white-space trimming and
// locale-free number reading (GTK sets LC_NUMERIC from the user's locale, so strtod and
// streams are out).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

bool est_utf8_valide(std::string_view octets);
// Length of the valid UTF-8 sequence that starts `octets` (1 to 4; ASCII is 1), or 0 when
// it is not one (overlong, surrogate, beyond U+10FFFF, truncated).
std::size_t longueur_utf8(std::string_view octets);
// Every invalid sequence (its maximal subpart) becomes U+FFFD.
std::string decoder_utf8_tolerant(std::string_view octets);
// The longest start of `texte` of at most `octets` bytes that does not split a valid UTF-8
// sequence (a byte of an invalid one counts alone).
std::string_view couper_octets(std::string_view texte, std::size_t octets);

// A message quotes an outside text by a short start at most: a value of a megabyte must not
// come back whole in its error text. `debut_cite` is that start (64 bytes, on a character
// boundary); `fin_citation` what follows it, "…" and the whole length when it was cut.
inline constexpr std::size_t CITATION_MAX = 64;
std::string_view debut_cite(std::string_view texte);
std::string fin_citation(std::string_view texte);

// Trims Unicode White_Space at both ends of valid UTF-8 text.
std::string_view rogner(std::string_view texte);
std::string_view rogner_debut(std::string_view texte);
// The first code point of valid UTF-8 text is white space; its byte length, else 0.
std::size_t longueur_espace_en_tete(std::string_view texte);

// A decimal number, the whole text: optional sign, digits with an optional fraction, an
// optional exponent. No infinity, no NaN, no hexadecimal.
std::optional<double> lire_decimal(std::string_view texte);
// An optional "+" then decimal digits only, within 64 bits.
std::optional<std::uint64_t> lire_entier_non_signe(std::string_view texte);

// The system's text for an errno value, in English whatever the locale, then " (os error N)".
std::string texte_erreur_systeme(int code);
