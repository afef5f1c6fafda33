// Every screen of the real window in English and in Arabic, after a language change from
// French and then from English: no visible text, tooltip, accessible name or hint is still
// a text of a language left (one whose translation differs), whole or as its template with
// any fields.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerAvecBibliotheque, serveurSonMuet, RACINE } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
const LOCALES = path.join(RACINE, "www/locales");
const lire = (code) => JSON.parse(fs.readFileSync(path.join(LOCALES, code + ".json"), "utf8"));
const CLICHES = process.env.VANTELOR_CLICHES;

serveurSonMuet();

function genererBibliotheque(racine) {
  fs.mkdirSync(racine, { recursive: true });
  for (let i = 0; i < 3; i++) {
    const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", `sine=frequency=${300 + 90 * i}:duration=5`, "-b:a", "32k",
      "-metadata", `title=Zeta ${i + 1}`, "-metadata", "artist=Omega", "-metadata", "album=Sigma",
      path.join(racine, `zeta-${i + 1}.mp3`)], { encoding: "utf8" });
    assert.strictEqual(r.status, 0, r.stderr);
  }
}

// The texts of the language `avant` that the language `code` writes otherwise: whole texts,
// and the templates as patterns.
function textesRestes(avant, code) {
  const fr = lire(avant), autre = lire(code);
  const entiers = [], motifs = [];
  for (const [cle, texte] of Object.entries(fr)) {
    if (autre[cle] === undefined || autre[cle] === texte) continue;
    if (!texte.includes("{{")) {
      if (texte.trim().length >= 3) entiers.push(texte.trim());
      continue;
    }
    // The whole template, its fields standing for any text, when its fixed part has a word.
    const morceaux = texte.split(/\{\{\w+\}\}/);
    if (!/\p{L}{3}/u.test(morceaux.join(""))) continue;
    const echapper = (m) => m.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    motifs.push(new RegExp("^" + morceaux.map((m) => echapper(m.trim())).join("[\\s\\S]+?") + "$"));
  }
  return { entiers, motifs };
}

// What the screen shows: each visible element's own text and its named attributes.
function textesVisibles() {
  const sortie = [];
  const visible = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
  for (const el of document.querySelectorAll("body *")) {
    if (el.closest("#journal, script, style, template") || !visible(el)) continue;
    const propre = Array.from(el.childNodes).filter((n) => n.nodeType === 3).map((n) => n.data).join("").trim();
    const id = el.id || el.className.toString().split(" ")[0] || el.tagName;
    if (propre) sortie.push([id, "texte", propre]);
    for (const a of ["title", "aria-label", "placeholder", "data-tooltip"]) {
      const v = el.getAttribute(a);
      if (v && v.trim()) sortie.push([id, a, v.trim()]);
    }
  }
  return sortie;
}

const ECRANS = [
  ["accueil", "basculerOnglet('lecteur'); appliquerSectionLecteur('accueil')"],
  ["morceaux", "appliquerSectionLecteur('musiques'); document.querySelector('[data-onglet-musiques=\"morceaux\"]').click()"],
  ...["album", "dossiers", "artiste"].map((o) => [o, `document.querySelector('[data-onglet-musiques="${o}"]').click()`]),
  ["videos", "appliquerSectionLecteur('videos')"],
  ["playlist", "appliquerSectionLecteur('playlist')"],
  ["recherche", "appliquerSectionLecteur('recherche'); elChampRecherche.value = 'qqqq'; lancerRecherche()"],
  ["recherche-resultats", "elChampRecherche.value = 'zeta'; lancerRecherche()"],
  ["menu-fichier", `appliquerSectionLecteur('musiques'); document.querySelector('[data-onglet-musiques="morceaux"]').click();
    ouvrirMenuContexte({ clientX: 400, clientY: 300 }, fichiersAudio()[0], 'morceaux')`],
  ["telecharger", "fermerMenuContexte(); basculerOnglet('telecharger')"],
  ["navigateur", "basculerOnglet('navigateur')"],
  ["boite-fichiers", "basculerOnglet('fichiers-locaux'); afficherCategorieLocale('fichiers')"],
  ["boite-images", "afficherCategorieLocale('images')"],
  ["historique", "basculerOnglet('historique')"],
  ["theme", "basculerOnglet('theme')"],
  ["reglages", "basculerOnglet('reglages')"],
  ["profil", "document.getElementById('profil-card').click()"],
];

test("aucun texte francais ni anglais ne reste sur les ecrans en anglais puis en arabe", async (t) => {
  const { driver } = await demarrerAvecBibliotheque(t, genererBibliotheque, { width: 1280, height: 860 }, 3);
  // Texts the screens write in French before the first change: the toolbox's chosen files.
  await driver.executeScript("basculerOnglet('reglages'); gestionnaireConvertir.definir(fichiersAudio().map((f) => f.chemin))");
  await driver.sleep(800);
  const restes = [];
  // Arabic comes after English: neither French nor English may be left then.
  for (const [code, avant] of [["en", ["fr"]], ["ar", ["fr", "en"]]]) {
    const restesDe = avant.map((a) => textesRestes(a, code));
    const entiers = new Set(restesDe.flatMap((r) => r.entiers));
    const motifs = restesDe.flatMap((r) => r.motifs);
    await driver.executeScript(`appliquerLangue('${code}')`);
    for (const [nom, montrer] of ECRANS) {
      await driver.executeScript(`try { ${montrer} } catch (e) { console.error(e); }`);
      await driver.sleep(500);
      for (const [id, ou, texte] of await driver.executeScript(textesVisibles)) {
        const trouve = entiers.has(texte) ? texte : motifs.find((m) => m.test(texte));
        if (trouve) restes.push(`${code} ${nom} #${id} ${ou}: ${JSON.stringify(texte)}`);
      }
      // The host's ready-made size text for the empty playback cache, as it comes.
      if (nom === "reglages") {
        await driver.wait(() => driver.executeScript("return document.getElementById('reglages-taille-cache').textContent !== '...'"), 10000);
        assert.strictEqual(await driver.executeScript("return document.getElementById('reglages-taille-cache').textContent"), "0 Mo", code);
      }
      const enVue = { theme: "theme-rotation-intervalle-chips", reglages: "reglages-taille-cache", accueil: "lecteur-rangee-albums-aleatoires" };
      if (CLICHES && ["accueil", "recherche", "menu-fichier", "boite-fichiers", "theme", "reglages", "profil"].includes(nom)) {
        if (enVue[nom]) await driver.executeScript(`document.getElementById('${enVue[nom]}').scrollIntoView({ block: "center" })`);
        for (const mode of ["clair", "sombre", "verre"]) {
          await driver.executeScript(`basculerMode('${mode}')`);
          await driver.sleep(300);
          fs.mkdirSync(CLICHES, { recursive: true });
          fs.writeFileSync(path.join(CLICHES, `langues-${nom}-${code}-${mode}.png`), await driver.takeScreenshot(), "base64");
        }
        await driver.executeScript("basculerMode('clair')");
      }
    }
  }
  assert.deepStrictEqual([...new Set(restes)], []);
});
