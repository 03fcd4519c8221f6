#pragma once
// The open and save dialogs, set up alike.

#include "ui/dialogs.h"

#include <QFileDialog>

#include <memory>

namespace quarrow::ui {

// The program's open or save dialog, starting in settings.folder with
// settings.filters. Listing a folder never reads the files in it: people
// examine disks as root and browse /proc and /dev, where reading a file can
// block for good (/proc/kmsg) or change a device.
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                            QFileDialog::AcceptMode mode);

}  // namespace quarrow::ui
