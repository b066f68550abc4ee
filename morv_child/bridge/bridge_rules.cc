#include "morv_child/bridge/bridge_rules.h"

#include "morv_child/bridge/zel_wire_codec.h"

const char* ChannelError(std::string_view channel_utf8) {
  if (channel_utf8.empty() || channel_utf8.size() > zel_wire::kMaxChannelLength) {
    return kChannelLengthError;
  }
  for (const char c : channel_utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) return kChannelCharsError;
  }
  return nullptr;
}

SettleAnswer SettleAnswerFor(bool is_catch, const SettleArgument& argument) {
  std::string text;
  if (argument.is_string || (is_catch && argument.message_string)) text = argument.text;
  if (!is_catch) return {zel_wire::kReply, text};
  if (text.empty()) text = "HANDLER_ERROR";
  return {zel_wire::kError, text};
}

bool IsQueueHead(const std::map<std::string, ChannelQueue>& queues, const std::string& channel,
                 uint64_t token) {
  auto found = queues.find(channel);
  return found != queues.end() && !found->second.messages.empty() &&
         found->second.messages.front()->token == token;
}

bool RecordedBlocksNewContext(const std::vector<InstalledPage>& pages) {
  for (const InstalledPage& page : pages) {
    if (page.valid && (!page.same_browser || page.same_page)) return true;
  }
  return false;
}

bool RecordedBlocksRetry(const std::vector<InstalledPage>& pages) {
  for (const InstalledPage& page : pages) {
    if (!page.same_browser || page.same_page) return true;
  }
  return false;
}

uint64_t InstallationForMessage(bool to_main_frame, const std::vector<InstalledPage>& pages) {
  if (!to_main_frame) return 0;
  for (const InstalledPage& page : pages) {
    if (page.same_page) return page.key;
  }
  return 0;
}

bool InstallsOnContextCreated(const ContextFacts& facts) {
  // Isolated worlds (extensions, DevTools) share the frame but not the page's globals.
  if (!facts.is_main || !facts.is_main_world) return false;
  // A main frame's URL is empty only in a new window's first document (reloads report
  // their URL): a popup's, before it navigates, has its opener's origin, so under a list
  // it is refused like any URL the list does not name.
  const bool allowed = !facts.url_empty && facts.url_allowed;
  if (!facts.allowlist_empty && !allowed) return false;
  return !facts.blocked_by_recorded;
}

bool ExtraInfoSetsAllowlist(bool browser_known, bool list_set_by_config) {
  return !browser_known || !list_set_by_config;
}

bool RetryAllowsPage(const RetryFacts& facts) {
  // Unlike context creation, an empty URL or an empty list allows nothing here.
  return !facts.blocked_by_recorded && facts.is_main && !facts.url_empty && facts.url_allowed;
}

bool InstallsOnConfigRetry(const RetryFacts& facts) {
  return RetryAllowsPage(facts) && facts.context_valid;
}
