#pragma once
// The name of every cache file: SipHash-1-3 (keys 0 and 0) over the text's UTF-8 bytes
// followed by one 0xFF byte, as 16 lower-case hexadecimal digits. A pure function of the
// bytes: "/Musique" and "/Musique/" are two keys.
#include <cstdint>
#include <string>
#include <string_view>

std::uint64_t siphash13(std::string_view octets, std::uint64_t k0 = 0, std::uint64_t k1 = 0);
std::string cle_cache(std::string_view texte);
