#pragma once
// The walk itself, run in the sandboxed child: The Sleuth Kit reads the
// partition table (MBR with nested extended partitions, GPT, ...) and each
// file system it knows (NTFS, FAT, exFAT, ext2/3/4, HFS+, ISO 9660, ...),
// and every byte range it can name goes to the writer. Whatever one volume
// fails at, the walk notes it and goes on with the next.

#include "fsmap/walk_records.h"
#include "image/image_reader.h"

namespace quarrow {

void walkWithTsk(ImageReader& image, WalkWriter& out);

}  // namespace quarrow
