#include "result_save.h"

#include "messages.h"
#include "result_file.h"

namespace quarrow {

void saveResult(const RowStore& rows, std::int64_t lastLine, const std::filesystem::path& path,
                const CaptionSetter& setButton3Caption)
{
    ResultFile file(path);
    setButton3Caption(captions::kBusy);
    for (std::int64_t i = 0;; ++i) {
        if (!rows.hasRow(i)) {
            // The lines before the missing row stay in the file.
            file.flush();
            throw Error(messages::listIndexOutOfBounds(i));
        }
        file.writeLine(rows.row(i));
        if (i >= lastLine)
            break;
    }
    file.close();
    setButton3Caption(captions::kFinished);
}

}  // namespace quarrow
