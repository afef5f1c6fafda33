#pragma once
// The media extensions the application opens, scans and offers in its file dialogs. The
// interface has the same lists in www/app/common/extensions-media.js; a test keeps the
// two equal.
#include <array>
#include <filesystem>
#include <string_view>

inline constexpr std::array<std::string_view, 8> EXTENSIONS_AUDIO{"mp3", "m4a", "wav", "aac", "ogg", "wma", "flac", "opus"};
inline constexpr std::array<std::string_view, 5> EXTENSIONS_VIDEO{"mp4", "mov", "avi", "mkv", "webm"};

enum class TypeMedia { aucun, audio, video };

// By the extension alone, after lower-casing (ASCII: no listed extension has other letters).
// "piste.MP3" is audio; "mp3", ".mp3" and "piste." have no extension and are not media.
TypeMedia type_media_par_extension(const std::filesystem::path& chemin);
bool est_extension_media(const std::filesystem::path& chemin);
