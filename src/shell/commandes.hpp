#pragma once
// The command table: the interface's only way into the host. The list of the 66 commands
// (commandes.cpp, grouped by owner) gives each its place; `table_commandes` matches the
// name, reads the arguments through the command's field table and runs the body its owner
// registered. What a command is, and how an owner declares and registers one:
// common/commande.hpp.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/commande.hpp"

namespace cadre {
struct Appel;
}  // namespace cadre

namespace commandes {

// The host's only door for the interface: a name it does not know is refused with
// texte_commande_inconnue. Main thread.
bool table_commandes(cadre::Appel& appel);

// "Command {} not found", the name quoted as argument errors quote values: a name of a
// megabyte comes back as its start, "…" and its length.
std::string texte_commande_inconnue(std::string_view nom);

// The reply channel: the value as JSON text, or the error text. Called exactly once,
// from the main thread for main commands and from a pool thread for tasks.
using Repondre = std::function<void(Resultat<std::string>)>;

// The table without the framework: same matching, reading and bodies, any reply channel.
// Answers false for an unknown name, without calling `repondre`.
bool distribuer(std::string_view nom, std::string args, bool octets, Contexte contexte, Repondre repondre);

// A value's JSON text with every character beyond ASCII written as its JSON escape (two for
// one beyond the BMP): the same value, in a text the web view holds and carries at one byte
// per character. A text of megabytes with a single accent would otherwise cross the bridge
// at two. `texte` is JSON as the writer makes it (sound UTF-8).
std::string json_ascii(std::string texte);

// The matching alone: the command's place in the table, or -1.
int indice_commande(std::string_view nom);
inline constexpr std::size_t NOMBRE_COMMANDES = 66;

// The answer of a command whose body is not there yet.
std::string texte_non_disponible(std::string_view commande);

}  // namespace commandes
