// A small page that uses every function of the bridge, type-checked against
// ../zel-bridge.d.ts by the test command.

interface Settings {
  theme: string;
}

function showStatus(text: string): void {
  const status = document.getElementById("status");
  if (status) status.textContent = text;
}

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
  // ... a promise holds the channel until it settles.
  zelBridge.onRequest("settings", async (text: string): Promise<string> => {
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
  zelBridge.request("settings", "load").then(
    (reply: string) => showStatus(reply),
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
