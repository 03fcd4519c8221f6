/*
 * Turns the arguments after the program name into StartOptions, and supplies the help text and the
 * usage line that main prints before any window exists. parseStartOptions reads the arguments
 * once, from left to right, so the options may come before or after FILE. After a "--" argument,
 * no later argument is read as an option. Any fault throws StartUsageError, with a message that
 * names the argument at fault.
 */
#include "app/command_line.h"

#include <QFile>

namespace quarrow::app {

StartOptions parseStartOptions(const QStringList& args)
{
    StartOptions options;
    // Set by "--". After it, every argument counts as FILE, even one that starts with '-'. For
    // example, "quarrow -- -x" opens a file named -x.
    bool optionsEnded = false;
    for (const QString& arg : args) {
        // "-" names a file like any other word: the window reads files, not pipes.
        if (optionsEnded || arg == u"-" || !arg.startsWith(u'-')) {
            // A second FILE throws instead of replacing the first. For example, "quarrow a b"
            // fails and names "b".
            if (options.file)
                throw StartUsageError("only one FILE can be opened, '" + arg.toStdString() + "' is one too many");
            options.file = arg;
        } else if (arg == u"--") {
            optionsEnded = true;
        } else if (arg == u"-h" || arg == u"--help") {
            options.help = true;
        } else if (arg == u"--version") {
            options.version = true;
        } else {
            // Any other word that starts with '-' is refused, including joined short flags such as
            // "-hv".
            throw StartUsageError("unknown option '" + arg.toStdString() + "'");
        }
    }
    return options;
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList args;
    // i starts at 1 so that argv[0], the program name, is left out.
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return args;
}

std::string helpText()
{
    return "Usage: quarrow [OPTIONS] [FILE]\n"
           "Opens the Quarrow window, which digs the readable text out of files that\n"
           "are not text: programs, libraries, documents, pictures, disk images.\n"
           "FILE, when given, is the file to open.\n"
           "\n"
           "  -h, --help     show this help\n"
           "      --version  show the version\n"
           "\n"
           "quarrow-scan does the same scan on the command line.\n";
}

std::string usageLine()
{
    return "Usage: quarrow [-h|--help] [--version] [FILE]\n";
}

}  // namespace quarrow::app
