/*
 * Gives each file-system state the name records show; Unknown, and any value outside the
 * enumeration, is named by the empty string.
 */
#include "base/file_place.h"

namespace quarrow {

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
    return "";
}

}  // namespace quarrow
