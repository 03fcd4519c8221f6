#include "error_text.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quarrow::ui {

QString errorBoxText(std::string_view message)
{
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += u'.';
    return text;
}

QString programTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace quarrow::ui
