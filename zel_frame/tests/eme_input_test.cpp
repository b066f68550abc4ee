#include <gtest/gtest.h>
TEST(EmeInput, Placeholder) {}
