// The bridges of a renderer process: one per bridged page, at most one browser's pages
// (the current one and those in the back-forward cache), found by installation number.
#include <utility>

#include "morv_child/bridge/bridge_handler.h"
#include "morv_child/child_app.h"

std::vector<InstalledPage> ChildApp::InstalledPages(int browser_id,
                                                    const std::string& page) const {
  std::vector<InstalledPage> pages;
  for (const auto& [key, bridge] : bridges_) {
    InstalledPage facts;
    facts.key = key;
    facts.valid = bridge.context && bridge.context->IsValid();
    // Compared by identifier: each page of a browser has a browser object of its own.
    facts.same_browser = bridge.browser_id == browser_id;
    facts.same_page = facts.same_browser && bridge.page == page;
    pages.push_back(facts);
  }
  return pages;
}

uint64_t ChildApp::BridgeForMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  if (bridges_.empty() || !frame) return 0;
  // A page in the back-forward cache keeps its own main frame, so the main frame's
  // identifier names one page among the browser's.
  return InstallationForMessage(
      frame->IsMain(),
      InstalledPages(browser ? browser->GetIdentifier() : 0, frame->GetIdentifier().ToString()));
}

BridgeInstallation* ChildApp::FindBridge(uint64_t key) {
  auto found = bridges_.find(key);
  return found == bridges_.end() ? nullptr : &found->second;
}

bool ChildApp::IsHeadOf(uint64_t key, const std::string& channel, uint64_t token) {
  BridgeInstallation* bridge = FindBridge(key);
  return bridge && IsQueueHead(bridge->inbound_queues, channel, token);
}

void ChildApp::ResetBridgeState(uint64_t key) {
  auto found = bridges_.find(key);
  if (found == bridges_.end()) return;
  // Out of the table first: a delivery under way finds its installation gone when it
  // looks it up again, and ends.
  BridgeInstallation gone = std::move(found->second);
  bridges_.erase(found);
  if (gone.handler) gone.handler->DropPageState();
  gone.inbound_queues.clear();
  gone.handler = nullptr;
  gone.context = nullptr;
}
