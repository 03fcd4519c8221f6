#include "result_save.h"

#include "messages.h"

namespace quarrow {

void ResultSave::writeRows(const RowStore& rows, std::int64_t lastLine)
{
    for (std::int64_t i = 0;; ++i) {
        if (!rows.hasRow(i)) {
            file_.flush();
            throw Error(messages::listIndexOutOfBounds(i));
        }
        file_.writeLine(rows.row(i));
        if (i >= lastLine)
            break;
    }
    file_.close();
}

}  // namespace quarrow
