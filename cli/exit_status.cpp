/*
 * Builds the prefixed message as one string so standard error gets it in a single fwrite.
 */
#include "cli/exit_status.h"

#include <cstdio>
#include <string>

namespace quarrow::cli {

void report(std::string_view message)
{
    std::string line = "quarrow-scan: ";
    line.append(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace quarrow::cli
