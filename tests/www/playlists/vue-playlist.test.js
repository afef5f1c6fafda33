// The playlist view of the Raduveva tab in the real page with a fake host: the rows and
// their controls, the size estimate, and the settings that the dialogs keep.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

function differe() {
  let resoudre, rejeter;
  const promesse = new Promise((a, b) => { resoudre = a; rejeter = b; });
  return { promesse, resoudre, rejeter };
}

const lien = (i) => `https://v.example/${i}`;
const INFOS = {
  title: "Liste", extractor: "generic",
  entries: [1, 2, 3].map((i) => ({ title: `Video ${i}`, url: lien(i), thumbnail: null, duration: i === 3 ? 3725 : 65 })),
};

async function page(reponses = {}) {
  const p = chargerPage({
    reponses: {
      sauvegarder_file_attente: null,
      fetch_playlist_info: INFOS,
      fetch_info: { title: "Seule", thumbnail: null, duration: 30, qualities: [{ value: "720", label: "720p" }, { value: "360", label: "360p" }], ext: "mp4" },
      taille_pour_qualite: null,
      raduveva_playlist: () => new Promise(() => {}),
      ...reponses,
    },
  });
  await p.horloge.avancer(0);
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.lignes = () => [...p.document.querySelectorAll("#playlist-liste .ligne-video-playlist")];
  p.texte = (i) => p.lignes()[i].querySelector(".progres-video").textContent;
  p.taille = () => p.document.getElementById("taille-qualite-playlist").textContent;
  p.ouvrir = async () => {
    p.page(`traiterNouvelleUrlDepuisChamp("https://v.example/p?list=x")`);
    await p.horloge.avancer(0);
    p.document.getElementById("carte-playlist-resume").click();
    await p.horloge.avancer(0);
  };
  return p;
}

test("rows show durations, and coming back to the view restores finished, failed and running videos", async () => {
  const p = await page();
  await p.ouvrir();
  assert.deepStrictEqual(p.lignes().map((l) => l.querySelector(".duree-video-playlist").textContent), ["1:05", "1:05", "01:02:05"]);
  assert.ok(p.journal().includes("Playlist affichee : Liste (3 videos)"));
  p.document.getElementById("btn-telecharger-tout-playlist").click();
  await p.horloge.avancer(0);
  p.emettre("playlist-progres", { url: lien(1), pourcentage: 100, en_cours: false, echec: false });
  p.emettre("playlist-progres", { url: lien(2), pourcentage: 20, en_cours: false, echec: true });
  p.emettre("playlist-progres", { url: lien(3), pourcentage: 42.25, en_cours: true, echec: false });

  p.document.getElementById("btn-retour-playlist").click();
  assert.strictEqual(p.document.getElementById("carte-playlist-resume").hidden, false);
  assert.strictEqual(p.document.getElementById("infos-playlist").hidden, true);
  p.document.getElementById("carte-playlist-resume").click();
  await p.horloge.avancer(0);
  const [fini, rate, enCours] = p.lignes();
  assert.strictEqual(fini.dataset.termine, "true");
  assert.strictEqual(fini.querySelector(".carte-fermer").hidden, true);
  assert.strictEqual(p.texte(0), " terminé (100%)");
  assert.ok(rate.classList.contains("ligne-video-echec"));
  assert.strictEqual(rate.querySelector(".btn-reessayer-video").hidden, false);
  assert.strictEqual(p.texte(1), " échec");
  assert.strictEqual(p.texte(2), " 42.3%");
  // Running: the controls of the rows still to do are on again.
  assert.strictEqual(enCours.querySelector(".carte-fermer").hidden, false);
  assert.strictEqual(p.document.getElementById("btn-pause-playlist").hidden, false);
});

test("row controls: individual pause and resume, removal, and a retry the host refuses", async () => {
  let refus = false;
  const p = await page({
    pauser_video_playlist: () => (refus ? Promise.reject("pas en cours") : "Video mise en pause."),
    continuer_video_playlist: "Video relancee individuellement.",
    retirer_video_playlist: "Video retiree de la file d'attente.",
    relancer_video_playlist_echouee: () => Promise.reject("Cette video n'est pas dans la liste des echecs."),
  });
  await p.ouvrir();
  p.document.getElementById("btn-telecharger-tout-playlist").click();
  await p.horloge.avancer(0);
  const overlay = p.lignes()[0].querySelector(".miniature-overlay");
  assert.strictEqual(overlay.hidden, false);
  overlay.click();
  await p.horloge.avancer(0);
  assert.strictEqual(overlay.dataset.pauseIndividuelle, "true");
  overlay.click();
  await p.horloge.avancer(0);
  assert.strictEqual(overlay.dataset.pauseIndividuelle, "false");
  refus = true;
  overlay.click();
  await p.horloge.avancer(0);
  assert.strictEqual(overlay.dataset.pauseIndividuelle, "false");
  assert.ok(p.journal().includes("Erreur : pas en cours"));
  // None of these clicks reached the row: no per-video dialog was opened.
  assert.strictEqual(p.page("elFondVideoListe.isConnected"), false);

  p.lignes()[1].querySelector(".carte-fermer").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.lignes().map((l) => l.querySelector(".titre-video-playlist").textContent), ["Video 1", "Video 3"]);
  assert.strictEqual(p.page("entreePlaylistAffichee.videosCochees.size"), 3);

  p.emettre("playlist-progres", { url: lien(3), pourcentage: 5, en_cours: false, echec: true });
  const ligne = p.lignes()[1];
  ligne.querySelector(".btn-reessayer-video").click();
  assert.strictEqual(ligne.classList.contains("ligne-video-echec"), false);
  assert.strictEqual(p.texte(1), " Téléchargement en cours...");
  await p.horloge.avancer(0);
  assert.strictEqual(ligne.classList.contains("ligne-video-echec"), true);
  assert.strictEqual(ligne.querySelector(".btn-reessayer-video").hidden, false);
});

test("the size estimate adds the known sizes of the ticked videos; an older answer never overwrites a newer one", async () => {
  const demandes = [];
  const p = await page({ taille_pour_qualite: (a) => { const d = differe(); demandes.push({ a, ...d }); return d.promesse; } });
  await p.ouvrir();
  assert.strictEqual(p.taille(), "Calcul de la taille (3 videos)...");
  assert.deepStrictEqual(demandes.map((d) => d.a.quality), ["2160", "2160", "2160"]);
  const premiere = demandes.splice(0);
  // Unticking one asks again; its answers come first, the older ones afterwards.
  p.lignes()[0].querySelector(".case-video-playlist").click();
  await p.horloge.avancer(0);
  demandes[0].resoudre(3 * 1048576);
  demandes[1].resoudre(null);
  await p.horloge.avancer(0);
  assert.strictEqual(p.taille(), "Taille reelle totale (2 videos cochees) : ~3 Mo (1/2 videos - taille inconnue pour le reste)");
  premiere.forEach((d) => d.resoudre(1073741824));
  await p.horloge.avancer(0);
  assert.strictEqual(p.taille(), "Taille reelle totale (2 videos cochees) : ~3 Mo (1/2 videos - taille inconnue pour le reste)");

  // A quality chip of the settings dialog asks at that quality; a failure is unknown.
  demandes.splice(0);
  p.page(`elChipsFormatPlaylist.querySelector('[data-valeur="720"]').click()`);
  await p.horloge.avancer(0);
  assert.deepStrictEqual(demandes.map((d) => d.a.quality), ["720", "720"]);
  assert.strictEqual(p.page("entreePlaylistAffichee.reglages.quality"), "720");
  demandes[0].rejeter("yt-dlp a echoue");
  await p.horloge.avancer(0);
  assert.strictEqual(p.taille(), "Taille reelle : inconnue");

  p.document.getElementById("btn-tout-decocher").click();
  await p.horloge.avancer(0);
  assert.strictEqual(p.taille(), "");
  assert.ok(p.document.getElementById("btn-tout-decocher").classList.contains("etat-selection-globale-actif"));
  assert.ok(p.lignes().every((l) => l.classList.contains("case-video-decochee")));
});

test("the settings dialogs: simultaneous downloads typed and saved, numbering kept after closing", async () => {
  const p = await page();
  await p.ouvrir();
  const champ = p.page("elTelechargementsSimultanes");
  for (const [tape, reste] of [["57", "5"], ["0", "1"], ["", ""]]) {
    champ.value = tape;
    champ.dispatchEvent(new p.window.Event("input"));
    assert.strictEqual(champ.value, reste);
  }
  // An empty field takes the stored default, the host's.
  champ.dispatchEvent(new p.window.Event("change"));
  assert.strictEqual(champ.value, "2");
  p.page("elToggleNumerotationPlaylist").click();
  await p.horloge.avancer(0);
  // Saved again once the dialog is closed: the detached fields are still read.
  p.page("sauvegarderPreferences()");
  await p.horloge.avancer(0);
  const sauvegardes = p.appels.filter((a) => a[0] === "sauvegarder_preferences").map((a) => a[1].preferences);
  const derniere = sauvegardes[sauvegardes.length - 1];
  assert.deepStrictEqual([derniere.telechargementsSimultanes, derniere.numeroterFichiers], [2, false]);
});

test("while a queued video's dialog is open the shared quality belongs to that video, not to the shown playlist", async () => {
  const p = await page();
  p.page(`traiterNouvelleUrlDepuisChamp("https://v.example/p?list=x")`);
  await p.horloge.avancer(0);
  p.page(`entreePlaylistAffichee.reglages = { quality: "1080", qualityLabel: "1080p ou moins", splitChapters: false }`);
  p.page(`limiteTelechargementsParalleles = 0; traiterNouvelleUrlDepuisChamp("https://v.example/seule")`);
  await p.horloge.avancer(0);
  p.page(`ouvrirPanneauReglagesFileAttente(fileAttente.find((e) => e.type === "video"))`);
  const select = p.page("elQualitePartagee");
  select.value = "360";
  select.dispatchEvent(new p.window.Event("change"));
  assert.strictEqual(p.page(`fileAttente.find((e) => e.type === "video").reglages.quality`), "360");
  assert.strictEqual(p.page("entreePlaylistAffichee.reglages.quality"), "1080");
});

test("a playlist of 500 videos asks its sizes with never more than four requests in flight", async () => {
  let enVol = 0, plusHaut = 0, demandees = 0;
  const attente = [];
  const p = await page({
    fetch_playlist_info: { title: "Longue", extractor: "generic", entries: Array.from({ length: 500 }, (_, i) => ({ title: `V${i}`, url: lien(i), thumbnail: null, duration: 60 })) },
    taille_pour_qualite: () => {
      enVol++;
      demandees++;
      plusHaut = Math.max(plusHaut, enVol);
      const d = differe();
      attente.push(() => { enVol--; d.resoudre(1048576); });
      return d.promesse;
    },
  });
  await p.ouvrir();
  while (attente.length > 0) {
    attente.splice(0).forEach((f) => f());
    await p.horloge.avancer(0);
  }
  assert.strictEqual(demandees, 500);
  assert.strictEqual(plusHaut, 4);
  assert.strictEqual(p.taille(), "Taille reelle totale (500 videos cochees) : ~500 Mo");
});

test("the size estimate asks no further size once the playlist is left, started or removed", async () => {
  const cas = {
    "detail view closed": async (p) => p.document.getElementById("btn-retour-playlist").click(),
    "download started": async (p) => p.document.getElementById("btn-telecharger-tout-playlist").click(),
    "playlist removed": async (p) => {
      // From the compact card, whose estimate the shared quality can start again.
      p.document.getElementById("btn-retour-playlist").click();
      p.page("rafraichirTaillePlaylist()");
      await p.horloge.avancer(0);
      p.document.getElementById("btn-fermer-playlist").click();
    },
  };
  for (const [nom, action] of Object.entries(cas)) {
    const attente = [];
    const p = await page({
      fetch_playlist_info: { title: "Longue", extractor: "generic", entries: Array.from({ length: 40 }, (_, i) => ({ title: `V${i}`, url: lien(i), thumbnail: null, duration: 60 })) },
      taille_pour_qualite: () => { const d = differe(); attente.push(d); return d.promesse; },
    });
    await p.ouvrir();
    await action(p);
    await p.horloge.avancer(0);
    const demandees = attente.length;
    for (let i = 0; i < 3; i++) {
      attente.forEach((d) => d.resoudre(1048576));
      await p.horloge.avancer(0);
    }
    assert.strictEqual(attente.length, demandees, nom);
    assert.ok(demandees <= 8, nom);
    assert.strictEqual(p.taille(), "", nom);
  }
});

test("ticks, a video's own settings and the playlist quality are saved with the queue", async () => {
  const p = await page();
  await p.ouvrir();
  const stockee = async () => {
    await p.horloge.avancer(0);
    const s = p.appels.filter((a) => a[0] === "sauvegarder_file_attente");
    return JSON.parse(s[s.length - 1][1].contenu)[0];
  };
  p.lignes()[1].querySelector(".case-video-playlist").click();
  assert.deepStrictEqual((await stockee()).videosCochees, { __type: "Set", valeurs: [lien(1), lien(3)] });
  p.document.getElementById("btn-tout-decocher").click();
  assert.deepStrictEqual((await stockee()).videosCochees, { __type: "Set", valeurs: [] });

  p.lignes()[2].click();
  p.page(`elFondVideoListe.querySelector('[data-valeur="audio-320"]').click()`);
  p.page(`elFondVideoListe.querySelector("#btn-valider-video-liste").click()`);
  assert.deepStrictEqual((await stockee()).reglagesParVideo, { __type: "Map", valeurs: [[lien(3), { quality: "audio-320", splitChapters: false }]] });
  p.lignes()[2].click();
  p.page(`elFondVideoListe.querySelector("#btn-revenir-reglage-general").click()`);
  assert.deepStrictEqual((await stockee()).reglagesParVideo, { __type: "Map", valeurs: [] });

  p.page(`elChipsFormatPlaylist.querySelector('[data-valeur="720"]').click()`);
  assert.strictEqual((await stockee()).reglages.quality, "720");
  p.page("elToggleDecoupePlaylist.checked = true; elToggleDecoupePlaylist.dispatchEvent(new Event(\"change\"))");
  assert.strictEqual((await stockee()).reglages.splitChapters, true);
});
