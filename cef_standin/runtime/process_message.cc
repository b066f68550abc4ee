// CefProcessMessage, CefSharedMemoryRegion and CefSharedProcessMessageBuilder.
#include "runtime/process_message.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "include/cef_shared_process_message_builder.h"
#include "runtime/process_state.h"
#include "runtime/values_access.h"

namespace cef_standin {
namespace {

// Zero-filled memory like a fresh mapping; calloc leaves large untouched pages unbacked.
// A builder's block is left uninitialised: calloc of reused heap memory clears it, a pass
// over every byte that real shared memory does not make and the writer overwrites anyway.
struct Block {
  // Size 0 allocates nothing, and a failed allocation also leaves data null; regions over such a
  // block report invalid.
  explicit Block(size_t n, bool zeroed = true)
      : size(n), data(n ? (zeroed ? std::calloc(n, 1) : std::malloc(n)) : nullptr) {}
  ~Block() { std::free(data); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  size_t size;
  void* data;
};

// The block is shared, so one region from MakeRegion can sit in many messages, and the memory is
// freed with its last holder.
class SharedMemoryRegionImpl : public CefSharedMemoryRegion {
 public:
  explicit SharedMemoryRegionImpl(std::shared_ptr<Block> block) : block_(std::move(block)) {}

  bool IsValid() override { return block_ && block_->data; }
  size_t Size() override { return IsValid() ? block_->size : 0; }
  void* Memory() override { return IsValid() ? block_->data : nullptr; }

 private:
  std::shared_ptr<Block> block_;
  IMPLEMENT_REFCOUNTING(SharedMemoryRegionImpl);
};

// Holds either an argument list or a region; the constructor used leaves the other null.
class ProcessMessageImpl : public CefProcessMessage {
 public:
  ProcessMessageImpl(const CefString& name, CefRefPtr<CefListValue> arguments)
      : name_(name), arguments_(arguments) {}
  ProcessMessageImpl(const CefString& name, CefRefPtr<CefSharedMemoryRegion> region)
      : name_(name), region_(region) {}

  bool IsValid() override { return true; }
  bool IsReadOnly() override { return read_only_; }
  // Only list messages can be copied; region messages give nullptr. The copy is writable, since
  // read_only_ starts false.
  CefRefPtr<CefProcessMessage> Copy() override {
    if (!arguments_) return nullptr;
    return new ProcessMessageImpl(name_, arguments_->Copy());
  }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return arguments_; }
  CefRefPtr<CefSharedMemoryRegion> GetSharedMemoryRegion() override { return region_; }

  // Marks the argument list read-only as well; a region is left as it is.
  void MarkReadOnly() {
    read_only_ = true;
    if (arguments_) cef_standin::MarkReadOnly(arguments_);
  }

 private:
  CefString name_;
  CefRefPtr<CefListValue> arguments_;
  CefRefPtr<CefSharedMemoryRegion> region_;
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(ProcessMessageImpl);
};

class SharedProcessMessageBuilderImpl : public CefSharedProcessMessageBuilder {
 public:
  // Uninitialised memory; a null result, from size 0 or a failed allocation, leaves block_ null
  // and the builder invalid.
  SharedProcessMessageBuilderImpl(const CefString& name, size_t byte_size) : name_(name) {
    auto block = std::make_shared<Block>(byte_size, false);
    if (block->data) block_ = std::move(block);
  }

  bool IsValid() override { return block_ != nullptr; }
  size_t Size() override { return block_ ? block_->size : 0; }
  void* Memory() override { return block_ ? block_->data : nullptr; }
  // Hands the block to the region, so the builder is invalid afterwards and a second Build gives
  // nullptr.
  CefRefPtr<CefProcessMessage> Build() override {
    if (!block_) return nullptr;
    CefRefPtr<CefSharedMemoryRegion> region = new SharedMemoryRegionImpl(std::move(block_));
    block_.reset();
    return new ProcessMessageImpl(name_, region);
  }

 private:
  CefString name_;
  std::shared_ptr<Block> block_;
  IMPLEMENT_REFCOUNTING(SharedProcessMessageBuilderImpl);
};

}  // namespace

CefRefPtr<CefProcessMessage> MakeReceivedSharedMemoryMessage(
    const std::string& name, const std::vector<unsigned char>& bytes) {
  auto block = std::make_shared<Block>(bytes.size());
  // The copy is skipped when nothing was allocated, as for empty bytes.
  if (block->data) std::memcpy(block->data, bytes.data(), bytes.size());
  CefRefPtr<ProcessMessageImpl> message =
      new ProcessMessageImpl(CefString(name), new SharedMemoryRegionImpl(block));
  message->MarkReadOnly();
  return message;
}

CefRefPtr<CefSharedMemoryRegion> MakeRegion(const std::vector<unsigned char>& bytes) {
  auto block = std::make_shared<Block>(bytes.size());
  if (block->data) std::memcpy(block->data, bytes.data(), bytes.size());
  return new SharedMemoryRegionImpl(block);
}

CefRefPtr<CefProcessMessage> MakeReceivedRegionMessage(const std::string& name,
                                                       CefRefPtr<CefSharedMemoryRegion> region) {
  CefRefPtr<ProcessMessageImpl> message = new ProcessMessageImpl(CefString(name), region);
  message->MarkReadOnly();
  return message;
}

CefRefPtr<CefProcessMessage> MakeReceivedListMessage(const std::string& name,
                                                     CefRefPtr<CefListValue> arguments) {
  CefRefPtr<ProcessMessageImpl> message = new ProcessMessageImpl(CefString(name), arguments);
  message->MarkReadOnly();
  return message;
}

// Copies the region's bytes out, so the result stays valid after the message is released.
std::vector<unsigned char> RegionBytes(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefSharedMemoryRegion> region = message ? message->GetSharedMemoryRegion() : nullptr;
  if (!region || !region->IsValid()) return {};
  const auto* begin = static_cast<const unsigned char*>(region->Memory());
  return std::vector<unsigned char>(begin, begin + region->Size());
}

// Skips the kSharedMemory fault check made by CefSharedProcessMessageBuilder::Create.
CefRefPtr<CefSharedProcessMessageBuilder> CreateBuilderUnchecked(const std::string& name,
                                                                 size_t byte_size) {
  return new SharedProcessMessageBuilderImpl(CefString(name), byte_size);
}

}  // namespace cef_standin

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  // Starts with an empty, writable argument list.
  return new cef_standin::ProcessMessageImpl(name, CefListValue::Create());
}

CefRefPtr<CefSharedProcessMessageBuilder> CefSharedProcessMessageBuilder::Create(
    const CefString& name, size_t byte_size) {
  // A failed shared-memory allocation gives a builder that is not valid, as in CEF.
  if (cef_standin::TakeCurrentFault(cef_standin::Fault::kSharedMemory)) {
    // Size 0 allocates nothing, which is what leaves the builder invalid.
    return new cef_standin::SharedProcessMessageBuilderImpl(name, 0);
  }
  return new cef_standin::SharedProcessMessageBuilderImpl(name, byte_size);
}
