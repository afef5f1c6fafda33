// The library model: artist keys and their album vote, groups by album, folder and
// artist, thresholds, and the duration texts.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier } = require("./aide");

async function bibliotheque(dossiers, options) {
  const p = chargerBibliotheque({ dossiers, ...options });
  await p.horloge.avancer(0);
  return p;
}

const groupes = (p, expression) => Array.from(p.page(expression), ([nom, fichiers]) => [nom, Array.from(fichiers, (f) => f.nom)]);

test("la cle d'artiste garde le premier nom, sans suffixe de site ni adresse", async () => {
  const p = await bibliotheque({});
  const nettoyer = p.page("nettoyerNomArtiste");
  for (const [brut, attendu] of [
    ["X & Y", "X"], ["X, Y", "X"], ["X/Y", "X"], ["X ; Y", "X"], ["X - Y", "X"], ["X-Y", "X"],
    ["X site.com", "X"], ["X www.site.io", "X"], ["X chaine.FR", "X"], ["  X  ", "X"],
    ["Daft Punk", "Daft Punk"], ["site.com", ""], ["", ""], [null, ""],
  ]) assert.strictEqual(nettoyer(brut), attendu, String(brut));
});

test("chaque album va a l'artiste que la plupart de ses titres nomment, l'egalite au premier vote", async () => {
  const p = await bibliotheque({});
  const cles = (liste) => [...p.page("calculerCleArtistePourFichiers")(liste)];
  const piste = (artiste, album, champs) => fichier("/m/" + Math.random() + ".mp3", { artiste, album, ...champs });
  assert.deepStrictEqual(cles(["B", "A", "A", "B"].map((a) => piste(a, "Disque"))), ["B", "B", "B", "B"]);
  assert.deepStrictEqual(cles(["A", "B", "A"].map((a) => piste(a, "Disque"))), ["A", "A", "A"]);
  assert.deepStrictEqual(cles([piste("B", "D"), piste("A", "D")]), ["B", "B"]);
  // Without an artist tag a track stays unknown; a video joins the album's artist.
  assert.deepStrictEqual(cles([piste("A", "D"), piste(null, "D"), fichier("/v/clip.mp4", { artiste: "Autre", album: "D" }),
    piste("Solo feat.com", null), piste("site.com", null)]), ["A", "Artiste inconnu", "A", "Solo", "Artiste inconnu"]);
});

test("les artistes se groupent sans la casse, nommes par la forme la mieux capitalisee", async () => {
  const cas = [
    [["nova", "Nova"], "Nova"], [["Nova", "nova"], "Nova"], [["émile", "Émile"], "émile"], [["Émile", "émile"], "Émile"],
  ];
  for (const [formes, nom] of cas) {
    const p = await bibliotheque({ "/m": formes.map((a, i) => fichier(`/m/${i}.mp3`, { artiste: a })) });
    assert.deepStrictEqual(groupes(p, "calculerGroupesArtistesBibliotheque()"), [[nom, ["0", "1"]]], formes.join(" puis "));
    assert.strictEqual(p.page("fichiersPourArtiste")(nom.toUpperCase()).length, 2);
  }
});

test("albums, dossiers et doublons suivent la liste entiere, les seuils filtrent les grilles seulement", async () => {
  const commun = fichier("/a/Music/commun.mp3", { album: "Deux", artiste: "Z" });
  const p = await bibliotheque({
    "/a": [fichier("/a/Music/1.mp3", { album: "Trois", artiste: "Z" }), fichier("/a/Music/2.mp3", { album: "Trois", artiste: "Z" }),
      fichier("/a/Music/3.mp3", { album: "Trois", artiste: "Z" }), commun, fichier("/a/4.mp3"), fichier("/a/Films/v.mp4")],
    "/b": [fichier("/b/x/Music/5.mp3", { album: "Deux", artiste: "Z" }), commun],
  });
  assert.strictEqual(p.page("bibliothequeReelle.length"), 8, "a file under two source folders counts twice");
  assert.deepStrictEqual(groupes(p, "groupesAlbums()"), [["Trois", ["1", "2", "3"]], ["Deux", ["commun", "5", "commun"]], ["Sans album", ["4"]]]);
  assert.deepStrictEqual(groupes(p, "groupesDossiersMusiques()"), [["Music", ["1", "2", "3", "commun", "5", "commun"]], ["a", ["4"]]]);
  assert.deepStrictEqual(groupes(p, "groupesDossiersVideos()"), [["Films", ["v"]]]);

  const champ = p.document.getElementById("parametres-album-min-titres");
  for (const [valeur, seuil] of [["", 2], ["0", 2], ["x", 2], ["3", 3], ["12", 9], ["1", 2]]) {
    champ.value = valeur;
    assert.strictEqual(p.page("seuilAlbum()"), seuil, JSON.stringify(valeur));
  }
  p.document.getElementById("parametres-artiste-min-titres").value = "";
  assert.strictEqual(p.page("seuilArtiste()"), 1);
  champ.value = "4";
  p.page("rendreAlbums()");
  const titres = () => [...p.document.querySelectorAll("#lecteur-grille-albums .lecteur-carte-album-titre")].map((e) => e.textContent);
  assert.deepStrictEqual(titres(), []);
  champ.value = "3";
  p.page("rendreAlbums()");
  assert.deepStrictEqual(titres().sort(), ["Deux", "Trois"]);
  assert.strictEqual(p.page("fichiersPourArtiste('z').length"), 6, "an album under the threshold still counts for its artist");
});

test("les groupes sont gardes entre deux rendus et refaits des que les enregistrements changent", async () => {
  const p = await bibliotheque({ "/b": [fichier("/b/1.mp3", { album: "A" }), fichier("/b/2.mp3", { album: "A" })] });
  assert.ok(p.page("groupesAlbums() === groupesAlbums() && fichiersAudio() === fichiersAudio()"), "kept between two calls");
  const albums = () => groupes(p, "groupesAlbums()");
  // A scan batch of a folder shown progressively goes through the merge.
  p.page("fichiersParDossier.get('/b').push(" + JSON.stringify(fichier("/b/3.mp3", { album: "B" })) + "); fusionnerBibliothequeReelle()");
  assert.deepStrictEqual(albums(), [["A", ["1", "2"]], ["B", ["3"]]]);
  // Code that extends or replaces the list without the merge is seen too.
  p.page("bibliothequeReelle.push(" + JSON.stringify(fichier("/b/4.mp3", { album: "B" })) + ")");
  assert.deepStrictEqual(albums(), [["A", ["1", "2"]], ["B", ["3", "4"]]]);
  p.page("bibliothequeReelle = bibliothequeReelle.slice(0, 1)");
  assert.deepStrictEqual(albums(), [["A", ["1"]]]);
  assert.deepStrictEqual(groupes(p, "calculerGroupesArtistesBibliotheque()"), [["Artiste inconnu", ["1"]]]);
});

test("champs de seuil: un chiffre jamais sous le plancher; quitte, borne, enregistre et redessine la vue et l'accueil", async () => {
  const accueil = ["choisirEtRendreAlbumsAleatoiresAccueil", "choisirEtRendreDossiersAleatoiresAccueil", "choisirEtRendreArtistesSimilairesAccueil"];
  const p = await bibliotheque({
    "/b": [1, 2, 3].map((i) => fichier(`/b/T/${i}.mp3`, { album: "Trois", artiste: "Ann" }))
      .concat([fichier("/b/D/4.mp3", { album: "Deux", artiste: "Bob" }), fichier("/b/D/5.mp3", { album: "Deux", artiste: "Bob" })]),
  }, { apres: accueil.map((n) => `window.${n} = () => window.appels.push(["${n}"]);`).join("\n") });
  const champ = (id) => p.document.getElementById(id);
  const saisir = (id, texte, evenement = "input") => {
    champ(id).value = texte;
    champ(id).dispatchEvent(new p.window.Event(evenement));
    return champ(id).value;
  };
  // Typing 5 then 7 gives "57" before the filter; a paste brings letters around its digit.
  for (const [id, texte, montre] of [["parametres-album-min-titres", "57", "5"], ["parametres-album-min-titres", "a7b", "7"],
    ["parametres-dossier-musiques-min", "1", "2"], ["parametres-dossier-videos-min", "0", "2"], ["parametres-artiste-min-titres", "0", "1"],
    ["parametres-artiste-min-titres", "x", ""]]) {
    assert.strictEqual(saisir(id, texte), montre, `${id} ${texte}`);
  }
  for (const [id, texte, garde] of [["parametres-album-min-titres", "", "2"], ["parametres-artiste-min-titres", "", "1"],
    ["parametres-dossier-musiques-min", "0", "2"], ["parametres-dossier-videos-min", "12", "9"]]) {
    assert.strictEqual(saisir(id, texte, "change"), garde, `${id} ${JSON.stringify(texte)} on leaving`);
  }

  const titres = (id) => [...p.document.querySelectorAll(`#${id} .lecteur-carte-album-titre`)].map((e) => e.textContent).sort();
  const derniereSauvegarde = async () => {
    await p.horloge.avancer(0);
    return p.appels.filter((a) => a[0] === "sauvegarder_preferences").at(-1)[1].preferences;
  };
  p.window.appels.length = 0;
  saisir("parametres-album-min-titres", "3", "change");
  assert.deepStrictEqual(titres("lecteur-grille-albums"), ["Trois"]);
  assert.strictEqual((await derniereSauvegarde()).albumMinTitres, 3);
  saisir("parametres-artiste-min-titres", "3", "change");
  assert.deepStrictEqual(titres("lecteur-grille-artistes"), ["Ann"]);
  assert.strictEqual((await derniereSauvegarde()).artisteMinTitres, 3);
  saisir("parametres-dossier-musiques-min", "3", "change");
  assert.deepStrictEqual(titres("lecteur-grille-dossiers-musiques"), ["T"]);
  assert.deepStrictEqual(Array.from(p.window.appels, (a) => a[0]).filter((n) => accueil.includes(n)), [accueil[0], accueil[2], accueil[1]]);
});

test("durees d'un element et d'un ensemble", async () => {
  const p = await bibliotheque({});
  const duree = p.page("formaterDuree");
  for (const [s, texte] of [[4830, "01:20:30"], [3600, "01:00:00"], [225, "3:45"], [7, "0:07"], [0, "0:00"], [59.6, "1:00"],
    [undefined, "--:--"], [null, "--:--"], [-1, "--:--"], [NaN, "--:--"], [Infinity, "--:--"], ["225", "--:--"]]) {
    assert.strictEqual(duree(s), texte, String(s));
  }
  const totale = p.page("formaterDureeTotale");
  for (const [s, texte] of [[5412, "01h 30m 12s"], [3600, "01h 00m 00s"], [312, "05m 12s"], [12, "12s"], [0, "00s"], [-5, "00s"], [90000, "25h 00m 00s"]]) {
    assert.strictEqual(totale(s), texte, String(s));
  }
  assert.strictEqual(p.page("dureeTotaleFichiers([{ duree: 10 }, { duree: null }, {}, { duree: 2.5 }])"), 12.5);
});

test("teinte, dossier parent et nom de dossier", async () => {
  const p = await bibliotheque({});
  const teinte = p.page("teinteDepuisChaine");
  assert.strictEqual(teinte(""), 0);
  assert.strictEqual(teinte("a"), 97);
  // 31-bit overflow is truncated to a signed 32-bit integer at each step.
  assert.strictEqual(teinte("Une chaine assez longue pour deborder"), teinte("Une chaine assez longue pour deborder"));
  assert.ok(teinte("Une chaine assez longue pour deborder") >= 0 && teinte("Une chaine assez longue pour deborder") < 360);
  for (const [chemin, parent, nom] of [["C:\\Musique\\a.mp3", "C:\\Musique", "a.mp3"], ["/m/Disque/b.mp3", "/m/Disque", "b.mp3"],
    ["seul.mp3", "seul.mp3", "seul.mp3"], ["/m/Disque/", "/m/Disque", "Disque"]]) {
    assert.strictEqual(p.page("dossierParent")(chemin), parent, chemin);
    assert.strictEqual(p.page("nomDossier")(chemin), nom, chemin);
  }
});

test("les cles d'artiste d'une grande bibliotheque se font par pas; demandees entre deux, elles sont finies d'un coup et les memes", async () => {
  // Album votes that cross the steps' boundaries: each album's tracks are spread over the whole list.
  const liste = Array.from({ length: 4500 }, (_, i) => fichier(`/b/p${i}.mp3`, {
    album: "Album " + (i % 30), artiste: i % 30 === 0 ? (i < 3000 ? "Rare" : "Frequent") : i % 3 === 0 ? "nova - x" : "Nova feat.com",
  }));
  const p = await bibliotheque({ "/b": liste });
  await p.horloge.avancer(3000);
  const attendues = [...p.page("calculerCleArtistePourFichiers(fichiersAudioEtVideo())")];
  const groupesAttendus = groupes(p, "calculerGroupesArtistesBibliotheque()");
  assert.deepStrictEqual([...new Set(attendues)].sort(), ["Nova", "Rare", "nova"]);

  // Each step outlasts a slice's budget: the keys take several slices.
  p.page("(() => { let t = 0; performance.now = () => (t += 1000); })()");
  p.page("rafraichirBibliotheque()");
  await p.horloge.avancer(0);
  await p.horloge.avancer(20);
  assert.ok(p.page("etapesBibliothequeEnAttente()") > 0);
  assert.ok(!p.page("valeursDeriveesBibliotheque.has('cles artistes')"), "still in steps");
  assert.deepStrictEqual([...p.page("calculerCleArtistePourBibliotheque().cles")], attendues);
  await p.horloge.avancer(5000);
  assert.strictEqual(p.page("etapesBibliothequeEnAttente()"), 0);
  assert.deepStrictEqual(groupes(p, "calculerGroupesArtistesBibliotheque()"), groupesAttendus);
});
