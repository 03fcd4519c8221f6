/*
 * Gives container kinds and file-system states the names the records use, so a row can say what
 * held a byte and in what state.
 */
#include "base/origin.h"

namespace quarrow {

const char* containerKindName(ContainerKind kind)
{
    switch (kind) {
    case ContainerKind::File:
        return "file";
    case ContainerKind::Zip:
        return "zip";
    case ContainerKind::Gzip:
        return "gzip";
    case ContainerKind::Zlib:
        return "zlib";
    case ContainerKind::Xz:
        return "xz";
    case ContainerKind::Zstd:
        return "zstd";
    case ContainerKind::Bzip2:
        return "bzip2";
    }
    // A value outside the enumeration is reported as a plain file rather than left unnamed.
    return "file";
}

const char* fsStateName(FsState state)
{
    switch (state) {
    case FsState::Unknown:
        return "";
    case FsState::Allocated:
        return "allocated";
    case FsState::Deleted:
        return "deleted";
    case FsState::Unallocated:
        return "unallocated";
    case FsState::Slack:
        return "slack";
    case FsState::Metadata:
        return "metadata";
    }
    // Likewise, a state outside the enumeration reads as Unknown.
    return "";
}

}  // namespace quarrow
