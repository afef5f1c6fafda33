"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { pageLecteur, fichier } = require("./lecteur");

const enregistrees = (p) => p.sauvegardes().map((s) => [s.dernierFichierLu, s.dernierePositionLue]);

test("la position s'ecrit toutes les 5 s, a chaque saut et a chaque pause, et pas du tout sans le reglage", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  p.window.album = [fichier("/m/a.mp3"), fichier("/m/b.mp3")];
  p.page("lireGroupeFichiers(window.album)");
  await p.horloge.avancer(0);
  const temps = (t) => { p.principal.currentTime = t; p.principal.dispatchEvent(new p.window.Event("timeupdate")); };
  // Each save is let finish before the next time update: saves made while one runs are
  // merged into one of the latest state.
  for (const t of [0, 1, 4.9, 5, 7, 180, 170]) { temps(t); await p.horloge.avancer(0); }
  assert.deepEqual(enregistrees(p), [["/m/a.mp3", 0], ["/m/a.mp3", 5], ["/m/a.mp3", 180], ["/m/a.mp3", 170]]);
  p.page("lirePisteSuivante()");
  await p.horloge.avancer(0);
  temps(0);
  await p.horloge.avancer(0);
  assert.deepEqual(enregistrees(p).at(-1), ["/m/b.mp3", 0], "a new track at 0 after 2:50 is written at once");
  p.principal.currentTime = 2;
  p.principal.pause();
  await p.horloge.avancer(0);
  assert.deepEqual(enregistrees(p).slice(5), [["/m/b.mp3", 2]]);
  // A pause where the last write left it has nothing new to write.
  p.principal.play();
  p.principal.pause();
  await p.horloge.avancer(0);
  assert.equal(enregistrees(p).length, 6);

  const q = pageLecteur({ preferences: { reprendreLecture: false, dernierFichierLu: "/m/a.mp3", dernierePositionLue: 155 } });
  await q.horloge.avancer(0);
  q.window.f = fichier("/m/a.mp3");
  q.page("lireUnSeulFichier(window.f)");
  await q.horloge.avancer(0);
  q.principal.currentTime = 30;
  q.principal.dispatchEvent(new q.window.Event("timeupdate"));
  q.principal.pause();
  q.page("bibliothequeReelle = [window.f]; fileDattente = []");
  assert.equal(q.page("restaurerLecture()"), true);
  assert.equal(q.sauvegardes().length, 0);
});

test("la reprise remet le dernier fichier en pause a sa position, attend la bibliotheque et cede a une file deja construite", async () => {
  const p = pageLecteur({ preferences: { dernierFichierLu: "/m/b.mp3", dernierePositionLue: 155 } });
  await p.horloge.avancer(0);
  assert.equal(p.page("restaurerLecture()"), false, "not in the library yet");
  p.window.bib = [fichier("/m/a.mp3"), fichier("/m/b.mp3")];
  p.page("bibliothequeReelle = window.bib");
  assert.equal(p.page("restaurerLecture()"), true);
  await p.horloge.avancer(0);
  assert.deepEqual(p.file(), ["/m/b.mp3"]);
  // The bar shows the track at its position at once; its source waits for the page to rest.
  const temps = () => p.document.getElementById("lecteur-barre-temps").textContent;
  assert.equal(temps(), "2:35");
  assert.equal(p.principal.getAttribute("src"), null);
  await p.horloge.avancer(3000);
  assert.equal(p.principal.getAttribute("src"), "blob:/m/b.mp3");
  assert.equal(temps(), "2:35", "while its metadata is read");
  p.principal.dispatchEvent(new p.window.Event("loadedmetadata"));
  assert.equal(p.principal.currentTime, 155);
  assert.equal(p.principal.paused, true);
  assert.equal(temps(), "2:35");
  assert.deepEqual([...p.window.ecoutes], []);

  const q = pageLecteur({ preferences: { dernierFichierLu: "/m/b.mp3", dernierePositionLue: 155 } });
  await q.horloge.avancer(0);
  q.window.f = fichier("/m/ouvert.mp3");
  q.page("lireUnSeulFichier(window.f)");
  q.window.bib = [fichier("/m/b.mp3")];
  q.page("bibliothequeReelle = window.bib");
  assert.equal(q.page("restaurerLecture()"), true);
  assert.deepEqual(q.file(), ["/m/ouvert.mp3"]);
});

test("la piste reprise prend sa source des que l'utilisateur va vers le lecteur : lecture, saut, survol, autre piste", async () => {
  for (const [cas, geste, position, joue] of [
    ["lecture", "basculerLecturePause()", 155, true],
    ["lecture puis pause avant les metadonnees", "basculerLecturePause(); basculerLecturePause()", 155, false],
    ["saut de 10 s", "seekRelatif(10)", 165, false],
    ["clic a la moitie de la barre", "chercherA(0.5)", 150, false],
    ["survol de la barre", "document.getElementById('lecteur-barre-lecture').dispatchEvent(new MouseEvent('pointerenter'))", 155, false],
    ["autre piste", "lireUnSeulFichier(bibliothequeReelle[0])", 0, true],
  ]) {
    const p = pageLecteur({ preferences: { dernierFichierLu: "/m/b.mp3", dernierePositionLue: 155 } });
    await p.horloge.avancer(0);
    p.window.bib = [fichier("/m/a.mp3"), fichier("/m/b.mp3", "audio", { duree: 300 })];
    p.page("bibliothequeReelle = window.bib; restaurerLecture()");
    await p.horloge.avancer(0);
    p.page(geste);
    await p.horloge.avancer(0);
    const attendu = cas === "autre piste" ? "blob:/m/a.mp3" : "blob:/m/b.mp3";
    assert.equal(p.principal.getAttribute("src"), attendu, cas);
    if (position) assert.equal(p.document.getElementById("lecteur-barre-temps").textContent, `${Math.floor(position / 60)}:${String(position % 60).padStart(2, "0")}`, cas);
    p.principal.dispatchEvent(new p.window.Event("loadedmetadata"));
    await p.horloge.avancer(3000);
    assert.equal(p.principal.currentTime, position, cas);
    assert.equal(p.principal.paused, !joue, cas);
    assert.equal(p.principal.getAttribute("src"), attendu, cas + ": the later rest loads nothing more");
  }
});

const versFichiers = (a) => a.chemins.map((c) => fichier(c, c.endsWith(".mp4") ? "video" : "audio"));

test("les vagues ouvertes a moins de 700 ms forment une file, plus espacees la seconde remplace la premiere", async () => {
  // The host's answers are read at each call.
  const attentes = { fichiers_demarrage: [], fichiers_media_depuis_chemins: versFichiers };
  const p = pageLecteur({ reponses: { fichiers_demarrage: () => attentes.fichiers_demarrage, fichiers_media_depuis_chemins: (a) => attentes.fichiers_media_depuis_chemins(a) } });
  await p.horloge.avancer(1000);
  const vague = async (chemins, apres) => {
    attentes.fichiers_demarrage = chemins;
    p.emettre("fichiers-ouverts-externe", null);
    await p.horloge.avancer(0);
    attentes.fichiers_demarrage = [];
    await p.horloge.avancer(apres);
  };
  p.page('basculerOnglet("theme")');
  await vague(["/m/1.mp3"], 500);
  await vague(["/m/2.mp3"], 500);
  await vague(["/m/3.mp3"], 800);
  assert.deepEqual(p.file(), ["/m/1.mp3", "/m/2.mp3", "/m/3.mp3"]);
  await vague(["/m/4.mp3"], 800);
  assert.deepEqual(p.file(), ["/m/4.mp3"]);
  assert.ok(p.document.querySelector('.view-pane[data-vue="theme"]').classList.contains("active"), "the tab stays");

  attentes.fichiers_media_depuis_chemins = () => { throw "Fichier introuvable : /m/parti.mp3"; };
  await vague(["/m/parti.mp3"], 800);
  assert.deepEqual(p.file(), ["/m/4.mp3"]);
  assert.equal(p.journal().at(-1), "Impossible de lire ces fichiers : Fichier introuvable : /m/parti.mp3");
});

test("l'ajout depuis le gestionnaire de fichiers allonge la file sans toucher a la lecture", async () => {
  let ajoutes = [];
  const p = pageLecteur({ reponses: { fichiers_ajouter_file_demarrage: () => ajoutes, fichiers_media_depuis_chemins: versFichiers } });
  await p.horloge.avancer(1000);
  p.window.f = fichier("/m/en-cours.mp3");
  p.page("lireUnSeulFichier(window.f)");
  await p.horloge.avancer(0);
  ajoutes = ["/m/x.mp3"];
  p.emettre("fichiers-a-ajouter-externe", null);
  await p.horloge.avancer(0);
  assert.deepEqual(p.file(), ["/m/en-cours.mp3", "/m/x.mp3"]);
  assert.equal(p.index(), 0);
  assert.equal(p.principal.getAttribute("src"), "blob:/m/en-cours.mp3");
});

test("au demarrage, les fichiers recoltes ouvrent le lecteur sur la bonne section", async () => {
  for (const [nom, commande, chemins, section, fenetre] of [
    ["trois audios", "fichiers_demarrage", ["/m/1.mp3", "/m/2.mp3", "/m/3.mp3"], "musiques", false],
    ["audio et video", "fichiers_demarrage", ["/m/1.mp3", "/v/2.mp4"], "videos", true],
    ["ajout", "fichiers_ajouter_file_demarrage", ["/m/1.mp3"], "musiques", false],
  ]) {
    const tirages = [chemins.slice(0, 1), chemins.slice(1)];
    const p = pageLecteur({
      reponses: { [commande]: () => tirages.shift() || [], fichiers_media_depuis_chemins: versFichiers },
      apres: `window.vue = [];
        function appliquerSectionLecteur(s) { window.vue.push("section " + s); }
        function appliquerVisibiliteMenuPrincipal(v) { window.vue.push("menu " + v); }
        function ouvrirPageLecture() { window.vue.push("page"); }
        function basculerModeFenetre() { window.vue.push("fenetre"); }`,
    });
    await p.horloge.avancer(350 * 4 + 100);
    assert.deepEqual(p.file(), chemins, nom);
    assert.equal(p.index(), 0, nom);
    assert.equal(p.principal.paused, false, nom);
    assert.ok(p.document.querySelector('.view-pane[data-vue="lecteur"]').classList.contains("active"), nom);
    const vue = [...p.window.vue].filter((v) => v !== "menu true");
    assert.deepEqual(vue, [`section ${section}`, "menu false", fenetre ? "fenetre" : "page"], nom);
    await p.horloge.avancer(2000);
    assert.equal(p.document.getElementById("ecran-chargement"), null, nom);
  }
});

test("la reprise a lieu que le scan des dossiers finisse avant ou apres l'application de ses cles", async () => {
  const bib = [fichier("/m/a.mp3"), fichier("/m/b.mp3")];
  for (const [cas, scanTardif] of [["scan fini avant", false], ["scan fini apres", true]]) {
    let livrer = null;
    const p = pageLecteur({
      preferences: { assistantPremierLancementVu: true, dossiersSources: ["/m"], dernierFichierLu: "/m/b.mp3", dernierePositionLue: 155 },
      reponses: { scanner_dossier_source: () => (scanTardif ? new Promise((r) => { livrer = () => r(bib); }) : bib) },
    });
    await p.horloge.avancer(0);
    if (scanTardif) {
      assert.deepEqual(p.file(), [], cas);
      livrer();
      await p.horloge.avancer(0);
    }
    assert.deepEqual(p.file(), ["/m/b.mp3"], cas);
    await p.horloge.avancer(3000);
    p.principal.dispatchEvent(new p.window.Event("loadedmetadata"));
    assert.equal(p.principal.currentTime, 155, cas);
    assert.equal(p.principal.paused, true, cas);
  }
});

test("la reprise retrouve son fichier et marque les cartes dont la liste est la file, sans construire les autres", async () => {
  const p = pageLecteur({ preferences: {
    dernierFichierLu: "/m/b.mp3", dernierePositionLue: 12, favoris: [{ chemin: "/m/b.mp3", dateAjout: 1 }],
    nombreEcoutes: { "/m/a.mp3": 3 }, dernieresEcoutes: ["/m/a.mp3", "/m/b.mp3"],
    playlists: [{ id: "seule", nom: "Seule", fichiers: [{ chemin: "/m/b.mp3", dateAjout: 1 }] },
      { id: "deux", nom: "Deux", fichiers: [{ chemin: "/m/a.mp3", dateAjout: 1 }, { chemin: "/m/b.mp3", dateAjout: 2 }] },
      { id: "autre", nom: "Autre", fichiers: [{ chemin: "/m/a.mp3", dateAjout: 1 }] }],
  } });
  await p.horloge.avancer(0);
  for (const id of ["seule", "deux", "autre"]) {
    const el = p.document.createElement("div");
    el.dataset.playlistId = id;
    p.document.body.appendChild(el);
  }
  p.window.bib = [fichier("/m/a.mp3"), fichier("/m/b.mp3")];
  p.page("bibliothequeReelle = window.bib");
  p.page("window.construites = []; const origine = sourceDetailPlaylist; sourceDetailPlaylist = function (id) { window.construites.push(id); return origine(id); }");
  assert.equal(p.page("restaurerLecture()"), true);
  await p.horloge.avancer(0);
  assert.deepEqual(p.file(), ["/m/b.mp3"]);
  const marque = (id) => [...p.document.querySelectorAll(`[data-playlist-id="${id}"]`)]
    .some((el) => el.classList.contains("playlist-en-cours") || el.classList.contains("piste-en-cours"));
  for (const [id, attendu] of [["seule", true], ["favoris", true], ["deux", false], ["autre", false], ["les-plus-ecoutes", false], ["dernieres-ecoutes", false], ["derniers-ajouts", false]]) {
    assert.equal(marque(id), attendu, id);
  }
  // Only the lists that may be the queue and hold the file are built, each once a refresh.
  const construites = JSON.parse(p.page("JSON.stringify(window.construites)"));
  assert.deepEqual([...new Set(construites)].sort(), ["dernieres-ecoutes", "deux", "favoris", "seule"]);
});
