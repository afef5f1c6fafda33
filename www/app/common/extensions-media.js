// The media extensions the application opens, scans and offers in its file dialogs; the
// host has the same lists (src/common/extensions_media.hpp) and a test keeps them equal.
const EXTENSIONS_AUDIO = ["mp3", "m4a", "wav", "aac", "ogg", "wma", "flac", "opus"];
const EXTENSIONS_VIDEO = ["mp4", "mov", "avi", "mkv", "webm"];
const EXTENSIONS_MEDIA = EXTENSIONS_AUDIO.concat(EXTENSIONS_VIDEO);
// The pictures the image tools and the profile photo accept.
const EXTENSIONS_IMAGE = ["png", "jpg", "jpeg", "webp", "bmp"];

// "audio", "video" or null, by the extension after lower-casing.
function typeMediaParExtension(chemin) {
  const nom = String(chemin).split(/[\\/]/).pop();
  const point = nom.lastIndexOf(".");
  if (point <= 0 || point === nom.length - 1) return null;
  const ext = nom.slice(point + 1).toLowerCase();
  if (EXTENSIONS_AUDIO.includes(ext)) return "audio";
  if (EXTENSIONS_VIDEO.includes(ext)) return "video";
  return null;
}
