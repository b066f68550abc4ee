/*
 * Exercises process messages through the public builder and the runtime's received-message
 * helpers. A builder hands its shared-memory region to a single message and is spent after that.
 * Received messages arrive read-only, while copying a list message yields a writable one. Fault
 * injection goes through a ProcessState made current for the test's scope, and an armed fault is
 * consumed by the next create call.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "include/cef_shared_process_message_builder.h"
#include "runtime/process_message.h"
#include "runtime/process_state.h"

namespace cef_standin {
namespace {

TEST(SharedProcessMessageBuilder, BuildHandsTheBytesToTheMessageOnce) {
  CefRefPtr<CefSharedProcessMessageBuilder> builder =
      CefSharedProcessMessageBuilder::Create("ZEL", 4);
  ASSERT_TRUE(builder->IsValid());
  EXPECT_EQ(builder->Size(), 4u);
  // These four bytes must come back unchanged from the built message's region, showing that Build
  // hands over the builder's own memory.
  std::memcpy(builder->Memory(), "\x01\x02\x03\x04", 4);
  CefRefPtr<CefProcessMessage> message = builder->Build();
  EXPECT_FALSE(builder->IsValid());
  EXPECT_EQ(builder->Build(), nullptr);
  EXPECT_EQ(message->GetName().ToString(), "ZEL");
  EXPECT_EQ(message->GetArgumentList(), nullptr);
  // A message built from shared memory carries no argument list, and Copy gives null for it rather
  // than a duplicate.
  EXPECT_EQ(message->Copy(), nullptr);
  EXPECT_EQ(RegionBytes(message), (std::vector<unsigned char>{1, 2, 3, 4}));
}

TEST(SharedProcessMessageBuilder, EmptyRegionsAndArmedFaultsGiveInvalidBuilders) {
  EXPECT_FALSE(CefSharedProcessMessageBuilder::Create("ZEL", 0)->IsValid());
  ProcessState process;
  ScopedCurrentProcess current(&process);
  process.ArmFault(Fault::kSharedMemory);
  EXPECT_FALSE(CefSharedProcessMessageBuilder::Create("ZEL", 8)->IsValid());
  EXPECT_TRUE(CefSharedProcessMessageBuilder::Create("ZEL", 8)->IsValid());  // one-shot
}

TEST(ProcessMessage, ReceivedMessagesAreReadOnly) {
  CefRefPtr<CefListValue> args = CefListValue::Create();
  args->SetString(0, "a");
  CefRefPtr<CefProcessMessage> message = MakeReceivedListMessage("AddMessageRouter", args);
  EXPECT_TRUE(message->IsReadOnly());
  EXPECT_FALSE(message->GetArgumentList()->SetString(0, "b"));
  EXPECT_EQ(message->GetSharedMemoryRegion(), nullptr);
  CefRefPtr<CefProcessMessage> copy = message->Copy();
  EXPECT_FALSE(copy->IsReadOnly());
  EXPECT_TRUE(copy->GetArgumentList()->SetString(0, "b"));

  // An empty byte vector still yields a region object, but that region reports invalid and exposes
  // no memory.
  CefRefPtr<CefProcessMessage> empty_region = MakeReceivedSharedMemoryMessage("ZEL", {});
  ASSERT_NE(empty_region->GetSharedMemoryRegion(), nullptr);
  EXPECT_FALSE(empty_region->GetSharedMemoryRegion()->IsValid());
  EXPECT_EQ(empty_region->GetSharedMemoryRegion()->Memory(), nullptr);
}

}  // namespace
}  // namespace cef_standin
