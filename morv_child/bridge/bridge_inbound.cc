// Delivery of the host's "ZEL" messages to the page.
#include "morv_child/bridge/bridge_handler.h"
#include "morv_child/child_app.h"

// Decoding and delivery come with the page bridge. Until then a "ZEL" message is
// accepted and dropped, as one for a page without a bridge would be.
void ChildApp::HandleZelMessage(CefRefPtr<CefProcessMessage> /*message*/) {}
