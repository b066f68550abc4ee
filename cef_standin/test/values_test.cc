/*
 * Checks the value containers against CEF's behavior. Setting past the end of a list grows it and
 * pads the gap with nulls. Reads of the wrong type or of a missing index or key give empty results
 * instead of failing. Containers stored in a dictionary are shared by reference while Copy is
 * deep. Read-only marking reaches nested containers, and binary values keep their own copy of the
 * bytes.
 */
#include <gtest/gtest.h>

#include "include/cef_values.h"
#include "runtime/values_access.h"

namespace {

TEST(CefListValue, TypedAccessAndPadding) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  EXPECT_TRUE(list->SetString(2, "two"));
  ASSERT_EQ(list->GetSize(), 3u);
  EXPECT_EQ(list->GetType(0), VTYPE_NULL);  // padded
  EXPECT_EQ(list->GetString(2).ToString(), "two");
  // Wrong types and indexes read as empty values, as in CEF.
  EXPECT_EQ(list->GetString(0).ToString(), "");
  EXPECT_EQ(list->GetType(9), VTYPE_INVALID);
  EXPECT_EQ(list->GetDictionary(2), nullptr);
  EXPECT_TRUE(list->SetInt(0, 7));
  EXPECT_EQ(list->GetDouble(0), 7.0);
}

TEST(CefDictionaryValue, NestedContainersAreSharedAndCopiesAreDeep) {
  CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
  CefRefPtr<CefListValue> inner = CefListValue::Create();
  dict->SetList("router_configs", inner);
  dict->GetList("router_configs")->SetString(0, "x");
  EXPECT_EQ(inner->GetString(0).ToString(), "x");
  CefRefPtr<CefDictionaryValue> copy = dict->Copy(false);
  inner->SetString(0, "changed");
  EXPECT_EQ(copy->GetList("router_configs")->GetString(0).ToString(), "x");
  // The copy kept "x" while the original now holds "changed", so the two compare unequal.
  EXPECT_FALSE(copy->IsEqual(dict));
  EXPECT_EQ(dict->GetString("missing").ToString(), "");
  CefDictionaryValue::KeyList keys;
  dict->SetBool("a", true);
  dict->GetKeys(keys);
  ASSERT_EQ(keys.size(), 2u);
  // "a" sorts before "router_configs" because keys come back in byte order, not insertion order.
  EXPECT_EQ(keys[0].ToString(), "a");  // byte order of the UTF-8 keys
}

TEST(CefValues, ReadOnlyReachesNestedContainers) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
  list->SetDictionary(0, dict);
  cef_standin::MarkReadOnly(list);
  EXPECT_TRUE(list->IsReadOnly());
  EXPECT_FALSE(list->SetInt(1, 1));
  EXPECT_FALSE(list->GetDictionary(0)->SetInt("k", 1));
  // The refused SetInt at index 1 did not pad the list.
  EXPECT_EQ(list->GetSize(), 1u);
}

TEST(CefBinaryValue, CopiesItsBytes) {
  unsigned char bytes[] = {1, 2, 3};
  CefRefPtr<CefBinaryValue> binary = CefBinaryValue::Create(bytes, sizeof bytes);
  bytes[0] = 9;
  unsigned char out[3] = {};
  // Reading from offset 1 with room for three copies only the two remaining bytes, 2 and 3.
  EXPECT_EQ(binary->GetData(out, sizeof out, 1), 2u);
  EXPECT_EQ(out[0], 2);
  // Writing 9 into the source array after Create did not reach the stored bytes.
  EXPECT_EQ(static_cast<const unsigned char*>(binary->GetRawData())[0], 1);
}

}  // namespace
