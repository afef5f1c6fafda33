// The profile of a user after a year of use, generated deterministically (same bytes at
// every run) for the benchmarks and the end-to-end tests:
//   node bench/profil_long.js <folder>
// makes in <folder>: data/<application id>/preferences.json (10,000 history entries, 20,000
// play counts, 3,000 favourites, 200 named playlists of 100 files: 9 MB as stored, 7 MB sent at a save),
// file-attente.json (1,000 paused entries), a music folder of 20,000 empty tracks (2,000
// albums, 800 artists) named as the record's source folder, and the metadata cache a scan
// of it would have written, so that the start's rescan reads no file's tags. `home` and
// `tmp` are made empty beside them, as the end-to-end helper's fresh folders.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const IDENTIFIANT = "rev.irorererovizirov.eru";
const PISTES = 20000, ALBUMS = 2000, ARTISTES = 800;
const HISTORIQUE = 10000, FAVORIS = 3000, PLAYLISTS = 200, FICHIERS_PLAYLIST = 100, FILE = 1000;
// Every track's modification time: whole seconds, so that the cache's float is exact.
const MTIME = 1700000000;
const DEBUT = Date.UTC(2025, 0, 1);

// -- the cache file names (SipHash-1-3, keys 0, over the UTF-8 bytes and one 0xFF) --------

const M64 = (1n << 64n) - 1n;
const rotl = (x, b) => ((x << BigInt(b)) | (x >> BigInt(64 - b))) & M64;

function siphash13(octets) {
  const v = [0x736f6d6570736575n, 0x646f72616e646f6dn, 0x6c7967656e657261n, 0x7465646279746573n];
  const tour = () => {
    v[0] = (v[0] + v[1]) & M64; v[1] = rotl(v[1], 13); v[1] ^= v[0]; v[0] = rotl(v[0], 32);
    v[2] = (v[2] + v[3]) & M64; v[3] = rotl(v[3], 16); v[3] ^= v[2];
    v[0] = (v[0] + v[3]) & M64; v[3] = rotl(v[3], 21); v[3] ^= v[0];
    v[2] = (v[2] + v[1]) & M64; v[1] = rotl(v[1], 17); v[1] ^= v[2]; v[2] = rotl(v[2], 32);
  };
  const bloc = (m) => { v[3] ^= m; tour(); v[0] ^= m; };
  const n = octets.length;
  let i = 0;
  for (; i + 8 <= n; i += 8) bloc(octets.readBigUInt64LE(i));
  let dernier = BigInt(n & 0xff) << 56n;
  for (let k = 0; i + k < n; k++) dernier |= BigInt(octets[i + k]) << BigInt(8 * k);
  bloc(dernier);
  v[2] ^= 0xffn;
  tour(); tour(); tour();
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

function cleCache(texte) {
  return siphash13(Buffer.concat([Buffer.from(texte, "utf8"), Buffer.from([0xff])])).toString(16).padStart(16, "0");
}

// -- the record ----------------------------------------------------------------------------

const pad = (n, l) => String(n).padStart(l, "0");

function pistes(musique) {
  const liste = [];
  for (let i = 0; i < PISTES; i++) {
    const album = i % ALBUMS, artiste = album % ARTISTES;
    const dossier = path.join(musique, `A${pad(artiste, 3)}`, `B${pad(album, 4)}`);
    liste.push({
      chemin: path.join(dossier, `${pad(Math.floor(i / ALBUMS) + 1, 2)} T${pad(i, 5)}.mp3`),
      titre: `Titre ${pad(i, 5)}`, artiste: `Artiste ${pad(artiste, 3)}`, album: `Album ${pad(album, 4)}`,
      genre: ["Rock", "Jazz", "Pop", "Classique", "Electro"][album % 5], duree: 120 + (i * 37) % 300,
    });
  }
  return liste;
}

function entreeHistorique(i, telechargements) {
  const date = DEBUT + i * 3100000;
  if (i % 20 === 19) {
    const videos = [];
    for (let k = 0; k < 5; k++) {
      videos.push({ titre: `Video ${i}-${k}`, url: `https://www.youtube.com/watch?v=p${pad(i, 5)}k${k}`,
        vignette: `https://i.ytimg.com/vi/p${pad(i, 5)}k${k}/hqdefault.jpg`, chemin: path.join(telechargements, `Playlist ${i}`, `Video ${k}.mp4`) });
    }
    return { id: i + 1, type: "playlist", titre: `Playlist ${i}`, vignette: null, sousTitre: "5 videos terminees",
      qualiteValeur: "1080", dateAjout: date, chemin: null, urlOrigine: `https://www.youtube.com/playlist?list=PL${pad(i, 8)}`,
      vignettes: videos.slice(0, 3).map((v) => v.vignette), videosTerminees: videos };
  }
  const audio = i % 3 === 0;
  const chemin = path.join(telechargements, `${pad(i, 5)}.${audio ? "mp3" : "mp4"}`);
  return { id: i + 1, type: "video", titre: `Telechargement ${i}`,
    // A local picture, as the first start after the download leaves it.
    vignette: `asset://asset.localhost/${encodeURIComponent(path.join(telechargements, "mini", `${pad(i, 5)}.jpg`))}`,
    sousTitre: `Chaine ${i % 300} \u00b7 ${3 + (i % 9)}:${pad(i % 60, 2)} \u00b7 ${audio ? "MP3" : "MP4"}`,
    qualiteValeur: audio ? "mp3-320" : ["1080", "720", "best", "480"][i % 4], dateAjout: date, chemin,
    urlOrigine: `https://youtu.be/v${pad(i, 10)}`, vignettes: null, videosTerminees: null };
}

function preferences(racine, liste) {
  const musique = path.join(racine, "musique");
  const telechargements = path.join(racine, "dl");
  const historique = [];
  for (let i = HISTORIQUE - 1; i >= 0; i--) historique.push(entreeHistorique(i, telechargements));
  const nombreEcoutes = {};
  liste.forEach((p, i) => { nombreEcoutes[p.chemin] = 1 + (i * 7919) % 97; });
  const favoris = [];
  for (let i = 0; i < FAVORIS; i++) favoris.push({ chemin: liste[(i * 7) % PISTES].chemin, dateAjout: DEBUT + i * 10000000 });
  const playlists = [];
  for (let p = 0; p < PLAYLISTS; p++) {
    const fichiers = [];
    for (let k = 0; k < FICHIERS_PLAYLIST; k++) {
      fichiers.push({ chemin: liste[(p * 101 + k * 13) % PISTES].chemin, dateAjout: DEBUT + p * 100000000 + k * 1000 });
    }
    playlists.push({ id: `playlist-${pad(p, 3)}`, nom: `Playlist ${p}`, icone: "note", couleur1: "#3366cc",
      couleur2: p % 2 ? "#cc6633" : null, dateCreation: DEBUT + p * 100000000, fichiers });
  }
  return {
    themeMode: "clair", langue: "fr", themeSwatch: "Theme 1", themeCouleurPerso: "#5b8def",
    dossiersSources: [musique], favoris, dernieresEcoutes: liste.slice(0, 50).map((p) => p.chemin), nombreEcoutes,
    triPreferences: { morceaux: "titre" }, playlists, reprendreLecture: true, dernierFichierLu: liste[3].chemin,
    dernierePositionLue: 42.5, dossierSortieDefaut: telechargements, historique, assistantPremierLancementVu: true,
    indiceMenuLecteurVu: true, volume: 0.8,
  };
}

function fileAttente() {
  const file = [];
  for (let i = 0; i < FILE; i++) {
    const id = `q${pad(i, 10)}`;
    file.push({ id: i + 1, type: "video", url: `https://www.youtube.com/watch?v=${id}`, titre: `En attente ${i}`,
      vignette: `https://i.ytimg.com/vi/${id}/hqdefault.jpg`, sousTitre: "4:05",
      info: { title: `En attente ${i}`, duration: 245, thumbnail: `https://i.ytimg.com/vi/${id}/hqdefault.jpg` },
      statut: "pause", idTelechargement: null, jeton: 0, pourcentage: null, vitesseMoS: null, reglages: null });
  }
  return file;
}

// Answers the folders made: { base, donnees, home, tmp, application, musique }.
function genererProfilLong(racine) {
  const d = { base: racine, donnees: path.join(racine, "data"), home: path.join(racine, "home"), tmp: path.join(racine, "tmp") };
  d.application = path.join(d.donnees, IDENTIFIANT);
  d.musique = path.join(racine, "musique");
  for (const k of ["home", "tmp", "application"]) fs.mkdirSync(d[k], { recursive: true });
  const liste = pistes(d.musique);
  const entrees = [];
  for (const p of liste) {
    fs.mkdirSync(path.dirname(p.chemin), { recursive: true });
    fs.writeFileSync(p.chemin, "");
    fs.utimesSync(p.chemin, MTIME, MTIME);
    const donnees = { duration: `${p.duree}.000000`, tags: { title: p.titre, artist: p.artiste, album: p.album, genre: p.genre } };
    entrees.push(JSON.stringify(p.chemin) + ":" + JSON.stringify({ taille: 0, mtime: MTIME, donnees }));
  }
  const cache = path.join(d.application, "metadonnees");
  fs.mkdirSync(cache, { recursive: true });
  fs.writeFileSync(path.join(cache, `dossier-${cleCache(d.musique)}.json`), `{"entrees":{${entrees.join(",")}}}`);
  fs.writeFileSync(path.join(d.application, "preferences.json"), JSON.stringify(preferences(racine, liste), null, 2));
  fs.writeFileSync(path.join(d.application, "file-attente.json"), JSON.stringify(fileAttente()));
  return d;
}

module.exports = { genererProfilLong, cleCache, IDENTIFIANT };

if (require.main === module) {
  const racine = process.argv[2];
  if (!racine) {
    console.error("usage: node bench/profil_long.js <folder>");
    process.exit(2);
  }
  const d = genererProfilLong(path.resolve(racine));
  const taille = fs.statSync(path.join(d.application, "preferences.json")).size;
  console.log(`${d.application}: preferences.json ${(taille / 1e6).toFixed(1)} MB`);
}
