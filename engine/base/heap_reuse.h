#pragma once
// A scan of many files allocates and frees the same few megabytes for each
// file. By default the C library hands freed memory at the top of its heap
// back to the system, and takes blocks of 128 KiB and more straight from it;
// each file then pays for the pages afresh, which on a virtual machine cost
// more than the scan of a small file.

namespace quarrow {

// Keeps freed memory for the next allocations, up to some tens of megabytes;
// a no-op where the C library offers no such setting. Call before the first
// thread starts.
void keepFreedMemoryForReuse();

}  // namespace quarrow
