// CefValue, CefBinaryValue, CefListValue and CefDictionaryValue.
//
// Containers hold nested lists and dictionaries by reference: a getter hands out the very
// object stored, so changes through it are seen by the container. A read-only container
// (a received message's arguments, browser-creation extra information) refuses every
// change, as do the containers inside it.
#include "include/cef_values.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/values_access.h"

namespace cef_standin {
namespace {

// One stored element: type says which field holds the value, and the other fields keep their
// defaults. Copying a Slot copies the CefRefPtr fields, so binary, dictionary and list objects are
// shared, not duplicated; CopySlot is the deep form.
struct Slot {
  CefValueType type = VTYPE_NULL;
  bool b = false;
  int i = 0;
  double d = 0;
  CefString s;
  CefRefPtr<CefBinaryValue> binary;
  CefRefPtr<CefDictionaryValue> dict;
  CefRefPtr<CefListValue> list;
};

// Declared ahead because the container classes below call them before their definitions.
bool SlotsEqual(const Slot& a, const Slot& b);
Slot CopySlot(const Slot& slot);

class BinaryValueImpl : public CefBinaryValue {
 public:
  // A null data pointer gives an empty buffer whatever size says; CefBinaryValue::Create lets a
  // null pointer through only with size 0.
  BinaryValueImpl(const void* data, size_t size)
      : bytes_(static_cast<const unsigned char*>(data),
               static_cast<const unsigned char*>(data) + (data ? size : 0)) {}

  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsSame(CefRefPtr<CefBinaryValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefBinaryValue> that) override {
    if (!that) return false;
    // memcmp is skipped for empty buffers because GetRawData answers nullptr for them.
    return that->GetSize() == bytes_.size() &&
           (bytes_.empty() || std::memcmp(that->GetRawData(), bytes_.data(), bytes_.size()) == 0);
  }
  CefRefPtr<CefBinaryValue> Copy() override {
    return new BinaryValueImpl(bytes_.data(), bytes_.size());
  }
  const void* GetRawData() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  size_t GetSize() override { return bytes_.size(); }
  // Copies from data_offset up to the smaller of buffer_size and the bytes left. Example: with 10
  // bytes, offset 8 and buffer_size 5 it copies 2. An offset of 10 or more, or a null buffer,
  // gives 0.
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) override {
    if (!buffer || data_offset >= bytes_.size()) return 0;
    const size_t count = std::min(buffer_size, bytes_.size() - data_offset);
    std::memcpy(buffer, bytes_.data() + data_offset, count);
    return count;
  }

 private:
  std::vector<unsigned char> bytes_;
  IMPLEMENT_REFCOUNTING(BinaryValueImpl);
};

// The typed getters and setters shared by the three containers.
struct SlotOps {
  // Only a stored true bool answers true; any other type, or a missing slot, answers false.
  static bool GetBool(const Slot* s) { return s && s->type == VTYPE_BOOL && s->b; }
  // Conversions go one way: a bool reads as 1 or 0 here and an int reads as a double in GetDouble,
  // but a double never reads as an int, so GetInt on 2.5 answers 0.
  static int GetInt(const Slot* s) {
    if (!s) return 0;
    if (s->type == VTYPE_INT) return s->i;
    if (s->type == VTYPE_BOOL) return s->b ? 1 : 0;
    return 0;
  }
  static double GetDouble(const Slot* s) {
    if (!s) return 0;
    if (s->type == VTYPE_DOUBLE) return s->d;
    if (s->type == VTYPE_INT) return s->i;
    return 0;
  }
  // A non-string slot answers an empty string, with no conversion.
  static CefString GetString(const Slot* s) {
    return s && s->type == VTYPE_STRING ? s->s : CefString();
  }
  static Slot Null() { return Slot(); }
  static Slot Bool(bool v) {
    Slot s;
    s.type = VTYPE_BOOL;
    s.b = v;
    return s;
  }
  static Slot Int(int v) {
    Slot s;
    s.type = VTYPE_INT;
    s.i = v;
    return s;
  }
  static Slot Double(double v) {
    Slot s;
    s.type = VTYPE_DOUBLE;
    s.d = v;
    return s;
  }
  static Slot String(const CefString& v) {
    Slot s;
    s.type = VTYPE_STRING;
    s.s = v;
    return s;
  }
};

class ValueImpl;
class ListValueImpl;
class DictionaryValueImpl;
// Defined after ValueImpl, whose complete type they need.
CefRefPtr<CefValue> MakeValue(const Slot& slot, bool read_only);
bool SlotFromValue(CefRefPtr<CefValue> value, Slot* slot);
void MarkSlotReadOnly(Slot* slot);

class ListValueImpl : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return read_only_; }
  bool IsSame(CefRefPtr<CefListValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefListValue> that) override;
  // A deep copy through CopySlot; the copy is writable even when this list is read-only, since
  // read_only_ starts false.
  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListValueImpl> copy = new ListValueImpl();
    for (const Slot& slot : slots_) copy->slots_.push_back(CopySlot(slot));
    return copy;
  }
  // Growing appends null slots, since a default Slot is VTYPE_NULL; shrinking drops the tail.
  bool SetSize(size_t size) override {
    if (read_only_) return false;
    slots_.resize(size);
    return true;
  }
  size_t GetSize() override { return slots_.size(); }
  bool Clear() override {
    if (read_only_) return false;
    slots_.clear();
    return true;
  }
  bool Remove(size_t index) override {
    if (read_only_ || index >= slots_.size()) return false;
    // Later elements shift down one index.
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  CefValueType GetType(size_t index) override {
    const Slot* s = At(index);
    return s ? s->type : VTYPE_INVALID;
  }
  // Wraps a copy of the slot in a new ValueImpl that inherits this list's read-only state. Setting
  // a plain value on that wrapper leaves the list unchanged, but a nested container it returns is
  // the stored one.
  CefRefPtr<CefValue> GetValue(size_t index) override {
    const Slot* s = At(index);
    return s ? MakeValue(*s, read_only_) : nullptr;
  }
  bool GetBool(size_t index) override { return SlotOps::GetBool(At(index)); }
  int GetInt(size_t index) override { return SlotOps::GetInt(At(index)); }
  double GetDouble(size_t index) override { return SlotOps::GetDouble(At(index)); }
  CefString GetString(size_t index) override { return SlotOps::GetString(At(index)); }
  // Returns the stored object itself, so changes through it are seen by this list.
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) override {
    const Slot* s = At(index);
    return s && s->type == VTYPE_BINARY ? s->binary : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) override {
    const Slot* s = At(index);
    return s && s->type == VTYPE_DICTIONARY ? s->dict : nullptr;
  }
  CefRefPtr<CefListValue> GetList(size_t index) override {
    const Slot* s = At(index);
    return s && s->type == VTYPE_LIST ? s->list : nullptr;
  }
  bool SetValue(size_t index, CefRefPtr<CefValue> value) override {
    Slot slot;
    return SlotFromValue(value, &slot) && Put(index, slot);
  }
  bool SetNull(size_t index) override { return Put(index, SlotOps::Null()); }
  bool SetBool(size_t index, bool value) override { return Put(index, SlotOps::Bool(value)); }
  bool SetInt(size_t index, int value) override { return Put(index, SlotOps::Int(value)); }
  bool SetDouble(size_t index, double value) override {
    return Put(index, SlotOps::Double(value));
  }
  bool SetString(size_t index, const CefString& value) override {
    return Put(index, SlotOps::String(value));
  }
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) override {
    if (!value) return false;
    Slot s;
    s.type = VTYPE_BINARY;
    s.binary = value;
    return Put(index, s);
  }
  bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value) override {
    if (!value) return false;
    Slot s;
    s.type = VTYPE_DICTIONARY;
    s.dict = value;
    return Put(index, s);
  }
  bool SetList(size_t index, CefRefPtr<CefListValue> value) override {
    // A list cannot be stored as its own element, and null is refused.
    if (!value || value.get() == this) return false;
    Slot s;
    s.type = VTYPE_LIST;
    s.list = value;
    return Put(index, s);
  }

  // The recursion runs through MarkSlotReadOnly and the public MarkReadOnly overloads. Since Put
  // refuses afterwards, no writable child can be added later.
  void MarkReadOnly() {
    read_only_ = true;
    for (Slot& slot : slots_) MarkSlotReadOnly(&slot);
  }

 private:
  // An out-of-range index gives nullptr, which every getter turns into its default or
  // VTYPE_INVALID.
  const Slot* At(size_t index) const { return index < slots_.size() ? &slots_[index] : nullptr; }
  // Setting past the end pads the list with nulls, as CEF does.
  bool Put(size_t index, const Slot& slot) {
    if (read_only_) return false;
    // Example: SetInt(2, 7) on an empty list gives [null, null, 7].
    if (index >= slots_.size()) slots_.resize(index + 1);
    slots_[index] = slot;
    return true;
  }

  std::vector<Slot> slots_;
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(ListValueImpl);
};

class DictionaryValueImpl : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return read_only_; }
  bool IsSame(CefRefPtr<CefDictionaryValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefDictionaryValue> that) override;
  // exclude_empty_children looks only at this level. Children are copied through CopySlot, which
  // calls Copy(false), so empty containers nested deeper are kept. Example: {"a": {}, "b": [1]}
  // copied with true gives {"b": [1]}.
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    CefRefPtr<DictionaryValueImpl> copy = new DictionaryValueImpl();
    for (const auto& [key, slot] : slots_) {
      if (exclude_empty_children &&
          ((slot.type == VTYPE_DICTIONARY && slot.dict->GetSize() == 0) ||
           (slot.type == VTYPE_LIST && slot.list->GetSize() == 0))) {
        continue;
      }
      copy->slots_[key] = CopySlot(slot);
    }
    return copy;
  }
  size_t GetSize() override { return slots_.size(); }
  bool Clear() override {
    if (read_only_) return false;
    slots_.clear();
    return true;
  }
  // Keys compare as UTF-8 byte strings, so keys that differ only in case are distinct.
  bool HasKey(const CefString& key) override { return slots_.count(key.ToString()) != 0; }
  // Appends to keys without clearing it, in the map's byte order.
  bool GetKeys(KeyList& keys) override {
    for (const auto& entry : slots_) keys.push_back(CefString(entry.first));
    return true;
  }
  bool Remove(const CefString& key) override {
    // Answers false both when read-only and when the key was absent.
    return !read_only_ && slots_.erase(key.ToString()) != 0;
  }
  CefValueType GetType(const CefString& key) override {
    const Slot* s = At(key);
    return s ? s->type : VTYPE_INVALID;
  }
  CefRefPtr<CefValue> GetValue(const CefString& key) override {
    const Slot* s = At(key);
    // As in the list, the wrapper holds a copy of the slot and inherits read_only_.
    return s ? MakeValue(*s, read_only_) : nullptr;
  }
  bool GetBool(const CefString& key) override { return SlotOps::GetBool(At(key)); }
  int GetInt(const CefString& key) override { return SlotOps::GetInt(At(key)); }
  double GetDouble(const CefString& key) override { return SlotOps::GetDouble(At(key)); }
  CefString GetString(const CefString& key) override { return SlotOps::GetString(At(key)); }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override {
    const Slot* s = At(key);
    return s && s->type == VTYPE_BINARY ? s->binary : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    const Slot* s = At(key);
    return s && s->type == VTYPE_DICTIONARY ? s->dict : nullptr;
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override {
    const Slot* s = At(key);
    return s && s->type == VTYPE_LIST ? s->list : nullptr;
  }
  bool SetValue(const CefString& key, CefRefPtr<CefValue> value) override {
    Slot slot;
    return SlotFromValue(value, &slot) && Put(key, slot);
  }
  bool SetNull(const CefString& key) override { return Put(key, SlotOps::Null()); }
  bool SetBool(const CefString& key, bool value) override {
    return Put(key, SlotOps::Bool(value));
  }
  bool SetInt(const CefString& key, int value) override { return Put(key, SlotOps::Int(value)); }
  bool SetDouble(const CefString& key, double value) override {
    return Put(key, SlotOps::Double(value));
  }
  bool SetString(const CefString& key, const CefString& value) override {
    return Put(key, SlotOps::String(value));
  }
  bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) override {
    if (!value) return false;
    Slot s;
    s.type = VTYPE_BINARY;
    s.binary = value;
    return Put(key, s);
  }
  bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) override {
    // A dictionary cannot be stored inside itself, and null is refused.
    if (!value || value.get() == this) return false;
    Slot s;
    s.type = VTYPE_DICTIONARY;
    s.dict = value;
    return Put(key, s);
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override {
    if (!value) return false;
    Slot s;
    s.type = VTYPE_LIST;
    s.list = value;
    return Put(key, s);
  }

  void MarkReadOnly() {
    read_only_ = true;
    for (auto& entry : slots_) MarkSlotReadOnly(&entry.second);
  }

 private:
  // The CefString key is converted to UTF-8 on every lookup.
  const Slot* At(const CefString& key) const {
    auto it = slots_.find(key.ToString());
    return it == slots_.end() ? nullptr : &it->second;
  }
  bool Put(const CefString& key, const Slot& slot) {
    if (read_only_) return false;
    // An existing key is overwritten in place; a new key is inserted at its sorted position.
    slots_[key.ToString()] = slot;
    return true;
  }

  std::map<std::string, Slot> slots_;  // keyed by UTF-8, in byte order like CEF's
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(DictionaryValueImpl);
};

class ValueImpl : public CefValue {
 public:
  // A default-made value starts as a writable null.
  ValueImpl() = default;
  ValueImpl(const Slot& slot, bool read_only) : slot_(slot), read_only_(read_only) {}

  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return read_only_; }
  bool IsSame(CefRefPtr<CefValue> that) override { return that.get() == this; }
  // Only another ValueImpl can compare equal, because SlotFromValue refuses anything else; nested
  // containers compare by content through SlotsEqual.
  bool IsEqual(CefRefPtr<CefValue> that) override {
    Slot other;
    return SlotFromValue(that, &other) && SlotsEqual(slot_, other);
  }
  // A deep copy that is always writable, even when this value is read-only.
  CefRefPtr<CefValue> Copy() override { return new ValueImpl(CopySlot(slot_), false); }
  CefValueType GetType() override { return slot_.type; }
  bool GetBool() override { return SlotOps::GetBool(&slot_); }
  int GetInt() override { return SlotOps::GetInt(&slot_); }
  double GetDouble() override { return SlotOps::GetDouble(&slot_); }
  CefString GetString() override { return SlotOps::GetString(&slot_); }
  CefRefPtr<CefBinaryValue> GetBinary() override {
    return slot_.type == VTYPE_BINARY ? slot_.binary : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary() override {
    return slot_.type == VTYPE_DICTIONARY ? slot_.dict : nullptr;
  }
  CefRefPtr<CefListValue> GetList() override {
    return slot_.type == VTYPE_LIST ? slot_.list : nullptr;
  }
  bool SetNull() override { return Put(SlotOps::Null()); }
  bool SetBool(bool value) override { return Put(SlotOps::Bool(value)); }
  bool SetInt(int value) override { return Put(SlotOps::Int(value)); }
  bool SetDouble(double value) override { return Put(SlotOps::Double(value)); }
  bool SetString(const CefString& value) override { return Put(SlotOps::String(value)); }
  bool SetBinary(CefRefPtr<CefBinaryValue> value) override {
    if (!value) return false;
    Slot s;
    s.type = VTYPE_BINARY;
    s.binary = value;
    return Put(s);
  }
  bool SetDictionary(CefRefPtr<CefDictionaryValue> value) override {
    if (!value) return false;
    Slot s;
    s.type = VTYPE_DICTIONARY;
    s.dict = value;
    return Put(s);
  }
  bool SetList(CefRefPtr<CefListValue> value) override {
    if (!value) return false;
    Slot s;
    s.type = VTYPE_LIST;
    s.list = value;
    return Put(s);
  }

  // Exposes the slot for SlotFromValue, which copies it into containers.
  const Slot& slot() const { return slot_; }

 private:
  bool Put(const Slot& slot) {
    if (read_only_) return false;
    slot_ = slot;
    return true;
  }

  Slot slot_;
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(ValueImpl);
};

// Nested containers in the slot stay shared through their CefRefPtr fields.
CefRefPtr<CefValue> MakeValue(const Slot& slot, bool read_only) {
  return new ValueImpl(slot, read_only);
}

// A null CefValue, or one not made here, fails, and the SetValue callers then store nothing.
bool SlotFromValue(CefRefPtr<CefValue> value, Slot* slot) {
  if (!value) return false;
  auto* impl = dynamic_cast<ValueImpl*>(value.get());
  if (!impl) return false;
  *slot = impl->slot();
  return true;
}

void MarkSlotReadOnly(Slot* slot) {
  // Binary values carry no read-only state here, so only containers are marked.
  if (slot->type == VTYPE_DICTIONARY) MarkReadOnly(slot->dict);
  if (slot->type == VTYPE_LIST) MarkReadOnly(slot->list);
}

Slot CopySlot(const Slot& slot) {
  Slot copy = slot;
  // Binary, dictionary and list children get fresh objects, so the copy shares no container or
  // buffer with the source; strings and scalars copy by value.
  if (slot.type == VTYPE_BINARY) copy.binary = slot.binary->Copy();
  if (slot.type == VTYPE_DICTIONARY) copy.dict = slot.dict->Copy(false);
  if (slot.type == VTYPE_LIST) copy.list = slot.list->Copy();
  return copy;
}

bool SlotsEqual(const Slot& a, const Slot& b) {
  if (a.type != b.type) return false;
  // Types must match first, so an int 1 and a double 1.0 are unequal. Doubles compare with ==, so
  // NaN equals nothing.
  switch (a.type) {
    case VTYPE_BOOL:
      return a.b == b.b;
    case VTYPE_INT:
      return a.i == b.i;
    case VTYPE_DOUBLE:
      return a.d == b.d;
    case VTYPE_STRING:
      return a.s == b.s;
    case VTYPE_BINARY:
      return a.binary->IsEqual(b.binary);
    case VTYPE_DICTIONARY:
      return a.dict->IsEqual(b.dict);
    case VTYPE_LIST:
      return a.list->IsEqual(b.list);
    // Null and invalid slots carry no value, so a matching type is enough.
    default:
      return true;
  }
}

bool ListValueImpl::IsEqual(CefRefPtr<CefListValue> that) {
  // Compared element by element in order; an element of that list which is not a ValueImpl makes
  // the lists unequal.
  if (!that || that->GetSize() != slots_.size()) return false;
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot other;
    if (!SlotFromValue(that->GetValue(i), &other) || !SlotsEqual(slots_[i], other)) return false;
  }
  return true;
}

bool DictionaryValueImpl::IsEqual(CefRefPtr<CefDictionaryValue> that) {
  // Equal sizes, plus every key of this found in that with an equal slot, means the key sets match
  // too. A missing key makes GetValue return null, which SlotFromValue rejects.
  if (!that || that->GetSize() != slots_.size()) return false;
  for (const auto& [key, slot] : slots_) {
    Slot other;
    if (!SlotFromValue(that->GetValue(CefString(key)), &other) || !SlotsEqual(slot, other)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A list not made here fails the dynamic_cast and is left as it is.
void MarkReadOnly(CefRefPtr<CefListValue> list) {
  if (auto* impl = dynamic_cast<ListValueImpl*>(list.get())) impl->MarkReadOnly();
}

void MarkReadOnly(CefRefPtr<CefDictionaryValue> dict) {
  if (auto* impl = dynamic_cast<DictionaryValueImpl*>(dict.get())) impl->MarkReadOnly();
}

}  // namespace cef_standin

// A new value is a writable null.
CefRefPtr<CefValue> CefValue::Create() { return new cef_standin::ValueImpl(); }

// Null data with a nonzero size answers nullptr; null data with size 0 gives an empty binary
// value.
CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t data_size) {
  if (!data && data_size != 0) return nullptr;
  return new cef_standin::BinaryValueImpl(data, data_size);
}

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new cef_standin::DictionaryValueImpl();
}

CefRefPtr<CefListValue> CefListValue::Create() { return new cef_standin::ListValueImpl(); }
