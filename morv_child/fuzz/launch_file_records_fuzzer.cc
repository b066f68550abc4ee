// Feeds arbitrary launch files to the record reader and checks it against the C++
// stream reading that the file format is defined by (getline up to "," with room for
// 511 bytes, then operator>> into a 32-bit integer), stopping at the first record
// that does not parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "morv_child/launch_file_records.h"

namespace {

std::vector<SchemeRecord> ReadWithStreams(const std::string& bytes) {
  std::vector<SchemeRecord> records;
  std::istringstream in(bytes);
  while (in.good()) {
    char name[kMaxSchemeNameBytes + 1];
    in.getline(name, sizeof name, ',');
    if (in.fail() || in.eof()) break;  // too long, empty at the end, or no options can follow
    const std::size_t length = static_cast<std::size_t>(in.gcount()) - 1;  // the "," is counted
    if (length == 0) break;
    int32_t options = 0;
    in >> options;
    if (in.fail()) break;
    records.push_back(SchemeRecord{std::string(name, length), options});
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<SchemeRecord> records = ReadSchemeRecords(bytes);
  const std::vector<SchemeRecord> expected = ReadWithStreams(bytes);
  if (records.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const SchemeRecord& r = records[i];
    if (r.name != expected[i].name || r.options != expected[i].options) std::abort();
    if (r.name.empty() || r.name.size() > kMaxSchemeNameBytes) std::abort();
    if (r.name.find(',') != std::string::npos) std::abort();
  }
  return 0;
}
