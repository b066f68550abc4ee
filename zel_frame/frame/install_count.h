// The number of windows that currently carry a frame record, under frame_lock.
#pragma once

#include <cstdint>

namespace zel {

void install_count_add();
void install_count_remove();  // never below 0
int32_t install_count_read();

}  // namespace zel
