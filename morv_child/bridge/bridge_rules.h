// Platform-free rules of the page bridge: channel names, page request ids, the texts a
// settled promise answers with, and when a context gets the bridge.
#ifndef MORV_CHILD_BRIDGE_BRIDGE_RULES_H_
#define MORV_CHILD_BRIDGE_BRIDGE_RULES_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "morv_child/bridge/bridge_message.h"

inline constexpr char kChannelLengthError[] =
    "ZelBridge: channel must be 1-255 ASCII printable chars";
inline constexpr char kChannelCharsError[] =
    "ZelBridge: channel must be ASCII printable (0x20-0x7E)";

// nullptr for a valid channel, else the exception text. The length rule comes first and
// counts UTF-8 bytes.
const char* ChannelError(std::string_view channel_utf8);

// Page request ids: odd, from 1, wrapping at 2^32. One counter serves the whole process,
// so a new installation never reuses an id whose answer the host may still owe.
class RequestIdCounter {
 public:
  RequestIdCounter() = default;
  // Starts elsewhere than 1 (tests of the wrap).
  explicit RequestIdCounter(uint32_t first) : next_(first) {}

  uint32_t Take() {
    const uint32_t id = next_;
    next_ += 2;  // unsigned: wraps from 0xFFFFFFFF to 1
    return id;
  }

 private:
  uint32_t next_ = 1;
};

// What the first argument of a promise settle function was, as far as the answer cares.
struct SettleArgument {
  bool is_string = false;       // a string: `text` holds it
  bool message_string = false;  // an object whose "message" is a string: `text` holds that
  std::string text;
};

// The answer's kind (kReply or kError) and text for a then (is_catch false) or catch
// settle function.
struct SettleAnswer {
  uint8_t kind;
  std::string text;
};
SettleAnswer SettleAnswerFor(bool is_catch, const SettleArgument& argument);

// Whether the message named `token` is the head of `channel`'s queue. A settle answers
// only then: tokens are never reused, so after a reset (queues emptied) or a new
// installation with new messages on the channel, an old settle finds no head of its own.
bool IsQueueHead(const std::map<std::string, ChannelQueue>& queues, const std::string& channel,
                 uint64_t token);

// One recorded installation as the decisions below see it, from a page in question: the
// page of a new context, of a "ZEL_CONFIG" or of an arriving message. A page is named by
// its main frame.
struct InstalledPage {
  uint64_t key = 0;           // installation number: a later installation has a larger one
  bool valid = false;         // its context is still valid
  bool same_browser = false;  // it belongs to the browser of the page in question
  bool same_page = false;     // it is the bridge of the page in question
};

// Whether the recorded installations keep a new context of a page from the bridge: one
// still valid of another browser (one browser per process has the bridge), or of the same
// page. Pages of the same browser in the back-forward cache do not: the browser's next
// page gets its own bridge while they keep theirs.
bool RecordedBlocksNewContext(const std::vector<InstalledPage>& pages);
// The same for the retry on "ZEL_CONFIG", which yields to such an installation even when
// its context is no longer valid.
bool RecordedBlocksRetry(const std::vector<InstalledPage>& pages);
// The installation an arriving message is for: that of the page whose main frame it is
// addressed to, and no other; 0 when it is addressed to a sub-frame, or to a page without
// one (refused, a page of another browser). Handing it to another page would run code in a
// page that may be in the back-forward cache, which Chromium answers by evicting it, or
// deliver to a page the host did not address. Sub-frames get nothing: CEF's browser
// process still routes to the sub-frames of a cached page, and nothing in the renderer
// tells that their page is cached; the bridge's own messages leave through the main frame.
uint64_t InstallationForMessage(bool to_main_frame, const std::vector<InstalledPage>& pages);

// Facts about a new V8 context, and whether it gets the bridge.
struct ContextFacts {
  bool is_main = false;
  bool is_main_world = false;        // the page's own world, not an isolated one
  bool url_empty = false;
  bool allowlist_empty = false;
  bool url_allowed = false;          // the allowlist matches the URL
  bool blocked_by_recorded = false;  // RecordedBlocksNewContext
};
bool InstallsOnContextCreated(const ContextFacts& facts);

// Whether a browser's extra information sets the process's allowlist at OnBrowserCreated.
// It is the browser's starting list: CEF announces a browser again for every page it
// makes in the process (a same-site navigation with the back-forward cache), and once a
// "ZEL_CONFIG" has set the list, such a repetition must not bring back what the host took
// off it. A browser new to the process sets the list whatever set it before.
bool ExtraInfoSetsAllowlist(bool browser_known, bool list_set_by_config);

// Facts at a "ZEL_CONFIG", and whether it bridges the addressed frame's context now.
struct RetryFacts {
  bool blocked_by_recorded = false;  // RecordedBlocksRetry
  bool is_main = false;
  bool url_empty = false;
  bool url_allowed = false;
  bool context_valid = false;  // the frame has a context and it is valid
};
// Whether the page's URL lets the retry go on; asked before the frame's context is, since
// asking for it makes one.
bool RetryAllowsPage(const RetryFacts& facts);
bool InstallsOnConfigRetry(const RetryFacts& facts);

#endif  // MORV_CHILD_BRIDGE_BRIDGE_RULES_H_
