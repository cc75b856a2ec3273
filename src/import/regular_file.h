// Opens a file for reading only when it is a regular file, without ever blocking on what it is.
#pragma once

#include <QString>
#include <memory>

class QFile;

namespace importer {

// Throws platform::AppError saying in Portuguese what the path is instead (a folder, a named
// pipe, a device, a loop of symbolic links, nothing at all) or why it cannot be read.
std::unique_ptr<QFile> openRegularFile(const QString& path);

}  // namespace importer
