#pragma once
// The playlist run record held in the download engine's shared state. Empty while no
// playlist runs.
struct PlaylistEnCours {};
