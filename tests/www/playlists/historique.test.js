// The history records' helpers: the information line of a single download, and the local
// thumbnail that replaces the remote one.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

async function page(generer) {
  const p = chargerPage({
    reponses: {
      generer_miniature: generer,
    },
  });
  await p.horloge.avancer(0);
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  return p;
}

test("the information line keeps the parts that are there, in order", async () => {
  const p = await page(null);
  for (const [args, attendu] of [
    [["Artiste", 3725, "mp4", "1080p", 5 * 1048576], "Artiste · 01:02:05 · MP4 · 1080p · ~5 Mo"],
    [[null, 0, "webm", "", 0], "WEBM"],
    [["", null, "", "320kbps", 1536 * 1048576], "320kbps · ~1.5 Go"],
    [[null, null, null, null, null], ""],
  ]) {
    assert.strictEqual(p.page(`construireInfoLigneHistorique(${args.map((a) => JSON.stringify(a)).join(", ")})`), attendu);
  }
});

test("a local thumbnail replaces a single record's remote one; a failure only writes the journal", async () => {
  const p = await page((a) => (a.chemin.includes("absent") ? Promise.reject("Command generer_miniature not found") : "/cache/" + a.typeMedia + ".jpg"));
  p.page(`historique = [
    { id: 1, type: "video", vignette: "https://i.example/1.jpg", chemin: "/d/a.mp3" },
    { id: 2, type: "playlist", vignettes: [] },
  ]`);
  p.page(`remplacerVignetteHistoriqueParVersionLocale(1, "/d/a.mp3")`);
  p.page(`remplacerVignetteHistoriqueParVersionLocale(2, "/d/b.mp4")`);
  p.page(`remplacerVignetteHistoriqueParVersionLocale(1, "/d/absent.mp4")`);
  p.page(`remplacerVignetteHistoriqueParVersionLocale(1, "")`);
  await p.horloge.avancer(0);
  assert.strictEqual(p.page("historique[0].vignette"), "asset://asset.localhost/" + encodeURIComponent("/cache/audio.jpg"));
  assert.strictEqual(p.page("historique[1].vignette"), undefined);
  assert.deepStrictEqual(p.appels.filter((a) => a[0] === "generer_miniature").map((a) => a[1].typeMedia), ["audio", "video", "video"]);
  assert.ok(p.journal().includes("Miniature locale non regeneree pour \"/d/absent.mp4\" : Command generer_miniature not found"));
  assert.ok(p.appels.some((a) => a[0] === "sauvegarder_preferences"));
});
