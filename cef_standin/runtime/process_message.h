// Runtime-side construction of process messages as they arrive from the browser process.
#ifndef CEF_STANDIN_RUNTIME_PROCESS_MESSAGE_H_
#define CEF_STANDIN_RUNTIME_PROCESS_MESSAGE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "include/cef_process_message.h"
#include "include/cef_shared_process_message_builder.h"

namespace cef_standin {

// A received message whose content is a shared-memory region holding |bytes|. An empty
// |bytes| gives a region that is not valid (shared memory cannot be empty).
CefRefPtr<CefProcessMessage> MakeReceivedSharedMemoryMessage(const std::string& name,
                                                             const std::vector<unsigned char>& bytes);
// A read-only shared-memory region holding |bytes|, built once; any number of received
// messages can carry it (MakeReceivedRegionMessage) without copying it again.
CefRefPtr<CefSharedMemoryRegion> MakeRegion(const std::vector<unsigned char>& bytes);
CefRefPtr<CefProcessMessage> MakeReceivedRegionMessage(const std::string& name,
                                                       CefRefPtr<CefSharedMemoryRegion> region);
// A received message carrying |arguments|; message and arguments become read-only.
CefRefPtr<CefProcessMessage> MakeReceivedListMessage(const std::string& name,
                                                     CefRefPtr<CefListValue> arguments);
// Bytes of a message's region; empty when it has none or it is not valid.
std::vector<unsigned char> RegionBytes(CefRefPtr<CefProcessMessage> message);
// A shared-memory builder that ignores armed faults (the runtime's own work).
CefRefPtr<CefSharedProcessMessageBuilder> CreateBuilderUnchecked(const std::string& name,
                                                                 size_t byte_size);

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_PROCESS_MESSAGE_H_
