// A small page that uses every function of the bridge, against ../../typings/zel-bridge.d.ts.
// The test command type-checks it, compiles it and runs it in a bridged page with a
// scripted host (morv_child/tests/js/example_page.test.mjs).

interface Settings {
  theme: string;
}

function showStatus(text: string): void {
  const status = document.getElementById("status");
  if (status) status.textContent = text;
}

// The page's own request, on the channel "settings".
async function loadSettings(): Promise<Settings> {
  const reply: string = await zelBridge.request("settings", "load");
  return JSON.parse(reply) as Settings;
}

function sendThumbnail(pixels: Uint8Array): void {
  // An ArrayBuffer, not the typed array itself.
  const copy: ArrayBuffer = pixels.slice().buffer;
  zelBridge.sendBinary("thumbnail", copy);
}

function start(): void {
  if (typeof zelBridge === "undefined") return;  // not an allowed page

  zelBridge.onText("status", (text: string) => showStatus(text));
  zelBridge.onBinary("image", (data: ArrayBuffer) => {
    showStatus(`image of ${data.byteLength} bytes`);
  });
  // A plain string answers at once ...
  zelBridge.onRequest("ping", (text: string) => `pong ${text}`);
  // ... a promise holds its channel until it settles. This handler may await a request
  // of its own on another channel ("settings"), never on its own ("view"): the host's
  // answer to it would wait behind the request being handled, and neither would ever
  // be answered.
  zelBridge.onRequest("view", async (text: string): Promise<string> => {
    const settings = await loadSettings();
    return text === "theme" ? settings.theme : JSON.stringify(settings);
  });

  try {
    zelBridge.sendText("status", "ready");
  } catch (error) {
    // For example "ZelBridge: message too large".
    showStatus(error instanceof Error ? error.message : String(error));
  }
  sendThumbnail(new Uint8Array([1, 2, 3]));
  loadSettings().then(
    (settings: Settings) => showStatus(`theme ${settings.theme}`),
    (error: Error) => showStatus(`host refused: ${error.message}`),
  );
}

// What the declaration must refuse. Never called; an expectation that no longer holds
// fails the check as well.
async function refusedByTheDeclaration(): Promise<void> {
  // @ts-expect-error a typed array is not an ArrayBuffer
  zelBridge.sendBinary("thumbnail", new Uint8Array(4));
  // @ts-expect-error the reply of a request is a string
  const count: number = await zelBridge.request("db", "count");
  // @ts-expect-error onRequest handlers answer with a string or a promise of one
  zelBridge.onRequest("count", (_text: string) => count);
  // @ts-expect-error the channel comes first and is a string
  zelBridge.sendText(7, "text");
  // @ts-expect-error the functions are read-only
  zelBridge.sendText = () => undefined;
}

start();
void refusedByTheDeclaration;
