// The page side of the real-CEF end-to-end run (real_cef_test): one script for every page,
// which plays its part by the page's file name. It reports to the test's browser process
// through the message router's query function and talks to it through zelBridge.
"use strict";

const pageName = location.pathname.split("/").pop();

// What the page shows: its name, and its state once the host answered its report. The
// change paints the page again after the host heard of it, which the host waits for before
// it clicks into the page.
function showState(state) {
  const element = document.getElementById("page-state");
  if (element) element.textContent = state;
}
const nameElement = document.getElementById("page-name");
if (nameElement) nameElement.textContent = pageName;

function query(request) {
  return new Promise((resolve, reject) => {
    if (typeof window.zelTestQuery !== "function") {
      reject(new Error("no router query function"));
      return;
    }
    window.zelTestQuery({
      request: request,
      persistent: false,
      onSuccess: resolve,
      onFailure: (code, message) => reject(new Error(code + " " + message)),
    });
  });
}

function bridgeType(win) {
  try {
    return typeof win.zelBridge;
  } catch (error) {
    return "error " + error.message;
  }
}

// On every showing of the page, a restore from the back-forward cache included.
function reportReady(persisted) {
  const fields = [pageName, location.href, location.origin, bridgeType(window), String(persisted)];
  return query(["ready", ...fields].join("|"));
}

// ---- first.html: every kind of message both ways ------------------------------------------

function startConversation(bridge) {
  let releaseAsk = null;
  bridge.onText("echo", (text) => bridge.sendText("echo", "echo:" + text));
  bridge.onBinary("bytes", (buffer) => {
    const next = new Uint8Array(buffer).map((byte) => byte + 1);  // 255 wraps to 0
    bridge.sendBinary("bytes", next.buffer);
  });
  // A host request that waits for this promise until a text arrives on "release"; the text
  // sent behind it on "ask" waits too.
  bridge.onRequest("ask", (text) => new Promise((resolve) => {
    releaseAsk = () => resolve("answer:" + text);
  }));
  bridge.onText("ask", (text) => bridge.sendText("ask", "held:" + text));
  bridge.onText("release", (text) => {
    bridge.sendText("release", "released:" + text);
    if (releaseAsk) releaseAsk();
  });
  bridge.onRequest("refuse", (text) => Promise.reject(new Error("refused:" + text)));
  // Answered at once; what its microtask sends comes after the answer.
  bridge.onRequest("sync", (text) => {
    Promise.resolve().then(() => bridge.sendText("sync-micro", "microtask:" + text));
    return "sync:" + text;
  });
  bridge.onText("page-requests", (text) => {
    bridge.request("page-ask", text).then(
        (reply) => bridge.sendText("page-ask", "resolved:" + reply),
        (error) => bridge.sendText("page-ask", "rejected:" + error.message));
    bridge.request("page-refuse", text).then(
        (reply) => bridge.sendText("page-refuse", "resolved:" + reply),
        (error) => bridge.sendText("page-refuse", "rejected:" + error.message));
  });
}

// ---- a.html and b.html: the same site, navigated between ----------------------------------

function startSitePage(bridge) {
  bridge.onText("echo", (text) => bridge.sendText("echo", "echo:" + pageName + ":" + text));
  bridge.onRequest("whoami", () => pageName);
}

// ---- keeper.html: a popup of a.html that keeps a.html's bridge functions ------------------

function startKeeper() {
  let kept = null;
  let note = "kept";
  try {
    const openerBridge = window.opener && window.opener.zelBridge;
    if (openerBridge) {
      kept = {sendText: openerBridge.sendText, request: openerBridge.request};
    } else {
      note = "the opener has no zelBridge";
    }
  } catch (error) {
    note = "error " + error.message;
  }
  // The host answers once the opener has gone on to another page.
  query(["keeper-ready", bridgeType(window), note].join("|"))
      .then(() => callThroughTheOldInstallation(kept))
      .catch(() => {});
}

async function callThroughTheOldInstallation(kept) {
  if (!kept) return;
  let sent;
  let requested;
  try {
    kept.sendText("stale", "through the old installation");
    sent = "returned";
  } catch (error) {
    sent = "threw " + error.message;
  }
  try {
    const pending = kept.request("stale", "through the old installation");
    requested = await Promise.race([
      pending.then((reply) => "resolved " + reply,
                   (error) => "rejected " + (error && error.message)),
      new Promise((resolve) => setTimeout(() => resolve("still pending after 3 s"), 3000)),
    ]);
  } catch (error) {
    requested = "threw " + error.message;
  }
  query(["stale", sent, requested].join("|")).catch(() => {});
}

// ---- refused.html: outside the allowlist, opens popup.html on a click, then is allowed -----

function openPopupOnClick() {
  document.addEventListener("click", () => {
    // Looking at the new window's zelBridge at once sees its first document, before
    // popup.html has loaded.
    const popup = window.open("popup.html", "refused-popup", "popup,width=320,height=240");
    query("opened|" + (popup ? bridgeType(popup) : "no window")).catch(() => {});
  }, {once: true});
}

function openKeeperOnClick() {
  document.addEventListener("click", () => {
    window.open("keeper.html", "keeper", "popup,width=320,height=240");
  }, {once: true});
}

// -------------------------------------------------------------------------------------------

if (pageName === "first.html" && bridgeType(window) === "object") {
  startConversation(window.zelBridge);
}
if ((pageName === "a.html" || pageName === "b.html") && bridgeType(window) === "object") {
  startSitePage(window.zelBridge);
}
if (pageName === "a.html") openKeeperOnClick();
if (pageName === "refused.html") openPopupOnClick();

if (pageName === "keeper.html") {
  startKeeper();
} else {
  addEventListener("pageshow", (event) => {
    const ready = reportReady(event.persisted);
    ready.then(() => showState(event.persisted ? "shown again, from the cache" : "shown"))
        .catch(() => {});
    // The router's answer travels back and is reported, which closes its round trip.
    if (pageName === "first.html") ready.then((answer) => query("router-answer|" + answer));
    // The host answers once it has sent a "ZEL_CONFIG" that allows this page.
    if (pageName === "refused.html") {
      ready.then(() => query("recheck")).then(() => query("rechecked|" + bridgeType(window)));
    }
    ready.catch(() => {});
  });
}
