#include "ui/error_text.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quarrow::ui {

QString errorBoxText(std::string_view message)
{
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // Deliberately by character code, not "unless it ends in a full stop":
    // a message ending in a letter or digit gets one, one ending in ")" does
    // not ("List index out of bounds (0)"), as the program always showed them.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += u'.';
    return text;
}

QString programTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace quarrow::ui
