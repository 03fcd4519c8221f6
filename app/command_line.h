#pragma once
// The command line of the window program, read before any window or display
// exists, so --help and --version answer on a machine without one.

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>

namespace quarrow::app {

struct StartOptions {
    bool help = false;
    bool version = false;
    std::optional<QString> file;  // the FILE to open at start, when one is given
};

// A command line the program cannot start with; what() names the fault.
class StartUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Throws StartUsageError.
StartOptions parseStartOptions(const QStringList& args);

// The arguments after the program name, decoded as the system decodes paths.
QStringList argumentsOf(int argc, char** argv);

// The --help text, and the one line shown after a usage error.
std::string helpText();
std::string usageLine();

}  // namespace quarrow::app
