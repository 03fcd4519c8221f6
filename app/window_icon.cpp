/*
 * Builds the window icon from one embedded PNG for each size in kIconSizes, so Qt can choose the
 * nearest size wherever it draws the icon.
 */
#include "app/window_icon.h"

#include <QString>

namespace quarrow::app {

QIcon windowIcon()
{
    QIcon icon;
    for (int size : kIconSizes)
        icon.addFile(QStringLiteral(":/icons/quarrow-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace quarrow::app
