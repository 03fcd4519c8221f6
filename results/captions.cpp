/*
 * Builds the line indicator text; row 12 gives "Line = 12".
 */
#include "captions.h"

namespace quarrow::captions {

std::string lineIndicator(std::int64_t selectedRow)
{
    return "Line = " + std::to_string(selectedRow);
}

}  // namespace quarrow::captions
