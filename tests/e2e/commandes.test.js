// The command table as the page meets it through the bridge: unknown names, argument
// texts, integer and float arguments, concurrent tasks.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { demarrerApplication, invoquer, dansLaPage } = require("./aide");

const invalide = (cle, commande) => new RegExp("^invalid args `" + cle + "` for command `" + commande + "`: ");

test("la table des commandes par le pont", async (t) => {
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;

  await t.test("un nom qui differe par la casse est inconnu", async () => {
    assert.deepStrictEqual(await invoquer(driver, "Fetch_info", {}), { err: "Command Fetch_info not found" });
    assert.deepStrictEqual(await invoquer(driver, "fetch_infos", {}), { err: "Command fetch_infos not found" });
  });

  await t.test("pause_raduveva refuse un id qui n'est pas un entier non signe", async () => {
    for (const id of [1.5, -1, "1"]) {
      const r = await invoquer(driver, "pause_raduveva", { id });
      assert.match(r.err, invalide("id", "pause_raduveva"), JSON.stringify(id));
    }
    assert.deepStrictEqual(await invoquer(driver, "pause_raduveva", { id: 1.5 }),
      { err: "invalid args `id` for command `pause_raduveva`: invalid type: floating point `1.5`, expected u64" });
    const zero = await invoquer(driver, "pause_raduveva", { id: 0 });
    assert.doesNotMatch(String(zero.err), /invalid args|missing required key/);
  });

  await t.test("raduveva_video sans url", async () => {
    assert.deepStrictEqual(await invoquer(driver, "raduveva_video", { id: 1 }),
      { err: "command raduveva_video missing required key url" });
  });

  await t.test("traiter_image refuse une largeur au-dela de 32 bits", async () => {
    const r = await invoquer(driver, "traiter_image", { cheminSource: "/x.png", largeur: 4294967296 });
    assert.strictEqual(r.err, "invalid args `largeur` for command `traiter_image`: invalid value: integer `4294967296`, expected u32");
  });

  await t.test("ajuster_taille_min_fenetre prend 1085 comme 1085.0", async () => {
    // JSON.stringify writes both as 1085; the page cannot send 1085.0, the host tests cover it.
    const r = await invoquer(driver, "ajuster_taille_min_fenetre", { largeurMin: 1085, hauteurMin: 615.5 });
    assert.ok(!("err" in r) || !/invalid args|missing required key/.test(r.err), JSON.stringify(r));
  });

  await t.test("une charge binaire est refusee pour une commande a arguments", async () => {
    const r = await dansLaPage(driver, function (fini) {
      window.__CADRE__.core.invoke("pause_raduveva", new Uint8Array([1, 2])).then(
        function (v) { fini({ ok: v }); }, function (e) { fini({ err: String(e) }); });
    });
    assert.deepStrictEqual(r, { err: "command pause_raduveva expected a value for key id but the IPC call used a bytes payload" });
  });

  await t.test("deux fetch_info lances ensemble recoivent chacun leur reponse", async () => {
    const r = await dansLaPage(driver, function (fini) {
      const inv = window.__CADRE__.core.invoke;
      const un = function (url) {
        return inv("fetch_info", { url: url, cookiesBrowser: "" }).then(
          function (v) { return { ok: v }; }, function (e) { return { err: String(e) }; });
      };
      Promise.all([un("https://a.invalid/1"), un("https://a.invalid/2")]).then(fini);
    });
    assert.strictEqual(r.length, 2);
    for (const rep of r) assert.ok("ok" in rep || typeof rep.err === "string", JSON.stringify(rep));
    for (const rep of r) if (rep.err) assert.doesNotMatch(rep.err, /invalid args|not found/);
  });
});
