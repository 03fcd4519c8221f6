/*
 * Ends a failed scan by writing the message to standard error through report, flushing the
 * buffered output, closing the output descriptor and returning kExitFailed. It also routes the
 * session's notes to report, each prefixed "note: ".
 */
#include "cli/scan_endings.h"

#include "base/messages.h"
#include "cli/cli_files.h"
#include "cli/exit_status.h"

namespace quarrow::cli {

int endWithFailure(BufferedWriter& out, int outputFd, std::string_view message)
{
    report(message);
    out.flush();
    closeOutput(outputFd);
    return kExitFailed;
}

int endOutOfMemory(BufferedWriter& out, int outputFd, const std::vector<std::string>& notes)
{
    // The flush comes before the notes and the message, so they follow what was found.
    out.flush();
    for (const std::string& note : notes)
        report("note: " + note);
    report(messages::kOutOfMemory);
    closeOutput(outputFd);
    return kExitFailed;
}

void reportNotesAsTheyCome(ScanSession& session)
{
    session.setNoteListener([](const std::string& note) { report("note: " + note); });
}

void reportNoteCounts(const ScanSession& session)
{
    for (const std::string& line : session.noteCounts())
        report("note: " + line);
}

}  // namespace quarrow::cli
