// The page bridge's platform-free rules: channel names, request ids, settle answers,
// whose settle may answer, and when a context gets the bridge.
#include "morv_child/bridge/bridge_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// ChannelError returns one of two error constants, or nullptr for an acceptable name. EXPECT_EQ
// here compares pointers, so the function must return those very constants. A name is accepted at
// 1 to 255 bytes, each from space through tilde; tab, DEL, NUL and any byte of 0x80 or above are
// refused as characters.
TEST(ChannelError, LengthFirstThenPrintableBytes) {
  const struct {
    const char* why;
    std::string channel;
    const char* error;
  } cases[] = {
      {"empty", "", kChannelLengthError},
      {"one byte", "a", nullptr},
      {"255 bytes", std::string(255, 'a'), nullptr},
      {"256 bytes", std::string(256, 'a'), kChannelLengthError},
      {"space and tilde are printable", " ~", nullptr},
      {"tab", "a\tb", kChannelCharsError},
      {"DEL", "\x7f", kChannelCharsError},
      {"NUL inside", std::string("a\0b", 3), kChannelCharsError},
      {"UTF-8 letter", "caf\xc3\xa9", kChannelCharsError},
      {"128 two-byte letters: 256 bytes, the length rule speaks", [] {
         // 128 × 2 = 256 bytes, all non-ASCII; expecting the length error shows that the length is
         // judged before the characters.
         std::string s;
         for (int i = 0; i < 128; ++i) s += "\xc3\xa9";
         return s;
       }(), kChannelLengthError},
  };
  // c.why is streamed into the failure message, so a failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(ChannelError(c.channel), c.error) << c.why;
}

// Take hands out the current id and then adds 2; a default counter starts at 1, so every id is
// odd.
TEST(RequestIdCounter, OddFromOneAndWrapsToOne) {
  RequestIdCounter ids;
  EXPECT_EQ(ids.Take(), 1u);
  EXPECT_EQ(ids.Take(), 3u);
  EXPECT_EQ(ids.Take(), 5u);
  // At the end of the range: 0xFFFFFFFF is followed by 1 (2^32 wraps; ids stay odd).
  RequestIdCounter late(0xFFFFFFFDu);
  // The constructor argument is the first id that Take returns.
  EXPECT_EQ(late.Take(), 0xFFFFFFFDu);
  EXPECT_EQ(late.Take(), 0xFFFFFFFFu);
  EXPECT_EQ(late.Take(), 1u);
  EXPECT_EQ(late.Take(), 3u);
}

// then always answers kReply, with the string argument's text, or empty for any other argument,
// even one with a message property. catch always answers kError, with a non-empty string, else a
// non-empty message, else "HANDLER_ERROR". An empty string therefore fares differently in the two:
// then keeps it, catch replaces it.
TEST(SettleAnswerFor, ThenAndCatchTexts) {
  const auto string_arg = [](const char* text) {
    SettleArgument a;
    a.is_string = true;
    a.text = text;
    return a;
  };
  const auto message_arg = [](const char* text) {
    SettleArgument a;
    a.message_string = true;
    a.text = text;
    return a;
  };
  const struct {
    const char* why;
    bool is_catch;
    SettleArgument argument;
    uint8_t kind;
    const char* text;
  } cases[] = {
      {"then with a string", false, string_arg("ok"), zel_wire::kReply, "ok"},
      {"then with the empty string", false, string_arg(""), zel_wire::kReply, ""},
      {"then with anything else", false, SettleArgument{}, zel_wire::kReply, ""},
      {"then ignores a message property", false, message_arg("m"), zel_wire::kReply, ""},
      {"catch with a string", true, string_arg("no"), zel_wire::kError, "no"},
      {"catch with the empty string", true, string_arg(""), zel_wire::kError, "HANDLER_ERROR"},
      {"catch with a message", true, message_arg("bad"), zel_wire::kError, "bad"},
      {"catch with an empty message", true, message_arg(""), zel_wire::kError, "HANDLER_ERROR"},
      {"catch with anything else", true, SettleArgument{}, zel_wire::kError, "HANDLER_ERROR"},
  };
  for (const auto& c : cases) {
    const SettleAnswer answer = SettleAnswerFor(c.is_catch, c.argument);
    EXPECT_EQ(answer.kind, c.kind) << c.why;
    EXPECT_EQ(answer.text, c.text) << c.why;
  }
}

// Builds a request on channel "c". token names this delivery and request_id is the host's id; the
// test below shows the two can differ.
std::shared_ptr<const BridgeMessage> Message(uint64_t token, uint32_t request_id) {
  auto message = std::make_shared<BridgeMessage>();
  message->kind = zel_wire::kRequest;
  message->request_id = request_id;
  message->channel = "c";
  message->token = token;
  return message;
}

// IsQueueHead is true only when the given token is at the front of the named channel's queue. A
// message queued behind, a token on another channel and one already popped do not qualify.
TEST(IsQueueHead, OnlyTheSettleOfTheWaitingMessageMayAnswer) {
  std::map<std::string, ChannelQueue> queues;
  queues["c"].messages.push_back(Message(1, 7));
  queues["c"].messages.push_back(Message(2, 8));
  EXPECT_TRUE(IsQueueHead(queues, "c", 1));
  EXPECT_FALSE(IsQueueHead(queues, "c", 2)) << "queued behind, not yet delivered";
  EXPECT_FALSE(IsQueueHead(queues, "d", 1)) << "another channel";

  queues["c"].messages.pop_front();  // request 7 answered
  EXPECT_FALSE(IsQueueHead(queues, "c", 1)) << "a second settle of the answered request";

  queues.clear();  // reset
  EXPECT_FALSE(IsQueueHead(queues, "c", 2)) << "after a reset";

  // A new installation; the host repeats request id 8 on the same channel.
  queues["c"].messages.push_back(Message(3, 8));
  // The same request id 8 now comes with token 3, and the old token 2 stays refused. A settle left
  // over from before the reset cannot answer the new request, because the match is by token, not
  // by request id.
  EXPECT_FALSE(IsQueueHead(queues, "c", 2)) << "after reset and reinstallation";
  EXPECT_TRUE(IsQueueHead(queues, "c", 3));

  queues["c"].messages.clear();
  EXPECT_FALSE(IsQueueHead(queues, "c", 3)) << "an empty queue has no head";
}

// The rows show installation only in a main frame of the main world that no recorded bridge
// blocks. Even then it needs either an empty allowlist (any URL, even an empty one) or a URL that
// is non-empty and allowed.
TEST(InstallsOnContextCreated, Table) {
  const auto facts = [](bool is_main, bool url_empty, bool list_empty, bool allowed, bool blocked,
                        bool main_world = true) {
    // Argument order: is_main, url_empty, allowlist_empty, url_allowed, blocked_by_recorded, then
    // the main-world flag, which defaults to true.
    ContextFacts f;
    f.is_main = is_main;
    f.is_main_world = main_world;
    f.url_empty = url_empty;
    f.allowlist_empty = list_empty;
    f.url_allowed = allowed;
    f.blocked_by_recorded = blocked;
    return f;
  };
  const struct {
    const char* why;
    ContextFacts facts;
    bool installs;
  } cases[] = {
      {"sub-frame", facts(false, false, true, false, false), false},
      {"allowed", facts(true, false, false, true, false), true},
      {"refused", facts(true, false, false, false, false), false},
      {"empty list allows every page", facts(true, false, true, false, false), true},
      {"a recorded bridge blocks", facts(true, false, false, true, true), false},
      {"an isolated world, allowed", facts(true, false, false, true, false, false), false},
      {"an isolated world, empty URL", facts(true, true, true, false, false, false), false},
      // An empty URL: a new window's first document (a popup before it navigates).
      {"empty URL, empty list", facts(true, true, true, false, false), true},
      {"empty URL, empty list, a recorded bridge blocks", facts(true, true, true, false, true),
       false},
      {"empty URL with a list: refused, whatever the browser showed before",
       facts(true, true, false, false, false), false},
      {"empty URL with a list, even if a list entry would match it: refused",
       facts(true, true, false, true, false), false},
  };
  for (const auto& c : cases) EXPECT_EQ(InstallsOnContextCreated(c.facts), c.installs) << c.why;
}

// Unlike a new context, a retry has no empty-list case. The page is allowed only when nothing
// blocks it, in a main frame, with a non-empty allowed URL. It installs only if the context is
// also valid, as the last row shows with allowed true and installs false.
TEST(InstallsOnConfigRetry, Table) {
  const auto facts = [](bool blocked, bool is_main, bool url_empty, bool allowed, bool valid) {
    RetryFacts f;
    f.blocked_by_recorded = blocked;
    f.is_main = is_main;
    f.url_empty = url_empty;
    f.url_allowed = allowed;
    f.context_valid = valid;
    return f;
  };
  const struct {
    const char* why;
    RetryFacts facts;
    bool page_allowed;
    bool installs;
  } cases[] = {
      {"allowed main frame with a valid context", facts(false, true, false, true, true), true, true},
      {"a recorded bridge blocks", facts(true, true, false, true, true), false, false},
      {"sub-frame", facts(false, false, false, true, true), false, false},
      {"empty URL", facts(false, true, true, true, true), false, false},
      {"not allowed (an empty list allows nothing here)", facts(false, true, false, false, true),
       false, false},
      {"no valid context (yet)", facts(false, true, false, true, false), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RetryAllowsPage(c.facts), c.page_allowed) << c.why;
    EXPECT_EQ(InstallsOnConfigRetry(c.facts), c.installs) << c.why;
  }
}

// The starting list is set unless both hold: the browser is already known and a "ZEL_CONFIG" has
// already set its list.
TEST(ExtraInfoSetsAllowlist, AStartingListThatARepeatedAnnouncementDoesNotBringBack) {
  const struct {
    const char* why;
    bool known;
    bool set_by_config;
    bool sets;
  } cases[] = {
      {"a new browser", false, false, true},
      {"a new browser after a \"ZEL_CONFIG\": its starting list", false, true, true},
      {"a known browser's new page, no \"ZEL_CONFIG\" yet: the same list again", true, false, true},
      {"a known browser's new page after a \"ZEL_CONFIG\": the host's list stays", true, true,
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtraInfoSetsAllowlist(c.known, c.set_by_config), c.sets) << c.why;
  }
}

// Recorded installations seen from a page in question.
InstalledPage Page(uint64_t key, bool valid, bool same_browser, bool same_page) {
  InstalledPage page;
  page.key = key;
  page.valid = valid;
  page.same_browser = same_browser;
  page.same_page = same_page;
  return page;
}

// A new context is blocked by any valid recording that belongs to another browser or to the same
// page. A retry is blocked by any such recording, valid or not. Another page of the same browser
// blocks neither.
TEST(RecordedInstallations, BlockANewContextOrARetry) {
  const struct {
    const char* why;
    std::vector<InstalledPage> pages;
    bool blocks_new_context;
    bool blocks_retry;
  } cases[] = {
      {"nothing recorded", {}, false, false},
      {"another browser's page, valid", {Page(1, true, false, false)}, true, true},
      {"another browser's page, no longer valid", {Page(1, false, false, false)}, false,
       true},
      {"the same page, valid", {Page(1, true, true, true)}, true, true},
      {"the same page, no longer valid", {Page(1, false, true, true)}, false, true},
      {"another page of the same browser (a cached one, or the one the browser left)",
       {Page(1, true, true, false)}, false, false},
      {"a cached page and another browser's",
       {Page(1, true, true, false), Page(2, true, false, false)}, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordedBlocksNewContext(c.pages), c.blocks_new_context) << c.why;
    EXPECT_EQ(RecordedBlocksRetry(c.pages), c.blocks_retry) << c.why;
  }
}

// For a main-frame message the answer is the key of the recording marked as the addressed page,
// whatever its age or validity; key 4 comes back though it is not valid. A sub-frame message,
// another browser's page, or a page with no recording of its own gets 0.
TEST(InstallationForMessage, OnlyTheOwnOfThePageWhoseMainFrameIsAddressed) {
  constexpr bool kMainFrame = true;
  constexpr bool kSubFrame = false;
  const struct {
    const char* why;
    bool to_main_frame;
    std::vector<InstalledPage> pages;
    uint64_t expected;
  } cases[] = {
      {"nothing recorded", kMainFrame, {}, 0},
      {"the addressed page's own, older than another page's", kMainFrame,
       {Page(1, true, true, true), Page(2, true, true, false)}, 1},
      {"the addressed page's own, the newest", kMainFrame,
       {Page(1, true, true, false), Page(2, true, true, true)}, 2},
      {"the addressed page's own, its context no longer valid", kMainFrame,
       {Page(4, false, true, true)}, 4},
      {"a page without its own (refused): none, not another page's", kMainFrame,
       {Page(1, true, true, false), Page(3, true, true, false)}, 0},
      {"a page of another browser: none", kMainFrame, {Page(2, true, false, false)}, 0},
      {"a sub-frame of a bridged page (perhaps a cached one): none", kSubFrame,
       {Page(1, true, true, true)}, 0},
      {"a sub-frame of a refused page: none, not another page's", kSubFrame,
       {Page(1, true, true, false)}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstallationForMessage(c.to_main_frame, c.pages), c.expected) << c.why;
  }
}

}  // namespace
