#pragma once
// From a byte of the file to the main window's row that holds it, for the
// strings window's "show in the list".

#include "stores/row_store.h"

#include <cstdint>

namespace quarrow::ui {

// The row of the main window holding byte `offset` of its file (see
// RowStore::rowForOffset); -1 when the list holds no row.
int rowHoldingOffset(const RowStore& rows, std::uint64_t offset);

}  // namespace quarrow::ui
